/*
 * Checks clipboard reading and the naming of source programs on a live X server, with xclip, a
 * second X client or the test program itself as the owner. A test creates its ChangeCounter before
 * the new owner, waits for the notice, and then takes a snapshot or asks who owns the clipboard.
 * The waits run the Qt event loop, since notices and answers arrive through it. The timing tests
 * watch that loop with a heartbeat to show that slow or huge clipboards do not hold it up.
 */
#include "TestXClient.h"

#include "common/TuckloError.h"
#include "platform/HtmlClipboardFormat.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11ClipboardWorker.h"
#include "platform/linux/X11SourceApplications.h"
#include "support/TestPictures.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

QByteArray utf16le(const QString &text)
{
    // Gives the bytes in the machine's own order, without a byte order mark: on a little-endian
    // machine "ü" becomes FC 00. A reader has to recognise the encoding from the bytes.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QImage smallPicture()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 0));
    // One red pixel beside the middle makes a picture mirrored left to right compare as different.
    image.setPixel(2, 1, qRgb(255, 0, 0));
    return image;
}

// The block's header gives the fragment's place as byte offsets from the start of the block, with
// the end not included: 100 and 120 cut out 20 bytes. That is why this works on bytes and not on a
// QString.
QByteArray fragmentOf(const QByteArray &block)
{
    const auto offset = [&](const char *key) {
        const qsizetype at = block.indexOf(key) + qstrlen(key);
        // Reads the ten characters that follow the key as the number.
        return block.mid(at, 10).toLongLong();
    };
    return block.mid(offset("StartFragment:"), offset("EndFragment:") - offset("StartFragment:"));
}

void pumpEvents(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending, so this short sleep keeps the
        // loop from using a whole processor.
        QThread::msleep(2);
    } while (!deadline.hasExpired());
}

bool waitUntil(const std::function<bool()> &condition, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the deadline, so one that already holds succeeds without any
    // waiting, and one that becomes true in the last step still counts.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        pumpEvents(10);
    }
    return true;
}

// Counts the change notices of a clipboard from its creation on.
class ChangeCounter
{
public:
    explicit ChangeCounter(Clipboard &clipboard)
    {
        m_connection = QObject::connect(&clipboard, &Clipboard::changed, [this] { ++m_count; });
    }
    // The connected function uses this object, and the clipboard lives longer than it does.
    ~ChangeCounter() { QObject::disconnect(m_connection); }
    bool waitForChange()
    {
        // A notice that came before this call counts as well, so nothing is lost between starting
        // the owner and waiting.
        return waitUntil([this] { return m_count > 0; });
    }

private:
    int m_count = 0;
    QMetaObject::Connection m_connection;
};

// xclip as the other program: owns the clipboard with one type until it is killed.
class Xclip
{
public:
    Xclip(const QString &type, const QByteArray &bytes)
    {
        // With -quiet xclip stays in the foreground, so the process held here is the owner itself
        // and killing it gives up the clipboard.
        m_process.start("xclip", {"-quiet", "-selection", "clipboard", "-t", type, "-i"});
        m_process.waitForStarted();
        m_process.write(bytes);
        // xclip reads its input to the end before it offers anything, so without this it would
        // never take the clipboard.
        m_process.closeWriteChannel();
    }
    ~Xclip()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

class X11ClipboardTest : public ::testing::Test
{
protected:
    // A failed assertion in SetUp keeps googletest from running the test body, which could not
    // work on another platform.
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run on an X server"; }

    // Lets the change notices of earlier owners pass before the next test starts.
    void TearDown() override { pumpEvents(50); }

    X11Clipboard clipboard;
    X11SourceApplications sources;
};

struct OfferCase
{
    const char *name;
    QString type;
    QByteArray bytes;
    std::function<void(const ClipboardSnapshot &)> check;
};

TEST_F(X11ClipboardTest, WhatXclipOffers)
{
    const QImage picture = smallPicture();
    const OfferCase cases[] = {
        {"utf-8 text", "UTF8_STRING", QString::fromUtf8("Grüße\nzweite Zeile\n").toUtf8(),
         [](const ClipboardSnapshot &s) {
             EXPECT_TRUE(s.hasText);
             // Single line feeds come back as CR LF.
             EXPECT_EQ(s.text, QString::fromUtf8("Grüße\r\nzweite Zeile\r\n"));
             // The X name UTF8_STRING is reported as "text/plain", which is why the check after
             // the snapshot makes an exception for it.
             EXPECT_TRUE(s.offeredTypes.contains("text/plain"));
             EXPECT_FALSE(s.hasHtml || s.hasRtf || s.hasPicture || s.hasFileList);
         }},
        {"text/plain with a charset", "text/plain;charset=utf-8", QString::fromUtf8("ä\r\nb").toUtf8(),
         [](const ClipboardSnapshot &s) {
             EXPECT_TRUE(s.hasText);
             // A line break that is CR LF already is not doubled.
             EXPECT_EQ(s.text, QString::fromUtf8("ä\r\nb"));
         }},
        {"html in utf-8", "text/html", QString::fromUtf8("<p>Absatz <b>fett</b> ü</p>").toUtf8(),
         [](const ClipboardSnapshot &s) {
             ASSERT_TRUE(s.hasHtml);
             EXPECT_EQ(fragmentOf(s.htmlFormat), QString::fromUtf8("<p>Absatz <b>fett</b> ü</p>").toUtf8());
             // xclip offers one type, so there is no page address to pass on.
             EXPECT_FALSE(s.htmlFormat.contains("SourceURL"));
             EXPECT_FALSE(s.hasText);
         }},
        {"html in utf-16", "text/html", utf16le(QString::fromUtf8("<html><body><i>ü</i></body></html>")),
         [](const ClipboardSnapshot &s) {
             ASSERT_TRUE(s.hasHtml);
             // The fragment is what stands inside the body; the tags around it are left out.
             EXPECT_EQ(fragmentOf(s.htmlFormat), QString::fromUtf8("<i>ü</i>").toUtf8());
         }},
        {"rich text", "text/rtf", "{\\rtf1\\ansi Hallo\\par}",
         [](const ClipboardSnapshot &s) {
             EXPECT_TRUE(s.hasRtf);
             EXPECT_EQ(s.rtf, "{\\rtf1\\ansi Hallo\\par}");
             EXPECT_FALSE(s.hasText);
         }},
        {"png picture", "image/png", TestPictures::encoded(picture),
         [picture](const ClipboardSnapshot &s) {
             ASSERT_TRUE(s.hasPicture);
             // Decoding may yield another pixel format, and QImage compares formats too, so both
             // sides are brought to the same one.
             EXPECT_EQ(s.picture.convertToFormat(QImage::Format_RGB32), picture);
         }},
        {"file list", "text/uri-list", "file:///tmp/a%20b.txt\r\nhttps://example.org/\r\nfile:///tmp/c\r\n",
         [](const ClipboardSnapshot &s) {
             EXPECT_TRUE(s.hasFileList);
             // "%20" is decoded to a blank, and the web address is dropped because it names no
             // local file.
             EXPECT_EQ(s.filePaths, QStringList({"/tmp/a b.txt", "/tmp/c"}));
         }},
    };
    for (const OfferCase &c : cases) {
        SCOPED_TRACE(c.name);
        ChangeCounter changes(clipboard);
        Xclip xclip(c.type, c.bytes);
        ASSERT_TRUE(changes.waitForChange()) << "no change notice";
        // The notice may still belong to the end of the previous xclip, so the owner's name is
        // awaited before the snapshot is taken.
        ASSERT_TRUE(waitUntil([&] { return sources.clipboardOwnerExecutable() == "xclip"; }))
            << sources.clipboardOwnerExecutable().toStdString();
        const ClipboardSnapshot snapshot = clipboard.snapshot();
        EXPECT_TRUE(snapshot.offeredTypes.contains(c.type) || c.type == "UTF8_STRING")
            << snapshot.offeredTypes.join(' ').toStdString();
        c.check(snapshot);
    }
}

TEST_F(X11ClipboardTest, OwnerThatIsGoneLeavesNoOwner)
{
    {
        ChangeCounter changes(clipboard);
        Xclip xclip("UTF8_STRING", "x");
        ASSERT_TRUE(changes.waitForChange()) << "no change notice";
        ASSERT_TRUE(waitUntil([&] { return sources.clipboardOwnerExecutable() == "xclip"; }));
    }
    // The inner block has killed xclip, and the server notices the closed connection a little
    // later, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return sources.clipboardOwnerExecutable().isEmpty(); }));
    EXPECT_FALSE(clipboard.snapshot().offersAnythingKnown());
}

TEST_F(X11ClipboardTest, AnOwnerThatForkedIsTheProcessStillHoldingItsConnection)
{
    ChangeCounter changes(clipboard);
    QProcess shell;
    // Without -quiet xclip forks: the process that was started ends, and its child goes on serving
    // the clipboard after the shell has exited.
    shell.start("sh", {"-c", "echo from a pipe | xclip -selection clipboard"});
    ASSERT_TRUE(shell.waitForFinished(10000));
    ASSERT_EQ(shell.exitCode(), 0);
    ASSERT_TRUE(changes.waitForChange()) << "no change notice";
    EXPECT_TRUE(waitUntil([&] { return sources.clipboardOwnerExecutable() == "xclip"; }))
        << sources.clipboardOwnerExecutable().toStdString();
    // The forked xclip ends when another program takes the clipboard.
    Xclip takeOver("UTF8_STRING", "x");
    EXPECT_TRUE(waitUntil([&] { return sources.clipboardOwnerExecutable() == "xclip"; }));
}

TEST_F(X11ClipboardTest, BrowserOfferingSeveralTypes)
{
    TestXClient browser;
    ChangeCounter changes(clipboard);
    // The HTML is sent in UTF-16 although its meta tag claims UTF-8, so the reader has to go by
    // the bytes and not by the tag.
    browser.ownClipboard({
        {"text/html",
         utf16le(QString::fromUtf8("<meta http-equiv=\"content-type\" content=\"text/html; "
                                   "charset=utf-8\"><a href=\"x\">Grüße</a>"))},
        {"text/x-moz-url-priv", utf16le("https://example.org/seite")},
        {"UTF8_STRING", QString::fromUtf8("Grüße").toUtf8()},
    });
    ASSERT_TRUE(changes.waitForChange()) << "no change notice";
    const ClipboardSnapshot snapshot = clipboard.snapshot();
    EXPECT_TRUE(snapshot.hasText);
    EXPECT_EQ(snapshot.text, QString::fromUtf8("Grüße"));
    ASSERT_TRUE(snapshot.hasHtml);
    // The expected block has lost the meta tag and carries the page address taken from
    // "text/x-moz-url-priv".
    EXPECT_EQ(snapshot.htmlFormat,
              buildHtmlFormatBlock(QString::fromUtf8("<a href=\"x\">Grüße</a>"), "https://example.org/seite"));
}

// Runs a heartbeat on the event loop until the clipboard answers; tells how long the
// answer took and the longest gap between beats, the time the loop was held up.
struct AnswerTiming
{
    // Stays empty both when the clipboard reports failure and when no answer comes;
    // answeredAfterMs tells the two apart.
    std::optional<ClipboardSnapshot> answer;
    // Remains -1 if the answer never comes, which the check for at least 0 catches.
    qint64 answeredAfterMs = -1;
    qint64 longestGapMs = 0;
};

AnswerTiming timeAnswer(Clipboard &clipboard)
{
    AnswerTiming timing;
    bool answered = false;
    QElapsedTimer clock;
    clock.start();
    qint64 lastBeat = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        // Beats at 5 ms and 85 ms give a gap of 80 ms. The timer fires from the event loop, so a
        // long gap means that something else kept the loop busy.
        timing.longestGapMs = std::max(timing.longestGapMs, clock.elapsed() - lastBeat);
        lastBeat = clock.elapsed();
    });
    heartbeat.start();
    clipboard.requestSnapshot([&](std::optional<ClipboardSnapshot> snapshot) {
        timing.answer = std::move(snapshot);
        timing.answeredAfterMs = clock.elapsed();
        answered = true;
    });
    // No beat can fire while requestSnapshot itself runs, so the time it took is measured here at
    // once.
    timing.longestGapMs = std::max(timing.longestGapMs, clock.elapsed() - lastBeat);
    // The callback refers to the local variables above, so the function waits for it before
    // returning.
    waitUntil([&] { return answered; }, 10000);
    return timing;
}

TEST_F(X11ClipboardTest, AnOwnerThatDoesNotAnswerCostsOneShortWaitPerChange)
{
    TestXClient hungProgram;
    ChangeCounter changes(clipboard);
    // The type is announced to no one: requests for the list of targets stay unanswered too.
    hungProgram.ownClipboard({{"UTF8_STRING", "never sent"}}, false);
    ASSERT_TRUE(changes.waitForChange()) << "no change notice";

    const AnswerTiming first = timeAnswer(clipboard);
    EXPECT_FALSE(first.answer.has_value());
    EXPECT_GE(first.answeredAfterMs, 0);
    EXPECT_LT(first.answeredAfterMs, 1000);
    EXPECT_LT(first.longestGapMs, 100) << "the event loop was held up";

    // A retry of the same change does not wait again.
    const AnswerTiming retry = timeAnswer(clipboard);
    EXPECT_FALSE(retry.answer.has_value());
    // Less than the first wait could take: the failure is remembered for this change of the
    // clipboard.
    EXPECT_LT(retry.answeredAfterMs, 100);
    QElapsedTimer waited;
    waited.start();
    // The direct call reports the same failure by throwing, and just as quickly.
    EXPECT_THROW(clipboard.snapshot(), TuckloError);
    EXPECT_LT(waited.elapsed(), 100);
}

TEST_F(X11ClipboardTest, AVeryLargeTextIsReadOffTheEventLoopUpToTheBound)
{
    // The second case shows that a text over the bound is cut to the bound, not refused.
    const struct
    {
        const char *name;
        qint64 bytes;
        qint64 expectedChars;
    } cases[] = {
        {"50 MB", qint64(50) << 20, qint64(50) << 20},
        {"over the bound", X11ClipboardWorker::MaxBytesPerType + 4096, X11ClipboardWorker::MaxBytesPerType},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text(c.bytes, 'x');
        // Puts a line feed at positions 80, 161 and so on, in place of an 'x', so the number of
        // bytes stays the same.
        for (qint64 at = 80; at < text.size(); at += 81)
            text[at] = '\n';
        ChangeCounter changes(clipboard);
        Xclip xclip("UTF8_STRING", text);
        ASSERT_TRUE(changes.waitForChange()) << "no change notice";
        ASSERT_TRUE(waitUntil([&] { return sources.clipboardOwnerExecutable() == "xclip"; }));

        const AnswerTiming timing = timeAnswer(clipboard);
        ASSERT_TRUE(timing.answer.has_value());
        EXPECT_TRUE(timing.answer->hasText);
        // Line breaks come back as CR LF.
        EXPECT_EQ(timing.answer->text.size() - timing.answer->text.count(QLatin1Char('\r')), c.expectedChars);
        EXPECT_LT(timing.longestGapMs, 200) << "the event loop was held up";
    }
}

TEST_F(X11ClipboardTest, OurOwnCopyComesBackAsAChange)
{
    ChangeCounter changes(clipboard);
    QGuiApplication::clipboard()->setText("own\ncopy");
    ASSERT_TRUE(changes.waitForChange()) << "no change notice";
    EXPECT_EQ(clipboard.snapshot().text, "own\r\ncopy");
    // The owner is this process, so its name is the file name of the test program.
    EXPECT_EQ(sources.clipboardOwnerExecutable(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // Gives the clipboard up again, so the next test does not start with this program as owner.
    QGuiApplication::clipboard()->clear();
}

TEST_F(X11ClipboardTest, ForegroundWindowCaption)
{
    TestXClient windowManager;

    QWindow ours;
    const QString title = QString::fromUtf8("Notizen – Grüße");
    ours.setTitle(title);
    // Creates the native window without showing it; its id is needed for the next step.
    ours.create();
    windowManager.setActiveWindow(xcb_window_t(ours.winId()));
    // Qt sends the title over its own connection, so it may arrive later. The checks further down
    // need no wait, because TestXClient returns after the server has done its requests.
    EXPECT_TRUE(waitUntil([&] { return sources.foregroundWindowCaption() == title; }))
        << sources.foregroundWindowCaption().toStdString();

    // A window that names itself the old way only, in Latin-1.
    const xcb_window_t oldStyle = windowManager.createWindow();
    // EA is "ê" in Latin-1 but not valid UTF-8 at this place, so the name comes out right if it is
    // read by its property type.
    windowManager.setProperty(oldStyle, "WM_NAME", XCB_ATOM_STRING, 8, "Fen\xEAtre");
    windowManager.setActiveWindow(oldStyle);
    EXPECT_EQ(sources.foregroundWindowCaption(), QString::fromUtf8("Fenêtre"));

    const xcb_window_t untitled = windowManager.createWindow();
    windowManager.setActiveWindow(untitled);
    EXPECT_EQ(sources.foregroundWindowCaption(), QString());

    // The root window still names this window as active, so the caption is asked of a window that
    // no longer exists.
    windowManager.destroyWindow(untitled);
    EXPECT_EQ(sources.foregroundWindowCaption(), QString());

    // Here the property is present but holds no window; further down it is missing altogether.
    windowManager.setActiveWindow(XCB_WINDOW_NONE);
    EXPECT_EQ(sources.foregroundWindowCaption(), QString());

    windowManager.clearActiveWindow();
    EXPECT_EQ(sources.foregroundWindowCaption(), QString());
}

TEST_F(X11ClipboardTest, RunningProcessesListXclip)
{
    Xclip xclip("UTF8_STRING", "x");
    // The process may need a moment to appear under its own name after the start.
    EXPECT_TRUE(waitUntil([&] { return sources.runningProcesses().contains("xclip"); }));
}

} // namespace
