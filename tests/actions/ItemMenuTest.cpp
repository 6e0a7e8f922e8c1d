/*
 * Checks which entries of the item menu are available for a selection, how its submenus are filled
 * and what its entries do to the table. The rules are tested first on their own, as a pure
 * function from ItemMenuSelection to ItemMenuEnabling. ItemMenuTest then puts a real ItemMenu over
 * real views, with counters and lists in place of saving, asking for a name and opening a file.
 * Its tests mostly follow one path: select rows, call prepare as an opening menu would, then read
 * or trigger entries found by object name.
 */
#include "actions/ItemMenu.h"

#include "support/CaseNames.h"
#include "support/TableFixture.h"

#include "settings/SettingsKeys.h"
#include "store/DataFolders.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The rules alone, as a table: what the selection allows before version files are listed.
struct RuleCase
{
    const char *name;
    ItemMenuSelection selection;
    // Says only what the selection permits; a permitted Versions entry can still end up disabled
    // when no version file is found.
    ItemMenuEnabling expected;
};

// Builds a selection without any view. Type and caption count only when exactly one item is
// selected; otherwise item stays unset, as for two cards or a group row alone.
ItemMenuSelection selected(bool table, int count, bool groupRow, qint32 type = ctText, const char *caption = "item",
                           bool tls = false)
{
    ItemMenuSelection selection;
    selection.tableShown = table;
    selection.selectedItems = count;
    selection.groupRowSelected = groupRow;
    if (count == 1)
        selection.item = ItemMenuSelection::Item{type, QString::fromLatin1(caption)};
    selection.tlsAvailable = tls;
    return selection;
}

// reminder, share, versions, group and protection
const RuleCase ruleCases[] = {
    {"CardWithOneFile", selected(false, 1, false, ctFile, "report.txt"), {false, false, true, true}},
    {"CardWithOnePicture", selected(false, 1, false, ctPicture, "shot.png"), {false, false, true, true}},
    {"CardWithAFileOfItsOwnIcon", selected(false, 1, false, 12, "sheet.ods"), {false, false, true, true}},
    {"TwoCards", selected(false, 2, false), {false, false, false, true}},
    {"TextNeverHasVersions", selected(true, 1, false, ctText), {true, false, false, true}},
    {"FoldersHaveNoVersions", selected(true, 1, false, ctFolder, "photos"), {true, false, false, true}},
    {"OneTableRow", selected(true, 1, false, ctFile, "report.txt"), {true, false, true, true}},
    {"TwoTableRows", selected(true, 2, false), {false, false, false, true}},
    {"GroupRowAlone", selected(true, 0, true), {false, false, false, false}},
    {"GroupRowWithOneDataRow", selected(true, 1, true, ctFile, "report.txt", true), {false, false, false, false}},
    {"TextSharesWithTls", selected(true, 1, false, ctText, "hello", true), {true, true, false, true}},
    {"LinkSharesWithTls", selected(false, 1, false, ctLink, "https://example.org", true), {false, true, false, true}},
    {"PictureFileSharesWithTls", selected(false, 1, false, 9, "Shot.PNG", true), {false, true, true, true}},
    {"DocumentFileDoesNotShare", selected(false, 1, false, ctFile, "report.txt", true), {false, false, true, true}},
    {"HtmlDoesNotShare", selected(false, 1, false, ctHTML, "page", true), {false, false, false, true}},
    {"HtmlWithAPictureCaptionShares", selected(false, 1, false, ctHTML, "logo.gif", true), {false, true, false, true}},
    {"NothingSharesWithoutTls", selected(false, 1, false, ctText, "hello", false), {false, false, false, true}},
};

class ItemMenuRuleTest : public ::testing::TestWithParam<RuleCase>
{};

// Compares field by field, so a failure names the rule that broke. Some cases set two rules
// against each other: a group row next to one data row turns all four off even with TLS, and an
// HTML item shares only when its caption looks like a picture, as logo.gif does.
TEST_P(ItemMenuRuleTest, EntriesFollowTheSelection)
{
    const ItemMenuEnabling actual = ItemMenuEnablingFor(GetParam().selection);
    const ItemMenuEnabling &expected = GetParam().expected;
    EXPECT_EQ(actual.reminder, expected.reminder);
    EXPECT_EQ(actual.share, expected.share);
    EXPECT_EQ(actual.versions, expected.versions);
    EXPECT_EQ(actual.groupAndProtection, expected.groupAndProtection);
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemMenuRuleTest, ::testing::ValuesIn(ruleCases), caseName);

// The assertion leaves only this function, not the test that called it; the test goes on with the
// failure recorded.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("v");
}

// The menu over real views of a small history, with version files in a real folder.
class ItemMenuTest : public ::testing::Test, public ItemViewParts
{
protected:
    ItemMenuTest()
    {
        QDir().mkpath(folder.path() + QStringLiteral("/data")); // a portable install keeps its own folders
        folders = DataFolders::local(folder.path() + QLatin1Char('/'));
        // The folder has to exist before touch is used, because QFile creates files but not their
        // folders.
        QDir().mkpath(folders.versionsFolder);
        // Three items of three different types, so that grouping by type later gives groups of one
        // row each.
        report = add(QStringLiteral("report.txt"), ctFile, 45003);
        text = add(QStringLiteral("hello"), ctText, 45002);
        picture = add(QStringLiteral("shot.png"), ctPicture, 45001);
        views.ShowDefaultView(false);
        // The parts after the opened callback are left out, among them the one that answers for
        // TLS, so sharing is off in this fixture.
        menu = std::make_unique<ItemMenu>(ItemMenu::Parts{views, table, settings,
                                                          [this] {
                                                              // Counts the saves, so a test can tell one save per
                                                              // command from one save per item.
                                                              ++saves;
                                                              return true;
                                                          },
                                                          folders, &copy, &open, &remove, [this] { return groupName; },
                                                          [this](const QString &path) { opened << path; }},
                                          nullptr);
    }

    qint64 add(const QString &caption, qint32 type, double lastUsed)
    {
        ItemRecord record;
        record.caption = caption;
        record.theContent = caption;
        record.contentType = type;
        record.lastUsed = lastUsed;
        return table.append(record);
    }

    // Replaces the selection in whichever view is shown, so a test must switch views before
    // calling it; an empty list just clears. Only top-level rows are searched, which is why the
    // grouped test selects its rows itself.
    void select(const QList<qint64> &ids)
    {
        QAbstractItemView *view = views.shownItemView();
        view->clearSelection();
        QAbstractItemModel *shown = view->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            const QModelIndex index = shown->index(row, colCaption);
            if (ids.contains(index.data(ItemModel::IdRole).toLongLong()))
                view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    QAction *entry(const char *name) const
    {
        // Entries are found by object name, including those inside submenus such as NewGroup1, so
        // a changed caption does not break the tests.
        QAction *action = menu->entry(QLatin1String(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }

    // Separators appear as a dash, which lets one comparison check the dividing lines as well.
    QStringList captions(QMenu *submenu) const
    {
        QStringList texts;
        for (QAction *action : submenu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    DataFolders folders;
    // These three stand in for the navigation commands. They are declared before menu, which holds
    // pointers to them, so the menu is destroyed first.
    QAction copy{QStringLiteral("Copy To Clipboard")};
    QAction open{QStringLiteral("Open/Edit")};
    QAction remove{QStringLiteral("Delete Selected")};
    std::unique_ptr<ItemMenu> menu;
    qint64 report = 0, text = 0, picture = 0;
    // The answer to the question for a group name. No value means cancelled, which differs from an
    // empty name that was confirmed.
    std::optional<QString> groupName;
    QStringList opened;
    int saves = 0;
};

TEST_F(ItemMenuTest, EntriesStandInOrderWithTheirCaptionsAndNames)
{
    QStringList shown;
    for (QAction *action : menu->menu()->actions())
        shown << (action->objectName() + QLatin1Char('=')
                  + (action->isSeparator() ? QStringLiteral("-") : action->text()));
    EXPECT_EQ(shown,
              (QStringList{
                  QStringLiteral("Copytoclipboard1=Copy to clipboard"),
                  QStringLiteral("Opencontent1=Open/Edit content"),
                  QStringLiteral("DeleteSelected1=Delete Selected"),
                  QStringLiteral("SetAsReminder1=Set/Cancel A Reminder"),
                  QStringLiteral("ShareonFacebook1=Share on Facebook"),
                  QStringLiteral("Versions1=Versions"),
                  QStringLiteral("N2=-"),
                  QStringLiteral("SetGroupName1=Set Group Name"),
                  QStringLiteral("Protect1=Protect"),
                  QStringLiteral("Unprotect1=Unprotect"),
                  QStringLiteral("Favorite1=Favorite"),
                  QStringLiteral("Unfavorite1=Unfavorite"),
              }));
    EXPECT_EQ(menu->menu()->objectName(), QStringLiteral("pmItem"));
    for (QAction *action : menu->menu()->actions()) {
        // Versions is left out because its icon comes and goes with the version files.
        if (!action->isSeparator() && action->objectName() != QStringLiteral("Versions1"))
            EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    }
    // No group is stored yet, so the submenu ends after its two fixed entries and the separator.
    menu->prepare();
    EXPECT_EQ(captions(entry("SetGroupName1")->menu()),
              (QStringList{QStringLiteral("New Group"), QStringLiteral("Clear Group"), QStringLiteral("-")}));
    // The fixed entries carry negative numbers as their data, which tells the two apart.
    EXPECT_EQ(entry("NewGroup1")->data().toInt(), -1);
    EXPECT_EQ(entry("ClearGroup1")->data().toInt(), -2);
}

TEST_F(ItemMenuTest, VersionsListTheSelectedFilesVersionsAndOpenTheChosenOne)
{
    // A version file is named by a number, a semicolon and the item's caption. Three of these
    // names must stay out of the report's list: one with extra text between number and caption,
    // one of another item and one without a number.
    for (const char *name : {"1;report.txt", "0;report.txt", "10;report.txt", "2;report.txt", "0;old;report.txt",
                             "0;shot.png", "report.txt"})
        touch(folders.versionsFolder + QLatin1String(name));

    select({report});
    menu->prepare();
    QAction *versions = entry("Versions1");
    EXPECT_TRUE(versions->isEnabled());
    EXPECT_FALSE(versions->icon().isNull());
    // The order is by number, not by text, which would put 10 before 2.
    EXPECT_EQ(captions(versions->menu()),
              (QStringList{QStringLiteral("0;report.txt"), QStringLiteral("1;report.txt"),
                           QStringLiteral("2;report.txt"), QStringLiteral("10;report.txt")}));
    // The second entry is version 1. The callback gets the full path, not only the name shown.
    versions->menu()->actions().at(1)->trigger();
    EXPECT_EQ(opened, QStringList{folders.versionsFolder + QStringLiteral("1;report.txt")});

    // Built anew at every opening.
    select({picture});
    menu->prepare();
    EXPECT_EQ(captions(versions->menu()), QStringList{QStringLiteral("0;shot.png")});

    // With two items there is no single file to list, so the earlier entries and the icon must go
    // as well as the enabled state.
    select({report, picture});
    menu->prepare();
    EXPECT_FALSE(versions->isEnabled());
    EXPECT_TRUE(versions->menu()->isEmpty());
    EXPECT_TRUE(versions->icon().isNull());

    select({text});
    menu->prepare();
    EXPECT_FALSE(versions->isEnabled());
}

// The rules alone would permit versions for this file in both views. With nothing in the versions
// folder the list stays empty, and prepare switches the entry off.
TEST_F(ItemMenuTest, AFileWithoutVersionFilesOffersNoVersionsInEitherView)
{
    for (const bool tableShown : {false, true}) {
        tableShown ? views.ShowResearchView(false) : views.ShowDefaultView(false);
        select({report});
        menu->prepare();
        EXPECT_FALSE(entry("Versions1")->isEnabled());
        EXPECT_TRUE(entry("Versions1")->menu()->isEmpty());
    }
}

// The menu's copy, open and delete entries mirror the enabled state of the outside actions and
// pass a trigger on to them, so the commands themselves exist in one place.
TEST_F(ItemMenuTest, ItemCommandsFollowTheNavigationEntriesAndRunThem)
{
    copy.setEnabled(true);
    open.setEnabled(false);
    remove.setEnabled(true);
    int copies = 0, deletions = 0;
    QObject::connect(&copy, &QAction::triggered, [&] { ++copies; });
    QObject::connect(&remove, &QAction::triggered, [&] { ++deletions; });

    select({text});
    menu->prepare();
    EXPECT_TRUE(entry("Copytoclipboard1")->isEnabled());
    EXPECT_FALSE(entry("Opencontent1")->isEnabled());
    EXPECT_TRUE(entry("DeleteSelected1")->isEnabled());
    entry("Copytoclipboard1")->trigger();
    entry("DeleteSelected1")->trigger();
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(deletions, 1);

    // Both states are swapped and only prepare is called again, with the selection unchanged: the
    // entries read the actions afresh at each opening.
    copy.setEnabled(false);
    open.setEnabled(true);
    menu->prepare();
    EXPECT_FALSE(entry("Copytoclipboard1")->isEnabled());
    EXPECT_TRUE(entry("Opencontent1")->isEnabled());
}

// The menu's owner says whether TLS works; without an answer sharing stays off.
TEST_F(ItemMenuTest, SharingFollowsWhetherTlsWorksEachTimeTheMenuOpens)
{
    // Captured by reference below, so changing it between two openings changes the menu's answer
    // without a new menu.
    bool tls = true;
    // Saving, asking for a name and opening a file are left empty, as this test triggers no entry.
    menu = std::make_unique<ItemMenu>(
        ItemMenu::Parts{views, table, settings, {}, folders, &copy, &open, &remove, {}, {}, [&tls] { return tls; }},
        nullptr);
    select({text});
    menu->prepare();
    EXPECT_TRUE(entry("ShareonFacebook1")->isEnabled());
    tls = false;
    menu->prepare();
    EXPECT_FALSE(entry("ShareonFacebook1")->isEnabled());
}

TEST_F(ItemMenuTest, OneTableRowEnablesItsEntriesAndSharingStaysOffWithoutTls)
{
    views.ShowResearchView(false);
    select({text});
    // The selection is read from the view at the time of the call, so this works before prepare
    // has run.
    EXPECT_TRUE(ItemMenuEnablingFor(menu->currentSelection()).reminder);
    menu->prepare();
    EXPECT_TRUE(entry("SetAsReminder1")->isEnabled());
    // A text item could be shared; only the absent TLS answer keeps the entry off.
    EXPECT_FALSE(entry("ShareonFacebook1")->isEnabled());
    EXPECT_TRUE(entry("SetGroupName1")->isEnabled());
    EXPECT_TRUE(entry("Protect1")->isEnabled());
    EXPECT_TRUE(entry("Unprotect1")->isEnabled());
    EXPECT_TRUE(entry("Favorite1")->isEnabled());
    EXPECT_TRUE(entry("Unfavorite1")->isEnabled());
}

TEST_F(ItemMenuTest, GroupEntriesFollowTheGroupListAndSetTheGroupOnTheSelection)
{
    settings.write(SettingKeys::Groups,
                   QStringList{QStringLiteral("Work"), QStringLiteral("R&D"), QStringLiteral("Home")});
    menu->prepare();
    QMenu *groups = entry("SetGroupName1")->menu();
    // A single ampersand in a menu caption marks a shortcut letter, so R&D is shown with the sign
    // doubled.
    EXPECT_EQ(captions(groups),
              (QStringList{QStringLiteral("New Group"), QStringLiteral("Clear Group"), QStringLiteral("-"),
                           QStringLiteral("Work"), QStringLiteral("R&&D"), QStringLiteral("Home")}));

    select({report, text});
    // Index 4 is R&D: New Group, Clear Group, the separator and Work come before it. The group
    // stored must be the plain name, not the doubled caption.
    groups->actions().at(4)->trigger();
    EXPECT_EQ(table.findById(report)->group, QStringLiteral("R&D"));
    EXPECT_EQ(table.findById(text)->group, QStringLiteral("R&D"));
    EXPECT_TRUE(table.findById(picture)->group.isEmpty());
    // Two items change but the table is saved once.
    EXPECT_EQ(saves, 1);

    // Rebuilt from the list at the next opening, not added twice.
    settings.write(SettingKeys::Groups, QStringList{QStringLiteral("Home"), QStringLiteral("Work")});
    menu->prepare();
    // The same submenu object is read again, so groups stays valid after a rebuild. The first
    // three entries are fixed and skipped.
    EXPECT_EQ(captions(groups).mid(3), (QStringList{QStringLiteral("Home"), QStringLiteral("Work")}));

    // The selection has survived the group change and the rebuild, so both items are cleared. The
    // group list itself keeps its names.
    entry("ClearGroup1")->trigger();
    EXPECT_TRUE(table.findById(report)->group.isEmpty());
    EXPECT_TRUE(table.findById(text)->group.isEmpty());
    EXPECT_EQ(GroupList(settings).names(), (QStringList{QStringLiteral("Home"), QStringLiteral("Work")}));
}

TEST_F(ItemMenuTest, NewGroupTakesTheTypedNameToTheSelectionAndTheHeadOfTheList)
{
    settings.write(SettingKeys::Groups, QStringList{QStringLiteral("Work")});
    select({picture});

    groupName = std::nullopt; // cancelled
    entry("NewGroup1")->trigger();
    EXPECT_TRUE(table.findById(picture)->group.isEmpty());
    // A cancelled question must not cause even a save without changes.
    EXPECT_EQ(saves, 0);

    // Names are cut to 50 characters: of the 60 typed, the item and the list must both keep the
    // same first 50, or the item would belong to a group the list does not know.
    groupName = QString(60, QLatin1Char('n'));
    entry("NewGroup1")->trigger();
    EXPECT_EQ(table.findById(picture)->group, QString(50, QLatin1Char('n')));
    EXPECT_EQ(GroupList(settings).names(), (QStringList{QString(50, QLatin1Char('n')), QStringLiteral("Work")}));
    EXPECT_EQ(saves, 1);

    groupName = QString(); // confirmed empty: the group is cleared, the list unchanged
    entry("NewGroup1")->trigger();
    EXPECT_TRUE(table.findById(picture)->group.isEmpty());
    // Still the long name and Work; an empty name never becomes an entry.
    EXPECT_EQ(GroupList(settings).names().size(), 2);
}

TEST_F(ItemMenuTest, FlagEntriesSetTheirFlagOnTheSelection)
{
    // Only the favourite entries send this signal, once per command: two items and a protect
    // before it still give 1.
    int favoriteChanges = 0;
    QObject::connect(menu.get(), &ItemMenu::favoritesChanged, [&] { ++favoriteChanges; });
    select({report, picture});

    entry("Protect1")->trigger();
    entry("Favorite1")->trigger();
    for (qint64 id : {report, picture}) {
        EXPECT_TRUE(table.findById(id)->isProtected);
        EXPECT_TRUE(table.findById(id)->favorite);
    }
    EXPECT_FALSE(table.findById(text)->isProtected || table.findById(text)->favorite);
    EXPECT_EQ(favoriteChanges, 1);

    select({picture});
    entry("Unprotect1")->trigger();
    entry("Unfavorite1")->trigger();
    EXPECT_FALSE(table.findById(picture)->isProtected || table.findById(picture)->favorite);
    // The report left the selection, so it keeps both flags.
    EXPECT_TRUE(table.findById(report)->isProtected && table.findById(report)->favorite);
    EXPECT_EQ(favoriteChanges, 2);
}

TEST_F(ItemMenuTest, AGroupRowAmongTheSelectionLeavesOnlyTheFavouriteEntriesOn)
{
    for (const char *name : {"0;report.txt"})
        touch(folders.versionsFolder + QLatin1String(name));
    views.ShowResearchView(false);
    views.groupBy(colContentType);
    QTreeView *tableView = views.tableView();
    QAbstractItemModel *rows = tableView->model();
    // Finds the group by its content, not its label or position: it must have exactly one child,
    // and that child must be the report.
    QModelIndex fileGroup;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex group = rows->index(row, colCaption);
        // Children hang below column 0 in the tree, so rowCount and index need that sibling as the
        // parent.
        if (rows->rowCount(group.siblingAtColumn(0)) == 1
            && rows->index(0, colCaption, group.siblingAtColumn(0)).data(ItemModel::IdRole).toLongLong() == report)
            fileGroup = group.siblingAtColumn(0);
    }
    ASSERT_TRUE(fileGroup.isValid());
    tableView->expand(fileGroup);
    const QModelIndex reportRow = rows->index(0, colCaption, fileGroup);
    tableView->clearSelection();
    tableView->selectionModel()->select(reportRow, QItemSelectionModel::Select | QItemSelectionModel::Rows);

    menu->prepare(); // the data row alone: one item
    EXPECT_TRUE(entry("Versions1")->isEnabled());
    EXPECT_TRUE(ItemMenuEnablingFor(menu->currentSelection()).reminder);

    // Select adds to the selection without clearing it, so the group row and the data row are now
    // selected together.
    tableView->selectionModel()->select(fileGroup, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    menu->prepare();
    EXPECT_TRUE(menu->currentSelection().groupRowSelected);
    EXPECT_FALSE(ItemMenuEnablingFor(menu->currentSelection()).reminder);
    // Versions goes off too, although it was on a moment ago for the same item and its version
    // file still exists.
    for (const char *off :
         {"SetGroupName1", "Protect1", "Unprotect1", "SetAsReminder1", "Versions1", "ShareonFacebook1"})
        EXPECT_FALSE(entry(off)->isEnabled()) << off;
    EXPECT_TRUE(entry("Favorite1")->isEnabled());
    EXPECT_TRUE(entry("Unfavorite1")->isEnabled());

    entry("Favorite1")->trigger(); // only the data row changes
    EXPECT_TRUE(table.findById(report)->favorite);
    EXPECT_FALSE(table.findById(text)->favorite || table.findById(picture)->favorite);
}

// Sends the context menu event straight to the viewport, without a mouse press that could change
// the selection first.
TEST_F(ItemMenuTest, ARightClickOpensTheMenuOnlyWithASelection)
{
    int requests = 0;
    QObject::connect(&views, &ItemViews::contextMenuRequested, [&] { ++requests; });
    for (const bool tableShown : {false, true}) {
        tableShown ? views.ShowResearchView(false) : views.ShowDefaultView(false);
        QWidget *viewport = views.shownItemView()->viewport();
        select({});
        QContextMenuEvent empty(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(viewport, &empty);
        // The counter runs on through both views: 0 then 1 for the cards, 1 then 2 for the table.
        // An event without a selection adds nothing.
        EXPECT_EQ(requests, tableShown ? 1 : 0);

        select({text});
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(viewport, &click);
        EXPECT_EQ(requests, tableShown ? 2 : 1);
    }
}

} // namespace
