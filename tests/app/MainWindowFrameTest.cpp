/*
 * Runs the real main window over fake desktop services and a temporary portable installation, and
 * checks that its widgets, its session and its settings file agree. A test writes the settings,
 * starts the window, acts on a control the way a user would, and then reads back the live state
 * and, where something is saved, the file on disk. Settings have to be on disk before the window
 * is built. Several fixtures run one test body over a table of cases. Effects that come after a
 * delay are awaited by running the event loop slightly longer than the delay constant of the class
 * concerned.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"

#include "capture/CaptureDispatcher.h"
#include "window/CentrePane.h"
#include "history/ItemViews.h"
#include "quick/MainMenu.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"
#include "preview/PreviewPane.h"
#include "window/SearchBox.h"
#include "window/TopStrip.h"
#include "quick/TrayIcon.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "support/CaseNames.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A portable installation in a temporary folder, with settings written before the start.
class MainWindowFrameTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    // Settings are written before the window is built, because the program reads them at its
    // start. The check is an EXPECT since an ASSERT needs a function returning void; a failed
    // start is therefore reported and the test goes on.
    WindowUnderTest startWith(const QList<std::pair<QString, QString>> &generalSettings)
    {
        writeSettings(generalSettings);
        auto window = WindowUnderTest(programFolder(), services());
        EXPECT_TRUE(window->createdSuccessfully());
        return window;
    }

    // Pumps events in steps of about 5 ms, so timers of this thread can fire meanwhile; one long
    // sleep would hold back the delayed work the tests wait for. The wait lasts at least the given
    // time and may overrun it by a sleep or a slow handler.
    static void waitMs(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }

    // Appends straight to the item table, with no clipboard involved. Caption and content are the
    // same text, so a test can look for either. Items added with the default lastUsed tie on it,
    // which leaves their order to the tie rule.
    static qint64 addText(TfrmMain &window, const QString &caption, double lastUsed = 45000)
    {
        ItemRecord record;
        record.lastUsed = lastUsed;
        record.caption = caption;
        record.theContent = caption;
        return window.session().itemTable().append(record);
    }
};

// Compares the four places that show the switch. They are EXPECTs, so one run reports all the
// places that disagree.
void expectSwitchShows(TfrmMain &window, bool active)
{
    EXPECT_EQ(window.frame().topStrip()->activeBox()->isChecked(), active);
    EXPECT_EQ(window.frame().mainMenu()->active()->isChecked(), active);
    EXPECT_EQ(window.session().dispatcher().isActive(), active);
    EXPECT_EQ(window.trayIcon().tip(),
              active ? QStringLiteral("Tucklo - Active") : QStringLiteral("Tucklo - Inactive"));
}

// How the user flips the switch.
struct SwitchCase
{
    const char *name;
    const char *storedActive;
    // Gets the window as an argument because the case table exists before any window does.
    std::function<void(TfrmMain &)> flip;
};

class ActiveSwitchTest : public MainWindowFrameTest, public ::testing::WithParamInterface<SwitchCase>
{};

TEST_P(ActiveSwitchTest, CheckBoxMenuEntryCaptureTipAndSettingAgree)
{
    auto window = startWith({{QStringLiteral("QuillonActive"), QLatin1String(GetParam().storedActive)}});
    const bool startedActive = QLatin1String(GetParam().storedActive) == QLatin1String("1");
    expectSwitchShows(*window, startedActive);

    // Flipping twice covers both directions from either start. The file is read right after the
    // flip without running the event loop, so the setting has to be written at once and not by a
    // timer. From "1", the file must hold false after the first flip and true after the second.
    GetParam().flip(*window);
    expectSwitchShows(*window, !startedActive);
    EXPECT_EQ(savedSettings().read(SettingKeys::QuillonActive), !startedActive);

    GetParam().flip(*window);
    expectSwitchShows(*window, startedActive);
    EXPECT_EQ(savedSettings().read(SettingKeys::QuillonActive), startedActive);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActiveSwitchTest,
    ::testing::Values(
        SwitchCase{"checkBoxFromActive", "1", [](TfrmMain &w) { w.frame().topStrip()->activeBox()->click(); }},
        SwitchCase{"checkBoxFromInactive", "0", [](TfrmMain &w) { w.frame().topStrip()->activeBox()->click(); }},
        SwitchCase{"menuEntryFromActive", "1", [](TfrmMain &w) { w.frame().mainMenu()->active()->trigger(); }},
        SwitchCase{"menuEntryFromInactive", "0", [](TfrmMain &w) { w.frame().mainMenu()->active()->trigger(); }}),
    caseName);

TEST_F(MainWindowFrameTest, AnInactiveSwitchSurvivesARestart)
{
    {
        // The inner scope destroys the first window before the second one opens the same folder.
        // No stored value is given, so the single click must lead from an active default to
        // inactive.
        auto window = startWith({});
        window->frame().topStrip()->activeBox()->click();
    }
    // Built directly and not through startWith, which would write a new settings file over the one
    // the first window saved.
    auto window = WindowUnderTest(programFolder(), services());
    expectSwitchShows(*window, false);
}

TEST_F(MainWindowFrameTest, LeftClickOnTheTraySendsAShownWindowAwayAndBringsItBack)
{
    auto window = startWith({});
    // The click is raised by name through the meta-object, so no real tray is needed. The test
    // does not call show() itself: the first click has to leave the window visible, the second
    // minimises it, and the third restores it.
    QMetaObject::invokeMethod(&window->trayIcon(), "leftClicked");
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());

    QMetaObject::invokeMethod(&window->trayIcon(), "leftClicked");
    EXPECT_TRUE(window->isMinimized());

    QMetaObject::invokeMethod(&window->trayIcon(), "leftClicked");
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

struct SplitterCase
{
    const char *name;
    const char *layout;
    Qt::Orientation orientation;
    // The key this layout reads its position from and saves it under; otherKey belongs to the
    // other orientation and must keep its value.
    QString savedKey;
    QString otherKey;
};

class SplitterTest : public MainWindowFrameTest, public ::testing::WithParamInterface<SplitterCase>
{};

TEST_P(SplitterTest, PanesStandByTheLayoutAndAMovedSplitterIsSavedUnderItsKey)
{
    const SplitterCase &c = GetParam();
    auto window = startWith({{QStringLiteral("Layout"), QLatin1String(c.layout)},
                             {c.savedKey, QStringLiteral("260")},
                             {c.otherKey, QStringLiteral("333")}});
    // The window is given a size and shown before ArrangePanes, so that the splitter has real room
    // to divide. Without it the stored 260 could not be compared with a laid-out pane.
    window->resize(1000, 800);
    window->show();
    QSplitter *splitter = window->frame().centre()->splitter();
    window->frame().centre()->ArrangePanes();
    EXPECT_EQ(splitter->orientation(), c.orientation);
    EXPECT_EQ(splitter->sizes().value(0), 260);

    // The two sizes must add up to the present total, because QSplitter spreads any difference
    // over the panes and the first would then not be exactly 300.
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({300, total - 300});
    // setSizes does not emit splitterMoved, which Qt reserves for a handle being moved, so the
    // signal is raised by hand. The save follows after SaveDelayMs; the extra 150 ms are a margin
    // for slow machines.
    QMetaObject::invokeMethod(splitter, "splitterMoved", Q_ARG(int, 300), Q_ARG(int, 1));
    waitMs(CentrePane::SaveDelayMs + 150);

    const SettingsStore saved = savedSettings();
    // The fallback of 0 makes a missing key fail too. In the "listOnTop" case the vertical key
    // goes from 260 to 300 while the horizontal key stays at 333, which shows that the two layouts
    // do not overwrite each other.
    EXPECT_EQ(saved.readInteger(QStringLiteral("General Settings"), c.savedKey, 0), 300);
    EXPECT_EQ(saved.readInteger(QStringLiteral("General Settings"), c.otherKey, 0), 333);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitterTest,
    ::testing::Values(SplitterCase{"sideBySide", "0", Qt::Horizontal, QStringLiteral("Main Splitter Horizontal"),
                                   QStringLiteral("Main Splitter Vertical")},
                      SplitterCase{"listOnTop", "1", Qt::Vertical, QStringLiteral("Main Splitter Vertical"),
                                   QStringLiteral("Main Splitter Horizontal")},
                      // Any other value stands side by side, so its width goes where ArrangePanes reads it.
                      SplitterCase{"otherValueSideBySide", "2", Qt::Horizontal,
                                   QStringLiteral("Main Splitter Horizontal"),
                                   QStringLiteral("Main Splitter Vertical")}),
    caseName);

TEST_F(MainWindowFrameTest, NavigationSplitterRefusesWidthsBeyond177)
{
    auto window = startWith({});
    window->resize(1000, 800);
    window->show();
    QSplitter *splitter = window->frame().navigationSplitter();
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);

    // A width within the limit is accepted and becomes the one to fall back to.
    splitter->setSizes({150, total - 150});
    QMetaObject::invokeMethod(splitter, "splitterMoved", Q_ARG(int, 150), Q_ARG(int, 1));
    EXPECT_EQ(splitter->sizes().value(0), 150);

    // A width that is too large is not cut down to 177 but replaced by the last accepted one:
    // after 150, an attempt at 240 gives 150 again.
    splitter->setSizes({240, total - 240});
    QMetaObject::invokeMethod(splitter, "splitterMoved", Q_ARG(int, 240), Q_ARG(int, 1));
    EXPECT_EQ(splitter->sizes().value(0), 150);
}

struct ViewChoiceCase
{
    const char *name;
    const char *storedLevel;
    // Name under which the navigation pane finds the entry to trigger.
    const char *entry;
    ItemViews::View shown;
    int savedLevel; // 0: nothing written
};

class ViewChoiceTest : public MainWindowFrameTest, public ::testing::WithParamInterface<ViewChoiceCase>
{};

TEST_P(ViewChoiceTest, TheStoredLevelPicksTheViewAndAChoiceWritesItsLevel)
{
    const ViewChoiceCase &c = GetParam();
    auto window = startWith({{QStringLiteral("ActiveLevel"), QLatin1String(c.storedLevel)}});
    // The expectation treats "1" as the table and any other stored value as the cards.
    const auto startView =
        QLatin1String(c.storedLevel) == QLatin1String("1") ? ItemViews::View::Table : ItemViews::View::Cards;
    EXPECT_EQ(window->views().shownView(), startView);
    // Removes the file startWith wrote, so that a file found later proves a write by the choice
    // itself. In "researchAgain" the table is shown already, and the file must stay missing; in
    // "researchFromDefault" the view changes from cards to table and a new file must hold level 1.
    QFile::remove(settingsFolder() + QStringLiteral("QuillonSettings.stm"));

    window->frame().navigation()->entry(QLatin1String(c.entry))->trigger();

    EXPECT_EQ(window->views().shownView(), c.shown);
    // The export entry must be usable whichever view the case ends in.
    EXPECT_TRUE(window->frame().navigation()->entry(QStringLiteral("dxNavBar1ExporToExcel"))->isEnabled());
    if (c.savedLevel == 0)
        EXPECT_FALSE(QFile::exists(settingsFolder() + QStringLiteral("QuillonSettings.stm")));
    else
        EXPECT_EQ(savedSettings().read(SettingKeys::ActiveLevel), c.savedLevel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewChoiceTest,
    ::testing::Values(ViewChoiceCase{"researchAgain", "1", "dxNavBar1Research", ItemViews::View::Table, 0},
                      ViewChoiceCase{"defaultFromResearch", "1", "dxNavBar1Default", ItemViews::View::Cards, 2},
                      ViewChoiceCase{"researchFromDefault", "2", "dxNavBar1Research", ItemViews::View::Table, 1},
                      ViewChoiceCase{"defaultAgain", "2", "dxNavBar1Default", ItemViews::View::Cards, 0}),
    caseName);

TEST_F(MainWindowFrameTest, LastCopiedShowsTheFirstLineOfTheTouchedItem)
{
    auto window = startWith({});
    // Found by object name; the ASSERT stops the test before a null pointer is used.
    QListWidget *lastCopied = window->findChild<QListWidget *>(QStringLiteral("lvSelected"));
    ASSERT_NE(lastCopied, nullptr);
    EXPECT_EQ(lastCopied->count(), 0);

    // The older item gives the list something wrong to show: touching the second one must bring up
    // that item alone. Its text is cut at the line break, and since the comparison is exact, the
    // carriage return must go as well.
    addText(*window, QStringLiteral("older item"));
    const qint64 id = addText(*window, QStringLiteral("first line\r\nsecond line"));
    window->session().dispatcher().TouchItem(id, true);
    ASSERT_EQ(lastCopied->count(), 1);
    EXPECT_EQ(lastCopied->item(0)->text(), QStringLiteral("first line"));
    EXPECT_FALSE(lastCopied->item(0)->icon().isNull());

    // An id of 0 empties the list.
    window->showLastCopied(0);
    EXPECT_EQ(lastCopied->count(), 0);
}

struct FirstCardCase
{
    const char *name;
    // For these cases just the order of the two values counts. With 45001.5 against 45001.25 the
    // first item wins although it was added earlier; with 45001.5 twice, the item added later
    // comes first.
    double firstUsed;
    double secondUsed;
    int expectedItem; // 1 or 2
};

class FirstCardTest : public MainWindowFrameTest, public ::testing::WithParamInterface<FirstCardCase>
{};

TEST_P(FirstCardTest, FocusFirstRecordSelectsTheMostRecentlyUsedCard)
{
    auto window = startWith({});
    const qint64 first = addText(*window, QStringLiteral("first"), GetParam().firstUsed);
    const qint64 second = addText(*window, QStringLiteral("second"), GetParam().secondUsed);
    const qint64 expected = GetParam().expectedItem == 1 ? first : second;
    // One call has to bring focus, selection and preview to the same item, so all three are
    // checked against its id and the previewed row must be the top one.
    window->focusFirstRecord();
    EXPECT_EQ(window->views().focusedId(), expected);
    EXPECT_EQ(window->views().selectedIds(), QList<qint64>{expected});
    EXPECT_EQ(window->views().previewedRow(), 0);
    EXPECT_EQ(window->preview().shownItemId(), expected);
    EXPECT_EQ(window->preview().shownText(), expected == first ? QStringLiteral("first") : QStringLiteral("second"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstCardTest,
                         ::testing::Values(FirstCardCase{"olderItemUsedLater", 45001.5, 45001.25, 1},
                                           FirstCardCase{"sameMomentLaterKeptFirst", 45001.5, 45001.5, 2}),
                         caseName);

TEST_F(MainWindowFrameTest, TypingInTheSearchBoxFiltersOnceTheUserPauses)
{
    auto window = startWith({});
    addText(*window, QStringLiteral("apple pie"));
    addText(*window, QStringLiteral("banana bread"));
    const qint64 apple = addText(*window, QStringLiteral("Apple juice"));
    QLineEdit *search = window->findChild<QLineEdit *>(QStringLiteral("beFilter"));
    ASSERT_NE(search, nullptr);
    QAbstractItemView *cards = window->views().shownItemView();

    // One key event carrying the whole word goes through the line edit's key handling, as typing
    // does. Key_unknown keeps it from being taken for a shortcut, and its text is what gets
    // inserted.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("aPPle"));
    QCoreApplication::sendEvent(search, &typed);
    // No events have been processed since the key, so the filter must still be waiting and all
    // three cards remain.
    EXPECT_EQ(cards->model()->rowCount(), 3); // still typing
    waitMs(SearchBox::TypingPauseMs + 150);
    // Matching ignores case: "aPPle" finds "apple pie" and "Apple juice" but not "banana bread".
    // Both hits share the same lastUsed, so the focus goes to the juice, which was added later.
    EXPECT_EQ(cards->model()->rowCount(), 2);
    EXPECT_EQ(window->views().focusedId(), apple);

    // Ctrl+A selects the text and Backspace deletes it; once the pause is over, the empty filter
    // brings back all three cards.
    QKeyEvent erased(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(search, &erased);
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(search, &backspace);
    waitMs(SearchBox::TypingPauseMs + 150);
    EXPECT_EQ(cards->model()->rowCount(), 3);
}

TEST_F(MainWindowFrameTest, EntriesOfWorkNotBuiltYetStayDisabledAndEveryEntryHasAName)
{
    auto window = startWith({});
    NavigationPane *navigation = window->frame().navigation();
    for (const char *name : {"dxNavBar1SaveLayout"})
        EXPECT_FALSE(navigation->entry(QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(navigation->actionsMarker());
    MainMenu *menu = window->frame().mainMenu();
    EXPECT_TRUE(menu->settings()->isEnabled());

    // Looks at the widgets that accept keyboard focus and would be visible if the window were
    // shown; isVisibleTo is used because this test does not show it. Scroll bars are left out. A
    // failure prints class and object name, since the accessible name is what is missing.
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(window.get())
            && !widget->inherits("QScrollBar"))
            EXPECT_FALSE(widget->accessibleName().isEmpty())
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
}

} // namespace
