#pragma once

#include <QTableView>

class LogbookDayModel;

// The logbook's day: a time scale of five-minute slots beside the events, each slot as
// high as its events need. Events are only looked at and chosen: none can be made, moved,
// resized or edited here. Up and Down go from event to event, Home and End to the first
// and last; Left and Right ask for the day before or after; Enter asks to copy the event's
// item; the Menu key and a right click on an event ask for the event menu.
class LogbookDayView : public QTableView
{
    Q_OBJECT

public:
    static constexpr int EventLineHeight = 26;
    static constexpr int EmptyLineHeight = 18;

    explicit LogbookDayView(QWidget *parent = nullptr);

    void setDayModel(LogbookDayModel *model);
    // After the model was given another day: slot heights and spans.
    void layOutDay();
    // Makes the event current and its only selected one; false when the day lacks it.
    bool selectEvent(qint64 id);
    // The event of the focused line; 0 when none.
    qint64 currentEventId() const;
    // Scrolls to the first event of the day, or to the morning when it has none.
    void scrollToFirstEvent();

signals:
    void dayStepRequested(int days);
    void copyRequested();
    // The menu of the selected event, at a point of the screen.
    void eventMenuRequested(const QPoint &globalPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void selectRow(int row);
    // The neighbouring line with an event, `step` events away; -1 past either end.
    int eventRowFrom(int row, int step) const;

    void scrollWhenShown();

    LogbookDayModel *m_dayModel = nullptr;
    bool m_scrollPending = false; // asked before the view had a size to scroll in
};
