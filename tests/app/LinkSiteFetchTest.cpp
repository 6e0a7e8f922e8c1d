#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"
#include "capture/CaptureDispatcher.h"
#include "history/ItemViews.h"
#include "preview/PreviewPane.h"
#include "support/CountingWebServer.h"

#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The main window with the web engine, and link items that lead to a server on the
// loopback interface: what the preview asks that server for is what left the machine.
class LinkSiteFetchTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        writeSettings({}, true);
        window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(window->createdSuccessfully());
    }

    qint64 keep(const QString &text)
    {
        ClipboardSnapshot snapshot;
        snapshot.hasText = true;
        snapshot.text = text;
        return window->session().dispatcher().HandleSnapshot(snapshot);
    }

    // Long enough for a page on the loopback interface to be asked for.
    static void settle() { QTest::qWait(1500); }

    CountingWebServer site;
    WindowUnderTest window;
};

TEST_F(LinkSiteFetchTest, ASiteIsAskedForOnlyWhenTheUserFocusesItsItemInTheShownWindow)
{
    keep(QStringLiteral("plain words"));
    const qint64 first = keep(site.url(QStringLiteral("/first")).toString());
    ASSERT_NE(first, 0);
    window->views().FocusFirstRecord(); // what a capture pass ends with
    settle();
    EXPECT_EQ(site.requested, QStringList()) << "captured while the window is hidden";

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const qint64 second = keep(site.url(QStringLiteral("/second")).toString());
    window->views().FocusFirstRecord();
    settle();
    EXPECT_EQ(window->preview().shownItemId(), second);
    EXPECT_EQ(site.requested, QStringList()) << "a capture never navigates the shown pane";
    EXPECT_EQ(window->preview().visibleViewer(), PreviewPane::Viewer::Page); // the address, as a link

    // The user moves to the first link: its site, and only it, is asked for.
    QAbstractItemView *items = window->views().shownItemView();
    items->setFocus();
    QTest::keyClick(items, Qt::Key_Down);
    ASSERT_EQ(window->preview().shownItemId(), first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requested.isEmpty(); }, 30000));
    settle();
    EXPECT_EQ(site.requested, QStringList{QStringLiteral("/first")});
    EXPECT_EQ(window->preview().visibleViewer(), PreviewPane::Viewer::Web);
}

} // namespace
