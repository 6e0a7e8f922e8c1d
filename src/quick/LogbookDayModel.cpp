/*
 * Turns one day's events into table lines and answers the view from them. setDay walks the slots
 * and the events side by side once and fills the line list together with two lookups into it: the
 * rows that hold events and the row of each ID. All other methods read these until the next
 * setDay. A line names its event by position in m_events, so events and lines must be replaced
 * together, inside the model reset. Icons are fetched on first use and kept until the next day is
 * set.
 */
#include "LogbookDayModel.h"

#include "store/IconList.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>
#include <QTime>

LogbookDayModel::LogbookDayModel(const IconList &icons, QObject *parent) : QAbstractTableModel(parent), m_icons(icons)
{
}

// Pointers from eventAt and row numbers taken before this call no longer hold after it, since the
// event list and the lines are both replaced.
void LogbookDayModel::setDay(QDate day, const QList<LogbookEvent> &events, bool workDay)
{
    beginResetModel();
    m_day = day;
    m_workDay = workDay;
    m_events = events;
    m_lines.clear();
    m_eventRows.clear();
    m_rowOfId.clear();
    m_iconCache.clear(); // the icon list may have grown since
    // The locale's short time, which some locales write with seconds, without them.
    m_timeFormat = QLocale().timeFormat(QLocale::ShortFormat);
    // "h:mm:ss AP" becomes "h:mm AP", and "HH.mm.ss" becomes "HH.mm".
    m_timeFormat.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    // An upper bound: a slot's first event takes the slot's own line, and further events add one
    // line each.
    m_lines.reserve(LogbookEvents::SlotsPerDay + m_events.size());
    int next = 0;
    for (int slot = 0; slot < LogbookEvents::SlotsPerDay; ++slot) {
        bool slotStart = true;
        // Needs the events in order of time. With events in slots 100, 100 and 103, slot 100 gets
        // rows 100 and 101, the empty slots 101 and 102 get rows 102 and 103, and slot 103 gets
        // row 104.
        while (next < m_events.size() && m_events[next].fiveMinuteSlot() <= slot) {
            m_rowOfId.insert(m_events[next].id, int(m_lines.size()));
            m_eventRows.append(int(m_lines.size()));
            m_lines.append(Line{slot, next, slotStart});
            slotStart = false;
            ++next;
        }
        if (slotStart)
            m_lines.append(Line{slot, -1, true});
    }
    endResetModel();
}

const LogbookEvent *LogbookDayModel::eventAt(int row) const
{
    // An invalid index has row -1, so callers may pass its row unchecked.
    if (row < 0 || row >= m_lines.size() || m_lines[row].event < 0)
        return nullptr;
    return &m_events[m_lines[row].event];
}

int LogbookDayModel::rowOfEvent(qint64 id) const
{
    return m_rowOfId.value(id, -1);
}

QVector<std::pair<int, int>> LogbookDayModel::multiLineSlots() const
{
    QVector<std::pair<int, int>> spans;
    for (int row = 0; row < m_lines.size();) {
        // A slot's lines run up to the next line that starts a slot: two events on rows 100 and
        // 101 give the pair {100, 2}.
        int end = row + 1;
        while (end < m_lines.size() && !m_lines[end].slotStart)
            ++end;
        if (end - row > 1)
            spans.append({row, end - row});
        row = end;
    }
    return spans;
}

QIcon LogbookDayModel::iconOf(qint32 contentType) const
{
    const auto cached = m_iconCache.constFind(contentType);
    if (cached != m_iconCache.constEnd())
        return *cached;
    const QImage image = m_icons.icon(contentType);
    const QIcon icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
    // A null icon is kept too, so a type without an image is looked up once and not at each
    // repaint.
    m_iconCache.insert(contentType, icon);
    return icon;
}

QString LogbookDayModel::timeText(int slot) const
{
    // Slot 103 is hour 103 / 12 = 8 and minute 103 % 12 * 5 = 35.
    return QLocale().toString(QTime(slot / 12, slot % 12 * 5), m_timeFormat);
}

int LogbookDayModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int LogbookDayModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LogbookDayModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const Line &line = m_lines[index.row()];
    const bool fullHour = line.slot % 12 == 0;
    if (index.column() == TimeColumn) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            // The hours, and the times of the spans that hold events.
            return line.slotStart && (fullHour || line.event >= 0) ? timeText(line.slot) : QString();
        case Qt::FontRole:
            if (fullHour) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        case Qt::TextAlignmentRole:
            return QVariant(Qt::AlignRight | Qt::AlignTop);
        case SlotStartRole:
            return line.slotStart;
        default:
            return {};
        }
    }
    const LogbookEvent *event = line.event >= 0 ? &m_events[line.event] : nullptr;
    switch (role) {
    case Qt::DisplayRole:
        return event ? event->caption : QString();
    case Qt::AccessibleTextRole:
        // The spoken time is the slot's start, not the exact moment: an event at 08:37 is read as
        // 08:35. It is given on every event line, also where the time column stays blank.
        return event ? timeText(line.slot) + QStringLiteral(", ") + event->caption : QString();
    case Qt::DecorationRole:
        return event ? QVariant(iconOf(event->resourceId)) : QVariant();
    case Qt::ToolTipRole:
        if (!event)
            return {};
        return event->location.isEmpty() ? event->caption : event->caption + QLatin1Char('\n') + event->location;
    case Qt::BackgroundRole:
        // The time column has returned by now, so the shade covers the event column alone.
        if (m_workDay) {
            const QPalette palette = QGuiApplication::palette();
            QColor shade = palette.color(QPalette::Highlight);
            shade.setAlpha(22);
            return shade;
        }
        return {};
    case IdRole:
        return event ? event->id : 0;
    case SlotStartRole:
        return line.slotStart;
    default:
        return {};
    }
}

Qt::ItemFlags LogbookDayModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == EventColumn && eventAt(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Time cells and empty lines stay enabled, so the cursor can still land there;
    // LogbookDayView::moveCursor leads it on to an event.
    return Qt::ItemIsEnabled;
}
