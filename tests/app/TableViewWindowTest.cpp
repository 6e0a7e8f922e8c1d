/*
 * Checks how the table view ties in with the navigation commands, the layout file, the search box
 * and the day change. The fixture writes the settings but leaves the start to the tests, because
 * several set the clock or damage a file first, or start more than once. Windows are local to a
 * block or an expression, so one is gone before the next reads the same folder. Failures to save
 * are expected in the fake prompter, successes on the status line.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"
#include "common/DateTimeNumber.h"
#include "history/ColumnFilterModel.h"
#include "history/ItemGroupingModel.h"
#include "history/ItemViews.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"
#include "window/SearchBox.h"
#include "window/TopStrip.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "store/GridLayoutFile.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The commands that need a focused item; they have to go off together on a group row and come back
// on a data row.
const char *const itemCommands[] = {"dxNavBar1Delete", "dxNavBar1CopyClipboard", "dxNavBar1OpenEdit",
                                    "dxNavBar1SaveItem", "dxNavBar1Detach"};

// The main window of a portable installation with the table view ("Research") chosen.
class TableViewWindowTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override { writeSettings({{QStringLiteral("ActiveLevel"), QStringLiteral("1")}}); }

    // A shown window of fixed size, with its events processed, so that rows have a place on screen
    // to be clicked. EXPECT is used because ASSERT cannot leave a function that returns a value.
    WindowUnderTest start()
    {
        auto window = WindowUnderTest(programFolder(), services());
        EXPECT_TRUE(window->createdSuccessfully());
        window->resize(1200, 800);
        window->show();
        QApplication::processEvents();
        return window;
    }

    static qint64 add(TfrmMain &window, const QString &caption, const QString &group, double lastUsed = 45000)
    {
        ItemRecord record;
        record.caption = caption;
        record.theContent = caption;
        record.group = group;
        record.lastUsed = lastUsed;
        return window.session().itemTable().append(record);
    }

    static QAction *entry(TfrmMain &window, const char *name)
    {
        return window.frame().navigation()->entry(QLatin1String(name));
    }

    // Sends the press and the release directly to the viewport, in its coordinates. It does not
    // scroll, so the row has to be in view and its parent expanded. The release reports no button
    // as held, as a real one does after the only button is let go.
    static void click(QTreeView *view, const QModelIndex &index)
    {
        const QPoint at = view->visualRect(index).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &event);
        }
    }
};

TEST_F(TableViewWindowTest, AGroupRowDisablesTheItemCommandsUntilADataRowIsClicked)
{
    auto window = start();
    ASSERT_EQ(window->views().shownView(), ItemViews::View::Table);
    add(*window, QStringLiteral("alpha"), QStringLiteral("work"));
    NavigationPane *navigation = window->frame().navigation();
    // The enabled state also depends on this mark, as the last check of the test shows. Marking
    // the commands leaves the focused row as what decides.
    for (const char *name : itemCommands)
        navigation->markWorking(QLatin1String(name));

    window->views().groupBy(colGroup); // focuses the first row: a group row
    QTreeView *table = window->views().tableView();
    ASSERT_TRUE(window->views().grouping().isGroupRow(table->currentIndex()));
    for (const char *name : itemCommands)
        EXPECT_FALSE(entry(*window, name)->isEnabled()) << name;

    // A row inside a collapsed group has no rectangle, so there would be nothing to click.
    table->expandAll();
    // The first child of the first group, which is the data row. The click further down uses the
    // same row and column without a parent and so hits the group row itself.
    click(table, table->model()->index(0, colCaption, table->model()->index(0, 0)));
    EXPECT_NE(window->views().focusedId(), 0);
    for (const char *name : itemCommands)
        EXPECT_TRUE(entry(*window, name)->isEnabled()) << name;

    click(table, table->model()->index(0, colCaption));
    for (const char *name : itemCommands)
        EXPECT_FALSE(entry(*window, name)->isEnabled()) << name;
    // Adding text needs no item: on the group row this entry still follows its mark alone.
    EXPECT_TRUE(entry(*window, "dxNavBar1AddText")->isEnabled()
                == entry(*window, "dxNavBar1AddText")->property("working").toBool());
}

TEST_F(TableViewWindowTest, SaveLayoutKeepsTheTableLayoutAndDefaultLayoutBringsBackTheDesignedOne)
{
    // Declared outside the blocks because the second window is compared with the layout the first
    // one had before it was changed.
    QByteArray designed;
    {
        auto window = start();
        designed = window->views().tableLayout();
        QAction *save = entry(*window, "dxNavBar1SaveLayout");
        QAction *reset = entry(*window, "dxNavBar1DefaultLayout");

        entry(*window, "dxNavBar1Default")->trigger();
        EXPECT_FALSE(save->isEnabled());
        EXPECT_FALSE(reset->isEnabled());
        // Triggered even though it is disabled, to make sure that no file comes of it.
        save->trigger(); // the card view has no layout to keep
        EXPECT_FALSE(QFileInfo::exists(gridLayoutFilePath(settingsFolder())));

        entry(*window, "dxNavBar1Research")->trigger();
        EXPECT_TRUE(save->isEnabled());
        EXPECT_TRUE(reset->isEnabled());
        // Two different changes, a hidden column and a grouping, so that the next start has to
        // bring back both.
        window->views().tableView()->setColumnHidden(colCopiedFrom, true);
        window->views().groupBy(colGroup);
        save->trigger();
        EXPECT_EQ(window->frame().topStrip()->statusLabel()->text(), QStringLiteral("Data layout was saved"));
        EXPECT_EQ(LoadGridLayout(settingsFolder()), window->views().tableLayout());
    }
    {
        // The saved layout returns with the next start.
        auto window = start();
        EXPECT_TRUE(window->views().tableView()->header()->isSectionHidden(colCopiedFrom));
        EXPECT_EQ(window->views().grouping().groupColumn(), int(colGroup));

        entry(*window, "dxNavBar1DefaultLayout")->trigger();
        EXPECT_FALSE(window->views().tableView()->header()->isSectionHidden(colCopiedFrom));
        EXPECT_FALSE(window->views().grouping().isGrouped());
        // Default Layout also replaces the saved file; otherwise the next start would return to
        // the hidden column and the grouping.
        EXPECT_EQ(LoadGridLayout(settingsFolder()), designed);
        EXPECT_TRUE(window->frame().topStrip()->statusLabel()->text().isEmpty()); // no message
    }
}

TEST_F(TableViewWindowTest, ADamagedLayoutFileLeavesTheDesignedLayout)
{
    // The temporary window is destroyed at the end of this statement, so no window is running when
    // the files are damaged below.
    const QByteArray designed = start()->views().tableLayout();
    // From half-readable to unreadable: JSON that breaks off, 777 bytes of one value written past
    // the save function, and a folder in the file's place. The folder has to come last, since the
    // other two could not write a file over it.
    const QList<std::pair<const char *, std::function<void()>>> damages = {
        {"not a layout", [this] { SaveGridLayout(settingsFolder(), QByteArrayLiteral("{\"columns\": [1, 2")); }},
        {"raw noise",
         [this] { TestEnvironment::writeFile(gridLayoutFilePath(settingsFolder()), QByteArray(777, '\x9c')); }},
        {"a folder",
         [this] {
             // The previous damage left a file at this path, and mkpath cannot create a folder
             // where a file is.
             QFile::remove(gridLayoutFilePath(settingsFolder()));
             QDir().mkpath(gridLayoutFilePath(settingsFolder()));
         }},
    };
    for (const auto &[name, damage] : damages) {
        damage();
        auto window = start();
        // A layout that cannot be read is passed over silently: the designed one stays and the
        // user gets no message.
        EXPECT_EQ(window->views().tableLayout(), designed) << name;
        EXPECT_TRUE(prompter.messages.isEmpty()) << name;
    }
}

TEST_F(TableViewWindowTest, ASearchReplacesTheColumnFiltersAndClearRemovesBoth)
{
    auto window = start();
    add(*window, QStringLiteral("apple"), QStringLiteral("fruit"));
    add(*window, QStringLiteral("apple pie"), QStringLiteral("cake"));
    add(*window, QStringLiteral("banana"), QStringLiteral("fruit"));
    ColumnFilterModel &filters = window->views().columnFilters();
    QAbstractItemModel *rows = window->views().tableView()->model();
    // Keeps "apple" and "banana", the two rows in the group "fruit".
    filters.setColumnFilter(colGroup, {{FilterEntry::Kind::Value, QStringLiteral("fruit"), {}}});
    ASSERT_EQ(rows->rowCount(), 2);

    SearchBox *search = window->frame().navigation()->searchBox();
    // Raised on the box's behalf, without typing. The capitals show that the search ignores case.
    emit search->searchRequested(QStringLiteral("APPLE"));
    EXPECT_FALSE(filters.hasColumnFilters());
    EXPECT_EQ(rows->rowCount(), 2); // both apples, whatever their group
    filters.setColumnFilter(colGroup, {{FilterEntry::Kind::Value, QStringLiteral("cake"), {}}});
    // Of the two apples only "apple pie" is in "cake". The search drops earlier column filters,
    // but a later one adds to it.
    EXPECT_EQ(rows->rowCount(), 1); // a column filter set after the search narrows it further
    emit search->clearRequested();
    EXPECT_FALSE(filters.hasColumnFilters());
    EXPECT_EQ(rows->rowCount(), 3);
}

TEST_F(TableViewWindowTest, ALayoutThatCannotBeWrittenIsReportedAndNotAnnouncedAsSaved)
{
    auto window = start();
    // Put there after the start, so that reading the layout is not affected and only the write
    // fails.
    QDir().mkpath(gridLayoutFilePath(settingsFolder())); // a folder where the file should be
    entry(*window, "dxNavBar1SaveLayout")->trigger();
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages.first().startsWith(QStringLiteral("The data layout could not be saved.")));
    EXPECT_TRUE(window->frame().topStrip()->statusLabel()->text().isEmpty());
}

TEST_F(TableViewWindowTest, TheHourlyTimerRegroupsLastUsedWhenTheDayChanges)
{
    // Set before the start so that the window sees this evening from the outset, 40 minutes before
    // midnight.
    clock.current = QDateTime(QDate(2026, 3, 12), QTime(23, 20)); // a Thursday
    auto window = start();
    add(*window, QStringLiteral("tonight"), {},
        DateTimeNumber::fromDateTime(QDateTime(QDate(2026, 3, 12), QTime(23, 10))));
    window->views().groupBy(colLastUsed);
    QAbstractItemModel *rows = window->views().tableView()->model();
    // Reads the heading anew at each call, because regrouping may rebuild the rows.
    const auto firstGroup = [rows] { return rows->index(0, 0).data(ItemGroupingModel::GroupTextRole).toString(); };
    ASSERT_EQ(firstGroup(), QStringLiteral("Last Used: Today"));
    auto *timer = window->findChild<QTimer *>(QStringLiteral("tmrDayChange"));
    ASSERT_NE(timer, nullptr);
    // 3600000 milliseconds are one hour.
    EXPECT_EQ(timer->interval(), 3600000);
    EXPECT_TRUE(timer->isActive());

    clock.advanceSecs(20 * 60); // 23:40, the same day
    // Raises the timer's signal by hand instead of waiting an hour. Within the same day the
    // heading must not change.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(firstGroup(), QStringLiteral("Last Used: Today"));
    // 23:40 plus 60 minutes is past midnight, so the item used at 23:10 now belongs to yesterday
    // although it is just 90 minutes old: the date counts, not the hours gone by.
    clock.advanceSecs(3600); // 00:40 on Friday
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(firstGroup(), QStringLiteral("Last Used: Yesterday"));
}

} // namespace
