/*
 * Checks what copying, saving, opening and editing do to the item table and to the faked
 * clipboard, launcher and prompter. A test feeds content to the capture dispatcher, focuses the
 * first record, triggers a command and reads what the fakes recorded. The focus step cannot be
 * left out, since the commands take no id and work on the focused item.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"

#include "capture/CaptureDispatcher.h"
#include "actions/ItemActions.h"
#include "history/ItemViews.h"
#include "window/NavigationPane.h"
#include "quick/MainMenu.h"
#include "window/MainWindowFrame.h"
#include "preview/PreviewPane.h"
#include "window/TopStrip.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The main window on a portable installation, with every desktop part faked, driven
// through its navigation entries as a user clicks them.
class ItemActionsTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        // Saved files go to a temporary folder, which is removed together with the fixture.
        saveLocations.folder = m_saved.path();
        window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(window->createdSuccessfully());
        window->session().settings().write(SettingKeys::FAQAdded, true);
    }

    // Hands the text straight to the dispatcher, as a capture would, and returns the id of the
    // item. The fake clipboard is not written on this way, so whatever it holds later came from a
    // copy command.
    qint64 keep(const QString &text)
    {
        ClipboardSnapshot snapshot;
        snapshot.hasText = true;
        snapshot.text = text;
        return window->session().dispatcher().HandleSnapshot(snapshot);
    }

    QAction *entry(const char *name) { return window->frame().navigation()->entry(QLatin1String(name)); }
    QString status() { return window->frame().topStrip()->statusLabel()->text(); }

    // Declared before the window so that it is destroyed after it; the folder exists as long as
    // the window can save into it.
    QTemporaryDir m_saved;
    WindowUnderTest window;
};

TEST_F(ItemActionsTest, NavigationEntriesCopySaveAndEditTheFocusedItem)
{
    const qint64 id = keep("first words\r\nmore");
    window->views().FocusFirstRecord();
    ASSERT_EQ(window->views().focusedId(), id);
    for (const char *name : {"dxNavBar1CopyClipboard", "dxNavBar1OpenEdit", "dxNavBar1SaveItem"})
        EXPECT_TRUE(entry(name)->isEnabled()) << name;

    entry("dxNavBar1CopyClipboard")->trigger();
    // The line break kept as CR LF is written to the clipboard as a single LF.
    EXPECT_EQ(clipboard.written.value("text/plain"), "first words\nmore");
    // The capture counted as the first use and copying back as the second. The copy must not come
    // back as a new item either, so the table still holds one.
    EXPECT_EQ(window->session().itemTable().findById(id)->timesUsed, 2);
    EXPECT_EQ(window->session().itemTable().count(), 1);

    entry("dxNavBar1SaveItem")->trigger();
    EXPECT_EQ(status(), QStringLiteral("The item was saved successfully"));
    EXPECT_TRUE(QFileInfo::exists(m_saved.path() + "/Clipboard.txt"));

    // Open/Edit on text: edit in place, "Save changes" stores it.
    entry("dxNavBar1OpenEdit")->trigger();
    PreviewPane &preview = window->preview();
    ASSERT_EQ(preview.editMode(), PreviewPane::EditMode::Editing);
    auto *text = preview.findChild<QPlainTextEdit *>("mClipboardItemContent");
    auto *save = preview.findChild<QPushButton *>("btnSaveChanges");
    // findChild gives null when no child has that name and type, so both are checked before they
    // are used.
    ASSERT_TRUE(text && save);
    text->setPlainText("edited words\nsecond");
    save->click();
    EXPECT_EQ(preview.editMode(), PreviewPane::EditMode::None);
    // Each line of the edited text is stored with CR LF, the last one included, although the
    // editor's text had no break at its end. The caption is taken from the first line.
    EXPECT_EQ(window->session().itemTable().findById(id)->theContent, "edited words\r\nsecond\r\n");
    EXPECT_EQ(window->session().itemTable().findById(id)->caption, "edited words");
    // The message of the earlier save is gone from the status line by now.
    EXPECT_TRUE(status().isEmpty());
}

TEST_F(ItemActionsTest, ADoubleClickCopiesOrOpensAsTheSettingSays)
{
    const qint64 link = keep("https://example.org/page");
    window->views().FocusFirstRecord();
    QListView *cards = window->views().cardView();
    const QModelIndex index = cards->currentIndex();
    ASSERT_TRUE(index.isValid());

    // The window is not rebuilt between the three parts, so a changed setting has to work from the
    // next double click on: 1 opens the item, 0 copies it, 2 does neither.
    window->session().settings().write(SettingKeys::DoubleClickOption, 1);
    emit cards->doubleClicked(index);
    ASSERT_EQ(launcher.opened.size(), 1);
    EXPECT_EQ(launcher.opened.constFirst(), QUrl("https://example.org/page"));
    EXPECT_TRUE(clipboard.written.isEmpty());

    window->session().settings().write(SettingKeys::DoubleClickOption, 0);
    emit cards->doubleClicked(index);
    EXPECT_EQ(clipboard.written.value("text/plain"), "https://example.org/page");
    // One use from the capture and one from the copy; opening the link before did not count.
    EXPECT_EQ(window->session().itemTable().findById(link)->timesUsed, 2);

    window->session().settings().write(SettingKeys::DoubleClickOption, 2);
    // Emptied so that the next check speaks of the last double click alone. The launcher's list is
    // kept, and its size must stay at the 1 from the first part.
    clipboard.written.clear();
    emit cards->doubleClicked(index);
    EXPECT_TRUE(clipboard.written.isEmpty());
    EXPECT_EQ(launcher.opened.size(), 1);
}

// The desktop's opener refuses (xdg-open ended with a failure status): the user hears of it.
TEST_F(ItemActionsTest, OpenEditTellsWhenNoApplicationCouldBeStarted)
{
    keep("https://example.org/page");
    window->views().FocusFirstRecord();
    launcher.succeeds = false;
    entry("dxNavBar1OpenEdit")->trigger();
    // The fake records the request even when it reports failure, so this shows that opening was
    // tried once.
    ASSERT_EQ(launcher.opened.size(), 1);
    EXPECT_EQ(prompter.messages,
              QStringList{QStringLiteral("No application could be started to open https://example.org/page")});
}

// The main menu's pages: one that no browser could open is told on the status line.
TEST_F(ItemActionsTest, APageOfTheMainMenuThatCannotBeOpenedIsTold)
{
    launcher.succeeds = false;
    window->frame().mainMenu()->faq()->trigger();
    ASSERT_EQ(launcher.opened.size(), 1);
    // The address is read back from the launcher, so the test does not depend on which page the
    // menu entry leads to.
    EXPECT_EQ(status(),
              QStringLiteral("No application could be started to open ") + launcher.opened.first().toString());
}

TEST_F(ItemActionsTest, OpenEditIsOffForHtmlItems)
{
    ClipboardSnapshot html;
    html.hasHtml = true;
    // The offsets count bytes from the start of the header. The five header lines take 13 + 22 +
    // 20 + 26 + 24 = 105 bytes and the markup 37, which gives the end at 142. A change to the text
    // needs new offsets.
    html.htmlFormat = "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000142\r\nStartFragment:0000000105\r\n"
                      "EndFragment:0000000142\r\n<html><body><b>bold</b></body></html>";
    window->session().dispatcher().HandleSnapshot(html);
    window->views().FocusFirstRecord();
    // Makes sure the item was kept as HTML; otherwise the disabled entry below could have another
    // cause.
    ASSERT_EQ(window->session().itemTable().findById(window->views().focusedId())->contentType, ctHTML);
    EXPECT_FALSE(entry("dxNavBar1OpenEdit")->isEnabled());
    EXPECT_TRUE(entry("dxNavBar1CopyClipboard")->isEnabled());
}

} // namespace
