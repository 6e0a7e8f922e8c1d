/*
 * Checks which focus events reach assistive tools while the main window is used from the keyboard
 * and the mouse. The fixture opens a window with three text items, and each test first brings the
 * focus to its starting place, then creates an AccessibilityEvents recorder, acts, and examines
 * what was recorded. That order matters, because events from the preparation would otherwise be
 * counted too.
 */
#include "AccessibilityEvents.h"

#include "app/FakeWindowServices.h"
#include "app/PortableInstall.h"
#include "app/WindowUnderTest.h"

#include "capture/CaptureDispatcher.h"
#include "history/ItemViews.h"
#include "preview/PreviewPane.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"
#include "window/SearchBox.h"

#include <QAction>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The real main window on the X server with the accessibility bridge on, and what a
// screen reader hears of the focus.
class FocusEventsTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        // bridgeOn polls every 50 ms for up to 10 seconds. A failed assertion in SetUp keeps the
        // test body from running, so no test goes on without the bridge.
        ASSERT_TRUE(AccessibilityEvents::bridgeOn())
            << "Qt's accessibility bridge did not switch on: run under with-accessibility-bus (at-spi2-core)";
        window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(window->createdSuccessfully());
        // The order counts: the tests expect the item kept last, "third thing", at the top of the
        // list and "second words" below it.
        for (const char *text : {"first words", "second words", "third thing"})
            keep(QLatin1String(text));
        window->show();
        window->activateWindow();
        // Focus can only be given reliably in an active window, so the tests must not start before
        // this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Hands a text snapshot to the session's dispatcher, so an item is made without touching the
    // real clipboard.
    void keep(const QString &text)
    {
        ClipboardSnapshot snapshot;
        snapshot.hasText = true;
        snapshot.text = text;
        window->session().dispatcher().HandleSnapshot(snapshot);
    }

    void focusOn(QWidget *widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(widget->hasFocus());
        QTest::qWait(50); // the announcements that follow a focus change
    }

    // The recorder holds objects through QPointer, so one deleted since its event reads as null
    // and is described as "?".
    static std::string describe(const AccessibilityEvents::Focus &focus)
    {
        if (!focus.object)
            return "?";
        return std::string(focus.object->metaObject()->className()) + " " + focus.object->objectName().toStdString();
    }

    SearchBox *searchBox() const { return window->frame().navigation()->searchBox(); }
    ItemViews &views() const { return window->views(); }

    WindowUnderTest window;
};

// Covers both ways a card gets announced: when the list as a whole receives the focus, and when
// the current card changes inside a list that already has it. In both cases the event must name
// the card and not the list.
TEST_F(FocusEventsTest, TheFocusedCardIsNamedWhenTheListGetsTheFocusAndWhenItMoves)
{
    views().ShowDefaultView(false);
    QListView *cards = views().cardView();
    focusOn(searchBox());
    AccessibilityEvents events;

    focusOn(cards);
    ASSERT_FALSE(events.focus.isEmpty());
    EXPECT_EQ(events.focus.last().role, QAccessible::ListItem);
    EXPECT_EQ(events.focus.last().name, QStringLiteral("third thing"));

    // Dropping the events of the first part lets the count of 1 below stand for the key press
    // alone.
    events.focus.clear();
    QTest::keyClick(cards, Qt::Key_Down);
    ASSERT_EQ(events.focus.size(), 1);
    EXPECT_EQ(events.focus.last().role, QAccessible::ListItem);
    EXPECT_EQ(events.focus.last().name, QStringLiteral("second words"));
    EXPECT_TRUE(events.focus.last().objectHadFocus);
}

// The event must name the caption cell although the table's current cell is in another column, so
// that the user hears the item's caption.
TEST_F(FocusEventsTest, ARowOfTheTableIsAnnouncedByItsCaptionCell)
{
    views().ShowResearchView(false);
    QTreeView *table = views().tableView();
    focusOn(table);
    // The table focuses its leftmost column, the type icon.
    ASSERT_NE(table->currentIndex().column(), int(colCaption));
    AccessibilityEvents events;

    QTest::keyClick(table, Qt::Key_Down);
    // Read after the key press, so this is the caption of the row moved to, which the next
    // assertion pins to row 1.
    const QString caption = table->currentIndex().siblingAtColumn(colCaption).data().toString();
    ASSERT_EQ(table->currentIndex().row(), 1);
    ASSERT_FALSE(caption.isEmpty());
    ASSERT_EQ(events.focus.size(), 1);
    EXPECT_EQ(events.focus.last().role, QAccessible::Cell);
    EXPECT_EQ(events.focus.last().name, caption);
}

TEST_F(FocusEventsTest, TypingASearchSendsNoFocusEvents)
{
    views().ShowDefaultView(false);
    focusOn(searchBox());
    AccessibilityEvents events;

    QTest::keyClicks(searchBox(), QStringLiteral("words"));
    // The pause of 300 ms plus 200 ms to spare lets the search start by itself, without Enter.
    QTest::qWait(SearchBox::TypingPauseMs + 200);
    // "words" occurs in "first words" and "second words" but not in "third thing", so 2 of the 3
    // cards remain. This makes sure the list really changed while the focus was elsewhere.
    ASSERT_EQ(views().cardView()->model()->rowCount(), 2) << "the search ran";
    QTest::keyClick(searchBox(), Qt::Key_Backspace);
    // Enter searches at once and stops the pause begun by Backspace, so a short wait is enough
    // afterwards.
    QTest::keyClick(searchBox(), Qt::Key_Return);
    QTest::qWait(50);

    EXPECT_TRUE(searchBox()->hasFocus());
    for (const AccessibilityEvents::Focus &focus : events.focus)
        ADD_FAILURE() << "focus event for " << describe(focus) << " naming \"" << focus.name.toStdString() << "\"";
}

TEST_F(FocusEventsTest, SavingAnEditAnnouncesOnlyWhereTheFocusReallyGoes)
{
    views().ShowDefaultView(false);
    focusOn(views().cardView());
    // trigger() does nothing on a disabled action, so "Open/Edit" has to be enabled for the
    // focused card; the check for a visible save button below would fail otherwise.
    window->frame().navigation()->entry(QStringLiteral("dxNavBar1OpenEdit"))->trigger();
    auto *text = window->preview().findChild<QPlainTextEdit *>(QStringLiteral("mClipboardItemContent"));
    auto *save = window->preview().findChild<QPushButton *>(QStringLiteral("btnSaveChanges"));
    ASSERT_TRUE(text && save && save->isVisible());
    // The editor gets the focus before recording starts, so only what saving causes is recorded.
    focusOn(text);
    text->setPlainText(QStringLiteral("third thing, edited"));
    AccessibilityEvents events;

    QTest::mouseClick(save, Qt::LeftButton);
    QTest::qWait(100);

    // Confirms that the click saved the edit, since otherwise the events below would say nothing
    // about saving.
    EXPECT_EQ(window->session().itemTable().findById(views().focusedId())->caption,
              QStringLiteral("third thing, edited"));
    // Does not fix which widget ends up with the focus, only that each event came from the widget
    // that had it at that moment.
    for (const AccessibilityEvents::Focus &focus : events.focus)
        EXPECT_TRUE(focus.objectHadFocus)
            << "focus event for " << describe(focus) << " naming \"" << focus.name.toStdString() << "\"";
}

} // namespace
