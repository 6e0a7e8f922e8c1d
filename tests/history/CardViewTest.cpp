#include "support/TableFixture.h"

#include "history/CardDelegate.h"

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
        return cards()->visualRect(card(row).siblingAtColumn(column)).center();
    }

    void click(const QPoint &at) { QTest::mouseClick(cards()->viewport(), Qt::LeftButton, {}, at); }
    // Long enough for a click not to become a double click.
    static void waitPastDoubleClick() { QTest::qWait(QApplication::doubleClickInterval() + 100); }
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
    ASSERT_FALSE(group.isNull());

    cards()->setCurrentIndex(card(0));
    click(group);
    waitPastDoubleClick();
    auto *box = openEditor<QComboBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(box->count(), 2);
    EXPECT_TRUE(box->geometry().contains(group));

    box->setCurrentIndex(1);
    emit box->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(table.findById(newer)->group, QStringLiteral("Beta"));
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
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(table.findById(newer)->notes, QStringLiteral("second note"));
}

TEST_F(CardViewTest, AFirstClickOrADoubleClickOpensNoEditor)
{
    cards()->setCurrentIndex(card(1));
    click(rowPoint(0, colGroup)); // another card: it only becomes current
    waitPastDoubleClick();
    EXPECT_EQ(openEditor<QComboBox>(), nullptr);
    EXPECT_EQ(cards()->currentIndex(), card(0));

    QSignalSpy doubleClicked(cards(), &QAbstractItemView::doubleClicked);
    QTest::mouseDClick(cards()->viewport(), Qt::LeftButton, {}, rowPoint(0, colGroup));
    waitPastDoubleClick();
    EXPECT_EQ(openEditor<QComboBox>(), nullptr);
    EXPECT_EQ(doubleClicked.size(), 1);
    EXPECT_EQ(table.findById(newer)->group, QStringLiteral("Alpha"));
}

// A blank Group or Notes has no row; its editor (F2) opens where the row will stand, under
// the card's last row rather than over its caption.
TEST_F(CardViewTest, ABlankGroupOrNotesIsEditedUnderTheLastRow)
{
    EXPECT_FALSE(cards()->visualRect(card(0).siblingAtColumn(colGroup)).isEmpty());
    const QRect cardRect = cards()->visualRect(card(1));
    for (const int blank : {int(colGroup), int(colNotes)}) {
        const QRect place = cards()->visualRect(card(1).siblingAtColumn(blank));
        EXPECT_FALSE(place.isEmpty());
        EXPECT_GT(place.top(), cardRect.center().y());
        EXPECT_TRUE(cardRect.contains(place.left(), place.top()));
    }
}

} // namespace
