/*
 * Shows one day of the logbook with a month navigator beside it and keeps the history in step with
 * the selected event. showDay() loads a day into the model, lays out the view and then moves the
 * title and navigator along; changes of the events lead to one delayed refresh() of the same day.
 * Both end in onSelectionChanged(), which reports whether an event is selected and asks for the
 * item to be focused. The copy and delete commands are the history's own actions, triggered after
 * the focus has moved to the event's item.
 */
#include "TfrmCalendar.h"

#include "LogbookDayModel.h"
#include "LogbookDayView.h"
#include "LogbookEvents.h"
#include "LogbookNavigator.h"

#include "common/Translate.h"
#include "history/TranslateForm.h"
#include "platform/Clock.h"
#include "store/ItemRecord.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool isWorkDay(QDate day)
{
    return day.dayOfWeek() != Qt::Saturday;
}

// Files, folders, pictures and links open from the logbook; texts and items of their own
// icon do not.
bool opensFromLogbook(qint32 contentType)
{
    // Relies on the order of the content type values: whatever lies from ctFile to ctLink counts
    // as something that opens.
    return contentType >= ctFile && contentType <= ctLink;
}

} // namespace

TfrmCalendar::TfrmCalendar(Parts parts, QWidget *parent)
    : QWidget(parent), m_parts(std::move(parts)), m_dayModel(new LogbookDayModel(m_parts.icons, this))
{
    setObjectName(QStringLiteral("frmCalendar"));
    setAccessibleName(TranslateText(QStringLiteral("Logbook")));
    // Closing the widget destroys it, so a pointer kept elsewhere does not survive the close.
    setAttribute(Qt::WA_DeleteOnClose);

    m_dayTitle = new QLabel;
    m_dayTitle->setObjectName(QStringLiteral("lblCalendarDay"));
    m_dayTitle->setContentsMargins(6, 4, 6, 4);
    m_dayTitle->setTextFormat(Qt::PlainText);
    QFont titleFont = m_dayTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    m_dayTitle->setFont(titleFont);
    keepTextsUntranslated(m_dayTitle); // a date

    m_dayView = new LogbookDayView;
    m_dayView->setObjectName(QStringLiteral("sCalendar"));
    m_dayView->setAccessibleName(TranslateText(QStringLiteral("Events")));
    m_dayView->setDayModel(m_dayModel);
    m_dayTitle->setBuddy(m_dayView);

    m_navigator = new LogbookNavigator;

    auto *day = new QVBoxLayout;
    day->setContentsMargins(0, 0, 0, 0);
    day->setSpacing(0);
    day->addWidget(m_dayTitle);
    day->addWidget(m_dayView, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(day, 1);
    layout->addWidget(m_navigator);
    setTabOrder(m_dayView, m_navigator);

    buildMenu();

    connect(m_dayView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmCalendar::onSelectionChanged);
    // showDay() limits the day, so a step beyond the first or last day stays at that limit.
    connect(m_dayView, &LogbookDayView::dayStepRequested, this, [this](int days) {
        showDay(shownDay().addDays(days));
        // The keys go on from the first event of the new day.
        if (!m_dayModel->eventRows().isEmpty())
            m_dayView->selectEvent(m_dayModel->events().first().id);
    });
    connect(m_dayView, &LogbookDayView::copyRequested, this, [this] { runHistoryCommand(m_parts.copyToClipboard); });
    connect(m_dayView, &LogbookDayView::eventMenuRequested, this, &TfrmCalendar::popupEventMenu);
    connect(m_navigator, &LogbookNavigator::dayPicked, this, &TfrmCalendar::showDay);
    connect(m_navigator, &LogbookNavigator::monthsChanged, this, [this](QDate firstMonth) {
        m_navigator->setBoldDays(m_parts.events.daysWithEvents(firstMonth, LogbookNavigator::Months));
    });
    connect(&m_parts.events, &LogbookEvents::changed, this, &TfrmCalendar::scheduleRefresh);
}

TfrmCalendar::~TfrmCalendar() = default;

// The icons are taken over from the history's actions once, here, while prepareEventMenu() sets
// the enabled states anew each time the menu opens. Either action may be null; its entry then has
// no icon and stays disabled.
void TfrmCalendar::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmItem"));
    m_menu->setAccessibleName(TranslateText(QStringLiteral("Event menu")));
    const auto addEntry = [this](const char *name, const QString &caption) {
        QAction *entry = m_menu->addAction(caption);
        entry->setObjectName(QLatin1String(name));
        return entry;
    };
    m_copy = addEntry("CopyToClipboard1", TranslateText(QStringLiteral("Copy To Clipboard")));
    m_delete = addEntry("DeleteSelected1", TranslateText(QStringLiteral("Delete Selected")));
    m_open = addEntry("OpenFileFolder1", TranslateText(QStringLiteral("Open File/Folder/URL")));
    if (m_parts.copyToClipboard)
        m_copy->setIcon(m_parts.copyToClipboard->icon());
    if (m_parts.deleteSelected)
        m_delete->setIcon(m_parts.deleteSelected->icon());
    connect(m_copy, &QAction::triggered, this, [this] { runHistoryCommand(m_parts.copyToClipboard); });
    connect(m_delete, &QAction::triggered, this, [this] { runHistoryCommand(m_parts.deleteSelected); });
    connect(m_open, &QAction::triggered, this, [this] {
        if (const qint64 id = selectedEventId(); id != 0 && m_parts.openItem)
            m_parts.openItem(id);
    });
    connect(m_menu, &QMenu::aboutToShow, this, &TfrmCalendar::prepareEventMenu);
}

// An invalid date changes nothing, and one outside the logbook's range is moved to the nearest end
// of it.
void TfrmCalendar::showDay(QDate day)
{
    if (!day.isValid())
        return;
    day = std::clamp(day, LogbookEvents::firstDay(), LogbookEvents::lastDay());
    // Compared before setDay() replaces the model's day. Showing the same day again does not
    // scroll the view to its first event.
    const bool sameDay = day == m_dayModel->day();
    m_dayModel->setDay(day, m_parts.events.eventsOn(day), isWorkDay(day));
    m_dayView->layOutDay();
    m_dayTitle->setText(QLocale().toString(day, QLocale::LongFormat));
    m_navigator->showDay(day); // other months mark their own bold days
    if (!sameDay)
        m_dayView->scrollToFirstEvent();
    onSelectionChanged(); // the reset took the selection without a word
}

QDate TfrmCalendar::shownDay() const
{
    return m_dayModel->day();
}

// Reads the shown day again without moving the user: the selected event and the scroll position
// are noted before setDay() resets the model, and put back after the new layout.
void TfrmCalendar::refresh()
{
    m_refreshPending = false;
    const qint64 selected = selectedEventId();
    const int scrolled = m_dayView->verticalScrollBar()->value();
    m_dayModel->setDay(shownDay(), m_parts.events.eventsOn(shownDay()), isWorkDay(shownDay()));
    m_dayView->layOutDay();
    m_dayView->verticalScrollBar()->setValue(scrolled);
    m_navigator->setBoldDays(m_parts.events.daysWithEvents(m_navigator->firstMonth(), LogbookNavigator::Months));
    // The event may have been deleted or moved to another day; then nothing is selected again, and
    // onSelectionChanged() reports the loss.
    if (selected != 0 && m_dayModel->rowOfEvent(selected) >= 0) {
        // Selecting the event again must not run onSelectionChanged() before m_reportedSelection
        // is reset. The view does not hear the blocked signal either, hence the explicit repaint.
        const QSignalBlocker quiet(m_dayView->selectionModel());
        m_dayView->selectEvent(selected);
        m_dayView->viewport()->update();
        // The views may have moved meanwhile (a capture focuses the new item): they follow
        // the event again.
        m_reportedSelection = -1;
    }
    onSelectionChanged();
}

void TfrmCalendar::scheduleRefresh()
{
    // A delete of many items announces each one: the day is read again once, after them.
    if (m_refreshPending)
        return;
    // refresh() clears the flag itself. If it is called directly before the timer fires, the
    // waiting call finds the flag down and does nothing. Ten changes in one turn of the event loop
    // thus cost one reading.
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending)
            refresh();
    });
}

// Takes the first selected row that holds an event, as a row may have none; 0 means that no event
// is selected.
qint64 TfrmCalendar::selectedEventId() const
{
    const QModelIndexList selected = m_dayView->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (const LogbookEvent *event = m_dayModel->eventAt(index.row()))
            return event->id;
    }
    return 0;
}

// Brings the selection down to one event and passes on what changed. m_reportedSelection holds the
// ID reported last, so a repeated call with the same event does nothing. refresh() sets it to -1,
// which matches no result of selectedEventId(): with event 7 still selected, both the selection
// and the focus are then reported again.
void TfrmCalendar::onSelectionChanged()
{
    // The select() call below signals a change of its own and would lead back into this method.
    if (m_keepingFirst)
        return;
    QItemSelectionModel *selection = m_dayView->selectionModel();
    QModelIndexList selected = selection->selectedIndexes();
    if (selected.size() > 1) {
        // Only the event selected first stays selected.
        const QScopedValueRollback keeping(m_keepingFirst, true);
        const QModelIndex first = selected.first();
        selection->select(first, QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        selected = {first};
    }
    const qint64 id = selected.isEmpty() ? 0 : selectedEventId();
    if (id == m_reportedSelection)
        return;
    const bool wasSelected = m_reportedSelection > 0;
    m_reportedSelection = id;
    // The listener hears only about the step between none and some: going from none to event 5
    // reports true, from 5 to 8 nothing, from 8 to none false. The focus request below still goes
    // out for 8.
    if (m_parts.eventSelectionChanged && (id != 0) != wasSelected)
        m_parts.eventSelectionChanged(id != 0);
    if (id == 0)
        return;
    // As a posted message: the views follow once the selection has settled.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            // The selection may have moved on before this call is delivered. An outdated request
            // is dropped, so quick steps through the events do not pull the history back to an
            // earlier one.
            if (selectedEventId() == id && m_parts.focusItem)
                m_parts.focusItem(id);
        },
        Qt::QueuedConnection);
}

// Focuses the item at once instead of through the event queue, for callers whose next step depends
// on it.
void TfrmCalendar::followSelectedEvent()
{
    if (const qint64 id = selectedEventId(); id != 0 && m_parts.focusItem)
        m_parts.focusItem(id);
}

void TfrmCalendar::runHistoryCommand(QAction *command)
{
    if (!command || selectedEventId() == 0)
        return;
    // The order matters: the command belongs to the history, so the event's item is focused before
    // the command is asked whether it is enabled, and before it runs.
    followSelectedEvent();
    if (command->isEnabled())
        command->trigger();
}

// Runs each time the menu is about to show. Without an event all three entries are disabled and
// the open entry loses its icon; otherwise copy and delete follow the present state of the
// history's actions.
void TfrmCalendar::prepareEventMenu()
{
    const qint64 id = selectedEventId();
    const int row = m_dayModel->rowOfEvent(id);
    const LogbookEvent *event = m_dayModel->eventAt(row);
    m_copy->setEnabled(event && m_parts.copyToClipboard && m_parts.copyToClipboard->isEnabled());
    m_delete->setEnabled(event && m_parts.deleteSelected && m_parts.deleteSelected->isEnabled());
    m_open->setEnabled(event && opensFromLogbook(event->resourceId));
    m_open->setIcon(event ? m_dayModel->iconOf(event->resourceId) : QIcon());
}

void TfrmCalendar::popupEventMenu(const QPoint &globalPos)
{
    if (selectedEventId() == 0)
        return;
    m_menu->popup(globalPos);
}

TfrmCalendar *CreateCal(TfrmCalendar::Parts parts, QWidget *parent)
{
    // Read before parts is moved into the calendar on the next line.
    const QDate today = parts.clock.now().date();
    auto *calendar = new TfrmCalendar(std::move(parts), parent);
    TranslateForm(calendar);
    calendar->showDay(today);
    return calendar;
}
