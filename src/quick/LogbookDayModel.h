#pragma once

#include "LogbookEvents.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QIcon>
#include <QVector>

class IconList;

// One day of the logbook as lines: the day's 288 five-minute slots, each one line high
// or as many lines as it has events. The time column names the slot on its first line
// (the view spans it over the slot's lines); the event column holds one event per line
// with its caption and the icon of its content type. Only event cells can be selected,
// and nothing can be edited or dragged.
class LogbookDayModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { TimeColumn, EventColumn, ColumnCount };
    static constexpr int IdRole = Qt::UserRole + 1;
    // True on the first line of a slot: the slot's time is shown there.
    static constexpr int SlotStartRole = Qt::UserRole + 2;

    explicit LogbookDayModel(const IconList &icons, QObject *parent = nullptr);

    // Shows the day's events, which must be in the order of their moments. Work days are
    // drawn shaded.
    void setDay(QDate day, const QList<LogbookEvent> &events, bool workDay);
    QDate day() const { return m_day; }
    bool isWorkDay() const { return m_workDay; }

    const QList<LogbookEvent> &events() const { return m_events; }
    // The event of a line; null for a line without one.
    const LogbookEvent *eventAt(int row) const;
    // The line of an event; -1 when the day has no such event.
    int rowOfEvent(qint64 id) const;
    // The lines that hold events, top to bottom.
    const QVector<int> &eventRows() const { return m_eventRows; }
    // Slots of more than one line: the first line and the number of lines.
    QVector<std::pair<int, int>> multiLineSlots() const;

    // The icon of a content type from the item icon list (null outside the list).
    QIcon iconOf(qint32 contentType) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Line
    {
        int slot = 0;
        int event = -1; // into m_events
        bool slotStart = true;
    };

    QString timeText(int slot) const;

    const IconList &m_icons;
    QDate m_day;
    bool m_workDay = false;
    QList<LogbookEvent> m_events;
    QVector<Line> m_lines;
    QVector<int> m_eventRows;
    QHash<qint64, int> m_rowOfId;
    mutable QHash<qint32, QIcon> m_iconCache;
    QString m_timeFormat;
};
