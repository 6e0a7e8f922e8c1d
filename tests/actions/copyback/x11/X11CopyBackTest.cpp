/*
 * Copies items back to the real X11 clipboard and reads them with xclip, so the checks see the
 * bytes that a separate program receives. An X11 selection is served by its owner on request, so
 * the reader helper keeps this process's event loop turning while xclip waits for its answer. The
 * first test walks a table of items of different kinds and compares the bytes read for each listed
 * type. The second follows a copied URI list to the stored file and copies that file, as a paste
 * would.
 */
#include "../CopyBackFixture.h"

#include "capture/Recognition.h"
#include "platform/HtmlClipboardFormat.h"
#include "platform/linux/X11Clipboard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Another program reading the clipboard: xclip, while this program answers its requests.
QByteArray readWithXclip(const QString &type)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", type});
    // Bounds the whole loop, not a single wait: an answer that never comes ends as a test failure
    // with empty bytes, not as a hang.
    QDeadlineTimer deadline(10000);
    // processEvents may see xclip end, after which waitForFinished() answers false.
    while (xclip.state() != QProcess::NotRunning && !xclip.waitForFinished(5)) {
        // The requests of xclip arrive as X events of this process. Without this call they would
        // stay unanswered until the deadline.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (deadline.hasExpired()) {
            xclip.kill();
            // Waits for the killed process to end, so the local QProcess is not destroyed while it
            // still runs.
            xclip.waitForFinished();
            ADD_FAILURE() << "xclip did not finish reading " << type.toStdString();
            return {};
        }
    }
    return xclip.readAllStandardOutput();
}

class X11CopyBackTest : public CopyBackFixture<X11Clipboard>
{
protected:
    // Other Qt platforms such as offscreen keep their clipboard inside the process, where xclip
    // cannot see it. A fatal failure here also skips the test body.
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run on an X server"; }
};

struct ReadCase
{
    const char *name;
    // Called inside the loop, so an item is added only when its own case begins.
    std::function<qint64()> makeItem;
    QList<std::pair<QString, QByteArray>> reads; // what xclip reads for each type
};

TEST_F(X11CopyBackTest, AnotherProgramReadsEachFormatOfACopyBack)
{
    settings.write(SettingKeys::GraphicsStore, 1);
    const QString rtf = QStringLiteral("{\\rtf1\\ansi Rich \\b words\\b0\\par}\r\n");
    const QString html = ReadHtmlBlock(buildHtmlFormatBlock(QString::fromUtf8("<p>Grüße <b>é</b></p>"), QString()));
    // Stored text loses its last line break and gets plain line feeds: "one\r\nzwei ü\r\n" is read
    // as "one\nzwei ü". The literals are split after \x9F because a hex escape would swallow the
    // "e" behind it.
    const ReadCase cases[] = {
        {"text",
         [this] { return addItem(ctText, "one", QString::fromUtf8("one\r\nzwei ü\r\n")); },
         {{"UTF8_STRING", "one\nzwei \xC3\xBC"}, {"text/plain", "one\nzwei \xC3\xBC"}}},
        {"html",
         [&] { return addItem(ctHTML, "Grüße", html); },
         {{"text/html",
           "<p>Gr\xC3\xBC\xC3\x9F"
           "e <b>\xC3\xA9</b></p>"},
          {"UTF8_STRING",
           "Gr\xC3\xBC\xC3\x9F"
           "e \xC3\xA9"}}},
        {"rich text",
         [&] { return addItem(ctRichText, "Rich words", rtf); },
         {{"text/rtf", rtf.toUtf8()}, {"application/rtf", rtf.toUtf8()}, {"UTF8_STRING", "Rich words"}}},
        {"picture", [this] { return addStoredFile("image1.png", pngBytes(), ctPicture); }, {{"image/png", pngBytes()}}},
        {"file",
         [this] { return addStoredFile("a report.txt", "numbers"); },
         {{"text/uri-list", QUrl::fromLocalFile(folders.dataFolder + "a report.txt").toEncoded() + "\r\n"},
          {"x-special/gnome-copied-files",
           "copy\n" + QUrl::fromLocalFile(folders.dataFolder + "a report.txt").toEncoded()}}},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = c.makeItem();
        const int items = table.count();
        ASSERT_EQ(copyBack.CopyItemToClipboard(id, false).outcome, CopyBackResult::Outcome::Copied);
        const QString targets = QString::fromUtf8(readWithXclip(QStringLiteral("TARGETS")));
        for (const auto &[type, bytes] : c.reads) {
            EXPECT_TRUE(targets.contains(type)) << type.toStdString() << " not in " << targets.toStdString();
            EXPECT_EQ(readWithXclip(type), bytes) << type.toStdString();
        }
        EXPECT_EQ(table.count(), items);
        EXPECT_EQ(row(id).timesUsed, 1);
    }
}

TEST_F(X11CopyBackTest, AFileManagerPastingTheUriListRecreatesTheStoredFile)
{
    // The length is given because the bytes hold a zero: 6 + 1 + 4 + 1 = 12. Without it the array
    // would end after "binary".
    const QByteArray bytes("binary\0data\xFF", 12);
    const qint64 id = addStoredFile(QString::fromUtf8("Bericht März.bin"), bytes);
    ASSERT_EQ(copyBack.CopyItemToClipboard(id, false).outcome, CopyBackResult::Outcome::Copied);

    const QList<QByteArray> lines = readWithXclip(QStringLiteral("text/uri-list")).split('\n');
    ASSERT_FALSE(lines.isEmpty());
    // Lines of a URI list end in "\r\n", so splitting at "\n" leaves a "\r" for trimmed() to
    // remove.
    const QUrl url = QUrl::fromEncoded(lines.first().trimmed());
    ASSERT_TRUE(url.isLocalFile()) << lines.first().toStdString();
    QTemporaryDir pasteFolder;
    const QString pasted = pasteFolder.path() + QLatin1Char('/') + QFileInfo(url.toLocalFile()).fileName();
    ASSERT_TRUE(QFile::copy(url.toLocalFile(), pasted));
    EXPECT_EQ(QFileInfo(pasted).fileName(), QString::fromUtf8("Bericht März.bin"));
    EXPECT_EQ(TestEnvironment::readFile(pasted), bytes);
}

} // namespace
