/*
 * Runs the "Detach Preview" entry of the real main window and checks the separate preview windows
 * it opens. An item is added and focused first, because the entry acts on what the preview shows.
 * One test follows the opened windows until the main window is destroyed, the other checks for
 * which items the entry is enabled.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"

#include "preview/DetachedPreviews.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"
#include "preview/PreviewPane.h"
#include "preview/TfrmPreview.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// "Detach Preview" in the navigation pane of the real main window.
class DetachPreviewEntryTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        m_window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(m_window->createdSuccessfully());
    }

    // Adds an item as the most recently used one and focuses it.
    qint64 addAndFocus(const QString &caption, qint32 type)
    {
        ItemRecord record;
        // The first item gets 45001 and the second 45002, so the newest item is the most recently
        // used one and focusFirstRecord() lands on it.
        record.lastUsed = 45000 + ++m_added;
        record.caption = caption;
        record.theContent = caption;
        record.contentType = type;
        const qint64 id = m_window->session().itemTable().append(record);
        m_window->focusFirstRecord();
        // The preview has to follow the focus at once, since the tests use the entry without
        // waiting.
        EXPECT_EQ(m_window->preview().shownItemId(), id);
        return id;
    }
    QAction *detachEntry() const { return m_window->frame().navigation()->entry(QStringLiteral("dxNavBar1Detach")); }

    WindowUnderTest m_window;
    int m_added = 0;
};

TEST_F(DetachPreviewEntryTest, OpensAWindowPerCommandAndAllCloseWithTheProgram)
{
    addAndFocus(QStringLiteral("Meeting notes"), ctText);
    ASSERT_TRUE(detachEntry()->isEnabled());
    detachEntry()->trigger();
    detachEntry()->trigger();

    const QList<TfrmPreview *> windows = m_window->detachedPreviews().openWindows();
    ASSERT_EQ(windows.size(), 2);
    // A QPointer turns null when its object is destroyed. The plain pointers in the list would
    // dangle after the reset below and could not be checked.
    QList<QPointer<TfrmPreview>> watched;
    for (TfrmPreview *window : windows) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Meeting notes"));
        EXPECT_EQ(window->pane().shownText(), QStringLiteral("Meeting notes"));
        watched << window;
    }

    // Destroys the main window in the middle of the test, so that the detached windows can be
    // checked while the fakes still exist.
    m_window.reset();
    for (const QPointer<TfrmPreview> &window : watched)
        EXPECT_TRUE(window.isNull());
}

TEST_F(DetachPreviewEntryTest, IsOfferedForEveryItemButAnEmailAddress)
{
    // Both items are of type ctLink, so the type alone cannot decide: the address is refused and
    // the web link accepted because of their text.
    addAndFocus(QStringLiteral("someone@example.org"), ctLink);
    EXPECT_FALSE(m_window->detachedPreviews().canDetach());
    EXPECT_FALSE(detachEntry()->isEnabled());
    addAndFocus(QStringLiteral("https://example.org/"), ctLink);
    EXPECT_TRUE(detachEntry()->isEnabled());
}

} // namespace
