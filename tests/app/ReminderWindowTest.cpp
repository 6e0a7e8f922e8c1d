/*
 * Drives reminders through a main window, from the click or key that opens the dialog to the
 * stored item as a restarted window reads it. The tests work on a single appended item, known by
 * the id the fixture keeps, and look it up afresh for their checks, so they see the table's state
 * and not an old copy. Time stands still until a test advances the fake clock; the schedule is
 * then told to check, and the notices it causes collect in the fake notifier. The dialog holds up
 * the step that opens it, so such steps run inside a helper that answers from a timer.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "actions/ItemMenu.h"
#include "app/TfrmMain.h"
#include "common/DateTimeNumber.h"
#include "history/ItemModel.h"
#include "history/ItemViews.h"
#include "quick/ReminderSchedule.h"
#include "quick/ReminderWindow.h"
#include "quick/Reminders.h"
#include "quick/TfrmReminder.h"
#include "store/ItemTable.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationActions.h"
#include "window/NavigationPane.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The main window with the table view ("Research") and one item, on a fake clock.
class ReminderWindowTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    // The settings come first because the window is to start in the table view. The item can be
    // appended only once the window exists, since the table belongs to its session; the events are
    // then processed so that the view has taken in the new row before a test looks for its cell.
    void SetUp() override
    {
        writeSettings({{QStringLiteral("ActiveLevel"), QStringLiteral("1")}}, true);
        window = start();
        ItemRecord record;
        record.caption = QStringLiteral("Pay the rent");
        record.theContent = record.caption;
        record.lastUsed = DateTimeNumber::fromDateTime(clock.now());
        id = table().append(record);
        QApplication::processEvents();
    }

    // Also used by tests that restart the program. The folder and the fake services belong to the
    // fixture, so a second window finds the same files, clock and notices as the first. EXPECT
    // stands here and not ASSERT because a failing ASSERT returns without a value, which this
    // return type does not allow.
    WindowUnderTest start()
    {
        auto started = WindowUnderTest(programFolder(), services());
        EXPECT_TRUE(started->createdSuccessfully());
        started->resize(1400, 700);
        started->show();
        QApplication::processEvents();
        return started;
    }

    ItemTable &table() { return window->session().itemTable(); }
    // Dereferenced without a check, so id must be in the table. Call it again after a change or a
    // restart; a reference kept from before window.reset() would point into a table that is gone.
    const ItemRecord &item() { return *table().findById(id); }
    Reminders &reminders() { return *window->findChild<Reminders *>(); }

    // Finds the row by the item's id and not by position, searching below group rows too. Without
    // a match, value(0) yields an invalid index and so does its sibling: the test fails on the
    // size check and does not run past the end of the list. The index is not persistent, so ask
    // again after the model changes.
    QModelIndex reminderCell()
    {
        QTreeView *view = window->views().tableView();
        const QModelIndexList found = view->model()->match(view->model()->index(0, 0), ItemModel::IdRole, id, 1,
                                                           Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1);
        return found.value(0).siblingAtColumn(colWithReminder);
    }

    // A left click on the item's "Reminder" cell; answer runs on the dialog if one opens.
    bool clickReminderCell(const std::function<void(TfrmReminder &)> &answer = {})
    {
        return whileDialogAnswered(answer, [this] {
            QTreeView *view = window->views().tableView();
            const QModelIndex cell = reminderCell();
            // visualRect is in viewport coordinates, so a cell scrolled out of sight would give a
            // point that the viewport cannot be clicked at.
            view->scrollTo(cell);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        });
    }

    // Runs the step; true when the reminder dialog opened meanwhile (and was answered, or
    // cancelled when there is no answer).
    static bool whileDialogAnswered(const std::function<void(TfrmReminder &)> &answer,
                                    const std::function<void()> &step)
    {
        // The step blocks in the dialog's own event loop, and the timer goes on firing inside that
        // loop. This is how code after step() can wait for a dialog that is answered before step()
        // returns.
        bool opened = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Null also when the modal widget is of another type; the timer then keeps polling.
            auto *dialog = qobject_cast<TfrmReminder *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the answer runs, so that events processed during the answer cannot
            // start a second one. From here on nothing else closes the dialog, so an answer has to
            // end with a button or call that does.
            poll.stop();
            opened = true;
            if (answer)
                answer(*dialog);
            else
                dialog->reject();
        });
        poll.start();
        step();
        // When no dialog came up the timer is still running; it ends with this scope, together
        // with the variables its lambda refers to.
        return opened;
    }

    // A failed ASSERT returns from this helper only, and the caller goes on with its next line.
    static void clickButton(QWidget &parent, const char *name)
    {
        auto *button = parent.findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // In the number form of reminderDate, for direct comparison: 30 gives the clock's time plus
    // 1800 seconds.
    double minutesFromNow(int minutes) const { return DateTimeNumber::fromDateTime(clock.now().addSecs(60 * minutes)); }

    // As a member of the derived class it is destroyed before the base classes, whose services and
    // program folder it uses.
    WindowUnderTest window;
    qint64 id = 0;
};

TEST_F(ReminderWindowTest, TheCellSetsAReminderThroughTheDialogAndCancelsAnActiveOneAtOnce)
{
    QDateTime proposed;
    QDateTime chosen;
    const bool asked = clickReminderCell([&](TfrmReminder &dialog) {
        // Read before anything is edited, so this is the dialog's own proposal: 600 seconds, ten
        // minutes, ahead of the clock for an item that has had no reminder yet.
        proposed = dialog.when();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Reminder"));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
        const QDateTime typed(QDate(2026, 3, 20), QTime(8, 0));
        dialog.deWhen()->setDateTime(typed);
        // Replaces date and time with the clock's, which is why the typed moment has to be entered
        // again before the next button is tried.
        clickButton(dialog, "btnNow");
        EXPECT_EQ(dialog.when(), clock.now());
        // "Today" keeps the time of day; the moment in the editor counts.
        dialog.deWhen()->setDateTime(typed);
        // Typed as 20 March 2026, 08:00, the moment becomes 08:00 on the clock's date.
        clickButton(dialog, "btnToday");
        chosen = dialog.when();
        clickButton(dialog, "btnOK");
    });
    ASSERT_TRUE(asked);
    EXPECT_EQ(proposed, clock.now().addSecs(600));
    EXPECT_EQ(chosen, QDateTime(clock.now().date(), QTime(8, 0)));
    EXPECT_EQ(item().withReminder, ReminderSchedule::ReminderIsSet);
    EXPECT_EQ(item().reminderDate, DateTimeNumber::fromDateTime(chosen));
    EXPECT_EQ(reminderCell().data(Qt::AccessibleTextRole).toString(), QStringLiteral("Reminder"));
    EXPECT_FALSE(reminderCell().data(Qt::DecorationRole).value<QIcon>().isNull());

    // Active: cancelled by the click alone, the moment kept.
    EXPECT_FALSE(clickReminderCell());
    EXPECT_EQ(item().withReminder, 0);
    EXPECT_EQ(item().reminderDate, DateTimeNumber::fromDateTime(chosen));
    EXPECT_TRUE(reminderCell().data(Qt::DecorationRole).value<QIcon>().isNull());

    // Set again: the kept moment is proposed; Cancel leaves the item without a reminder.
    proposed = {};
    ASSERT_TRUE(clickReminderCell([&](TfrmReminder &dialog) {
        proposed = dialog.when();
        clickButton(dialog, "btnCancel");
    }));
    EXPECT_EQ(proposed, chosen);
    EXPECT_EQ(item().withReminder, 0);
    EXPECT_EQ(item().reminderDate, DateTimeNumber::fromDateTime(chosen));
}

// From the keyboard: Space on the focused "Reminder" cell does what a click does.
TEST_F(ReminderWindowTest, SpaceOnTheReminderCellSetsAndCancelsAsAClickDoes)
{
    QTreeView *view = window->views().tableView();
    view->setFocus();
    // The key press goes to the view, which acts on its current cell, so that has to be the
    // reminder cell first.
    view->setCurrentIndex(reminderCell());
    const auto pressSpace = [view](const std::function<void(TfrmReminder &)> &answer) {
        return whileDialogAnswered(answer, [view] { QTest::keyClick(view, Qt::Key_Space); });
    };
    ASSERT_TRUE(pressSpace([](TfrmReminder &dialog) { clickButton(dialog, "btnOK"); }));
    EXPECT_EQ(item().withReminder, ReminderSchedule::ReminderIsSet);
    // With an empty answer a dialog would be cancelled and the helper would return true, so false
    // proves that none opened.
    EXPECT_FALSE(pressSpace({}));
    EXPECT_EQ(item().withReminder, 0);
}

TEST_F(ReminderWindowTest, SetCancelAReminderInTheItemMenuActsOnTheSelectedItem)
{
    // The current cell is put in the caption column on purpose: the menu entry has to work from
    // the selected item and not from a focused reminder cell.
    window->views().tableView()->setCurrentIndex(reminderCell().siblingAtColumn(colCaption));
    window->views().tableView()->selectionModel()->select(
        reminderCell(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ItemMenu *menu = window->findChild<ItemMenu *>();
    ASSERT_NE(menu, nullptr);
    // The menu is never popped up here, so its entries are brought up to date by hand before their
    // state is read.
    menu->prepare();
    QAction *entry = menu->entry(QStringLiteral("SetAsReminder1"));
    ASSERT_TRUE(entry->isEnabled());

    const QDateTime inAnHour = clock.now().addSecs(3600);
    ASSERT_TRUE(whileDialogAnswered(
        [&](TfrmReminder &dialog) {
            dialog.setWhen(inAnHour);
            clickButton(dialog, "btnOK");
        },
        [&] { entry->trigger(); }));
    EXPECT_EQ(item().withReminder, ReminderSchedule::ReminderIsSet);
    EXPECT_EQ(item().reminderDate, DateTimeNumber::fromDateTime(inAnHour));

    // The same entry now cancels, and does so without asking, because the item's reminder is set.
    EXPECT_FALSE(whileDialogAnswered({}, [&] { entry->trigger(); }));
    EXPECT_EQ(item().withReminder, 0);
}

TEST_F(ReminderWindowTest, ADueReminderIsListedAndNotifiedAndDismissOrSnoozeChangeTheStoredItem)
{
    ASSERT_TRUE(clickReminderCell([&](TfrmReminder &dialog) {
        dialog.setWhen(clock.now().addSecs(60));
        clickButton(dialog, "btnOK");
    }));
    ReminderSchedule &schedule = reminders().schedule();
    // One second short of the 60 set above: nothing may be shown yet, and the reminder window does
    // not even exist.
    clock.advanceSecs(59);
    schedule.checkNow(); // what the schedule's timer does
    EXPECT_EQ(reminders().window(), nullptr);
    EXPECT_TRUE(notifier.notices.isEmpty());

    // 59 + 1 seconds puts the clock exactly on the moment, which already counts as due.
    clock.advanceSecs(1);
    schedule.checkNow();
    ReminderWindow *shown = reminders().window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->listedIds(), QList<qint64>{id});
    const QTreeWidgetItem *entry = shown->list()->topLevelItem(0);
    EXPECT_EQ(entry->text(0), QStringLiteral("Pay the rent"));
    EXPECT_EQ(entry->text(1), QStringLiteral("Now"));
    EXPECT_FALSE(entry->icon(0).isNull());
    EXPECT_EQ(notifier.notices,
              (QList<FakeDesktopNotifier::Notice>{{QStringLiteral("Pay the rent"), QStringLiteral("Now")}}));

    // Snooze for 30 minutes: the moment moves on, the reminder stays set.
    shown->snoozeChoice()->setCurrentIndex(shown->snoozeChoice()->findData(30));
    clickButton(*shown, "btnSnooze");
    EXPECT_EQ(item().withReminder, ReminderSchedule::ReminderIsSet);
    // The clock still stands on the due moment, so 30 minutes from now and 30 minutes after the
    // old moment are the same number here.
    EXPECT_EQ(item().reminderDate, minutesFromNow(30));
    // With its last entry gone the window hides itself. It is kept, though: the same pointer shows
    // the item again after the snooze.
    EXPECT_TRUE(shown->listedIds().isEmpty());
    EXPECT_FALSE(shown->isVisible());

    clock.advanceSecs(30 * 60);
    schedule.checkNow();
    EXPECT_EQ(shown->listedIds(), QList<qint64>{id});
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(notifier.notices.size(), 2);

    // Open Item: the main window comes up with the item focused in the grid.
    window->views().tableView()->clearSelection();
    clickButton(*shown, "btnOpenItem");
    EXPECT_EQ(window->views().focusedId(), id);
    EXPECT_EQ(window->views().selectedIds(), QList<qint64>{id});

    // Also from the logbook, which covers the item views: they come back with the item.
    window->frame().navigation()->actions().logbook->trigger();
    // calendar() is non-null while the logbook is up and null again once Open Item has brought
    // back the item views.
    ASSERT_NE(window->calendar(), nullptr);
    clickButton(*shown, "btnOpenItem");
    EXPECT_EQ(window->calendar(), nullptr);
    EXPECT_TRUE(window->views().shownItemView()->isVisible());
    EXPECT_EQ(window->views().focusedId(), id);

    // Dismiss: the reminder is cancelled, the cell cleared, the moment kept.
    const double snoozedUntil = item().reminderDate;
    clickButton(*shown, "btnDismiss");
    EXPECT_EQ(item().withReminder, 0);
    EXPECT_EQ(item().reminderDate, snoozedUntil);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_TRUE(reminderCell().data(Qt::DecorationRole).value<QIcon>().isNull());

    // Stored as any edit: the next start reads the same.
    window.reset();
    // The old window is reset before the new one starts, so item() now reads a freshly loaded
    // table. The Reminders object went with the old window; schedule must not be used from here
    // on.
    window = start();
    EXPECT_EQ(item().withReminder, 0);
    EXPECT_EQ(item().reminderDate, snoozedUntil);
}

TEST_F(ReminderWindowTest, AReminderThatFellDueWhileTheProgramWasClosedIsPresentedOnceAtStart)
{
    {
        // A copy, because item() gives a const reference; post() writes the changed record back.
        // This sets the reminder without going through the dialog.
        ItemRecord record = item();
        record.withReminder = ReminderSchedule::ReminderIsSet;
        record.reminderDate = minutesFromNow(5);
        table().post(record);
    }
    window.reset();
    // The moment lay 5 minutes ahead and the clock moves 60, so the reminder is 55 minutes overdue
    // when the next window starts.
    clock.advanceSecs(3600); // the program was off when the moment came

    window = start();
    // The presentation may come from the event loop after start() has returned, hence the wait of
    // up to two seconds. The pointer is tested first because window() is null until something is
    // due.
    QTRY_VERIFY_WITH_TIMEOUT(reminders().window() && reminders().window()->isVisible(), 2000);
    EXPECT_EQ(reminders().window()->listedIds(), QList<qint64>{id});
    EXPECT_EQ(notifier.notices.size(), 1);

    // Closed by the user without an answer: not presented again while the program runs.
    QTest::keyClick(reminders().window(), Qt::Key_Escape);
    EXPECT_FALSE(reminders().window()->isVisible());
    clock.advanceSecs(3600);
    // Escape left the reminder set and overdue, so this check meets it again an hour later;
    // neither the window nor a second notice may come of it.
    reminders().schedule().checkNow();
    QApplication::processEvents();
    EXPECT_FALSE(reminders().window()->isVisible());
    EXPECT_EQ(notifier.notices.size(), 1);

    // From the keyboard: Delete in the list dismisses.
    reminders().window()->show();
    // Delete is handled by the list, so the list needs the focus; the item is still in it because
    // Escape dismissed nothing.
    reminders().window()->list()->setFocus();
    QTest::keyClick(reminders().window()->list(), Qt::Key_Delete);
    EXPECT_EQ(item().withReminder, 0);
}

} // namespace
