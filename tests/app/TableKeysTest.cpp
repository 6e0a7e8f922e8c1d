/*
 * Works the item table by key presses alone: flags, in-place editors, the column filter list and
 * the grouping choice. Keys go to the widget that has the focus, so a test follows the focus as a
 * user would, into an editor and back to the table. This needs an active window, which the fixture
 * waits for. Outcomes are read from the stored item or from the views, not from the painted cells.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"
#include "history/ColumnFilterPopup.h"
#include "history/GroupByBar.h"
#include "history/ItemGroupingModel.h"
#include "history/ItemViews.h"
#include "store/ItemTable.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The table view ("Research") of the main window, used from the keyboard alone.
class TableKeysTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        writeSettings({{QStringLiteral("ActiveLevel"), QStringLiteral("1")}});
        m_window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(m_window->createdSuccessfully());
        ItemRecord record;
        record.caption = QStringLiteral("a row to work on");
        record.theContent = record.caption;
        record.lastUsed = 45000;
        m_id = m_window->session().itemTable().append(record);
        m_window->resize(1200, 800);
        m_window->show();
        // Without an active window QApplication::focusWidget() is null and press() would have no
        // target, hence the wait. Then the table gets the focus and its first record becomes
        // current, which is where the tests start.
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        table()->setFocus();
        m_window->views().FocusFirstRecord();
    }

    QTreeView *table() const { return m_window->views().tableView(); }
    const ItemRecord &item() const { return *m_window->session().itemTable().findById(m_id); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is looked up at the time of the press, so the same helper serves the table,
        // an editor or a combo box. The events are processed afterwards so that follow-up work is
        // done before the caller checks.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    // To the row's first cell, then right until the focused cell is in the column; false when
    // the row ends first.
    bool stepTo(int column)
    {
        for (int step = 0; step < 20; ++step)
            press(Qt::Key_Left);
        // The column is compared before a key is sent, so a cell that already fits is not left.
        // The bound of 20 ends the search when the column cannot be reached, for example because
        // it is hidden.
        for (int step = 0; step < 20 && table()->currentIndex().column() != column; ++step)
            press(Qt::Key_Right);
        return table()->currentIndex().column() == column;
    }

    WindowUnderTest m_window;
    qint64 m_id = 0;
};

TEST_F(TableKeysTest, SpaceTurnsOverTheFlagOfTheFocusedCell)
{
    struct Case
    {
        // The flag is held as a pointer to member, so one loop can read either field of the
        // record.
        int column;
        bool ItemRecord::*flag;
    };
    for (const Case &c : {Case{colFavorite, &ItemRecord::favorite}, Case{colProtected, &ItemRecord::isProtected}}) {
        ASSERT_TRUE(stepTo(c.column)) << c.column;
        // Copied before the key press, since item() refers to the stored record. The first Space
        // must invert the value and the second must restore it, whichever value it started from.
        const bool before = item().*c.flag;
        press(Qt::Key_Space);
        EXPECT_EQ(item().*c.flag, !before) << c.column;
        press(Qt::Key_Space);
        EXPECT_EQ(item().*c.flag, before) << c.column;
    }
}

TEST_F(TableKeysTest, F2EditsNotesAndShiftF2TheGroup)
{
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        QString typed;
        QString ItemRecord::*field;
    };
    for (const Case &c : {Case{Qt::NoModifier, QStringLiteral("a note"), &ItemRecord::notes},
                          Case{Qt::ShiftModifier, QStringLiteral("Work"), &ItemRecord::group}}) {
        press(Qt::Key_F2, c.modifiers);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor) // the Group editor is a combo box with a line edit
            editor = QApplication::focusWidget()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        // Typing replaces the selection, so the field ends up with exactly the typed text even if
        // the editor opened with something in it.
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(item().*c.field, c.typed);
        // Part of the behaviour, and needed by the loop as well: the next F2 is sent to the
        // focused widget, which has to be the table again.
        EXPECT_EQ(QApplication::focusWidget(), table());
    }
}

TEST_F(TableKeysTest, AltDownOpensTheFocusedColumnsFilterList)
{
    ASSERT_TRUE(stepTo(colApplicationName));
    press(Qt::Key_Down, Qt::AltModifier);
    auto *list = qobject_cast<ColumnFilterPopup *>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr);
    // Sent straight to the popup, and it must close it; an open popup would take the input meant
    // for later steps.
    QTest::keyClick(list, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(TableKeysTest, ArrowsOnGroupByOpenItsListInsteadOfRegrouping)
{
    auto *choice = m_window->views().groupByBar()->findChild<QComboBox *>(QStringLiteral("cbGroupBy"));
    ASSERT_NE(choice, nullptr);
    choice->setFocus();
    // A closed QComboBox normally moves to the next entry on Down, which would regroup the table
    // with every press. Here the key may only open the list.
    press(Qt::Key_Down);
    EXPECT_FALSE(m_window->views().grouping().isGrouped());
    EXPECT_TRUE(choice->view()->isVisible());
    // Committed in the list, the choice groups the table.
    QTest::keyClick(choice->view(), Qt::Key_Down);
    // Down merely moves the highlight within the open list; Return commits it, and grouping starts
    // with that.
    QTest::keyClick(choice->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(m_window->views().grouping().isGrouped());
}

} // namespace
