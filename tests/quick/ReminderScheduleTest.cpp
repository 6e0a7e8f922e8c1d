/*
 * Checks which item IDs a ReminderSchedule reports as due or withdrawn, and how long it means to
 * wait before looking again. Most tests add items whose moments are relative to a fake clock, move
 * that clock, call checkNow and read the signals gathered by the spies. Edits of the table need no
 * such call: the schedule has to follow a cancelled, moved or deleted reminder at once. The last
 * two tests build their own objects, because one needs rows in the table before the schedule
 * exists and the other needs the real clock and the schedule's own timer.
 */
#include "quick/ReminderEdits.h"
#include "quick/ReminderSchedule.h"

#include "common/DateTimeNumber.h"
#include "platform/Clock.h"
#include "platform/fake/FakeClock.h"
#include "store/ItemTable.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace {

class ReminderScheduleTest : public ::testing::Test
{
protected:
    // The moment is stored raw, without a check, so that a test can also plant values that are no
    // date at all.
    qint64 add(double moment, qint32 withReminder = ReminderSchedule::ReminderIsSet)
    {
        ItemRecord record;
        record.caption = QStringLiteral("item %1").arg(table.nextId());
        record.theContent = record.caption;
        record.reminderDate = moment;
        record.withReminder = withReminder;
        return table.append(record);
    }
    // Negative seconds give a moment already past, which falls due at the next checkNow.
    qint64 addIn(qint64 seconds) { return add(DateTimeNumber::fromDateTime(clock.now().addSecs(seconds))); }

    // Every ID the schedule presented so far, in order, however many signals it took.
    QList<qint64> presented() const
    {
        QList<qint64> ids;
        for (const QList<QVariant> &signal : dueSpy)
            ids += signal.at(0).value<QList<qint64>>();
        return ids;
    }

    // The order of these members matters: the schedule is built on the table and the clock, and
    // the spies on the schedule. They are destroyed in the reverse order.
    FakeClock clock;
    ItemTable table;
    ReminderSchedule schedule{table, clock};
    QSignalSpy dueSpy{&schedule, &ReminderSchedule::remindersDue};
    QSignalSpy withdrawnSpy{&schedule, &ReminderSchedule::reminderWithdrawn};
};

TEST_F(ReminderScheduleTest, AReminderFallsDueAtItsMomentNotBeforeAndOnlyOnce)
{
    const qint64 id = addIn(5 * 60);
    // The wait is capped at RecheckMs; the clock test further down gets the same value for a
    // moment more than a day away.
    EXPECT_EQ(schedule.msecsToNextCheck(), ReminderSchedule::RecheckMs);

    // 290 of the 300 seconds have passed. The 10 seconds left are below the cap, so the wait is
    // exact: 10000 ms.
    clock.advanceSecs(5 * 60 - 10);
    schedule.checkNow();
    EXPECT_TRUE(presented().isEmpty());
    EXPECT_EQ(schedule.msecsToNextCheck(), 10000);

    // One millisecond short of the moment. The limit has to hold this finely although the moment
    // is stored as a floating-point number.
    clock.current = clock.current.addMSecs(9999);
    schedule.checkNow();
    EXPECT_TRUE(presented().isEmpty());

    clock.current = clock.current.addMSecs(1);
    schedule.checkNow();
    EXPECT_EQ(presented(), QList<qint64>{id});
    EXPECT_TRUE(schedule.isDue(id));
    EXPECT_EQ(schedule.msecsToNextCheck(), -1); // nothing left to wait for

    clock.advanceSecs(3600);
    schedule.checkNow();
    EXPECT_EQ(presented(), QList<qint64>{id});
}

TEST_F(ReminderScheduleTest, RemindersDueTogetherComeInTheOrderOfTheirMoments)
{
    // The later moment is added first, so presenting by ID or by order of adding would fail here.
    const qint64 later = addIn(120);
    const qint64 first = addIn(60);
    const qint64 notYet = addIn(600);
    // At 300 seconds a single check passes both the 60 and the 120 second moments, while the one
    // at 600 goes on waiting.
    clock.advanceSecs(300);
    schedule.checkNow();
    EXPECT_EQ(presented(), (QList<qint64>{first, later}));
    EXPECT_EQ(schedule.dueIds(), (QList<qint64>{first, later}));
    EXPECT_FALSE(schedule.isDue(notYet));
    EXPECT_EQ(schedule.waitingCount(), 1);
}

TEST_F(ReminderScheduleTest, ACancelledReminderNeverFallsDueAndADueOneIsWithdrawn)
{
    const qint64 waiting = addIn(60);
    const qint64 due = addIn(-60);
    schedule.checkNow();
    ASSERT_EQ(presented(), QList<qint64>{due});

    // There is no checkNow between these edits and the expectations, so the schedule must react to
    // the table's own changes.
    ASSERT_TRUE(ReminderEdits::cancel(table, waiting));
    ASSERT_TRUE(ReminderEdits::cancel(table, due));
    EXPECT_EQ(schedule.waitingCount(), 0);
    EXPECT_TRUE(schedule.dueIds().isEmpty());
    // Just the presented reminder is withdrawn. The waiting one was never shown to anybody, so
    // there is nothing to take back.
    ASSERT_EQ(withdrawnSpy.count(), 1);
    EXPECT_EQ(withdrawnSpy.at(0).at(0).toLongLong(), due);

    clock.advanceSecs(3600);
    schedule.checkNow();
    EXPECT_EQ(presented(), QList<qint64>{due});
    // The moment stays in the item, to be proposed again.
    EXPECT_NE(table.findById(waiting)->reminderDate, 0);
}

TEST_F(ReminderScheduleTest, AMovedReminderWaitsForItsNewMomentAndOtherEditsLeaveItAlone)
{
    const qint64 id = addIn(-1);
    schedule.checkNow();
    ASSERT_TRUE(schedule.isDue(id));

    // A caption edit while it is due: neither withdrawn nor presented again.
    ItemRecord record = *table.findById(id);
    record.caption = QStringLiteral("renamed");
    table.post(record);
    schedule.checkNow();
    EXPECT_TRUE(schedule.isDue(id));
    EXPECT_EQ(withdrawnSpy.count(), 0);
    EXPECT_EQ(presented().size(), 1);

    // A new moment withdraws the due reminder at once and puts it back among the waiting. After
    // 599 seconds nothing more has come; at 600 the same ID is presented a second time.
    ASSERT_TRUE(ReminderEdits::set(table, id, clock.now().addSecs(10 * 60)));
    EXPECT_FALSE(schedule.isDue(id));
    EXPECT_EQ(withdrawnSpy.count(), 1);
    clock.advanceSecs(10 * 60 - 1);
    schedule.checkNow();
    EXPECT_EQ(presented().size(), 1);
    clock.advanceSecs(1);
    schedule.checkNow();
    EXPECT_EQ(presented(), (QList<qint64>{id, id}));
}

TEST_F(ReminderScheduleTest, DeletingAnItemTakesItsReminderAway)
{
    const qint64 due = addIn(-1);
    const qint64 waiting = addIn(60);
    schedule.checkNow();
    table.remove(due);
    table.remove(waiting);
    EXPECT_TRUE(schedule.dueIds().isEmpty());
    EXPECT_EQ(schedule.waitingCount(), 0);
    ASSERT_EQ(withdrawnSpy.count(), 1);
    EXPECT_EQ(withdrawnSpy.at(0).at(0).toLongLong(), due);
}

// One raw moment and flag, and whether the first check must find the item due.
struct MomentCase
{
    const char *name;
    double moment;
    qint32 withReminder;
    bool due; // at once
};

TEST_F(ReminderScheduleTest, MomentsThatAreNoDateAreLeftOutAndMomentsLongPastAreDueAtOnce)
{
    // The row for 1900 shows that a flag of 4 counts as set; the last two rows have a moment in
    // the past and fail through their flag alone.
    const MomentCase cases[] = {
        {"zero", 0, 4, false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 4, false},
        {"infinite", std::numeric_limits<double>::infinity(), 4, false},
        {"after the year 9999", 3.0e6, 4, false},
        {"huge", 1.0e300, 4, false},
        {"before the year 100", -700000, 4, false},
        {"in 1900", 100.5, 4, true},
        {"a minute ago, flag not set", DateTimeNumber::fromDateTime(clock.now().addSecs(-60)), 0, false},
        {"a minute ago, another flag value", DateTimeNumber::fromDateTime(clock.now().addSecs(-60)), 1, false},
    };
    for (const MomentCase &c : cases) {
        SCOPED_TRACE(c.name);
        dueSpy.clear();
        const qint64 id = add(c.moment, c.withReminder);
        schedule.checkNow();
        EXPECT_EQ(schedule.isDue(id), c.due);
        // Zero for every row: a moment that is no date is not kept waiting either, and a past one
        // goes straight to the due list.
        EXPECT_EQ(schedule.waitingCount(), 0);
        // The timer stays within its bounds whatever the moments are.
        EXPECT_LE(schedule.msecsToNextCheck(), ReminderSchedule::RecheckMs);
        // Leaves the schedule empty for the next row, whose waiting count and timer would
        // otherwise include this item.
        table.remove(id);
    }
}

TEST_F(ReminderScheduleTest, AClockSetBackBringsNothingEarlyAndAClockSetForwardLosesNothing)
{
    const qint64 id = addIn(30 * 60);
    // The moment is now 24 and a half hours away instead of 30 minutes.
    clock.advanceSecs(-24 * 3600);
    schedule.checkNow();
    EXPECT_TRUE(presented().isEmpty());
    // Looked at again within the recheck time, however far the moment now is.
    EXPECT_EQ(schedule.msecsToNextCheck(), ReminderSchedule::RecheckMs);

    // Forward past the moment (a suspend, or the clock corrected): presented once.
    clock.advanceSecs(24 * 3600 + 2 * 3600);
    // The clock stands two hours after the start of the test, an hour and a half past the moment.
    schedule.checkNow();
    EXPECT_EQ(presented(), QList<qint64>{id});

    // Back before the moment and forward again: not presented a second time.
    clock.advanceSecs(-3 * 3600);
    schedule.checkNow();
    clock.advanceSecs(3 * 3600);
    schedule.checkNow();
    EXPECT_EQ(presented(), QList<qint64>{id});
}

TEST(ReminderScheduleStartTest, RemindersThatFellDueWhileTheProgramWasOffArePresentedOnceAtStart)
{
    FakeClock clock;
    ItemTable table;
    QVector<ItemRecord> rows;
    for (qint64 id : {1, 2, 3}) {
        ItemRecord record;
        record.id = id;
        record.caption = QStringLiteral("item %1").arg(id);
        record.withReminder = ReminderSchedule::ReminderIsSet;
        // Item 1 was due one hour ago, item 2 two hours ago, and item 3 comes in an hour. The
        // expected order is therefore 2, 1, by moment and not by ID.
        record.reminderDate = DateTimeNumber::fromDateTime(clock.now().addSecs(id == 3 ? 3600 : -3600 * id));
        rows.append(record);
    }
    table.adopt(rows, 4);

    ReminderSchedule schedule(table, clock);
    QSignalSpy due(&schedule, &ReminderSchedule::remindersDue);
    // Listeners connect after the schedule is made: it presents on the event loop's turn.
    EXPECT_EQ(due.count(), 0);
    // Waiting runs the event loop, which is what delivers the first presentation; checkNow is not
    // called before it.
    ASSERT_TRUE(due.wait(1000));
    EXPECT_EQ(due.at(0).at(0).value<QList<qint64>>(), (QList<qint64>{2, 1}));

    // The history loaded again (the same rows): nothing presented twice, nothing lost.
    table.adopt(rows, 4);
    schedule.checkNow();
    // Lets a signal that is still queued arrive, so that a second presentation could not slip past
    // the count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(due.count(), 1);
    EXPECT_EQ(schedule.dueIds(), (QList<qint64>{2, 1}));
    EXPECT_EQ(schedule.waitingCount(), 1);

    // The history cleared: the due ones are withdrawn.
    QSignalSpy withdrawn(&schedule, &ReminderSchedule::reminderWithdrawn);
    table.clear();
    // One withdrawal for each of the two due items; item 3 just stops waiting.
    EXPECT_EQ(withdrawn.count(), 2);
    EXPECT_EQ(schedule.waitingCount(), 0);
}

TEST(ReminderScheduleTimerTest, TheTimerPresentsAReminderWhenItsMomentComes)
{
    ItemTable table;
    ReminderSchedule schedule(table, systemClock());
    QSignalSpy due(&schedule, &ReminderSchedule::remindersDue);
    QElapsedTimer elapsed;
    elapsed.start();
    ItemRecord record;
    record.caption = QStringLiteral("soon");
    record.withReminder = ReminderSchedule::ReminderIsSet;
    record.reminderDate = DateTimeNumber::fromDateTime(QDateTime::currentDateTime().addMSecs(400));
    // The item arrives after the schedule was made, so adding it must set the timer for its
    // moment. No checkNow helps here.
    const qint64 id = table.append(record);

    ASSERT_TRUE(due.wait(5000));
    // Leaves 10 ms of slack below the 400, for the rounding of moment and timer.
    EXPECT_GE(elapsed.elapsed(), 390);
    EXPECT_EQ(due.at(0).at(0).value<QList<qint64>>(), QList<qint64>{id});
}

} // namespace
