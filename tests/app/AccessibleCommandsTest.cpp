/*
 * Triggers navigation pane entries through their actions and checks what an assistive tool relies
 * on: the call returns before a question is asked, text is copied at once, and a detached preview
 * has a window role and a name. The main window is built with fake services, so questions take
 * their answers from a queue and clipboard writes can be inspected. The last test works without
 * that window and reads a real message box from inside its modal loop.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/MessageBoxPrompter.h"
#include "app/TfrmMain.h"
#include "preview/DetachedPreviews.h"
#include "preview/TfrmPreview.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Commands of the main window as an assistive tool triggers them.
class AccessibleCommandsTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        m_window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(m_window->createdSuccessfully());
    }

    // Appends straight to the table, without a capture, then focuses the first record, because the
    // entries triggered below take no item argument and act on the current one.
    qint64 addAndFocus(const QString &caption, qint32 type)
    {
        ItemRecord record;
        record.lastUsed = 45000;
        record.caption = caption;
        record.theContent = caption;
        record.contentType = type;
        const qint64 id = m_window->session().itemTable().append(record);
        m_window->focusFirstRecord();
        return id;
    }
    QAction *entry(const char *name) const { return m_window->frame().navigation()->entry(QLatin1String(name)); }

    WindowUnderTest m_window;
};

TEST_F(AccessibleCommandsTest, CopyingAPictureReturnsBeforeItAsksImageOrFile)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The picture is saved under the same name as the item's caption, which is how the item finds
    // its file.
    ASSERT_TRUE(picture.save(dataFolder() + QStringLiteral("holiday.png")));
    m_window->session().settings().write(SettingKeys::GraphicsStore, 0); // ask
    const qint64 id = addAndFocus(QStringLiteral("holiday.png"), ctPicture);
    // Queued before the trigger, so the answer is ready when the event loop gets to the question.
    prompter.answers.enqueue(Prompter::Button::Yes);

    entry("dxNavBar1CopyClipboard")->trigger(); // what a menu item's accessible action does
    // trigger() runs directly connected slots before it returns, so an empty list here shows that
    // the question was put off to the event loop.
    EXPECT_TRUE(prompter.questions.isEmpty()) << "the command waited for the question";
    EXPECT_TRUE(clipboard.written.isEmpty());

    // Runs the part that was put off: the question takes the queued Yes, the image is written and
    // the use is counted.
    QApplication::processEvents();
    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_TRUE(prompter.questions.constFirst().contains(QStringLiteral("as an image")));
    EXPECT_TRUE(clipboard.written.contains(QStringLiteral("image/png")));
    EXPECT_GT(m_window->session().itemTable().findById(id)->timesUsed, 0);
}

TEST_F(AccessibleCommandsTest, CopyingTextStillHappensAtOnce)
{
    addAndFocus(QStringLiteral("plain words"), ctText);
    entry("dxNavBar1CopyClipboard")->trigger();
    // No events are processed between the trigger and this check, so the text must have been
    // written within the call itself.
    EXPECT_EQ(clipboard.written.value(QStringLiteral("text/plain")), "plain words");
}

TEST_F(AccessibleCommandsTest, ADetachedPreviewIsANamedWindow)
{
    addAndFocus(QStringLiteral("Meeting notes"), ctText);
    entry("dxNavBar1Detach")->trigger();
    const QList<TfrmPreview *> windows = m_window->detachedPreviews().openWindows();
    ASSERT_EQ(windows.size(), 1);
    // Qt owns the returned interface, so the test must not delete it.
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(windows.constFirst());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Meeting notes"));
}

TEST(MessageBoxPrompterText, ShowsLineBreaksWithoutCarriageReturns)
{
    MessageBoxPrompter prompter;
    QString shown;
    // inform() blocks in a modal loop, so the timer has to be set first. It fires inside that
    // loop, reads the text and closes the box, which lets inform() return.
    QTimer::singleShot(0, [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    prompter.inform(QStringLiteral("Error creating data folders.\r\n/some/path\r\nreason"));
    EXPECT_EQ(shown, QStringLiteral("Error creating data folders.\n/some/path\nreason"));
}

} // namespace
