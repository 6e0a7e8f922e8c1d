/*
 * Checks what becomes of links in previewed pages, first as a bare decision by
 * ChoosePreviewLinkAction and then as its effect in a pane. The click tests build a page, emit the
 * browser's anchorClicked signal in place of a mouse click and collect the URLs that linkActivated
 * hands out. A click ends in one of three ways: the URL is handed out, the page gives way to a
 * refusal text, or the page simply stays.
 */
#include "PreviewFixture.h"

#include "preview/PreviewBrowser.h"
#include "preview/PreviewLinks.h"
#include "preview/PreviewPane.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QUrl>

namespace {

struct LinkCase
{
    const char *url;
    PreviewLinkAction inMain;
    PreviewLinkAction inDetached;
};

TEST(PreviewLinksTest, WebPagesAndMailOpenOutsideOtherLinksAreRefused)
{
    using enum PreviewLinkAction;
    // The main preview refuses web links that end in a file extension, while a detached window
    // passes them on. The query does not count, so Report.PDF?x=1 is still a file. A page
    // extension such as .PHP is no download, nor is the dot in v1.2/, because the path ends in a
    // slash. Relative links, other schemes, and links without a host or recipient are refused in
    // both.
    const LinkCase cases[] = {
        {"https://example.org/", OpenOutside, OpenOutside},
        {"http://example.org/news/today", OpenOutside, OpenOutside},
        {"https://example.org/index.PHP?id=3", OpenOutside, OpenOutside},
        {"https://example.org/v1.2/", OpenOutside, OpenOutside},
        {"mailto:someone@example.org", OpenOutside, OpenOutside},
        {"https://example.org/setup.exe", Refuse, OpenOutside},
        {"http://example.org/files/Report.PDF?x=1", Refuse, OpenOutside},
        {"https://example.org/archive.tar.gz", Refuse, OpenOutside},
        {"file:///etc/passwd", Refuse, Refuse},
        {"ftp://example.org/file.txt", Refuse, Refuse},
        {"javascript:alert(1)", Refuse, Refuse},
        {"data:text/html,<b>x</b>", Refuse, Refuse},
        {"somewhere/page.html", Refuse, Refuse},
        {"mailto:", Refuse, Refuse},
        {"http:///no-host", Refuse, Refuse},
    };
    for (const LinkCase &c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        // The second argument tells whether the link was clicked in a detached window.
        EXPECT_EQ(ChoosePreviewLinkAction(url, false), c.inMain) << c.url;
        EXPECT_EQ(ChoosePreviewLinkAction(url, true), c.inDetached) << c.url;
    }
}

class PreviewLinkClickTest : public PreviewDataTest
{
protected:
    // Shows a page with a link in the pane and clicks the link.
    void click(PreviewPane &pane, const QString &href)
    {
        // The address is escaped so that a quote or ampersand in it cannot break the attribute.
        // The signal below carries it unescaped.
        pane.BuildPreview(
            item(QStringLiteral("Links"), ctHTML,
                 QStringLiteral("<html><body><a href=\"%1\">the link</a></body></html>").arg(href.toHtmlEscaped())),
            m_context);
        ASSERT_EQ(pane.visibleViewer(), PreviewPane::Viewer::Page);
        // Slots in the same thread run during the emit, so callers can check the outcome as soon
        // as click() returns.
        emit pane.findChild<PreviewBrowser *>()->anchorClicked(QUrl(href));
    }
};

TEST_F(PreviewLinkClickTest, DownloadInTheMainPreviewIsRefusedWithAMessage)
{
    PreviewPane pane;
    QList<QUrl> opened;
    QObject::connect(&pane, &PreviewPane::linkActivated, [&opened](const QUrl &url) { opened << url; });
    click(pane, QStringLiteral("https://example.org/tool.zip"));

    EXPECT_EQ(opened.size(), 0);
    // The refusal replaces the page in the same pane, and the text viewer must be read-only so
    // that the message cannot be edited.
    EXPECT_EQ(pane.visibleViewer(), PreviewPane::Viewer::Text);
    EXPECT_EQ(pane.shownText(), QStringLiteral("This is a link to a file, cannot preview"));
    EXPECT_TRUE(pane.findChild<QPlainTextEdit *>()->isReadOnly());
}

TEST_F(PreviewLinkClickTest, DetachedWindowLeavesDownloadsToTheBrowserButRefusesLocalFiles)
{
    PreviewPane pane(PreviewPane::Role::Detached);
    QList<QUrl> opened;
    QObject::connect(&pane, &PreviewPane::linkActivated, [&opened](const QUrl &url) { opened << url; });
    click(pane, QStringLiteral("https://example.org/tool.zip"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0), QUrl(QStringLiteral("https://example.org/tool.zip")));
    EXPECT_EQ(pane.visibleViewer(), PreviewPane::Viewer::Page);

    // Builds the page again in the same pane. The count staying at 1 shows that the second link
    // was not handed out.
    click(pane, QStringLiteral("file:///bin/sh"));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(pane.shownText(), QStringLiteral("This is a link to a file, cannot preview"));
}

TEST_F(PreviewLinkClickTest, AnchorInThePageStaysInThePage)
{
    PreviewPane pane;
    QList<QUrl> opened;
    QObject::connect(&pane, &PreviewPane::linkActivated, [&opened](const QUrl &url) { opened << url; });
    // The page has no target named part2, and still the click neither leaves the page nor brings
    // up the refusal text.
    click(pane, QStringLiteral("#part2"));
    EXPECT_EQ(opened.size(), 0);
    EXPECT_EQ(pane.visibleViewer(), PreviewPane::Viewer::Page);
}

} // namespace
