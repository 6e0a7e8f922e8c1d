/*
 * Drives the item views through the calls, key presses and mouse clicks a user's actions would
 * cause, and checks what the table shows and reports. The fixture places an ItemViews on the
 * shared table, model and search, watches its filter and grouping models for broken model rules,
 * and records the previews it asks for. From there the tests follow the footer totals, the focus
 * on group rows, the header menu and filter list, the saving and restoring of layouts, and the
 * editing of a group cell. The reminder test at the end needs only the model and a fixed clock.
 */
#include "support/TableFixture.h"

#include "history/ColumnFilterPopup.h"
#include "history/GroupByBar.h"
#include "history/ItemTableHeader.h"
#include "history/ItemViews.h"
#include "history/TableFooter.h"
#include "history/TableLayout.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The item views as the main window builds them, shown on the offscreen screen in the
// table view.
class TableViewTest : public ::testing::Test, public ItemModelParts
{
protected:
    TableViewTest()
    {
        // The expected texts, such as "1,234.75", use the separators of US English, so the default
        // locale is set before the views are built and put back in the destructor.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        views = std::make_unique<ItemViews>(model, search, settings, nullptr);
        views->setClock(clock);
        constexpr auto fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;
        // Fatal makes the testers abort as soon as a model breaks the rules of Qt's model
        // interface, at the change that caused it and not at some later wrong row.
        columnFiltersTester = std::make_unique<QAbstractItemModelTester>(&views->columnFilters(), fatal);
        groupingTester = std::make_unique<QAbstractItemModelTester>(&views->grouping(), fatal);
        views->resize(1100, 600);
        views->setVisible(true);
        QObject::connect(views.get(), &ItemViews::previewRequested, [this](qint64 id) { previews << id; });
        QObject::connect(views.get(), &ItemViews::groupRowFocused, [this] { ++groupRowFocuses; });
    }

    ~TableViewTest() override { QLocale::setDefault(QLocale::c()); }

    qint64 add(const QString &caption, const QString &group = {}, double size = 0)
    {
        ItemRecord record;
        record.caption = caption;
        record.theContent = caption;
        record.group = group;
        record.itemSize = size;
        // Taken from the test's clock and not from the system, so that the records do not depend
        // on when the test runs.
        record.lastUsed = DateTimeNumber::fromDateTime(clock.now());
        return table.append(record);
    }

    QTreeView *tableView() const { return views->tableView(); }

    // Clicks the row of the index, at its caption cell. A given x is counted from the left edge of
    // the viewport, which lets a test aim at the arrow of a group row; without one the middle of
    // the cell is hit.
    void click(const QModelIndex &index, int x = -1)
    {
        const QRect rect = tableView()->visualRect(index.siblingAtColumn(colCaption));
        const QPoint at(x >= 0 ? x : rect.center().x(), rect.center().y());
        // The events go to the viewport, where an item view receives its mouse input. For a
        // release the set of buttons still held is empty. sendEvent returns after the event was
        // handled, so results can be checked straight away.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, tableView()->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(tableView()->viewport(), &event);
        }
    }

    QByteArray designed() const { return views->tableLayout(); }

    // The last shown column stretches to the view's width; its width says nothing.
    static QByteArray withoutStretch(const QByteArray &bytes)
    {
        std::optional<TableLayout> layout = TableLayout::fromBytes(bytes);
        // ASSERT_TRUE would need a function without a return value, so the failure is noted here
        // and an empty result returned.
        EXPECT_TRUE(layout.has_value());
        if (!layout)
            return {};
        // Walks back from the end past the hidden columns to the last one shown, sets that width
        // to 0 and stops. Two layouts treated this way compare equal when nothing else differs.
        for (auto column = layout->columns.rbegin(); column != layout->columns.rend(); ++column) {
            if (!column->hidden) {
                column->width = 0;
                break;
            }
        }
        return layout->toBytes();
    }

    std::unique_ptr<ItemViews> views;
    // Declared after the views and so destroyed before them, while the models under test still
    // exist.
    std::unique_ptr<QAbstractItemModelTester> columnFiltersTester;
    std::unique_ptr<QAbstractItemModelTester> groupingTester;
    QList<qint64> previews;
    int groupRowFocuses = 0;
};

TEST_F(TableViewTest, FooterCountsAndSumsTheShownItems)
{
    views->ShowResearchView(false);
    TableFooter *footer = views->tableFooter();
    EXPECT_EQ(footer->countText(), QStringLiteral("0 Items"));
    EXPECT_EQ(footer->sizeText(), QStringLiteral("0.00"));

    const qint64 big = add(QStringLiteral("big"), {}, 1000.5);
    const qint64 small = add(QStringLiteral("small"), {}, 234.25);
    // Too small to show by itself: 1000.5 + 234.25 + 0.004 is 1234.754, which reads 1,234.75.
    const qint64 tiny = add(QStringLiteral("tiny"), {}, 0.004);
    struct Step
    {
        const char *what;
        std::function<void()> run;
        const char *count, *size;
    };
    // Each step starts from the state the one before it left, so their order matters. The filter
    // set in one step, for example, is cleared at the start of the next.
    const Step steps[] = {
        {"added", [] {}, "3 Items", "1,234.75"},
        {"search", [&] { search.RunSearch(QStringLiteral("SMALL")); }, "1 Items", "234.25"},
        {"search cleared", [&] { search.ClearSearch(); }, "3 Items", "1,234.75"},
        {"size changed",
         [&] {
             // Changes a copy and posts it, so the footer hears of the new size the way it would
             // of any edit: 2000 + 234.25 + 0.004 reads 2,234.25.
             ItemRecord r = *table.findById(big);
             r.itemSize = 2000;
             table.post(r);
         },
         "3 Items", "2,234.25"},
        {"column filter",
         [&] {
             views->columnFilters().setColumnFilter(colCaption, {{FilterEntry::Kind::Value, "big", {}}});
         },
         "1 Items", "2,000.00"},
        {"grouped",
         [&] {
             // With the filter gone the three items count again. The group row that now stands
             // above them is not an item and must not raise the count.
             views->columnFilters().clearColumnFilters();
             views->groupBy(colGroup);
         },
         "3 Items", "2,234.25"},
        {"removed", [&] { table.remove(tiny); }, "2 Items", "2,234.25"},
        {"sorted", [&] { tableView()->sortByColumn(colItemSize, Qt::DescendingOrder); }, "2 Items", "2,234.25"},
        {"all removed",
         [&] {
             table.removeMany({big, small});
         },
         "0 Items", "0.00"},
    };
    for (const Step &step : steps) {
        step.run();
        EXPECT_EQ(footer->countText(), QLatin1String(step.count)) << step.what;
        EXPECT_EQ(footer->sizeText(), QLatin1String(step.size)) << step.what;
        EXPECT_EQ(footer->accessibleDescription(), QLatin1String(step.count) + QStringLiteral(", ") + step.size)
            << step.what;
    }
}

// While the cards are shown the footer is hidden and counts nothing; shown, it tells
// assistive tools the totals of the rows that came meanwhile.
TEST_F(TableViewTest, AFooterShownLaterDescribesTheRowsThatCameMeanwhile)
{
    views->ShowDefaultView(false);
    add(QStringLiteral("one"), {}, 1.5);
    add(QStringLiteral("two"), {}, 2.0);
    views->ShowResearchView(false);
    EXPECT_EQ(views->tableFooter()->accessibleDescription(), QStringLiteral("2 Items, 3.50"));
}

TEST_F(TableViewTest, FooterStaysUnderItsColumns)
{
    views->ShowResearchView(false);
    // Lets pending layout work finish, so the first comparison sees final positions. The later
    // ones follow their change directly, so the footer has to move along at once.
    QApplication::processEvents();
    TableFooter *footer = views->tableFooter();
    QHeaderView *header = tableView()->header();
    // Header positions are relative to the table's viewport and the footer is a different widget,
    // so the point is taken through global coordinates.
    const auto columnLeft = [&](int column) {
        const QPoint inViewport(header->sectionViewportPosition(column), 0);
        return footer->mapFromGlobal(tableView()->viewport()->mapToGlobal(inViewport)).x();
    };
    const auto expectAligned = [&](const char *what) {
        EXPECT_EQ(footer->countRect().left(), columnLeft(colCaption)) << what;
        EXPECT_EQ(footer->countRect().width(), header->sectionSize(colCaption)) << what;
        EXPECT_EQ(footer->sizeRect().left(), columnLeft(colItemSize)) << what;
    };
    expectAligned("designed");
    header->resizeSection(colCaption, header->sectionSize(colCaption) + 80);
    expectAligned("caption wider");
    // moveSection takes visual positions, so the logical column has to be translated first.
    header->moveSection(header->visualIndex(colItemSize), 0);
    expectAligned("size moved to the front");
    tableView()->setColumnHidden(colItemSize, true);
    EXPECT_TRUE(footer->sizeRect().isNull());
}

TEST_F(TableViewTest, GroupRowsAreNeverSelectedItems)
{
    const qint64 a = add(QStringLiteral("a"), QStringLiteral("work"));
    const qint64 b = add(QStringLiteral("b"), QStringLiteral("home"));
    views->ShowResearchView(false);
    views->groupBy(colGroup);
    // Rows inside a collapsed group are not laid out, and selectAll would pass them by.
    tableView()->expandAll();
    tableView()->selectAll();
    QList<qint64> ids = views->selectedIds();
    // The selection comes in the order of the rows, which the grouping decides, so it is sorted
    // before the comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<qint64>{a, b}));
    EXPECT_TRUE(views->groupRowSelected());

    // Index (0, 0) without a parent is the first group row. Selected by itself, it must yield no
    // item ids.
    tableView()->selectionModel()->select(tableView()->model()->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(views->selectedIds().isEmpty());
    views->ShowDefaultView(false);
    EXPECT_FALSE(views->groupRowSelected()); // the card view has no group rows
}

TEST_F(TableViewTest, AFocusedOrClickedGroupRowEmptiesThePreview)
{
    const qint64 a = add(QStringLiteral("a"), QStringLiteral("work"));
    views->ShowResearchView(false);
    // Showing the table may ask for a preview of its own; from here on just the effect of the
    // grouping is recorded.
    previews.clear();
    views->groupBy(colGroup); // a grouping change focuses the first row: the group row
    // The id 0 stands for no item and empties the preview.
    EXPECT_EQ(previews, QList<qint64>{0});
    EXPECT_EQ(groupRowFocuses, 1);
    EXPECT_EQ(views->focusedId(), 0);

    QAbstractItemModel *rows = tableView()->model();
    tableView()->expandAll();
    previews.clear();
    // The items hang under column 0 of their group row, so the parent index is taken from that
    // column although the click lands on the caption.
    click(rows->index(0, colCaption, rows->index(0, 0)));
    EXPECT_EQ(previews, QList<qint64>{a});
    EXPECT_EQ(views->focusedId(), a);

    previews.clear();
    click(rows->index(0, colCaption));
    // The fallback of -1 keeps a missing preview apart from a preview of 0.
    EXPECT_EQ(previews.value(0, -1), 0);
    EXPECT_EQ(groupRowFocuses, 2 + 1); // the press, then the focus moving onto the row
    previews.clear();
    click(rows->index(0, colCaption)); // already focused: the press alone empties it again
    EXPECT_EQ(previews, QList<qint64>{0});

    // A refresh on a group row must ask for the empty preview again and not bring back the item
    // shown before.
    views->RefreshPreview();
    EXPECT_EQ(previews.last(), 0);
}

TEST_F(TableViewTest, TheArrowOfAGroupRowExpandsAndCollapsesIt)
{
    add(QStringLiteral("a"), QStringLiteral("work"));
    views->ShowResearchView(false);
    views->groupBy(colGroup);
    // Expanding and collapsing change the view and not the model, so this index stays valid to the
    // end of the test.
    const QModelIndex group = tableView()->model()->index(0, 0);
    EXPECT_FALSE(tableView()->isExpanded(group));
    // Keys on the focused group row do the same.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Keys go to the view itself, unlike mouse events, which go to its viewport. The group row has
    // the focus since the grouping changed.
    QApplication::sendEvent(tableView(), &right);
    EXPECT_TRUE(tableView()->isExpanded(group));
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(tableView(), &left);
    EXPECT_FALSE(tableView()->isExpanded(group));
    // 8 pixels from the left edge lies on the arrow. Each click there turns the state round, first
    // open and then closed.
    click(group, 8);
    EXPECT_TRUE(tableView()->isExpanded(group));
    click(group, 8);
    EXPECT_FALSE(tableView()->isExpanded(group));
    click(group, 200); // elsewhere on the row it only selects
    EXPECT_FALSE(tableView()->isExpanded(group));
}

TEST_F(TableViewTest, AFilterChangeFocusesTheFirstRow)
{
    add(QStringLiteral("first"), QStringLiteral("x"));
    const qint64 second = add(QStringLiteral("second"), QStringLiteral("y"));
    views->ShowResearchView(false);
    EXPECT_EQ(views->focusedId(), table.at(0).id);
    previews.clear();
    // Hides the focused item. The focus has to pass to the first row left, with exactly one
    // preview: neither an empty one in between nor the same one twice.
    views->columnFilters().setColumnFilter(colGroup, {{FilterEntry::Kind::Value, QStringLiteral("y"), {}}});
    EXPECT_EQ(views->focusedId(), second);
    EXPECT_EQ(previews, QList<qint64>{second});
}

TEST_F(TableViewTest, TheHeaderMenuGroupsAndTheFilterListFilters)
{
    add(QStringLiteral("a"), QStringLiteral("Work"));
    add(QStringLiteral("b"), QStringLiteral("work"));
    add(QStringLiteral("c"), QString());
    views->ShowResearchView(false);
    // From here on the name means the view and hides the fixture's item table, so items have to be
    // added before this line.
    auto *table = static_cast<ItemTableView *>(tableView());

    // The caller owns the menu, and the reset further down deletes it when the next one is built.
    std::unique_ptr<QMenu> menu(table->createHeaderMenu(colGroup));
    menu->findChild<QAction *>(QStringLiteral("GroupByThisColumn"))->trigger();
    EXPECT_EQ(views->grouping().groupColumn(), int(colGroup));
    // The bar above the table has to follow a grouping chosen in the header menu.
    EXPECT_EQ(views->groupByBar()->groupChoice()->currentData().toInt(), int(colGroup));
    menu.reset(table->createHeaderMenu(colItemSize));
    // Sizes can be neither grouped nor filtered from a list, so both actions are present but
    // disabled.
    EXPECT_FALSE(menu->findChild<QAction *>(QStringLiteral("GroupByThisColumn"))->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction *>(QStringLiteral("FilterList"))->isEnabled());
    menu->findChild<QAction *>(QStringLiteral("RemoveGrouping"))->trigger();
    EXPECT_FALSE(views->grouping().isGrouped());

    // A column without a filter list gives a null pointer and no popup.
    EXPECT_EQ(table->openFilterList(colProtected), nullptr);
    ColumnFilterPopup *popup = table->openFilterList(colGroup);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->entries().size(), 2); // "(Blanks)" and "Work"
    popup->setChecked(popup->entries().at(1), true);
    popup->apply();
    // "Work" and "work" share one entry because case is ignored, so ticking it keeps items "a" and
    // "b" and drops the one without a group.
    EXPECT_EQ(table->model()->rowCount(), 2);
    EXPECT_FALSE(table->tableHeader()->filterButtonRect(colGroup).isNull());
    EXPECT_TRUE(table->tableHeader()->filterButtonRect(colProtected).isNull());

    // Opened again, the list shows the filter's entries ticked; "Clear Filter" ends it.
    popup = table->openFilterList(colGroup);
    EXPECT_EQ(popup->checkedEntries().size(), 1);
    popup->findChild<QPushButton *>(QStringLiteral("btnClearFilter"))->click();
    EXPECT_EQ(table->model()->rowCount(), 3);
}

TEST_F(TableViewTest, FilterButtonsAreDrawnAndFilledWhileTheColumnFilters)
{
    add(QStringLiteral("a"), QStringLiteral("work"));
    views->ShowResearchView(false);
    auto *table = static_cast<ItemTableView *>(tableView());
    ItemTableHeader *header = table->tableHeader();
    // Counts the different colours in a part of the header. A bare background has hardly more than
    // one, while a drawn symbol brings its own. The area is used as image pixels, which agrees
    // with widget coordinates at a device pixel ratio of 1.
    const auto inkIn = [header](const QRect &area) {
        const QImage image = header->viewport()->grab().toImage();
        QSet<QRgb> colours;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                colours.insert(image.pixel(x, y));
        return colours.size();
    };
    const QRect button = header->filterButtonRect(colGroup);
    ASSERT_FALSE(button.isNull());
    EXPECT_GT(inkIn(button), 2); // a funnel, not an empty patch
    // Kept from before the filter is set, to be compared with the same patch of the header
    // afterwards.
    const QImage outlined = header->viewport()->grab().toImage().copy(button);
    views->columnFilters().setColumnFilter(colGroup, {{FilterEntry::Kind::Value, QStringLiteral("work"), {}}});
    EXPECT_NE(header->viewport()->grab().toImage().copy(button), outlined); // filled now
    // A narrow section shows its button only while it filters (or under the mouse).
    EXPECT_TRUE(header->filterButtonRect(colFavorite).isNull());
    views->columnFilters().setColumnFilter(colFavorite, {{FilterEntry::Kind::Value, QStringLiteral("no"), {}}});
    EXPECT_FALSE(header->filterButtonRect(colFavorite).isNull());
}

TEST_F(TableViewTest, ALayoutComesBackAsItWasSaved)
{
    add(QStringLiteral("a"), QStringLiteral("work"));
    add(QStringLiteral("b"), QStringLiteral("home"));
    views->ShowResearchView(false);
    const QByteArray designedLayout = designed();
    QHeaderView *header = tableView()->header();
    // From here to the filter, each statement changes a different part of the layout: order,
    // width, visibility, sorting, grouping and filter. Each has its own check on the second
    // window, so a part lost in saving can be told from the others.
    header->moveSection(header->visualIndex(colNotes), 0);
    header->resizeSection(colCaption, 333);
    tableView()->setColumnHidden(colCopiedFrom, true);
    tableView()->sortByColumn(colCaption, Qt::DescendingOrder);
    views->groupBy(colGroup);
    views->columnFilters().setColumnFilter(colGroup, {{FilterEntry::Kind::Value, QStringLiteral("work"), "work"}});
    const QByteArray arranged = views->tableLayout();
    // Were both layouts equal, the comparisons below would hold even if nothing was restored.
    ASSERT_NE(arranged, designedLayout);

    // Another window reads it back.
    ItemViews other(model, search, settings, nullptr);
    // Narrower than the first window on purpose or not, it gives the stretched last column another
    // width, which is why that width is taken out of the comparison.
    other.resize(700, 400);
    other.setVisible(true);
    other.ShowResearchView(false);
    ASSERT_TRUE(other.applyTableLayout(arranged));
    EXPECT_EQ(withoutStretch(other.tableLayout()), withoutStretch(arranged));
    QHeaderView *otherHeader = other.tableView()->header();
    EXPECT_EQ(otherHeader->logicalIndex(0), int(colNotes));
    EXPECT_EQ(otherHeader->sectionSize(colCaption), 333);
    EXPECT_TRUE(otherHeader->isSectionHidden(colCopiedFrom));
    EXPECT_EQ(otherHeader->sortIndicatorSection(), int(colCaption));
    EXPECT_EQ(otherHeader->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(other.grouping().groupColumn(), int(colGroup));
    EXPECT_EQ(other.columnFilters().filteredColumns(), QList<int>{colGroup});
    // Top-level rows are the group rows; "home" is filtered away with its item.
    EXPECT_EQ(other.tableView()->model()->rowCount(), 1); // the "work" group only

    // Applying the earlier layout also has to take back what it does not contain, here the
    // grouping and the filter.
    ASSERT_TRUE(other.applyTableLayout(designedLayout));
    EXPECT_EQ(withoutStretch(other.tableLayout()), withoutStretch(designedLayout));
    EXPECT_FALSE(other.grouping().isGrouped());
}

TEST_F(TableViewTest, BytesThatAreNoLayoutChangeNothingAndNeverCrash)
{
    add(QStringLiteral("a"), QStringLiteral("work"));
    views->ShowResearchView(false);
    const QByteArray designedLayout = designed();
    const QByteArray valid = designedLayout;
    QList<QByteArray> refused = {
        {},
        "not json",
        valid.left(valid.size() / 2),
        "[1,2,3]",
        R"({"format":"something else","version":1})",
        R"({"format":"Tucklo table layout","version":2})",
        QByteArray(5000, '\0'),
    };
    // The fixed seed makes a failing byte sequence come up again on the next run.
    QRandomGenerator random(20260314);
    for (int i = 0; i < 300; ++i) {
        // The bytes start out undefined and are filled by the loop below. Lengths run from 1 to
        // 399, as the upper bound is excluded.
        QByteArray noise(int(random.bounded(1, 400)), Qt::Uninitialized);
        for (char &c : noise)
            c = char(random.bounded(256));
        refused << noise;
        // Valid documents with single bytes flipped.
        QByteArray flipped = valid;
        // Three positions are drawn and may coincide, so at most three bytes differ. The result
        // can still be a proper layout, for instance when a digit of a width becomes another
        // digit.
        for (int n = 0; n < 3; ++n)
            flipped[int(random.bounded(flipped.size()))] = char(random.bounded(256));
        refused << flipped;
    }
    for (const QByteArray &bytes : refused) {
        // Not each input has to be refused, because a changed byte may leave a readable layout.
        // What must hold is that a refusal leaves the table as it was.
        if (!views->applyTableLayout(bytes))
            EXPECT_EQ(views->tableLayout(), designedLayout);
        // Puts the known layout back, so the next input is judged from the same start even if this
        // one was accepted.
        views->applyTableLayout(designedLayout);
    }

    // A layout of this kind with wrong values is brought into range, never obeyed blindly.
    const QByteArray odd = R"({"format":"Tucklo table layout","version":1,
        "columns":[{"field":"Caption","width":1e308},{"field":"Caption","width":5},{"field":"TheContent","hidden":false},
                   {"field":"Nope"},{"field":17},"text",{"field":"Notes","width":-3,"hidden":"yes"}],
        "sortField":"NoSuchField","groupField":"ItemSize",
        "filters":[{"field":"Protected","entries":[{"kind":"value","key":"yes"}]},
                   {"field":"Group","entries":[{"kind":"weird","key":"x"},{"kind":"value","key":5},{"kind":"value","key":"work"}]},
                   {"field":"Group","entries":[{"kind":"blanks","key":""}]}]})";
    ASSERT_TRUE(views->applyTableLayout(odd));
    QHeaderView *header = tableView()->header();
    EXPECT_EQ(header->logicalIndex(0), int(colCaption));
    // The width 1e308 does not fit an int and ends at the maximum. The second "Caption" entry with
    // width 5 is ignored, as the column already has its place.
    EXPECT_EQ(header->sectionSize(colCaption), TableLayout::MaximumWidth);
    EXPECT_TRUE(header->isSectionHidden(colTheContent)); // never shown, whatever the file says
    // A width of -3 is not taken over as it stands, and "yes" is a text where true or false
    // belongs.
    EXPECT_LT(header->sectionSize(colNotes), 50);
    // The named column is ItemSize, which cannot be grouped, so the table stays ungrouped.
    EXPECT_FALSE(views->grouping().isGrouped());
    // The filter on Protected is dropped because that column has no filter list.
    EXPECT_EQ(views->columnFilters().filteredColumns(), QList<int>{colGroup});
    // An entry of unknown kind and one with a number as its key are dropped. The two lists given
    // for Group do not add up either: "work" and the blanks together would make two.
    EXPECT_EQ(views->columnFilters().columnFilter(colGroup).size(), 1);
}

TEST_F(TableViewTest, TheGroupCellOffersTheRecentNamesAndANewNameHeadsTheList)
{
    settings.write(SettingKeys::Groups, QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")});
    const qint64 id = add(QStringLiteral("one"));
    views->ShowResearchView(false);
    // Kept for the whole test: the edits change the cell's value but neither add nor remove rows.
    const QModelIndex cell = tableView()->model()->index(0, colGroup);

    // Edits the cell through its drop-down; pick: choose that entry of the list, else type.
    const auto edit = [&](const QString &text, int pick) {
        tableView()->setCurrentIndex(cell);
        tableView()->edit(cell);
        // Item views make their editors children of the viewport, so the open drop-down is found
        // there.
        auto *box = tableView()->viewport()->findChild<QComboBox *>();
        EXPECT_NE(box, nullptr);
        if (!box)
            return QStringList();
        QStringList offered;
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        if (pick >= 0) {
            box->setCurrentIndex(pick);
            // Setting the index from code does not emit activated; just a user's choice does, so
            // the signal is sent by hand.
            emit box->activated(pick);
        } else {
            box->setEditText(text);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box->lineEdit(), &enter);
        }
        QApplication::processEvents();
        // A closed editor is deleted later, and processEvents alone does not carry that out. Left
        // alive, the old box could be the one found by the next call.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor
        return offered;
    };

    // The names are collected before the new one is entered, so "Gamma" is missing here and heads
    // the list afterwards.
    EXPECT_EQ(edit(QStringLiteral("Gamma"), -1), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(table.findById(id)->group, QStringLiteral("Gamma"));
    EXPECT_EQ(settings.read(SettingKeys::Groups),
              (QStringList{QStringLiteral("Gamma"), QStringLiteral("Alpha"), QStringLiteral("Beta")}));

    // Entry 2 is "Beta". Choosing it moves it to the front, just as typing it would.
    EXPECT_EQ(edit({}, 2), (QStringList{QStringLiteral("Gamma"), QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(table.findById(id)->group, QStringLiteral("Beta"));
    EXPECT_EQ(settings.read(SettingKeys::Groups),
              (QStringList{QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("Alpha")}));

    // A long name is cut to the column's 50 characters, in the item and in the list.
    edit(QString(60, QLatin1Char('x')), -1);
    EXPECT_EQ(table.findById(id)->group, QString(50, QLatin1Char('x')));
    EXPECT_EQ(settings.read(SettingKeys::Groups).first(), QString(50, QLatin1Char('x')));

    // Emptying the cell clears the item's group and leaves the list.
    edit(QString(), -1);
    EXPECT_TRUE(table.findById(id)->group.isEmpty());
    // The four are the long name, "Beta", "Gamma" and "Alpha"; an empty name adds none.
    EXPECT_EQ(settings.read(SettingKeys::Groups).size(), 4);
}

TEST(ReminderHintTest, DateAndMinutesOrNoReminder)
{
    ItemModelParts parts;
    // The hint counts the minutes from this clock. From 9:00:00 to 10:30:30 are 90 minutes and 30
    // seconds, hence 90.50, and a full day is 24 * 60 = 1,440 minutes.
    parts.clock.current = QDateTime(QDate(2026, 3, 14), QTime(9, 0));
    ItemTable &table = parts.table;
    ItemModel &model = parts.model;

    struct Case
    {
        double reminder;
        qint32 withReminder;
        const char *hint;
    };
    const double inAnHour = DateTimeNumber::fromDateTime(QDateTime(QDate(2026, 3, 14), QTime(10, 30, 30)));
    const double yesterday = DateTimeNumber::fromDateTime(QDateTime(QDate(2026, 3, 13), QTime(9, 0)));
    // A reminder needs both a date and a withReminder other than 0; the last two cases each lack
    // one of them.
    const Case cases[] = {
        {inAnHour, 4, "3/14/26 10:30 AM (90.50 minute(s) remaining)"},
        {yesterday, 4, "3/13/26 9:00 AM (1,440.00 minute(s) remaining)"},
        {inAnHour, 0, "No reminder for this item"},
        {0, 4, "No reminder for this item"},
    };
    ItemRecord record;
    record.caption = QStringLiteral("x");
    const qint64 id = table.append(record);
    for (const Case &c : cases) {
        // Read afresh from the table, so the posted record carries the id of the stored item and
        // replaces it.
        record = *table.findById(id);
        record.reminderDate = c.reminder;
        record.withReminder = c.withReminder;
        table.post(record);
        EXPECT_EQ(
            model.index(0, colWithReminder).data(Qt::ToolTipRole).toString().replace(QChar(0x202F), QLatin1Char(' ')),
            QLatin1String(c.hint));
        EXPECT_TRUE(model.index(0, colWithReminder).data().toString().isEmpty()); // the cell shows only its icon
    }
}

} // namespace
