/*
 * Tests the card view in two ways. CardViewTest sends real mouse and key events to a shown view
 * with two cards and checks which in-place editor opens, where it stands and what it writes to the
 * table and the settings. CardOrderTest leaves the widget alone and compares the order of the
 * view's model with an order computed from the table after each kind of change. Editing depends on
 * timing: a single click must outlast the double-click interval before its effect can be checked.
 */
#include "support/TableFixture.h"

#include "history/CardDelegate.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The card view shown on the offscreen screen with two cards: the newer one on top carries
// a group and notes.
class CardViewTest : public ::testing::Test, public ItemViewParts
{
protected:
    // The recent group names are stored before any editor opens, since the group editor offers
    // them. The last-use values 1.0 and 2.0 put "newer" in row 0 and "older" in row 1. The view
    // needs a size, must be visible and must have its events processed before visualRect gives
    // usable places to click.
    CardViewTest()
    {
        settings.write(SettingKeys::Groups, QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")});
        older = add(QStringLiteral("older"), {}, {}, 1.0);
        newer = add(QStringLiteral("newer"), QStringLiteral("Alpha"), QStringLiteral("first note"), 2.0);
        views.resize(600, 500);
        views.setVisible(true);
        views.ShowDefaultView(false);
        QApplication::processEvents();
    }

    // Returns the new record's id, by which the tests look the record up again after an edit.
    qint64 add(const QString &caption, const QString &group, const QString &notes, double lastUsed)
    {
        ItemRecord record;
        record.caption = caption;
        record.theContent = caption;
        record.group = group;
        record.notes = notes;
        record.lastUsed = lastUsed;
        return table.append(record);
    }

    QListView *cards() const { return views.cardView(); }
    QModelIndex card(int row) const { return cards()->model()->index(row, colCaption); }
    // The middle of a card row's text, in the viewport.
    QPoint rowPoint(int row, int column) const
    {
        // Each field of a card is a column of the same model row, so the place of the group or
        // notes line is the visual rectangle of that column's index.
        return cards()->visualRect(card(row).siblingAtColumn(column)).center();
    }

    void click(const QPoint &at) { QTest::mouseClick(cards()->viewport(), Qt::LeftButton, {}, at); }
    // Long enough for a click not to become a double click.
    static void waitPastDoubleClick() { QTest::qWait(QApplication::doubleClickInterval() + 100); }
    // Finds an open editor of the given widget type, or null. Qt item views dispose of closed
    // editors with deleteLater, so pending deletions are carried out first; otherwise an editor
    // already closed could still be found.
    template <typename Editor>
    Editor *openEditor() const
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return cards()->viewport()->findChild<Editor *>();
    }

    qint64 older = 0;
    qint64 newer = 0;
};

TEST_F(CardViewTest, ASecondClickOnTheGroupRowEditsItWithTheRecentNames)
{
    ASSERT_EQ(card(0).data().toString(), QStringLiteral("newer"));
    const QPoint group = rowPoint(0, colGroup);
    // The centre of a default QRect is the point (0, 0), so a null point would mean that the group
    // has no row to click.
    ASSERT_FALSE(group.isNull());

    // The card has to be current beforehand; a click on a card that is not current only selects
    // it.
    cards()->setCurrentIndex(card(0));
    click(group);
    waitPastDoubleClick();
    auto *box = openEditor<QComboBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("Alpha"));
    // The two names are those the constructor wrote to the settings.
    EXPECT_EQ(box->count(), 2);
    EXPECT_TRUE(box->geometry().contains(group));

    box->setCurrentIndex(1);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it itself.
    emit box->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(table.findById(newer)->group, QStringLiteral("Beta"));
    // The chosen name moves to the front of the recent names: Alpha, Beta becomes Beta, Alpha.
    EXPECT_EQ(settings.read(SettingKeys::Groups), (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha")}));
}

TEST_F(CardViewTest, NotesAreEditedInPlace)
{
    cards()->setCurrentIndex(card(0));
    click(rowPoint(0, colNotes));
    waitPastDoubleClick();
    auto *line = openEditor<QLineEdit>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("first note"));
    line->setText(QStringLiteral("second note"));
    // Return commits the line editor's text; setText alone leaves the record as it was.
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(table.findById(newer)->notes, QStringLiteral("second note"));
}

TEST_F(CardViewTest, AFirstClickOrADoubleClickOpensNoEditor)
{
    // Starting from the other card makes the click below a first click.
    cards()->setCurrentIndex(card(1));
    click(rowPoint(0, colGroup)); // another card: it only becomes current
    waitPastDoubleClick();
    EXPECT_EQ(openEditor<QComboBox>(), nullptr);
    EXPECT_EQ(cards()->currentIndex(), card(0));

    QSignalSpy doubleClicked(cards(), &QAbstractItemView::doubleClicked);
    QTest::mouseDClick(cards()->viewport(), Qt::LeftButton, {}, rowPoint(0, colGroup));
    waitPastDoubleClick();
    EXPECT_EQ(openEditor<QComboBox>(), nullptr);
    // Exactly one signal shows that the double click did reach the view, so the missing editor is
    // not merely a lost event.
    EXPECT_EQ(doubleClicked.size(), 1);
    EXPECT_EQ(table.findById(newer)->group, QStringLiteral("Alpha"));
}

// A blank Group or Notes has no row; its editor (F2) opens where the row will stand, under
// the card's last row rather than over its caption.
TEST_F(CardViewTest, ABlankGroupOrNotesIsEditedUnderTheLastRow)
{
    EXPECT_FALSE(cards()->visualRect(card(0).siblingAtColumn(colGroup)).isEmpty());
    const QRect cardRect = cards()->visualRect(card(1));
    // Card 1 is "older", which was added with neither group nor notes.
    for (const int blank : {int(colGroup), int(colNotes)}) {
        const QRect place = cards()->visualRect(card(1).siblingAtColumn(blank));
        EXPECT_FALSE(place.isEmpty());
        // Below the middle of the card means clear of the caption at its top. Only the top left
        // corner is then required to lie inside the card.
        EXPECT_GT(place.top(), cardRect.center().y());
        EXPECT_TRUE(cardRect.contains(place.left(), place.top()));
    }
}

// The cards keep the newest-first order while items come, change their last use, go and
// are searched for: after every step the card order is the table's, sorted anew.
TEST(CardOrderTest, StaysNewestFirstThroughAddsChangesRemovalsAndSearches)
{
    ItemViewParts parts;
    QAbstractItemModel *cards = parts.views.cardView()->model();
    // Checks the model's signals and indexes on each change and, in Fatal mode, ends the run at
    // the first inconsistency.
    QAbstractItemModelTester tester(cards, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Rebuilds the expected order from the table's rows, leaving out those the current search does
    // not match, and compares ids with what the model shows. The step text names the stage that
    // failed.
    const auto expectNewestFirst = [&](const char *step) {
        QList<std::pair<double, qint64>> expected;
        for (const ItemRecord &record : parts.table.rows())
            if (!parts.search.isSearching() || record.caption.contains(parts.search.searchText()))
                expected.append({record.lastUsed, record.id});
        // Pairs compare by last use first and by id second, so with greater the higher id comes
        // first among items that share a moment.
        std::sort(expected.begin(), expected.end(), std::greater<>());
        QList<qint64> expectedIds, shownIds;
        for (const auto &[lastUsed, id] : expected)
            expectedIds.append(id);
        for (int row = 0; row < cards->rowCount(); ++row)
            shownIds.append(cards->index(row, colCaption).data(ItemModel::IdRole).toLongLong());
        EXPECT_EQ(shownIds, expectedIds) << step;
    };
    // Captions of numbers divisible by three contain "three", the others "other"; the search below
    // relies on this.
    const auto add = [&](int n, double lastUsed) {
        ItemRecord record;
        record.caption = QStringLiteral("item %1 %2").arg(n).arg(n % 3 == 0 ? "three" : "other");
        record.theContent = record.caption;
        record.lastUsed = lastUsed; // several items share a moment
        return parts.table.append(record);
    };

    QList<qint64> ids;
    // The formula yields only 13 different values in mixed order, so forty items must share some:
    // n = 0, 13, 26 and 39 all get 0.
    for (int n = 0; n < 40; ++n)
        ids.append(add(n, double((n * 7) % 13)));
    expectNewestFirst("after the adds");

    // Moves items both ways: 3 and 28 rise to 103 and 128 at the top, while 17 falls to -1, below
    // all others.
    for (int n : {3, 17, 28}) {
        ItemRecord record = *parts.table.findById(ids[n]);
        record.lastUsed = n == 17 ? -1.0 : 100.0 + n;
        parts.table.post(record);
    }
    expectNewestFirst("after last uses changed");

    parts.table.remove(ids[5]);
    // Item 28 is the top card at this point, and 0 and 39 belong to the group that shares last use
    // 0.
    parts.table.removeMany({ids[0], ids[28], ids[39]});
    expectNewestFirst("after removals");

    parts.search.RunSearch(QStringLiteral("three"));
    expectNewestFirst("while searching");
    // 42 is divisible by three and must appear at once; 41 is not, and must stay hidden until the
    // search is cleared even though its last use is the later one.
    add(42, 5.0);  // a match comes in while searching
    add(41, 50.0); // and one that does not match
    expectNewestFirst("adds while searching");
    parts.search.ClearSearch();
    expectNewestFirst("after the search");

    // Replaces the whole table with an empty one in a single step, so the order has to start again
    // from nothing.
    parts.table.adopt({}, 1);
    add(1, 1.0);
    expectNewestFirst("after a new history");
}

} // namespace
