#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class Clock;
class DesktopNotifier;
class IconList;
class ItemTable;
class QWidget;
class ReminderSchedule;
class ReminderWindow;

// The reminders of the main window, for as long as it lives: the schedule over the item
// table, the toggle of the "Reminder" cell with its dialog, and what a reminder that falls
// due shows (the reminder window and a desktop notice).
class Reminders : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        ItemTable &table;
        const IconList &icons;
        const Clock &clock;
        DesktopNotifier &notifier;
        // Owner of the reminder dialog.
        QWidget *window;
        // Shows the main window with the item focused in the grid.
        std::function<void(qint64 id)> openItem;
    };

    Reminders(Parts parts, QObject *parent = nullptr);
    ~Reminders() override;

    ReminderSchedule &schedule() { return *m_schedule; }
    // Null until the first reminder falls due.
    ReminderWindow *window() const;

    // A click on the item's "Reminder" cell, or "Set/Cancel A Reminder" on it.
    void toggle(qint64 id);

private:
    void present(const QList<qint64> &ids);

    Parts m_parts;
    std::unique_ptr<ReminderSchedule> m_schedule;
    QPointer<ReminderWindow> m_window;
};
