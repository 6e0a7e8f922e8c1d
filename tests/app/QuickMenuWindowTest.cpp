/*
 * Exercises the hot-key menu from key press to paste, with the real main window and fake desktop
 * services. Pressing the fake hot key opens the menu, choosing an entry writes the item to the
 * fake clipboard, and the paste goes to the window that had the focus when the menu opened. The
 * remaining tests follow the hot key itself: how the setting is read, what happens when the key is
 * taken, and when it is released. SetUp opens a window for each test, and a test may replace it.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "support/LogCapture.h"

#include "app/TfrmMain.h"
#include "quick/QuickMenu.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ItemTable.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"
#include "window/SearchBox.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The hot-key menu of the real main window, over fakes of the desktop: the hot key it takes,
// the clipboard it writes and the window it pastes into.
class QuickMenuWindowTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override { open(); }

    void open()
    {
        m_window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(m_window->createdSuccessfully());
    }

    // Starts at one use, so that a further use can be seen as a count of 2.
    qint64 add(const QString &text, double lastUsed)
    {
        ItemRecord record;
        record.caption = text;
        record.theContent = text;
        record.lastUsed = lastUsed;
        record.timesUsed = 1;
        return m_window->session().itemTable().append(record);
    }

    QString clipboardText() const { return QString::fromUtf8(clipboard.written.value(QStringLiteral("text/plain"))); }

    // The hot key pressed: the menu opens; the entries of "Last Used" in order.
    QList<QAction *> pressHotKeyForLastUsed()
    {
        hotKey.press();
        QCoreApplication::processEvents();
        QuickMenu &menu = m_window->quickMenu();
        EXPECT_TRUE(menu.menu()->isVisible());
        return menu.lastUsed()->actions();
    }

    // Hides the menu before triggering, as a real choice closes it first.
    void choose(QAction *entry)
    {
        m_window->quickMenu().menu()->hide();
        entry->trigger();
        QTest::qWait(20); // the keys are typed from the event loop
    }

    SearchBox *searchBox() const { return m_window->frame().navigation()->searchBox(); }

    WindowUnderTest m_window;
};

TEST_F(QuickMenuWindowTest, ChoosingAnEntryCopiesTheItemAndPastesItIntoTheWindowThatHadTheFocus)
{
    add(QStringLiteral("first words"), 45000);
    add(QStringLiteral("second words"), 45001);
    // Set before the hot key is pressed, because the target has to be noted while the editor still
    // has the focus.
    keyboardPaste.focused = 0x4200007; // the editor the user types in
    const QList<QAction *> entries = pressHotKeyForLastUsed();
    ASSERT_EQ(entries.size(), 2);
    ASSERT_EQ(entries[1]->text(), QStringLiteral("first words"));
    // If the target were looked up at the time of choosing, the paste would go to window 0 and the
    // check below would fail.
    keyboardPaste.focused = 0; // the menu itself has the keyboard now

    // Entry 1 is the older item, since 45001 sorts before 45000. Using it must move it to the top
    // when the menu opens again.
    choose(entries[1]);
    EXPECT_EQ(clipboardText(), QStringLiteral("first words"));
    EXPECT_EQ(keyboardPaste.pastedInto, QList<KeyboardPaste::Window>{0x4200007});
    // It was used once more and is now the newest.
    const ItemRecord *item = m_window->session().itemTable().findById(entries[1]->data().toLongLong());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->timesUsed, 2);
    EXPECT_EQ(pressHotKeyForLastUsed().first()->text(), QStringLiteral("first words"));
}

TEST_F(QuickMenuWindowTest, AnItemDeletedWhileTheMenuWasOpenOnlyClearsTheSearch)
{
    const qint64 id = add(QStringLiteral("soon gone"), 45000);
    searchBox()->setText(QStringLiteral("gone"));
    const QList<QAction *> entries = pressHotKeyForLastUsed();
    ASSERT_EQ(entries.size(), 1);
    // Removed after the entries were built, so the chosen entry carries an id the table no longer
    // knows. Nothing may be copied or pasted, yet the search text is cleared.
    m_window->session().itemTable().remove(id);

    choose(entries[0]);
    EXPECT_TRUE(clipboard.written.isEmpty());
    EXPECT_TRUE(keyboardPaste.pastedInto.isEmpty());
    EXPECT_TRUE(searchBox()->text().isEmpty());
}

TEST_F(QuickMenuWindowTest, TheHotKeyFollowsTheSettingAtOnce)
{
    struct Case
    {
        const char *setting;
        Qt::KeyboardModifiers modifiers;
        int key; // 0: none held
    };
    // Empty parts between plus signs are skipped, and a modifier named twice counts once. "++"
    // follows a valid setting, so it must also release the key held until then; "CTRL++" names no
    // key, and "%" is not accepted as one.
    const Case cases[] = {
        {"CTRL+ALT+V", Qt::ControlModifier | Qt::AltModifier, Qt::Key_V},
        {"CTRL++F11", Qt::ControlModifier, Qt::Key_F11},
        {"ALT++7", Qt::AltModifier, Qt::Key_7},
        {"SHIFT+SHIFT+A", Qt::ShiftModifier, Qt::Key_A},
        {"++", {}, 0},
        {"CTRL++", {}, 0},
        {"CTRL++%", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        // As `tucklo-cli set` changes it in the running program.
        ASSERT_TRUE(m_window->session().changeSetting(QStringLiteral("General Settings"), QStringLiteral("hotkey"),
                                                      QLatin1String(c.setting)));
        if (c.key == 0) {
            EXPECT_FALSE(hotKey.held.has_value());
            continue;
        }
        ASSERT_TRUE(hotKey.held.has_value());
        EXPECT_EQ(hotKey.held->modifiers, c.modifiers);
        EXPECT_EQ(hotKey.held->key, c.key);
    }
}

TEST_F(QuickMenuWindowTest, AKeyHeldByAnotherProgramIsLoggedAndTheMenuStillOpensOnRequest)
{
    // The window from SetUp goes first, so that the new one meets the occupied key from its start.
    // The log capture is set up before that window, to catch messages from its start as well.
    m_window.reset();
    hotKey.heldElsewhere = true;
    LogCapture log;
    m_window = WindowUnderTest(programFolder(), services());
    m_window->session().changeSetting(QStringLiteral("General Settings"), QStringLiteral("HotKey"),
                                      QStringLiteral("CTRL+ALT+V"));
    EXPECT_FALSE(hotKey.held.has_value());
    // The message has to name both the key that failed and "popup".
    const bool logged = std::any_of(log.messages().begin(), log.messages().end(), [](const LogCapture::Message &m) {
        return m.text.contains(QStringLiteral("CTRL+ALT+V")) && m.text.contains(QStringLiteral("popup"));
    });
    EXPECT_TRUE(logged);

    // Opening the menu directly must work without any key held.
    m_window->showQuickMenu();
    EXPECT_TRUE(m_window->quickMenu().menu()->isVisible());
    m_window->quickMenu().menu()->hide();
}

TEST_F(QuickMenuWindowTest, TheKeyIsLetGoWhenTheWindowCloses)
{
    m_window->session().changeSetting(QStringLiteral("General Settings"), QStringLiteral("HotKey"),
                                      QStringLiteral("CTRL+ALT+V"));
    ASSERT_TRUE(hotKey.held.has_value());
    // The window object still exists here, so the key must be released by closing and not by the
    // destructor.
    m_window->closeForSessionEnd();
    EXPECT_FALSE(hotKey.held.has_value());
}

} // namespace
