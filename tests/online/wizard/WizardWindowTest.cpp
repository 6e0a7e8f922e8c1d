/*
 * Drives the wizard page inside a real main window by clicks and key presses, and checks what is
 * shown together with what reaches the settings. A test calls start(), opens the page by its
 * navigation entry or by openWizardIfWanted(), and then works on controls looked up by object
 * name. The lookup goes through the current window each time, so it stays valid when the page
 * closes or the window is replaced. Calling start() again on the same program folder plays the
 * next run of the program, which shows whether a value was kept.
 */
#include "app/FakeWindowServices.h"
#include "app/PortableInstall.h"
#include "app/WindowUnderTest.h"

#include "app/TfrmMain.h"
#include "capture/CaptureDispatcher.h"
#include "history/ItemViews.h"
#include "online/wizard/TfrmWizard.h"
#include "platform/linux/InotifyShellChanges.h"
#include "settings/SettingsKeys.h"
#include "settingsdialog/TfrmSettings.h"
#include "store/ItemTable.h"
#include "support/CaseNames.h"
#include "support/TestEnvironment.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"
#include "window/SearchBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The main window of a portable installation with its desktop faked, started as a first
// start would find it: no name, the clipboard the only source.
class WizardWindowTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override { writeSettings({}, true); }

    void start(const DesktopServices &desktop)
    {
        // The assignment below builds the new window before it drops the old one, so the old one
        // is destroyed first; otherwise two windows would exist on the same program folder for a
        // while.
        window.reset();
        window = WindowUnderTest(programFolder(), desktop);
        ASSERT_TRUE(window->createdSuccessfully());
        window->show();
        window->activateWindow();
        // The focus checks and key presses of the tests need an active window, because
        // QApplication::focusWidget() is null as long as nothing in the application has the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void start() { start(services()); }

    // Goes through the navigation entry as a user would. The result is null if the window has no
    // wizard afterwards, and it is the same object as before if the page was already open.
    TfrmWizard *showWizard()
    {
        entries().wizard->trigger();
        return window->wizard();
    }

    const NavigationActions &entries() const { return window->frame().navigation()->actions(); }
    // Gives null without a wizard and also when no child of this type has the name. greeting()
    // uses the result at once, so it may only be called while the page is open.
    template <typename Control>
    Control *control(const char *name) const
    {
        return window->wizard() ? window->wizard()->findChild<Control *>(QLatin1String(name)) : nullptr;
    }
    QString greeting() const { return control<QLabel>("cxLabel1")->text(); }
    QLineEdit *nameBox() const { return control<QLineEdit>("txtYourName"); }

    // Puts a text on the faked clipboard and gives the id of the table's last row, or 0 while the
    // table is empty. Nothing waits between the two steps, so the capture has to be complete when
    // setText() returns. The last row may be an older one, so 0 proves that nothing was captured
    // only if the table was empty before.
    qint64 keep(const QString &text)
    {
        clipboard.setText(text);
        const QList<ItemRecord> &rows = window->session().itemTable().rows();
        return rows.isEmpty() ? 0 : rows.constLast().id;
    }

    // Answers the settings dialog that the next step opens: `look` sees it, then OK or Cancel.
    void answerSettingsDialog(std::function<void(TfrmSettings &)> look, bool ok)
    {
        // The dialog is modal and holds up the step that opens it, so the answer is queued before
        // that step and runs in the dialog's event loop. If an event loop ran earlier, the timer
        // would fire without a dialog and the assertion would fail.
        QTimer::singleShot(0, [look = std::move(look), ok] {
            auto *dialog = qobject_cast<TfrmSettings *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no settings dialog";
            look(*dialog);
            dialog->findChild<QAbstractButton *>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
        });
    }

    // Members are destroyed in reverse order of declaration, so this has to stand before the
    // window.
    InotifyShellChanges inotify; // for a test on the real notifications; outlives the window
    WindowUnderTest window;
};

TEST_F(WizardWindowTest, TheEntryCoversTheHistoryAndAnotherViewBringsItBack)
{
    start();
    TfrmWizard *wizard = showWizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_FALSE(window->views().isVisible());
    EXPECT_FALSE(entries().copyToClipboard->isEnabled()) << "the Actions are off beside the wizard";
    EXPECT_FALSE(entries().exportToExcel->isEnabled());
    EXPECT_EQ(control<QLabel>("cxLabel4")->text(), QStringLiteral("Items in the repository: 0"));
    EXPECT_EQ(QApplication::focusWidget(), nameBox());

    showWizard();
    EXPECT_EQ(window->wizard(), wizard) << "chosen again it stays as it is";

    // After each of these entries the window has no wizard, so every round opens the page anew
    // before leaving it by another entry.
    for (QAction *other : {entries().logbook, entries().defaultView, entries().images}) {
        showWizard();
        other->trigger();
        EXPECT_EQ(window->wizard(), nullptr) << other->text().toStdString();
    }
    // The loop ended on the images entry, so the default view is chosen once more before the
    // history is expected to be visible.
    entries().defaultView->trigger();
    EXPECT_TRUE(window->views().isVisible());
    EXPECT_TRUE(entries().addText->isEnabled());
}

TEST_F(WizardWindowTest, TabGoesThroughThePageInOrderAndEveryControlHasAName)
{
    start();
    TfrmWizard *wizard = showWizard();
    // The starting focus is recorded first, so six Tab presses give the seven names compared
    // below. Five of them lead to mFeedback; the x typed there enables the Send button, which the
    // sixth Tab would otherwise pass over as disabled.
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int step = 0; step < 6; ++step) {
        if (step == 5) // Send takes the focus once there is something to send
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited.join(u' ').toStdString(),
              "txtYourName cbClipboard cbShell btnMoreOptions txtSearchItem mFeedback btnSend");

    // Only widgets that can take the focus need a name for screen readers. Scroll bars are exempt
    // whatever their focus policy, and inherits() exempts classes derived from QScrollBar as well.
    for (const QWidget *control : wizard->findChildren<QWidget *>()) {
        if (control->focusPolicy() != Qt::NoFocus && !control->inherits("QScrollBar"))
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
}

TEST_F(WizardWindowTest, TheStartShowsItWhileTheSettingsAskForIt)
{
    start();
    // Showing the window does not count as the program's start here: the decision about the wizard
    // is a call of its own, which reads the setting.
    window->openWizardIfWanted();
    ASSERT_NE(window->wizard(), nullptr) << "StartWizard is on by default";
    EXPECT_TRUE(entries().wizard->isChecked());

    // start() would destroy the old window only after the settings are written. It goes first
    // here, so that the file is written between two runs and not under a running window.
    window.reset();
    writeSettings({{QStringLiteral("StartWizard"), QStringLiteral("0")}}, true);
    start();
    window->openWizardIfWanted();
    EXPECT_EQ(window->wizard(), nullptr);
}

// One way of entering a name and what the settings hold afterwards. An empty `stored` also means
// that the box stays visible and the greeting stays without a name.
struct NameCase
{
    const char *name;
    QString typed;
    bool byEnter;   // otherwise the focus leaves the box
    QString stored; // empty: nothing stored
};

// The last case types the 26 letters of the alphabet and expects the first 25, so the text ends in
// y. The case with three blanks expects them to count as no name at all, even though Enter is
// pressed.
const NameCase nameCases[] = {
    {"EnterStoresIt", QStringLiteral("Ann Lee"), true, QStringLiteral("Ann Lee")},
    {"LeavingTheBoxStoresIt", QStringLiteral("Ann"), false, QStringLiteral("Ann")},
    {"OnlyBlanksAreNotStored", QStringLiteral("   "), true, {}},
    {"TheBoxCutsAt25", QStringLiteral("abcdefghijklmnopqrstuvwxyz"), true, QStringLiteral("abcdefghijklmnopqrstuvwxy")},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase. Without it a failure would print the bytes of the struct instead of the case's name.
void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.name;
}

class WizardNameTest : public WizardWindowTest, public ::testing::WithParamInterface<NameCase>
{};

// Checks each case twice: in the run in which the name is typed, and after a second start() that
// can know the name only from what was stored.
TEST_P(WizardNameTest, IsGreetedAndKeptForTheNextStart)
{
    const NameCase &c = GetParam();
    start();
    showWizard();
    ASSERT_TRUE(nameBox()->isVisible()) << "a first start asks for the name";
    EXPECT_EQ(greeting(), QStringLiteral("Hi"));

    QTest::keyClicks(nameBox(), c.typed);
    if (c.byEnter)
        QTest::keyClick(nameBox(), Qt::Key_Return);
    else
        control<QCheckBox>("cbClipboard")->setFocus(Qt::TabFocusReason);

    const bool stored = !c.stored.isEmpty();
    // A stored name hides the box and joins the greeting, so "Ann" gives "Hi Ann". Otherwise both
    // stay as on a first start.
    EXPECT_EQ(nameBox()->isVisible(), !stored);
    EXPECT_EQ(greeting(), stored ? QStringLiteral("Hi ") + c.stored : QStringLiteral("Hi"));
    EXPECT_EQ(savedSettings().read(SettingKeys::UserName), c.stored);
    // Only Enter moves on to the search box. When the box was left instead, the test itself has
    // put the focus on cbClipboard, so there is nothing to check.
    if (stored && c.byEnter) {
        EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>("txtSearchItem"));
    }

    start(); // the next run of the program
    showWizard();
    EXPECT_EQ(nameBox()->isVisible(), !stored);
    EXPECT_EQ(greeting(), stored ? QStringLiteral("Hi ") + c.stored : QStringLiteral("Hi"));
    // With the name box hidden, the page opens with the focus in the search box, however the name
    // was entered in the run before.
    if (stored) {
        EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>("txtSearchItem"));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, WizardNameTest, ::testing::ValuesIn(nameCases), caseName);

TEST_F(WizardWindowTest, TheClipboardBoxStopsAndStartsTheCaptureAtOnce)
{
    start();
    showWizard();
    QCheckBox *box = control<QCheckBox>("cbClipboard");
    ASSERT_TRUE(box->isChecked());

    box->click();
    // Nothing was kept before, so 0 means that the table is still empty and the copied text was
    // ignored.
    EXPECT_EQ(keep(QStringLiteral("while off")), 0);
    EXPECT_FALSE(savedSettings().read(SettingKeys::ClipboardAsSource));

    box->click();
    EXPECT_NE(keep(QStringLiteral("while on")), 0);
    // One row in all: switching the capture on again must not fetch the text that was copied while
    // it was off.
    EXPECT_EQ(window->session().itemTable().count(), 1);
    EXPECT_TRUE(savedSettings().read(SettingKeys::ClipboardAsSource));
}

// The watched folder under the real file-system notifications.
TEST_F(WizardWindowTest, TheFilesBoxStartsAndStopsTheWatchedFolderMonitor)
{
    QTemporaryDir files(TestEnvironment::homeFolder() + QStringLiteral("/files-XXXXXX"));
    const QString watched = files.path() + QLatin1Char('/');
    // A folder is written as a semicolon, the length of its path, a colon and the path. The length
    // includes the closing slash: /tmp/abcd/ has 10 characters and gives ";10:/tmp/abcd/".
    writeSettings({{QStringLiteral("SelectedFolders"), QStringLiteral(";%1:%2").arg(watched.size()).arg(watched)}},
                  true);
    // The services are listed one by one because shellChanges has to be the inotify object here
    // and not the fixture's member of that name. Designated initialisers must keep the order in
    // which DesktopServices declares its members.
    start(DesktopServices{.clipboard = clipboard,
                          .sources = sources,
                          .windowStacking = windowStacking,
                          .taskbarEntry = taskbarEntry,
                          .launcher = launcher,
                          .dataProtector = protector,
                          .fileTypeIcons = icons,
                          .prompter = prompter,
                          .saveLocations = saveLocations,
                          .clock = clock,
                          .dialogParent = dialogParent,
                          .hotKey = hotKey,
                          .keyboardPaste = keyboardPaste,
                          .windowGlass = windowGlass,
                          .shellChanges = inotify,
                          .notifier = notifier});
    showWizard();
    QCheckBox *box = control<QCheckBox>("cbShell");
    ASSERT_FALSE(box->isChecked());
    const ItemTable &table = window->session().itemTable();
    const auto createFile = [&](const char *name) {
        TestEnvironment::writeFile(watched + QLatin1String(name), "words");
    };

    box->click();
    EXPECT_TRUE(savedSettings().read(SettingKeys::ShellAsSource));
    // The watches are set up beside the start: the save is repeated until it is kept, so
    // that a slow setup cannot lose it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each round writes the same file and allows it 300 ms to arrive, so the 5000 ms give
            // about sixteen attempts. The rounds end as soon as the table has its one row.
            createFile("on.txt");
            return QTest::qWaitFor([&] { return table.count() == 1; }, 300);
        },
        5000))
        << "a file made while on is kept";
    EXPECT_EQ(table.rows().first().caption, QStringLiteral("on.txt"));

    box->click();
    EXPECT_FALSE(savedSettings().read(SettingKeys::ShellAsSource));
    createFile("off.txt");
    // There is no event to wait for when nothing should happen, so a fixed time has to do. The
    // event loop runs during it, so a late notification would still be delivered and counted.
    QTest::qWait(500);
    EXPECT_EQ(table.count(), 1) << "a file made while off is not";
}

TEST_F(WizardWindowTest, MoreOptionsShowsTheSourcesPageAloneAndTakesItsBoxesOnOk)
{
    start();
    showWizard();
    // Cancel comes first and OK second, on the same open page. After Cancel the clipboard box is
    // still on and the shell box off; after OK both have the dialog's values, so the two
    // expectations below are `!ok` and `ok`.
    for (const bool ok : {false, true}) {
        answerSettingsDialog(
            [](TfrmSettings &dialog) {
                EXPECT_FALSE(dialog.findChild<QListWidget *>(QStringLiteral("nbCategories"))->isVisible());
                EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lblPageTitle"))->text(),
                          QStringLiteral("Sources"));
                dialog.findChild<QCheckBox *>(QStringLiteral("cbClipboard"))->setChecked(false);
                dialog.findChild<QCheckBox *>(QStringLiteral("cbShell"))->setChecked(true);
            },
            ok);
        // The answer is already queued, and the click comes back only once the dialog is closed,
        // so the boxes can be compared right away.
        control<QPushButton>("btnMoreOptions")->click();
        EXPECT_EQ(control<QCheckBox>("cbClipboard")->isChecked(), !ok) << ok;
        EXPECT_EQ(control<QCheckBox>("cbShell")->isChecked(), ok) << ok;
    }
    EXPECT_TRUE(shellChanges.watching) << "the main window follows the dialog's OK";
}

TEST_F(WizardWindowTest, ASearchHandsOverToTheFilteredHistory)
{
    start();
    // Both texts are captured before the search, so that the filter has one row to show and one to
    // leave out.
    const qint64 apple = keep(QStringLiteral("apple pie"));
    keep(QStringLiteral("banana bread"));
    showWizard();
    QLineEdit *search = control<QLineEdit>("txtSearchItem");

    QTest::keyClicks(search, QStringLiteral("  "));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_NE(window->wizard(), nullptr) << "blanks search nothing";

    search->clear();
    QTest::keyClicks(search, QStringLiteral("apple"));
    QTest::keyClick(search, Qt::Key_Return);
    // The page may close only after the key press has returned, so its end is awaited. `search`
    // belongs to that page and must not be used from here on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->wizard() == nullptr; }, 2000));

    EXPECT_TRUE(window->views().isVisible());
    EXPECT_EQ(window->frame().navigation()->searchBox()->text(), QStringLiteral("apple"));
    EXPECT_EQ(window->views().shownItemView()->model()->rowCount(), 1);
    EXPECT_EQ(window->views().focusedId(), apple);
    EXPECT_TRUE(entries().defaultView->isChecked());
    EXPECT_TRUE(entries().copyToClipboard->isEnabled());
}

TEST_F(WizardWindowTest, FeedbackWithoutAnAccountOpensTheEmailPageAloneFirst)
{
    start();
    showWizard();
    // Looked up as a plain QWidget, because the test needs nothing from it but the focus and its
    // key input.
    auto *feedback = window->wizard()->findChild<QWidget *>(QStringLiteral("mFeedback"));
    feedback->setFocus();
    QTest::keyClicks(feedback, QStringLiteral("hello"));
    answerSettingsDialog(
        [](TfrmSettings &dialog) {
            EXPECT_FALSE(dialog.findChild<QListWidget *>(QStringLiteral("nbCategories"))->isVisible());
            EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lblPageTitle"))->text(),
                      QStringLiteral("Email/Facebook"));
        },
        false);
    control<QPushButton>("btnSend")->click();
    // Cancelling the account page must leave no second dialog open, and Send is disabled
    // afterwards although the test itself has not removed the typed text.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(control<QPushButton>("btnSend")->isEnabled());
}

} // namespace
