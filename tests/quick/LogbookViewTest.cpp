/*
 * Drives the whole logbook window as a user would, by mouse, keyboard and menu, and checks what it
 * shows and what it asks of its surroundings. Items go into the table, LogbookEvents indexes them,
 * the day model turns one day into rows and the day view paints and selects them, while the
 * navigator picks the day. Requests to the outside come back through callbacks and two actions,
 * which the fixture records in lists. Some effects are posted and not immediate, so several tests
 * run the event loop before they look, or check that nothing has happened before it runs.
 */
#include "quick/LogbookDayModel.h"
#include "quick/LogbookDayView.h"
#include "quick/LogbookEvents.h"
#include "quick/LogbookNavigator.h"
#include "quick/TfrmCalendar.h"

#include "common/DateTimeNumber.h"
#include "platform/fake/FakeClock.h"
#include "store/IconList.h"
#include "store/ItemTable.h"
#include "support/CaseNames.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QAction>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextCharFormat>

#include <gtest/gtest.h>

namespace {

const QDate friday(2026, 12, 18);

// The logbook over a real item table, its clock on Friday 18 December 2026, with the
// history window's commands as plain actions and a record of what it asked of the window.
class LogbookViewTest : public ::testing::Test
{
protected:
    // Both commands start disabled, as nothing is selected yet. A disabled action ignores
    // trigger(), so a name in commands also shows that a selection had enabled it.
    LogbookViewTest()
    {
        copy.setEnabled(false);
        remove.setEnabled(false);
        QObject::connect(&copy, &QAction::triggered, [this] { commands << QStringLiteral("copy"); });
        QObject::connect(&remove, &QAction::triggered, [this] { commands << QStringLiteral("delete"); });
    }

    qint64 add(QTime time, const QString &caption = QStringLiteral("note"), qint32 contentType = ctText,
               QDate day = friday)
    {
        ItemRecord record;
        record.caption = caption;
        record.theContent = caption;
        record.contentType = contentType;
        record.lastUsed = DateTimeNumber::fromDateTime(QDateTime(day, time));
        return table.append(record);
    }

    // Builds the calendar with no parent, so the fixture owns it, and hands it callbacks that
    // write into focused and opened. Items a test wants there from the start must be added before
    // this call; later ones reach it as changes of the table.
    TfrmCalendar *open()
    {
        calendar.reset(
            CreateCal(TfrmCalendar::Parts{events, icons, clock, &copy, &remove, [this](qint64 id) { focused << id; },
                                          [this](bool selected) {
                                              // The window enables its commands exactly while an event is selected.
                                              copy.setEnabled(selected);
                                              remove.setEnabled(selected);
                                          },
                                          [this](qint64 id) { opened << id; }},
                      nullptr));
        calendar->resize(700, 600);
        calendar->show();
        return calendar.get();
    }

    LogbookDayView *view() const { return calendar->dayView(); }
    const LogbookDayModel &model() const { return calendar->dayModel(); }
    // Looks the row up anew on each call, since rows shift when a slot above them gains or loses
    // events. A stored index could point at another event after a change.
    QModelIndex eventCell(qint64 id) const
    {
        return model().index(model().rowOfEvent(id), LogbookDayModel::EventColumn);
    }
    // Lists one id for each selected cell, so equality with a list of one id also proves that a
    // single cell is selected.
    QList<qint64> selectedIds() const
    {
        QList<qint64> ids;
        for (const QModelIndex &index : view()->selectionModel()->selectedIndexes())
            ids << index.data(LogbookDayModel::IdRole).toLongLong();
        return ids;
    }
    // Scrolls first, because the click goes to a point in viewport coordinates, and a cell outside
    // the visible part has none that can be hit.
    void clickOn(const QModelIndex &index, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        view()->scrollTo(index);
        QTest::mouseClick(view()->viewport(), button, modifiers, view()->visualRect(index).center());
    }

    ItemTable table;
    IconList icons;
    FakeClock clock{QDateTime(friday, QTime(16, 20))};
    LogbookEvents events{table};
    QAction copy;
    QAction remove;
    QStringList commands;
    QList<qint64> focused;
    QList<qint64> opened;
    // Declared last and so destroyed first, while the events, the actions and the lists its
    // callbacks write to are still alive. In the same way, events comes after the table it is
    // built on.
    std::unique_ptr<TfrmCalendar> calendar;
};

TEST_F(LogbookViewTest, TodayShowsItsEventsInTheirSlotsWhichGrowToFitThem)
{
    const qint64 early = add(QTime(0, 0), QStringLiteral("first thing"));
    const qint64 a = add(QTime(9, 31), QStringLiteral("a"));
    const qint64 b = add(QTime(9, 33), QStringLiteral("b"), ctLink);
    const qint64 c = add(QTime(9, 34, 59), QStringLiteral("c"));
    const qint64 late = add(QTime(23, 59), QStringLiteral("last thing"));
    add(QTime(9, 31), QStringLiteral("yesterday"), ctText, friday.addDays(-1));
    open();

    EXPECT_EQ(calendar->shownDay(), friday);
    EXPECT_EQ(model().events().size(), 5);
    // 288 slots, of which one holds three events: two more lines.
    EXPECT_EQ(model().rowCount(), LogbookEvents::SlotsPerDay + 2);
    const int slotOfA = model().rowOfEvent(a);
    // 9:31 lies in slot 9 * 12 + 6 = 114, and no slot before it holds more than one event, so slot
    // and row agree here. Behind it they differ by two: the last slot, 287, ends up in row 289.
    EXPECT_EQ(slotOfA, 9 * 12 + 6);
    EXPECT_EQ(model().rowOfEvent(b), slotOfA + 1);
    EXPECT_EQ(model().rowOfEvent(c), slotOfA + 2);
    EXPECT_EQ(model().rowOfEvent(early), 0);
    EXPECT_EQ(model().rowOfEvent(late), model().rowCount() - 1);
    EXPECT_EQ(view()->rowSpan(slotOfA, LogbookDayModel::TimeColumn), 3);
    EXPECT_EQ(view()->rowHeight(slotOfA), LogbookDayView::EventLineHeight);
    EXPECT_LT(view()->rowHeight(slotOfA + 3), LogbookDayView::EventLineHeight);

    EXPECT_EQ(eventCell(b).data(Qt::DisplayRole).toString(), QStringLiteral("b"));
    EXPECT_FALSE(eventCell(b).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model().index(slotOfA, LogbookDayModel::TimeColumn).data().toString().isEmpty());
    EXPECT_TRUE(model().index(slotOfA + 3, LogbookDayModel::TimeColumn).data().toString().isEmpty());
    // A work day is shaded; the view scrolled to the day's first event.
    EXPECT_TRUE(eventCell(b).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(view()->viewport()->rect().intersects(view()->visualRect(eventCell(early))));
}

TEST_F(LogbookViewTest, SelectingTwoEventsKeepsTheFirstAndTheViewsFollowItOnceAfterwards)
{
    const qint64 first = add(QTime(10, 0));
    const qint64 second = add(QTime(11, 0));
    open();

    clickOn(eventCell(first));
    // Control would normally add the second event to the selection; the rule of one event must
    // undo that and keep the one chosen earlier.
    clickOn(eventCell(second), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(selectedIds(), QList<qint64>{first});
    EXPECT_TRUE(focused.isEmpty()); // a posted message: not while the selection still moves
    QCoreApplication::processEvents();
    EXPECT_EQ(focused, QList<qint64>{first});
    EXPECT_TRUE(copy.isEnabled());
    EXPECT_EQ(calendar->selectedEventId(), first);

    // A selection made in one go keeps its first event too.
    QItemSelection both(eventCell(first), eventCell(first));
    both.select(eventCell(second), eventCell(second));
    view()->selectionModel()->select(both, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(selectedIds().size(), 1);

    // Only events can be chosen: a click on an empty line leaves none selected.
    clickOn(model().index(model().rowOfEvent(first) + 1, LogbookDayModel::EventColumn));
    EXPECT_TRUE(selectedIds().isEmpty());
    EXPECT_FALSE(copy.isEnabled());
    EXPECT_FALSE(remove.isEnabled());
}

TEST_F(LogbookViewTest, EventsCannotBeEditedMovedOrCreated)
{
    const qint64 id = add(QTime(10, 0));
    open();
    const int rows = model().rowCount();

    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(eventCell(id)).center());
    QTest::keyClick(view(), Qt::Key_F2);
    // An item view puts its editor into the viewport as a child widget, so a viewport without
    // children means that neither the double click nor F2 began an edit.
    EXPECT_TRUE(view()->viewport()->findChildren<QWidget *>().isEmpty()); // no editor opened
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {},
                       view()->visualRect(model().index(model().rowOfEvent(id) + 2, 1)).center());
    EXPECT_EQ(model().rowCount(), rows);
    EXPECT_EQ(table.count(), 1);
    EXPECT_FALSE(eventCell(id).flags() & (Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled));
}

// The event menu's "Open File/Folder/URL" by the event's content type.
struct OpeningCase
{
    const char *name;
    qint32 contentType;
    bool opens;
};

const OpeningCase openingCases[] = {
    {"Text", ctText, false},         {"File", ctFile, true},
    {"Folder", ctFolder, true},      {"Picture", ctPicture, true},
    {"Link", ctLink, true},          {"Html", ctHTML, false},
    {"RichText", ctRichText, false}, {"OwnIcon", ctFirstOwnIcon, false},
};

class LogbookMenuTest : public LogbookViewTest, public ::testing::WithParamInterface<OpeningCase>
{};

TEST_P(LogbookMenuTest, ARightClickSelectsTheEventAndItsMenuEnablesWhatItsItemAllows)
{
    // An earlier event on the same day, so that selecting the first one regardless of the click
    // would be noticed.
    add(QTime(9, 0));
    const qint64 id = add(QTime(10, 0), QStringLiteral("item"), GetParam().contentType);
    open();

    clickOn(eventCell(id), Qt::RightButton);
    // QTest sends only the mouse press and release. The context menu event, which the platform
    // would add, has to be built by hand for the same position.
    QContextMenuEvent press(QContextMenuEvent::Mouse, view()->visualRect(eventCell(id)).center(),
                            view()->viewport()->mapToGlobal(view()->visualRect(eventCell(id)).center()));
    QCoreApplication::sendEvent(view()->viewport(), &press);
    // sendEvent returns only when the event is handled, so a visible menu here means that it was
    // opened without waiting for it to close.
    ASSERT_TRUE(calendar->eventMenu()->isVisible());
    EXPECT_EQ(selectedIds(), QList<qint64>{id});
    EXPECT_TRUE(calendar->copyEntry()->isEnabled());
    EXPECT_TRUE(calendar->deleteEntry()->isEnabled());
    EXPECT_EQ(calendar->openEntry()->isEnabled(), GetParam().opens);
    calendar->eventMenu()->close();

    calendar->openEntry()->trigger();
    if (GetParam().opens)
        EXPECT_EQ(opened, QList<qint64>{id});
}

INSTANTIATE_TEST_SUITE_P(Cases, LogbookMenuTest, ::testing::ValuesIn(openingCases), caseName);

TEST_F(LogbookViewTest, TheMenuCommandsActOnTheEventAfterTheViewsFollowedIt)
{
    const qint64 id = add(QTime(10, 0));
    open();
    QContextMenuEvent onEmptyLine(QContextMenuEvent::Mouse, view()->visualRect(eventCell(id)).center() + QPoint(0, 40),
                                  view()->viewport()->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(view()->viewport(), &onEmptyLine);
    EXPECT_FALSE(calendar->eventMenu()->isVisible());

    clickOn(eventCell(id));
    // The click has posted its own focus message, which is not delivered here as no event loop
    // runs. The two ids expected in focused below therefore come from the two commands, one each.
    focused.clear();
    calendar->copyEntry()->trigger();
    calendar->deleteEntry()->trigger();
    EXPECT_EQ(commands, (QStringList{QStringLiteral("copy"), QStringLiteral("delete")}));
    EXPECT_EQ(focused, (QList<qint64>{id, id}));
}

TEST_F(LogbookViewTest, KeysMoveBetweenEventsAndDaysCopyAndOpenTheMenu)
{
    const qint64 morning = add(QTime(8, 0));
    const qint64 noon = add(QTime(12, 0));
    const qint64 evening = add(QTime(18, 0));
    const qint64 saturday = add(QTime(7, 0), QStringLiteral("weekend"), ctText, friday.addDays(1));
    open();
    // Opened on the day's first event, though the view had no size when the day was chosen.
    EXPECT_GT(view()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(view()->viewport()->rect().contains(view()->visualRect(eventCell(morning))));
    view()->setFocus();

    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(selectedIds(), QList<qint64>{morning});
    // An event focused but not chosen (as the toolkit focuses one) is chosen by the first key.
    view()->selectionModel()->setCurrentIndex(eventCell(noon), QItemSelectionModel::Clear);
    QTest::keyClick(view(), Qt::Key_Up);
    EXPECT_EQ(selectedIds(), QList<qint64>{noon});
    QTest::keyClick(view(), Qt::Key_Up);
    EXPECT_EQ(selectedIds(), QList<qint64>{morning});
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(selectedIds(), QList<qint64>{noon}); // over the empty slots between them
    QTest::keyClick(view(), Qt::Key_End);
    EXPECT_EQ(selectedIds(), QList<qint64>{evening});
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(selectedIds(), QList<qint64>{evening});
    QTest::keyClick(view(), Qt::Key_Up);
    EXPECT_EQ(selectedIds(), QList<qint64>{noon});

    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(commands, QStringList{QStringLiteral("copy")});
    EXPECT_EQ(focused.last(), noon);

    QTest::keyClick(view(), Qt::Key_Menu);
    EXPECT_TRUE(calendar->eventMenu()->isVisible());
    calendar->eventMenu()->close();

    QTest::keyClick(view(), Qt::Key_Right);
    EXPECT_EQ(calendar->shownDay(), friday.addDays(1));
    EXPECT_EQ(calendar->navigator()->shownDay(), friday.addDays(1));
    EXPECT_EQ(selectedIds(), QList<qint64>{saturday});
    EXPECT_FALSE(eventCell(saturday).data(Qt::BackgroundRole).isValid()); // no work day
    // The first Left returns to Friday and the second reaches Thursday, which has no event: the
    // selection is empty and the commands go off with it.
    QTest::keyClick(view(), Qt::Key_Left);
    QTest::keyClick(view(), Qt::Key_Left);
    EXPECT_EQ(calendar->shownDay(), friday.addDays(-1));
    EXPECT_TRUE(selectedIds().isEmpty());
    EXPECT_FALSE(copy.isEnabled());
}

TEST_F(LogbookViewTest, TheNavigatorShowsThreeMonthsWithTheDaysThatHaveEventsInBold)
{
    add(QTime(9, 0), QStringLiteral("november"), ctText, QDate(2026, 11, 30));
    add(QTime(9, 0));
    add(QTime(9, 0), QStringLiteral("february"), ctText, QDate(2027, 2, 2));
    add(QTime(9, 0), QStringLiteral("january"), ctText, QDate(2027, 1, 5));
    open();
    LogbookNavigator *navigator = calendar->navigator();

    EXPECT_EQ(navigator->firstMonth(), QDate(2026, 12, 1));
    EXPECT_EQ(navigator->month(2)->monthShown(), 2);
    // 30 November has an event too but lies before the first month shown, so it is not among the
    // bold days yet.
    EXPECT_EQ(navigator->boldDays(), (QSet<QDate>{friday, QDate(2027, 1, 5), QDate(2027, 2, 2)}));
    EXPECT_EQ(navigator->month(0)->dateTextFormat(friday).fontWeight(), QFont::Bold);

    // Picking a day in the third month shows it and keeps the months where they are.
    navigator->month(2)->setSelectedDate(QDate(2027, 2, 2));
    EXPECT_EQ(calendar->shownDay(), QDate(2027, 2, 2));
    EXPECT_EQ(navigator->firstMonth(), QDate(2026, 12, 1));
    EXPECT_EQ(model().events().size(), 1);
    EXPECT_TRUE(view()->viewport()->rect().contains(view()->visualRect(model().index(model().eventRows().first(), 1))));

    // Turning one month turns all three, and their bold days follow.
    navigator->month(0)->showPreviousMonth();
    // The three months are now November to January instead of December to February, so 2 February
    // drops out of the bold days and 30 November comes in.
    EXPECT_EQ(navigator->firstMonth(), QDate(2026, 11, 1));
    EXPECT_EQ(navigator->month(1)->monthShown(), 12);
    EXPECT_EQ(navigator->boldDays(), (QSet<QDate>{QDate(2026, 11, 30), friday, QDate(2027, 1, 5)}));
}

TEST_F(LogbookViewTest, TheShownDayFollowsAddedChangedAndDeletedItems)
{
    const qint64 kept = add(QTime(9, 0));
    const qint64 deleted = add(QTime(10, 0));
    open();
    clickOn(eventCell(kept));
    // Delivers the message posted by the click before focused is emptied; otherwise it would
    // arrive later and be taken for one caused by the changes below.
    QCoreApplication::processEvents();
    focused.clear();

    table.remove(deleted);
    const qint64 added = add(QTime(11, 0), QStringLiteral("new"));
    ItemRecord renamed = *table.findById(kept);
    renamed.caption = QStringLiteral("renamed");
    table.post(renamed);
    // The view catches up in the event loop and not within each change. Three changes are made
    // first, and the single id expected in focused shows that they end in one update.
    QTest::qWaitFor([this] { return !focused.isEmpty(); }, 1000);

    EXPECT_EQ(model().rowOfEvent(deleted), -1);
    EXPECT_GE(model().rowOfEvent(added), 0);
    EXPECT_EQ(eventCell(kept).data().toString(), QStringLiteral("renamed"));
    EXPECT_EQ(selectedIds(), QList<qint64>{kept}); // still selected, and followed again
    EXPECT_EQ(focused, QList<qint64>{kept});

    table.remove(kept);
    calendar->refresh();
    EXPECT_TRUE(selectedIds().isEmpty());
    EXPECT_FALSE(copy.isEnabled());
}

TEST_F(LogbookViewTest, EveryControlHasANameAndTheDayIsReachedFromTheNavigatorByKeyboard)
{
    const qint64 id = add(QTime(9, 0), QStringLiteral("report.pdf"), ctFile);
    open();
    // A screen reader hears an event's time with its caption.
    QAccessibleInterface *day = QAccessible::queryAccessibleInterface(view());
    ASSERT_NE(day, nullptr);
    ASSERT_NE(day->tableInterface(), nullptr);
    // Time and caption stand in separate columns, so the name of the event's cell has to join
    // them: it must end with a comma and the caption.
    QAccessibleInterface *cell = day->tableInterface()->cellAt(model().rowOfEvent(id), LogbookDayModel::EventColumn);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->text(QAccessible::Name).endsWith(QLatin1String(", report.pdf")))
        << cell->text(QAccessible::Name).toStdString();
    // Only the digit is checked, so the test does not depend on how the time is written.
    EXPECT_TRUE(cell->text(QAccessible::Name).contains(QLatin1String("9")));

    for (QWidget *widget : calendar->findChildren<QWidget *>()) {
        // Only shown widgets that can take the focus need a name here; scroll bars belong to the
        // toolkit and are left out.
        if (widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(calendar.get())
            && !widget->inherits("QScrollBar"))
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
    }
    for (int index = 0; index < LogbookNavigator::Months; ++index)
        EXPECT_FALSE(calendar->navigator()->month(index)->accessibleName().isEmpty());

    QCalendarWidget *month = calendar->navigator()->month(0);
    month->setFocus();
    // QCalendarWidget shows its days in an inner item view, and that child takes the arrow keys,
    // so the key is sent to it and not to the calendar.
    QTest::keyClick(month->findChild<QAbstractItemView *>(), Qt::Key_Right);
    EXPECT_EQ(calendar->shownDay(), friday.addDays(1));
}

} // namespace
