#pragma once

#include <QDate>
#include <QWidget>

#include <functional>

class Clock;
class IconList;
class LogbookDayModel;
class LogbookDayView;
class LogbookEvents;
class LogbookNavigator;
class QAction;
class QLabel;
class QMenu;

// The logbook: the history as a calendar, every item an event at the moment it was last
// used. A day view of five-minute slots beside a date navigator of three months. The
// window has no border, fills its parent and frees itself when closed.
//
// Selecting an event makes the history window's item views and preview follow it (a
// queued call, after the selection has settled); of several selected events only the
// first stays selected. The event menu copies, deletes and opens the event's item; the
// first two are the history window's own commands, which act on the item the views
// focus, so the views are made to follow first.
class TfrmCalendar : public QWidget
{
    Q_OBJECT

public:
    struct Parts
    {
        LogbookEvents &events;
        const IconList &icons;
        const Clock &clock;
        // The history window's "Copy To Clipboard" and "Delete Selected": the event menu's
        // entries take their enabled state and trigger them.
        QAction *copyToClipboard = nullptr;
        QAction *deleteSelected = nullptr;
        // The item views and the preview focus the item.
        std::function<void(qint64 id)> focusItem;
        // Whether an event is selected now.
        std::function<void(bool selected)> eventSelectionChanged;
        // "Open File/Folder/URL" on the item.
        std::function<void(qint64 id)> openItem;
    };

    TfrmCalendar(Parts parts, QWidget *parent = nullptr);
    ~TfrmCalendar() override;

    void showDay(QDate day);
    QDate shownDay() const;
    // Reads the shown day's events and the navigator's bold days again; the selected event
    // stays selected while it is still on the day.
    void refresh();

    // The selected event's item; 0 when none is selected.
    qint64 selectedEventId() const;

    LogbookDayView *dayView() const { return m_dayView; }
    const LogbookDayModel &dayModel() const { return *m_dayModel; }
    LogbookNavigator *navigator() const { return m_navigator; }
    QMenu *eventMenu() const { return m_menu; }
    QAction *copyEntry() const { return m_copy; }
    QAction *deleteEntry() const { return m_delete; }
    QAction *openEntry() const { return m_open; }

    // Enables the menu's entries for the selected event; runs before every opening.
    void prepareEventMenu();

private:
    void buildMenu();
    void onSelectionChanged();
    void popupEventMenu(const QPoint &globalPos);
    // The item views focus the selected event's item now, before a command acts on it.
    void followSelectedEvent();
    void runHistoryCommand(QAction *command);
    void scheduleRefresh();

    Parts m_parts;
    LogbookDayModel *m_dayModel;
    LogbookDayView *m_dayView;
    LogbookNavigator *m_navigator;
    QLabel *m_dayTitle;
    QMenu *m_menu = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_open = nullptr;
    qint64 m_reportedSelection = -1; // the selection last reported: an ID, 0 for none
    bool m_keepingFirst = false;
    bool m_refreshPending = false;
};

// Makes the logbook as a child of parent that fills it, its texts translated, showing
// today.
TfrmCalendar *CreateCal(TfrmCalendar::Parts parts, QWidget *parent);
