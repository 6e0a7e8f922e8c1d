#pragma once

#include <QWidget>
#include <functional>

class Clock;
class IconList;
class ItemTable;
class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ReminderSchedule;

// The one window that lists every due reminder: the item's icon and caption and when it
// is due ("Now"). From here the user opens the item in the history, dismisses a reminder
// (it is cancelled) or snoozes it (its moment moves on, it stays set). Entries come and go
// with the schedule; the window hides when the last one goes.
class ReminderWindow : public QWidget
{
    Q_OBJECT

public:
    struct Parts
    {
        ItemTable &table;
        const IconList &icons;
        const Clock &clock;
        ReminderSchedule &schedule;
        // Shows the main window with the item focused in the grid.
        std::function<void(qint64 id)> openItem;
    };

    // The snooze choices, in minutes.
    static constexpr int SnoozeMinutes[] = {5, 10, 30, 60};

    explicit ReminderWindow(Parts parts, QWidget *parent = nullptr);

    // The listed reminders, top to bottom.
    QList<qint64> listedIds() const;
    // Lists these reminders (again) and brings the window up.
    void present(const QList<qint64> &ids);

    void openSelected();
    void dismissSelected();
    // Moves the selected reminders on by the snooze time chosen.
    void snoozeSelected();

    QTreeWidget *list() const { return m_list; }
    QComboBox *snoozeChoice() const { return m_snoozeTime; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void add(qint64 id);
    void remove(qint64 id);
    QTreeWidgetItem *entryOf(qint64 id) const;
    QList<qint64> selectedIds() const;
    void updateButtons();

    Parts m_parts;
    QTreeWidget *m_list;
    QPushButton *m_open;
    QPushButton *m_dismiss;
    QPushButton *m_snooze;
    QComboBox *m_snoozeTime;
    bool m_placed = false;
};
