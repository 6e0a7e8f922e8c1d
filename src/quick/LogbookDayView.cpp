/*
 * Shows a LogbookDayModel and keeps focus and selection on the lines that hold events. Keys and
 * right clicks either choose a line through selectRow or go out as signals, since changing the
 * day, copying and opening the menu are left to the receiver. setDayModel comes first; after each
 * setDay on the model, layOutDay has to run before any scrolling, because spans and line heights
 * belong to the view and decide where a line lies. A scroll asked for too early is remembered and
 * made up for on show or resize.
 */
#include "LogbookDayView.h"

#include "LogbookDayModel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>

LogbookDayView::LogbookDayView(QWidget *parent) : QTableView(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Fixed bars the user from dragging the lines; resizeSection in layOutDay still works.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(EmptyLineHeight);
    // The style's own minimum may be larger than an empty line and would then stretch it.
    verticalHeader()->setMinimumSectionSize(EmptyLineHeight);
    setEditTriggers(NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    setDragDropMode(NoDragDrop);
    setSelectionBehavior(SelectItems);
    setSelectionMode(ExtendedSelection);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setIconSize(QSize(20, 20));
    setShowGrid(true);
    setGridStyle(Qt::DotLine);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void LogbookDayView::setDayModel(LogbookDayModel *model)
{
    m_dayModel = model;
    setModel(model);
    // The header has no sections before it has a model, so their modes are set here and not in the
    // constructor.
    horizontalHeader()->setSectionResizeMode(LogbookDayModel::TimeColumn, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(LogbookDayModel::TimeColumn,
                                      fontMetrics().horizontalAdvance(QStringLiteral("00:00 AM")) + 16);
    horizontalHeader()->setSectionResizeMode(LogbookDayModel::EventColumn, QHeaderView::Stretch);
}

void LogbookDayView::layOutDay()
{
    // The old spans go first, because the new day's slots may start on other rows.
    clearSpans();
    if (!m_dayModel)
        return;
    // A slot with three events starting at row 100 gets one time cell over rows 100 to 102.
    for (const auto &[row, lines] : m_dayModel->multiLineSlots())
        setSpan(row, LogbookDayModel::TimeColumn, lines, 1);
    QHeaderView *lines = verticalHeader();
    for (const int row : m_dayModel->eventRows())
        lines->resizeSection(row, EventLineHeight);
}

void LogbookDayView::scrollToFirstEvent()
{
    if (!m_dayModel)
        return;
    // Without a visible viewport of some height, the top position cannot be worked out.
    if (!isVisible() || viewport()->height() <= 0) {
        m_scrollPending = true;
        return;
    }
    m_scrollPending = false;
    const QVector<int> &rows = m_dayModel->eventRows();
    // From the hour of the first event; without events, the working morning (08:00). The
    // lines before the first event are one per slot.
    const LogbookEvent *first = rows.isEmpty() ? nullptr : m_dayModel->eventAt(rows.first());
    // Before the first event, row and slot number are equal. A first event at 09:40 is in slot
    // 116, and 116 - 116 % 12 = 108 is the row of 09:00. A day without events gives row 96, 08:00;
    // a model not yet filled has no rows and gives -1, which scrolls nowhere.
    const int row = first ? rows.first() - first->fiveMinuteSlot() % 12 : std::min(8 * 12, m_dayModel->rowCount() - 1);
    if (row >= 0)
        scrollTo(m_dayModel->index(row, LogbookDayModel::EventColumn), PositionAtTop);
}

// Called from both show and resize, because the view may become visible before it has a height or
// the other way round; a call that still comes too early leaves the request pending.
void LogbookDayView::scrollWhenShown()
{
    if (m_scrollPending)
        scrollToFirstEvent();
}

void LogbookDayView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    scrollWhenShown();
}

void LogbookDayView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    scrollWhenShown();
}

bool LogbookDayView::selectEvent(qint64 id)
{
    const int row = m_dayModel ? m_dayModel->rowOfEvent(id) : -1;
    if (row < 0)
        return false;
    selectRow(row);
    return true;
}

qint64 LogbookDayView::currentEventId() const
{
    const LogbookEvent *event = m_dayModel ? m_dayModel->eventAt(currentIndex().row()) : nullptr;
    return event ? event->id : 0;
}

// Callers pass a row that holds an event and have a model set. ClearAndSelect drops whatever else
// extended selection had gathered, and the event column is used because time cells cannot be
// selected.
void LogbookDayView::selectRow(int row)
{
    const QModelIndex index = m_dayModel->index(row, LogbookDayModel::EventColumn);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

// Only the sign of step counts, and row need not hold an event itself. With events on rows 100,
// 101 and 104, going down from 101 gives 104, and going up from 102 gives 101. The binary searches
// rely on eventRows being ascending.
int LogbookDayView::eventRowFrom(int row, int step) const
{
    const QVector<int> &rows = m_dayModel->eventRows();
    if (rows.isEmpty())
        return -1;
    if (step > 0) {
        const auto next = std::upper_bound(rows.begin(), rows.end(), row);
        return next == rows.end() ? -1 : *next;
    }
    const auto next = std::lower_bound(rows.begin(), rows.end(), row);
    return next == rows.begin() ? -1 : *(next - 1);
}

QModelIndex LogbookDayView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Page keys and the like move by lines; they end on an event line or stay put.
    const QModelIndex moved = QTableView::moveCursor(cursorAction, modifiers);
    if (!m_dayModel || !moved.isValid() || m_dayModel->eventAt(moved.row()))
        return moved.siblingAtColumn(LogbookDayModel::EventColumn);
    // Starting one row off lets the search include the row reached. The next event below wins, and
    // one above is taken when nothing follows: with events on rows 100 and 140, landing on 120
    // leads to 140, and landing on 200 leads back to 140.
    const int below = eventRowFrom(moved.row() - 1, 1);
    const int above = eventRowFrom(moved.row() + 1, -1);
    const int row = below >= 0 ? below : above;
    return row >= 0 ? m_dayModel->index(row, LogbookDayModel::EventColumn) : currentIndex();
}

void LogbookDayView::keyPressEvent(QKeyEvent *event)
{
    if (!m_dayModel)
        return QTableView::keyPressEvent(event);
    // Shift is treated as if it were not held, so it extends no selection here; the keypad flag
    // comes with the number pad's arrows. With Ctrl or Alt the key goes to the base class.
    const bool plain = !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
    const int current =
        currentIndex().isValid() && m_dayModel->eventAt(currentIndex().row()) ? currentIndex().row() : -1;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (plain) {
            const bool down = event->key() == Qt::Key_Down;
            // While no event is chosen the first key chooses the focused one, or the first
            // (last) of the day: the toolkit focuses an event of its own accord.
            int row = -1;
            // A focused but unselected event is chosen first: with focus on row 100, Down selects
            // row 100, and a second Down goes on to the next event.
            if (current >= 0)
                row = selectionModel()->isSelected(currentIndex()) ? eventRowFrom(current, down ? 1 : -1) : current;
            else if (!m_dayModel->eventRows().isEmpty())
                row = down ? m_dayModel->eventRows().first() : m_dayModel->eventRows().last();
            // Past either end the row is -1 and the selection stays. The key is accepted all the
            // same, so the table does not move the cursor itself.
            if (row >= 0)
                selectRow(row);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (plain && !m_dayModel->eventRows().isEmpty()) {
            selectRow(event->key() == Qt::Key_Home ? m_dayModel->eventRows().first() : m_dayModel->eventRows().last());
            event->accept();
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The base class would move between the columns. Here only the signal goes out; the shown
        // day stays until the receiver sets another.
        if (plain) {
            emit dayStepRequested(event->key() == Qt::Key_Left ? -1 : 1);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current >= 0)
            emit copyRequested();
        // Accepted even without an event, so that the key does not travel on to the parent widget.
        event->accept();
        return;
    case Qt::Key_Menu:
        if (current >= 0) {
            // The menu is for the selected event, and focus alone does not select. selectRow also
            // scrolls the line into sight, so it must come before visualRect is asked for the
            // menu's place.
            selectRow(current);
            emit eventMenuRequested(viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        }
        event->accept();
        return;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void LogbookDayView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_dayModel)
        return;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // Shift+F10 and the like: the menu of the focused event, beside it.
        if (currentEventId() != 0) {
            selectRow(currentIndex().row());
            emit eventMenuRequested(viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        }
        return;
    }
    // Only events have a menu; a right click on an empty line shows none.
    const QModelIndex under = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    // eventAt looks at the row alone and would also accept the time cell beside an event, hence
    // the test of the column.
    if (!under.isValid() || !m_dayModel->eventAt(under.row()) || under.column() != LogbookDayModel::EventColumn)
        return;
    selectRow(under.row());
    emit eventMenuRequested(event->globalPos());
}
