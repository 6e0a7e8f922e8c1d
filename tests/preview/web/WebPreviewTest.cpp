/*
 * Runs the preview pane with a real web engine against a small local web server, and checks what
 * is loaded, what is refused and where the focus goes. Link items point at that server, whose list
 * of requested paths shows what really went over the network; HTML items are shown from a local
 * page and must request nothing. The site's script changes the page title, so the title tells
 * whether scripts ran. Page loads and requests finish in the event loop, so the tests wait on
 * signals or conditions, and use a fixed delay where they prove that something does not happen.
 */
#include "../PreviewFixture.h"

#include "preview/PreviewPane.h"
#include "preview/PreviewWebView.h"
#include "preview/web/WebViewModuleLoader.h"
#include "support/CountingWebServer.h"
#include "support/LogCapture.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <dlfcn.h>

namespace {

// The file of the program or library whose code or data holds the address.
QString objectFileHolding(const void *address)
{
    Dl_info info{};
    // dladdr returns 0 when no loaded object contains the address, and the result is then an empty
    // string.
    return dladdr(address, &info) && info.dli_fname ? QString::fromLocal8Bit(info.dli_fname) : QString();
}

// The site of these tests: a page that runs a script and links on, the same page a
// moment later, and a file that a browser would download.
CountingWebServer::Answer siteAnswer(const QByteArray &path)
{
    CountingWebServer::Answer answer;
    if (path == "/tool.zip") {
        // The attachment header is what makes the engine treat the address as a download instead
        // of a page to show.
        answer.contentHeaders =
            "Content-Type: application/zip\r\nContent-Disposition: attachment; filename=\"tool.zip\"\r\n";
        answer.body = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        return answer;
    }
    // The title starts as "the site" and becomes "scripts ran" only if the script is executed.
    // Paths other than /tool.zip get this same page, so /next and / differ only in their address.
    answer.body = "<html><head><title>the site</title><script>document.title = 'scripts ran';</script></head>"
                  "<body><p>Site text</p><a id=\"next\" href=\"/next\">next</a></body></html>";
    if (path == "/slow")
        answer.delayMs = 1500;
    return answer;
}

class WebPreviewTest : public PreviewDataTest
{
protected:
    void SetUp() override
    {
        // The base class sets up first, so the settings below are not overwritten by it. With
        // them, a link item in a shown pane loads its site; single tests change them again for
        // other cases.
        PreviewDataTest::SetUp();
        m_context.webEngine = true;
        m_context.userFocused = true;
        m_site.answerFor = siteAnswer;
    }

    static QWebEngineView *engineView(PreviewPane &pane) { return pane.findChild<QWebEngineView *>(); }
    static PreviewWebView *webView(PreviewPane &pane) { return pane.findChild<PreviewWebView *>(); }

    // Builds the preview and waits until its page has loaded.
    void showAndWait(PreviewPane &pane, const ItemRecord &record)
    {
        // The pane must be visible before the preview is built, because a link item in a hidden
        // window shows only its address.
        pane.show();
        pane.BuildPreview(record, m_context);
        ASSERT_EQ(pane.visibleViewer(), PreviewPane::Viewer::Web);
        // The spy can be attached only now, since the web view is looked up in the pane after
        // BuildPreview has chosen the web viewer. The load ends later, in the event loop that
        // wait() runs. The helper returns void because the ASSERT macros need that.
        QSignalSpy loaded(webView(pane), &PreviewWebView::loadFinished);
        ASSERT_TRUE(loaded.wait(30000));
    }

    // Made anew for each test, as the fixture is, so the list of requested paths does not carry
    // over from one test to the next.
    CountingWebServer m_site;
};

TEST_F(WebPreviewTest, LinkItemShowsTheSiteWithItsScriptsAndTheLoadingNoticeUntilItHasLoaded)
{
    // Declared before the pane, so it is destroyed after it; the context keeps only a pointer to
    // it.
    RecordingNotice notice;
    m_context.progress = &notice;
    m_context.showProgress = true;
    PreviewPane pane;
    pane.show();
    pane.BuildPreview(item(m_site.url(QStringLiteral("/slow")).toString(), ctLink), m_context);
    ASSERT_EQ(pane.visibleViewer(), PreviewPane::Viewer::Web);
    QSignalSpy loaded(webView(pane), &PreviewWebView::loadFinished);
    // 700 ms lies well inside the server's delay of 1500 ms: late enough for the notice to have
    // appeared, early enough that the page cannot have loaded.
    QTest::qWait(700);
    EXPECT_EQ(notice.open, 1); // the site answers after 1.5 s
    ASSERT_TRUE(loaded.wait(30000));

    EXPECT_EQ(engineView(pane)->page()->url(), m_site.url(QStringLiteral("/slow")));
    EXPECT_EQ(engineView(pane)->page()->title(), QStringLiteral("scripts ran"));
    // One entry means that the notice was put up a single time during the load, and open being
    // back at 0 that it was taken down again.
    EXPECT_EQ(notice.shown, QStringList{QStringLiteral("Loading site...")});
    EXPECT_EQ(notice.open, 0);
}

TEST_F(WebPreviewTest, HtmlItemIsShownFromItsItemPageWithoutScripts)
{
    const QString html =
        QStringLiteral("<html><head><title>kept page</title><script>document.title = 'scripts ran';</script></head>"
                       "<body><p>Kept text</p></body></html>");
    PreviewPane pane;
    showAndWait(pane, item(QStringLiteral("Kept text"), ctHTML, html));

    const QString itemPage = m_context.folders.settingsFolder + QStringLiteral("hItem.html");
    EXPECT_EQ(engineView(pane)->page()->url(), QUrl::fromLocalFile(itemPage));
    EXPECT_TRUE(TestEnvironment::readFile(itemPage).contains("<p>Kept text</p>"));
    // The page carries the same kind of script as the test site, so an unchanged title shows that
    // it did not run.
    EXPECT_EQ(engineView(pane)->page()->title(), QStringLiteral("kept page"));
    // The view around the engine's was made by the module in the build's library folder,
    // the one the program finds from its own folder.
    const QString module = objectFileHolding(engineView(pane)->parentWidget()->metaObject());
    EXPECT_TRUE(module.endsWith(QStringLiteral("/tucklo/tucklo-webview.so"))) << module.toStdString();
    // Both paths are made canonical, so symbolic links and the ".." do not disturb the comparison
    // of their beginnings.
    EXPECT_TRUE(QFileInfo(module).canonicalFilePath().startsWith(
        QFileInfo(QStringLiteral(TUCKLO_BIN_DIR "/..")).canonicalFilePath()))
        << module.toStdString();
}

// A program whose web viewer module is missing or damaged shows web pages as a program
// built without a web engine does, and says once why.
TEST_F(WebPreviewTest, WithoutAUsableModulePagesAreShownInTheSimplePageViewAndTheReasonIsLoggedOnce)
{
    const struct
    {
        const char *name;
        QByteArray moduleBytes; // empty: no file at all
        // These are fragments of the dynamic loader's own error texts, so the test also depends on
        // their wording.
        const char *reason;     // part of the loader's explanation
    } cases[] = {
        {"missing", {}, "No such file"},
        {"not a library", QByteArray(256, 'x'), "invalid ELF header"},
    };
    // The module choice is made through a static function and outlasts the test. Undoing it in a
    // destructor works even when an ASSERT leaves the loop early, so later tests find the usual
    // module again.
    const struct UsualModuleAfterwards
    {
        ~UsualModuleAfterwards() { WebViewModuleLoader::useFile({}); }
    } usualModuleAfterwards;
    const QString html = QStringLiteral("<html><body><p>Kept text</p></body></html>");
    const QString site = m_site.url(QStringLiteral("/")).toString();
    for (const auto &c : cases) {
        const QString module = folder() + c.name + QStringLiteral("/tucklo-webview.so");
        // For the missing case nothing is written, and the path then names a file that does not
        // exist.
        if (!c.moduleBytes.isEmpty())
            TestEnvironment::writeFile(module, c.moduleBytes);
        WebViewModuleLoader::useFile(module);
        // A fresh capture for each case, started before the first pane, so that the count below
        // covers both previews of this case and no earlier one.
        LogCapture log;
        {
            PreviewPane pane;
            pane.show();
            pane.BuildPreview(item(QStringLiteral("Kept text"), ctHTML, html), m_context);
            EXPECT_EQ(pane.visibleViewer(), PreviewPane::Viewer::Page) << c.name;
            EXPECT_EQ(pane.shownText().trimmed(), QStringLiteral("Kept text")) << c.name;
        }
        // A second pane meets the same unusable module. Two previews but one logged reason is what
        // shows that the failure is reported once and not for each pane.
        PreviewPane pane;
        pane.show();
        pane.BuildPreview(item(site, ctLink), m_context);
        EXPECT_EQ(pane.visibleViewer(), PreviewPane::Viewer::Page) << c.name;
        EXPECT_EQ(pane.shownText().trimmed(), site) << c.name;
        EXPECT_EQ(pane.findChild<QWebEngineView *>(), nullptr) << c.name;

        QStringList reasons;
        // Other categories may log too; only the preview's own messages are counted.
        for (const LogCapture::Message &message : log.messages())
            if (message.category == QLatin1String("tucklo.preview"))
                reasons << message.text;
        ASSERT_EQ(reasons.size(), 1) << c.name << ": " << reasons.join(u'\n').toStdString();
        EXPECT_TRUE(reasons.at(0).contains(QLatin1String("simple page view"))) << reasons.at(0).toStdString();
        EXPECT_TRUE(reasons.at(0).contains(QLatin1String(c.reason))) << c.name << ": " << reasons.at(0).toStdString();
    }
    // Without the engine a link item shows its address as text, so the server must not have been
    // contacted in either case.
    EXPECT_EQ(m_site.requested, QStringList());
}

TEST_F(WebPreviewTest, DownloadIsRefusedInTheMainPaneAndHandedToTheBrowserWhenDetached)
{
    const QUrl download = m_site.url(QStringLiteral("/tool.zip"));
    for (const PreviewPane::Role role : {PreviewPane::Role::Main, PreviewPane::Role::Detached}) {
        PreviewPane pane(role);
        pane.show();
        // The signal belongs to the pane itself, so the spy can be in place before the preview is
        // built and cannot miss an early refusal.
        QSignalSpy opened(&pane, &PreviewPane::linkActivated);
        pane.BuildPreview(item(download.toString(), ctLink), m_context);
        // Waits for either outcome, the text viewer or the signal, so that the wrong one for a
        // role fails at once in the checks below instead of running into the time limit.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return pane.visibleViewer() == PreviewPane::Viewer::Text || !opened.isEmpty(); }, 30000));
        if (role == PreviewPane::Role::Main) {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(pane.shownText(), QStringLiteral("This is a link to a file, cannot preview"));
        } else {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.at(0).at(0).toUrl(), download);
        }
    }
    // In neither role may the engine have saved the file by itself.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    EXPECT_FALSE(QFile::exists(downloads + QStringLiteral("/tool.zip")));
}

TEST_F(WebPreviewTest, ClickedLinkGoesToTheDesktopAndThePageStays)
{
    PreviewPane pane;
    QSignalSpy opened(&pane, &PreviewPane::linkActivated);
    showAndWait(pane, item(m_site.url(QStringLiteral("/")).toString(), ctLink));

    // The click is made by script inside the page, so it needs no pixel position for the link. It
    // reaches the pane asynchronously, hence the wait on the signal.
    engineView(pane)->page()->runJavaScript(QStringLiteral("document.getElementById('next').click();"));
    ASSERT_TRUE(opened.wait(30000));
    EXPECT_EQ(opened.at(0).at(0).toUrl(), m_site.url(QStringLiteral("/next")));
    // The address is handed out by linkActivated, while the page itself must not have followed the
    // link.
    EXPECT_EQ(engineView(pane)->page()->url(), m_site.url(QStringLiteral("/")));
    EXPECT_EQ(pane.visibleViewer(), PreviewPane::Viewer::Web);
}

TEST_F(WebPreviewTest, DetachedCopyOpensTheSameSite)
{
    PreviewPane main;
    showAndWait(main, item(m_site.url(QStringLiteral("/")).toString(), ctLink));

    PreviewPane detached(PreviewPane::Role::Detached);
    // The copy loads the site itself, so it has a load of its own to wait for. The test does not
    // call show() on the detached pane, unlike the main one.
    detached.ShowCopyOf(main);
    ASSERT_EQ(detached.visibleViewer(), PreviewPane::Viewer::Web);
    QSignalSpy loaded(webView(detached), &PreviewWebView::loadFinished);
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_EQ(engineView(detached)->page()->title(), QStringLiteral("scripts ran"));
}

TEST_F(WebPreviewTest, HtmlItemPageRequestsNothingAndCannotLeaveByItself)
{
    // Each way of reaching the network has its own path on the server: refresh, stylesheet, font,
    // background, image, frame and form. If one gets through, the requested list names it. The
    // arg() overload with several strings fills the places in one pass, so a percent sign in an
    // address is not taken for a place.
    const QString html =
        QStringLiteral("<html><head><title>kept page</title><meta http-equiv=\"refresh\" content=\"0; url=%1\">"
                       "<link rel=\"stylesheet\" href=\"%2\"><style>@font-face { font-family: far; src: url(%3); }"
                       "body { font-family: far; background: url(%4); }</style></head>"
                       "<body><p>Kept text</p><img src=\"%5\"><iframe src=\"%6\"></iframe>"
                       "<form id=\"f\" action=\"%7\"><input name=\"q\" value=\"x\" autofocus></form></body></html>")
            .arg(m_site.url(QStringLiteral("/refresh")).toString(), m_site.url(QStringLiteral("/style.css")).toString(),
                 m_site.url(QStringLiteral("/font.woff")).toString(),
                 m_site.url(QStringLiteral("/background.png")).toString(),
                 m_site.url(QStringLiteral("/img.png")).toString(), m_site.url(QStringLiteral("/frame")).toString(),
                 m_site.url(QStringLiteral("/submit")).toString());
    PreviewPane pane;
    showAndWait(pane, item(QStringLiteral("Kept text"), ctHTML, html));
    // A submit by the form's default button (Enter in its field) must not leave either.
    QTest::keyClick(engineView(pane)->focusProxy() ? engineView(pane)->focusProxy() : engineView(pane), Qt::Key_Return);
    QTest::qWait(2000); // time for the refresh, the frame and the resources to be asked for

    EXPECT_EQ(m_site.requested, QStringList());
    const QString itemPage = m_context.folders.settingsFolder + QStringLiteral("hItem.html");
    EXPECT_EQ(engineView(pane)->page()->url(), QUrl::fromLocalFile(itemPage));
    EXPECT_EQ(engineView(pane)->page()->title(), QStringLiteral("kept page"));
}

TEST_F(WebPreviewTest, LinkItemsSiteLoadsOnlyWhenTheUserFocusedItInAShownWindow)
{
    // Only the first row meets the three conditions together: shown, not minimised and focused by
    // the user. Each other row breaks one of them and must leave the server alone.
    const struct
    {
        const char *name;
        bool shown;
        bool minimized;
        bool userFocused;
        bool loads;
    } cases[] = {
        {"focused by the user in a shown window", true, false, true, true},
        {"hidden window", false, false, true, false},
        {"minimised window", true, true, true, false},
        {"refreshed by a capture", true, false, false, false},
    };
    for (const auto &c : cases) {
        // The server is shared by the cases, so the request of the first one must not count for
        // the next.
        m_site.requested.clear();
        PreviewPane pane;
        if (c.shown)
            pane.show();
        if (c.minimized)
            pane.setWindowState(Qt::WindowMinimized);
        // Has to be set before BuildPreview, which gets the context as its argument.
        m_context.userFocused = c.userFocused;
        pane.BuildPreview(item(m_site.url(QStringLiteral("/")).toString(), ctLink), m_context);
        if (c.loads) {
            ASSERT_EQ(pane.visibleViewer(), PreviewPane::Viewer::Web) << c.name;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !m_site.requested.isEmpty(); }, 30000)) << c.name;
            // Leaves time for a second request, so that the comparison below also catches a site
            // that is loaded twice.
            QTest::qWait(300);
            EXPECT_EQ(m_site.requested, QStringList{QStringLiteral("/")}) << c.name;
        } else {
            // There is no signal for a load that does not happen, so the test gives an unwanted
            // request a second to arrive.
            QTest::qWait(1000);
            EXPECT_EQ(m_site.requested, QStringList()) << c.name;
            EXPECT_EQ(pane.visibleViewer(), PreviewPane::Viewer::Page) << c.name; // the address, as a link
            EXPECT_EQ(pane.shownText().trimmed(), m_site.url(QStringLiteral("/")).toString()) << c.name;
        }
    }
}

TEST_F(WebPreviewTest, DetachingALinkItemShownAsItsAddressLoadsTheSite)
{
    PreviewPane main; // hidden: the site is not loaded beside the list
    main.BuildPreview(item(m_site.url(QStringLiteral("/")).toString(), ctLink), m_context);
    // Makes sure that the copy starts from the address view; otherwise the test would merely
    // repeat the copying of a loaded site.
    ASSERT_EQ(main.visibleViewer(), PreviewPane::Viewer::Page);

    PreviewPane detached(PreviewPane::Role::Detached);
    detached.ShowCopyOf(main);
    ASSERT_EQ(detached.visibleViewer(), PreviewPane::Viewer::Web);
    QSignalSpy loaded(webView(detached), &PreviewWebView::loadFinished);
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_EQ(engineView(detached)->page()->title(), QStringLiteral("scripts ran"));
    // A single request over the whole test: it came from the detached pane, and the hidden main
    // pane did not load the site as well.
    EXPECT_EQ(m_site.requested, QStringList{QStringLiteral("/")});
}

} // namespace

namespace {

TEST_F(WebPreviewTest, ALoadedPageIsNamedAndLeavesTheFocusWhereTheUserHasIt)
{
    QWidget window;
    // The widgets and the layout are children of the window on the stack, which deletes them at
    // the end of the test.
    auto *layout = new QVBoxLayout(&window);
    auto *search = new QLineEdit(&window);
    auto *pane = new PreviewPane(PreviewPane::Role::Main, &window);
    layout->addWidget(search);
    layout->addWidget(pane);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only while its window is active, so without this the focus
    // checks would say nothing about the page.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    search->setFocus();
    ASSERT_TRUE(search->hasFocus());

    showAndWait(*pane, item(m_site.url(QStringLiteral("/")).toString(), ctLink));
    // Gives the page time to grab the focus after its load has finished, which a check made at
    // once would miss.
    QTest::qWait(500);

    EXPECT_TRUE(search->hasFocus()) << "focus went to "
                                    << (QApplication::focusWidget()
                                            ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
    QAccessibleInterface *web = QAccessible::queryAccessibleInterface(engineView(*pane));
    // Guards the call on the interface below; the name is what a screen reader announces for the
    // page.
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->text(QAccessible::Name), QStringLiteral("Preview"));
}

TEST_F(WebPreviewTest, TabLeavesTheShownPage)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Qt's default tab order follows the order of creation, so the pane is made before the line
    // edit that Tab should reach.
    auto *pane = new PreviewPane(PreviewPane::Role::Main, &window);
    auto *after = new QLineEdit(&window);
    layout->addWidget(pane);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    showAndWait(*pane, item(m_site.url(QStringLiteral("/")).toString(), ctLink));

    QWidget *page = engineView(*pane)->focusProxy() ? engineView(*pane)->focusProxy() : engineView(*pane);
    page->setFocus();
    // Tab must start from inside the page, so the test goes on only once the page's widget really
    // has the focus.
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->hasFocus(); }, 2000));
    // The page has one link: the first Tab reaches it, the next leaves the page.
    for (int presses = 0; presses < 4 && !after->hasFocus(); ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::qWait(300);
    }
    EXPECT_TRUE(after->hasFocus()) << "focus stayed on "
                                   << (QApplication::focusWidget()
                                           ? QApplication::focusWidget()->metaObject()->className()
                                           : "nothing");
}

} // namespace
