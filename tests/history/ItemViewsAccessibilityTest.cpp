/*
 * Asks Qt's accessibility layer what it reports for the card view, the table view and the grouping
 * choice, and compares roles, names, descriptions, states and positions with the items put in. The
 * fixture stores three items through the table and shows the views before a test starts. A view
 * test then switches to its view, lets pending events run, and queries the interface, in that
 * order. Row numbers differ between the two views: cards stand newest first, the table in the
 * order of adding.
 */
#include "support/TableFixture.h"

#include "history/GroupByBar.h"
#include "common/SpokenText.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// What a screen reader finds in the card and table views: three items, the newest a
// favourite, protected picture with notes, the oldest a link whose caption is huge.
class ItemViewsAccessibilityTest : public ::testing::Test, public ItemViewParts
{
protected:
    // Items go in oldest first, with lastUsed 1.0, 2.0 and 3.0, so the cards show picture, text,
    // link as rows 0 to 2 and the table shows them the other way round.
    ItemViewsAccessibilityTest()
    {
        link = add(QString(HugeCaption, QLatin1Char('w')), ctLink, 1.0);
        text = add(QStringLiteral("shopping list"), ctText, 2.0);
        ItemRecord picture = *table.findById(add(QStringLiteral("holiday.png"), ctPicture, 3.0));
        picture.favorite = true;
        picture.isProtected = true;
        picture.applicationName = QStringLiteral("viewer");
        picture.notes = QStringLiteral("for the album");
        table.post(picture);
        views.resize(700, 600);
        views.setVisible(true);
    }

    static constexpr int HugeCaption = 5'000'000;

    qint64 add(const QString &caption, qint32 contentType, double lastUsed)
    {
        ItemRecord record;
        record.caption = caption;
        // The content carries a marker word that no other field has, so a leak into a spoken text
        // can be found by searching for it. left(20) keeps the huge caption out of the content.
        record.theContent = QStringLiteral("SECRET CONTENT of ") + caption.left(20);
        record.contentType = contentType;
        record.lastUsed = lastUsed;
        record.itemSize = 1.5;
        return table.append(record);
    }

    // Qt's accessibility cache owns the returned interface, so callers must not delete it. The
    // result is null when no interface exists for the object.
    static QAccessibleInterface *accessible(QObject *object) { return QAccessible::queryAccessibleInterface(object); }

    qint64 link = 0, text = 0;
};

TEST_F(ItemViewsAccessibilityTest, TheCardViewIsAListWithOneItemPerCardNamedByItsCaption)
{
    views.ShowDefaultView(false);
    QApplication::processEvents();
    QAccessibleInterface *list = accessible(views.cardView());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Items"));
    ASSERT_EQ(list->childCount(), 3); // one per card, not one per column
    EXPECT_EQ(list->child(3), nullptr);

    const QStringList names{QStringLiteral("holiday.png"), QStringLiteral("shopping list")};
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface *card = list->child(row);
        ASSERT_NE(card, nullptr) << row;
        EXPECT_EQ(card->role(), QAccessible::ListItem);
        EXPECT_EQ(card->parent(), list);
        EXPECT_EQ(list->indexOfChild(card), row);
        EXPECT_EQ(list->child(row), card) << "the same card keeps its interface";
        EXPECT_TRUE(card->state().selectable);
        if (row < names.size())
            EXPECT_EQ(card->text(QAccessible::Name), names[row]);
    }
    // The huge caption is cut to a length a screen reader can speak.
    const QString huge = list->child(2)->text(QAccessible::Name);
    EXPECT_LE(huge.size(), MaxSpokenLength + 1);
    EXPECT_TRUE(huge.startsWith(QStringLiteral("wwww")));
    EXPECT_LE(list->child(2)->text(QAccessible::Description).size(), 400);
}

TEST_F(ItemViewsAccessibilityTest, ACardsDescriptionReadsItsShownRowsFlagsAndKindButNotItsContent)
{
    views.ShowDefaultView(false);
    QApplication::processEvents();
    QAccessibleInterface *list = accessible(views.cardView());
    const QString picture = list->child(0)->text(QAccessible::Description);
    // The time text is taken from the model, so the expected string doesn't depend on the date
    // format in the settings.
    const QString when = views.cardView()->model()->index(0, colLastUsed).data().toString();
    // Labelled fields come first, then the flags that are set, and the kind last. The caption is
    // not repeated here; it is the card's name.
    EXPECT_EQ(picture,
              QStringLiteral("When: %1, Appl': viewer, Size (KB): 1.50, Notes: for the album, Favorite, "
                             "Protected, Picture")
                  .arg(when));
    EXPECT_TRUE(list->child(1)->text(QAccessible::Description).endsWith(QStringLiteral(", Text")));
    EXPECT_TRUE(list->child(2)->text(QAccessible::Description).endsWith(QStringLiteral(", Link")));
    for (int row = 0; row < 3; ++row) {
        for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description})
            EXPECT_FALSE(list->child(row)->text(kind).contains(QStringLiteral("SECRET"))) << row;
    }
}

TEST_F(ItemViewsAccessibilityTest, CardsFollowTheViewsSelectionAndOrder)
{
    views.ShowDefaultView(false);
    QApplication::processEvents();
    QListView *cards = views.cardView();
    QAccessibleInterface *list = accessible(cards);
    EXPECT_TRUE(list->state().multiSelectable);
    // The selection is made in the view's own selection model, without going through the
    // interface, whose state must then follow it.
    cards->selectionModel()->select(cards->model()->index(2, colCaption), QItemSelectionModel::Select);
    EXPECT_TRUE(list->child(2)->state().selected);
    EXPECT_FALSE(list->child(1)->state().selected);

    // The text item used again comes first: the first card is now another item.
    ItemRecord used = *table.findById(text);
    used.lastUsed = 9.0;
    table.post(used);
    // The children are asked for again after the post with no event processing between, so
    // position 0 must answer with the new first item at once.
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("shopping list"));
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("holiday.png"));
}

// The header names of the table's interface, in its column order.
QStringList headerNames(QAccessibleInterface *table)
{
    QStringList names;
    // Header cells are the first children of the table, one for each shown column, so the child
    // number equals the shown column.
    for (int column = 0; column < table->tableInterface()->columnCount(); ++column)
        names << table->child(column)->text(QAccessible::Name);
    return names;
}

// The cell of the table's interface in the column with this header.
QAccessibleInterface *cellUnder(QAccessibleInterface *table, int row, const QString &header)
{
    const int column = int(headerNames(table).indexOf(header));
    // An unknown or hidden header gives null instead of a cell from a wrong column; the caller
    // asserts on that.
    return column < 0 ? nullptr : table->tableInterface()->cellAt(row, column);
}

TEST_F(ItemViewsAccessibilityTest, TableCellsSayTheFlagsAndKindTheirIconsShow)
{
    views.ShowResearchView(false);
    QApplication::processEvents();
    QAccessibleInterface *table = accessible(views.tableView());
    // The table stands in the order of keeping: the link, the text, the picture.
    struct Expected
    {
        int row;
        const char *header;
        const char *text;
    };
    // A flag that is off is expected as empty text, as in the text item's Protected cell; a flag
    // that is on speaks its column's name.
    const Expected cells[] = {
        {2, "Protected", "Protected"}, {2, "Favorite", "Favorite"},
        {2, "Type", "Picture"},        {0, "Type", "Link"},
        {1, "Type", "Text"},           {1, "Protected", ""},
        {1, "Favorite", ""},           {1, "Caption", "shopping list"},
    };
    for (const Expected &c : cells) {
        QAccessibleInterface *cell = cellUnder(table, c.row, QLatin1String(c.header));
        ASSERT_NE(cell, nullptr) << c.row << " " << c.header;
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name), QLatin1String(c.text)) << c.row << " " << c.header;
        // Children are counted row by row with the header as the first row, hence c.row + 1. With
        // twelve columns shown, the picture's Protected cell is (2 + 1) * 12 + 1 = 37.
        EXPECT_EQ(table->indexOfChild(cell),
                  (c.row + 1) * table->tableInterface()->columnCount()
                      + headerNames(table).indexOf(QLatin1String(c.header)));
    }
    // No cell speaks the huge caption whole, and no cell tells the content.
    for (int column = 0; column < table->tableInterface()->columnCount(); ++column) {
        const QString name = table->tableInterface()->cellAt(0, column)->text(QAccessible::Name);
        EXPECT_LE(name.size(), MaxSpokenLength + 1) << column;
        EXPECT_FALSE(name.contains(QStringLiteral("SECRET"))) << column;
    }
}

TEST_F(ItemViewsAccessibilityTest, TheTableOffersItsShownColumnsInTheirShownOrder)
{
    views.ShowResearchView(false);
    QApplication::processEvents();
    QTreeView *tree = views.tableView();
    QAccessibleInterface *table = accessible(tree);
    ASSERT_NE(table->tableInterface(), nullptr);
    const QStringList designed{"Type",  "Protected", "Caption",  "Copied From", "Application Name", "Last Used",
                               "Group", "Size (KB)", "Reminder", "Favorite",    "Times Copied",     "Notes"};
    EXPECT_EQ(headerNames(table), designed);
    EXPECT_EQ(table->child(0)->role(), QAccessible::ColumnHeader);
    // rowCount leaves the header out, while childCount includes it: (3 + 1) * 12 = 48.
    EXPECT_EQ(table->tableInterface()->rowCount(), 3);
    EXPECT_EQ(table->childCount(), 4 * int(designed.size()));

    // moveSection takes visual positions, so the logical column colNotes is translated first.
    tree->header()->moveSection(tree->header()->visualIndex(colNotes), 0);
    tree->setColumnHidden(colGroup, true);
    QStringList moved = designed;
    moved.removeAll(QStringLiteral("Group"));
    moved.move(moved.indexOf(QStringLiteral("Notes")), 0);
    EXPECT_EQ(headerNames(table), moved);
    EXPECT_EQ(table->tableInterface()->cellAt(1, 0)->text(QAccessible::Name), QString()); // no notes
    EXPECT_EQ(table->tableInterface()->cellAt(2, 0)->text(QAccessible::Name), QStringLiteral("for the album"));
}

TEST_F(ItemViewsAccessibilityTest, GroupRowsAndTheItemsOfExpandedGroupsAreTheTablesRows)
{
    views.ShowResearchView(false);
    views.groupBy(colFavorite);
    QApplication::processEvents();
    QTreeView *tree = views.tableView();
    QAccessibleTableInterface *table = accessible(tree)->tableInterface();
    // Favourites and the rest make two groups, and the items inside them don't count as rows while
    // the groups are closed.
    ASSERT_EQ(table->rowCount(), 2); // the two groups, collapsed
    const int caption = int(headerNames(accessible(tree)).indexOf(QStringLiteral("Caption")));
    QAccessibleInterface *group = table->cellAt(0, caption);
    EXPECT_TRUE(group->state().expandable);
    EXPECT_TRUE(group->state().collapsed);

    tree->expand(tree->model()->index(0, 0));
    // The count is read from the model, so the test doesn't rely on which group comes first: one
    // holds the favourite, the other two items.
    const int inFirstGroup = tree->model()->rowCount(tree->model()->index(0, 0));
    ASSERT_EQ(table->rowCount(), 2 + inFirstGroup);
    EXPECT_TRUE(table->cellAt(0, caption)->state().expanded);
    const QModelIndex firstItem = tree->model()->index(0, colCaption, tree->model()->index(0, 0));
    // Row 1 is the first item, right below its group. SpokenText is applied to the expected text
    // too, as the item may be the one with the huge caption.
    EXPECT_EQ(table->cellAt(1, caption)->text(QAccessible::Name), SpokenText(firstItem.data().toString()));
}

TEST_F(ItemViewsAccessibilityTest, TheTableExposesItsSelectedRows)
{
    views.ShowResearchView(false);
    QApplication::processEvents();
    QTreeView *table = views.tableView();
    // The Rows flag widens one index to its whole row, and the second call adds to the first
    // instead of replacing it, leaving an unselected row between them.
    table->selectionModel()->select(table->model()->index(0, colCaption),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(2, colCaption),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QAccessibleTableInterface *cells = accessible(table)->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->selectedRowCount(), 2);
    EXPECT_TRUE(cells->isRowSelected(0));
    EXPECT_FALSE(cells->isRowSelected(1));
    EXPECT_TRUE(cells->isRowSelected(2));
}

TEST_F(ItemViewsAccessibilityTest, TheGroupChoiceIsLabelledByItsLabel)
{
    QAccessibleInterface *choice = accessible(views.groupByBar()->groupChoice());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->role(), QAccessible::ComboBox);
    // On Linux a combo box's name is its value; the label names it through the relation.
    const auto labels = choice->relations(QAccessible::Label);
    // Each relation is a pair of interface and relation kind, so first is the label itself.
    // Exactly one is expected, so no second widget competes to name the choice.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.constFirst().first->text(QAccessible::Name), QStringLiteral("Group by:"));
}

} // namespace
