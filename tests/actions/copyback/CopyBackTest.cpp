/*
 * Copies stored items back to a fake clipboard and checks which formats arrive, what outcome is
 * returned and how the item's use count moves. The fixture joins the clipboard's change signal to
 * the capture dispatcher, so writing to the clipboard can also reach the capture, and the tests
 * watch the row count to see that the program's own copy is not stored a second time. Items go
 * straight into the table, with real files in the data folder where a case needs them. Settings,
 * prompter, clipboard and table are shared by the cases within a test, so the loops take their
 * starting counts anew for each case.
 */
#include "CopyBackFixture.h"

#include "capture/Recognition.h"
#include "capture/ZipFolder.h"
#include "platform/HtmlClipboardFormat.h"
#include "platform/fake/FakeClipboard.h"
#include "store/ItemFiles.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QUrl>

#include <zip.h>

#include <gtest/gtest.h>

namespace {

using Outcome = CopyBackResult::Outcome;
using Formats = QList<std::pair<QString, QByteArray>>;

class CopyBackTest : public CopyBackFixture<FakeClipboard>
{
protected:
    // The encoded URL turns a space in a path into %20, and even a single entry is ended with CR
    // LF.
    QByteArray uriList(const QString &path) const { return QUrl::fromLocalFile(path).toEncoded() + "\r\n"; }
    // Here the word "copy" stands on the first line and the URL follows without a line break at
    // the end, unlike the URI list.
    QByteArray copiedFiles(const QString &path) const { return "copy\n" + QUrl::fromLocalFile(path).toEncoded(); }

    // Checks the exact set of formats: one too many fails just as one too few does.
    void expectWritten(const Formats &formats)
    {
        QStringList expected;
        for (const auto &[type, bytes] : formats) {
            expected << type;
            // A format that was not written reads as an empty array, so it fails here with its
            // type named and again in the comparison of the lists.
            EXPECT_EQ(clipboard.written.value(type), bytes) << type.toStdString();
        }
        QStringList written = clipboard.written.keys();
        // Both lists are sorted, so a case may name its formats in whatever order reads best.
        written.sort();
        expected.sort();
        EXPECT_EQ(written, expected);
    }
};

// Items and expected formats are given as functions because they depend on files and rows that
// come into being only when the case runs.
struct CopyCase
{
    const char *name;
    std::function<qint64()> makeItem;
    QString copiedAs;
    std::function<Formats()> formats;
};

TEST_F(CopyBackTest, EveryKindOfItemGoesBackInItsOwnFormatsAndIsNotKeptAgain)
{
    settings.write(SettingKeys::GraphicsStore, 1); // pictures as pictures, without asking
    QTemporaryDir outside;
    // The folder is really created, outside the data folder, so that the caption in the case below
    // names something that exists on disk.
    const QString folderPath = outside.path() + QStringLiteral("/Projects");
    QDir().mkpath(folderPath);
    // The content comes from building a clipboard block and reading it back with the program's own
    // functions, so it has the form those functions produce.
    const QString htmlItem = ReadHtmlBlock(buildHtmlFormatBlock(QString::fromUtf8("<p>Grüße <b>é</b></p>"), QString()));
    const QString rtf = QStringLiteral("{\\rtf1\\ansi Rich \\b words\\b0\\par}\r\n");

    const CopyCase cases[] = {
        {"text: CR LF back to LF, without the line break keeping added",
         [this] { return addItem(ctText, "one", "one\r\ntwo\r\n"); }, "text",
         [] {
             // Ten characters become seven: each CR LF turns into LF, and the break after "two" is
             // dropped.
             return Formats{{"text/plain", "one\ntwo"}};
         }},
        {"link", [this] { return addItem(ctLink, "https://example.org/x", "https://example.org/x\r\n"); }, "text",
         [] {
             return Formats{{"text/plain", "https://example.org/x"}};
         }},
        {"address with a name",
         [this] { return addItem(ctLink, "Ann <ann@example.org>", "Ann <ann@example.org>\r\n"); }, "text",
         [] {
             return Formats{{"text/plain", "Ann <ann@example.org>"}};
         }},
        {"text whose caption names a folder: the folder's path only",
         [&] { return addItem(ctText, folderPath, folderPath + "\r\nmore words\r\n"); }, "text",
         [&] {
             // The second line of the content, "more words", must not reach the clipboard.
             return Formats{{"text/plain", folderPath.toUtf8()}};
         }},
        {"html with its text", [&] { return addItem(ctHTML, "Grüße", htmlItem); }, "html",
         [] {
             // The literals are split after \x9F because the "e" that follows is a hexadecimal
             // digit and would be read as part of the escape.
             return Formats{{"text/html",
                             "<p>Gr\xC3\xBC\xC3\x9F"
                             "e <b>\xC3\xA9</b></p>"},
                            {"text/plain",
                             "Gr\xC3\xBC\xC3\x9F"
                             "e \xC3\xA9"}};
         }},
        {"rich text with its text", [&] { return addItem(ctRichText, "Rich words", rtf); }, "rich text",
         [&] {
             // The same bytes are offered under both RTF type names. The plain text equals the
             // caption and also the words left without the RTF control codes, so this case does
             // not tell the two sources apart.
             return Formats{
                 {"text/rtf", rtf.toUtf8()}, {"application/rtf", rtf.toUtf8()}, {"text/plain", "Rich words"}};
         }},
        {"stored file", [this] { return addStoredFile("report.txt", "numbers"); }, "file",
         [this] {
             const QString path = folders.dataFolder + "report.txt";
             return Formats{{"text/uri-list", uriList(path)}, {"x-special/gnome-copied-files", copiedFiles(path)}};
         }},
        {"stored document, whatever the preview showed", [this] { return addStoredFile("Letter.docx", "PK", 8); },
         "file",
         [this] {
             const QString path = folders.dataFolder + "Letter.docx";
             return Formats{{"text/uri-list", uriList(path)}, {"x-special/gnome-copied-files", copiedFiles(path)}};
         }},
        {"stored folder",
         [this] {
             TestEnvironment::writeFile(folders.dataFolder + "My Folder/inner.txt", "x");
             return addItem(ctFolder, "My Folder");
         },
         "file",
         [this] {
             // The space in the name makes this the case where the expected URL has to be
             // percent-encoded.
             const QString path = folders.dataFolder + "My Folder";
             return Formats{{"text/uri-list", uriList(path)}, {"x-special/gnome-copied-files", copiedFiles(path)}};
         }},
        {"picture: its PNG bytes as they are", [this] { return addStoredFile("image1.png", pngBytes(), ctPicture); },
         "picture",
         [] {
             return Formats{{"image/png", pngBytes()}};
         }},
    };
    for (const CopyCase &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = c.makeItem();
        // Counted after makeItem, which appends a row itself; from here on the number must stay
        // the same.
        const int itemsBefore = table.count();
        const qint64 usedBefore = row(id).timesUsed;
        // Emptied so that an id left by the case before cannot satisfy the check below.
        views.lastCopied.clear();

        const CopyBackResult result = copyBack.CopyItemToClipboard(id, false);
        EXPECT_EQ(result.outcome, Outcome::Copied);
        EXPECT_EQ(result.copiedAs, c.copiedAs);
        expectWritten(c.formats());
        EXPECT_EQ(table.count(), itemsBefore) << "the program's own copy was kept";
        EXPECT_EQ(row(id).timesUsed, usedBefore + 1) << "one copy, one use";
        // With an empty list the index is -1, for which value() returns a default, so a missing
        // notification fails the check instead of reading out of bounds.
        EXPECT_EQ(views.lastCopied.value(views.lastCopied.size() - 1), id);
        // The flag marks a copy as the program's own, so it has to be down again once the copy
        // back is finished.
        EXPECT_FALSE(dispatcher.CopyFromWithin);
    }
    EXPECT_TRUE(prompter.questions.isEmpty());
}

TEST_F(CopyBackTest, PictureOrFileFollowsTheSettingTheQuestionOrTheApplicationInFront)
{
    // This call makes the row and an empty file; the block below then writes a real JPEG over that
    // file.
    const qint64 id = addStoredFile("photo.jpg", QByteArray(), ctPicture);
    {
        QImage jpeg(6, 6, QImage::Format_RGB32);
        jpeg.fill(Qt::blue);
        ASSERT_TRUE(jpeg.save(folders.dataFolder + "photo.jpg", "JPG"));
    }
    const QByteArray fileDrop = QUrl::fromLocalFile(folders.dataFolder + "photo.jpg").toEncoded() + "\r\n";
    // The cases show the order of decision: a setting of 1 or 2 settles it, while 0 leads to the
    // question, or from the quick menu to the executable in front without a question.
    struct Case
    {
        const char *name;
        int graphicsStore;
        QList<Prompter::Button> answers;
        bool quickMenu;
        QString foreground;
        QString expected; // "picture", "file" or "" for nothing copied
    };
    const Case cases[] = {
        {"setting: image", 1, {}, false, {}, "picture"},
        {"setting: file", 2, {}, false, {}, "file"},
        {"asked: Yes", 0, {Prompter::Button::Yes}, false, {}, "picture"},
        {"asked: No", 0, {Prompter::Button::No}, false, {}, "file"},
        {"asked: Cancel", 0, {Prompter::Button::Cancel}, false, {}, ""},
        {"quick menu over an editor", 0, {}, true, "GIMP-2.10", "picture"},
        {"quick menu over the file manager", 0, {}, true, "nautilus", "file"},
        {"quick menu over another file manager", 0, {}, true, "Thunar", "file"},
        {"quick menu without a window in front", 0, {}, true, "", "file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.write(SettingKeys::GraphicsStore, c.graphicsStore);
        prompter.questions.clear();
        // Answers are queued before the call because the question is asked and answered while the
        // copy runs.
        for (const Prompter::Button answer : c.answers)
            prompter.answers.enqueue(answer);
        sources.foregroundExecutable = c.foreground;
        clipboard.written.clear();
        const int writes = clipboard.writes;
        const qint64 used = row(id).timesUsed;

        const CopyBackResult result = copyBack.CopyItemToClipboard(id, c.quickMenu);
        // Must stop the test on a mismatch, since constFirst() below needs at least one question.
        ASSERT_EQ(prompter.questions.size(), c.answers.size());
        if (!c.answers.isEmpty())
            EXPECT_EQ(prompter.questions.constFirst(),
                      "Click \"Yes\" to copy as an image, \"No\" to copy as a file or "
                      "\"Cancel\" to cancel the operation");
        // Cancel has to leave both counters alone: no write to the clipboard and no use added to
        // the item.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(result.outcome, Outcome::Cancelled);
            EXPECT_EQ(clipboard.writes, writes);
            EXPECT_EQ(row(id).timesUsed, used);
            continue;
        }
        EXPECT_EQ(result.copiedAs, c.expected);
        EXPECT_EQ(row(id).timesUsed, used + 1);
        if (c.expected == "picture") {
            EXPECT_EQ(clipboard.written.keys(), QStringList{"image/png"});
            // The JPEG arrives as PNG. JPEG is lossy, so pure blue may come back slightly off, and
            // the check accepts blue above 240 and red below 16 instead of exact values.
            const QRgb pixel = QImage::fromData(clipboard.written.value("image/png")).pixel(3, 3);
            EXPECT_TRUE(qBlue(pixel) > 240 && qRed(pixel) < 16) << std::hex << pixel;
        } else {
            EXPECT_EQ(clipboard.written.value("text/uri-list"), fileDrop);
        }
    }
}

// A folder archive with names that try to leave the folder they are unpacked into.
void writeHostileArchive(const QString &path)
{
    int error = 0;
    // The two flags together give an empty archive whether or not the path already exists.
    zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    const auto add = [&](const char *name, const char *text) {
        // The last argument 0 leaves the text with the caller. The library reads it only at
        // zip_close, which is fine here because string literals live for the whole run.
        zip_source_t *source = zip_source_buffer(archive, text, strlen(text), 0);
        ASSERT_GE(zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8), 0) << name;
    };
    add("good.txt", "good");
    add("sub/inner.txt", "inner");
    add("../escaped.txt", "evil");
    // One step down and three up ends two levels above the folder it starts from, so checking only
    // the first ".." would not catch it.
    add("sub/../../../escaped-too.txt", "evil");
    add("/absolute.txt", "evil");
    // The archive is written to disk only by this call, so its result is checked too.
    ASSERT_EQ(zip_close(archive), 0);
}

TEST_F(CopyBackTest, ZippedItemsAreUnpackedIntoTheUnzipFolderAndNoNameEscapesIt)
{
    settings.write(SettingKeys::ZipFolder, true);
    // A leftover file that the next copy has to clear away before it unpacks.
    TestEnvironment::writeFile(folders.unzipFolder + "left from the last copy.txt", "old");

    // A file kept zipped.
    TestEnvironment::writeFile(folders.dataFolder + "notes.txt", "zipped words");
    ZipStoredFile(folders.dataFolder, folders.dataFolder + "notes.txt");
    // With the plain file gone, the words read below can only have come out of the archive.
    ASSERT_FALSE(QFileInfo::exists(folders.dataFolder + "notes.txt"));
    const qint64 file = addItem(ctFile, "notes.txt");
    ASSERT_EQ(copyBack.CopyItemToClipboard(file, false).outcome, Outcome::Copied);
    EXPECT_EQ(TestEnvironment::readFile(folders.unzipFolder + "notes.txt"), "zipped words");
    EXPECT_FALSE(QFileInfo::exists(folders.unzipFolder + "left from the last copy.txt"));
    EXPECT_EQ(clipboard.written.value("text/uri-list"),
              QUrl::fromLocalFile(folders.unzipFolder + "notes.txt").toEncoded() + "\r\n");

    // A folder kept zipped, whose archive tries to write outside.
    writeHostileArchive(folders.dataFolder + zippedFolderName("Album"));
    const qint64 folder = addItem(ctFolder, "Album");
    ASSERT_EQ(copyBack.CopyItemToClipboard(folder, false).outcome, Outcome::Copied);
    const QString unpacked = folders.unzipFolder + "Album";
    EXPECT_EQ(TestEnvironment::readFile(unpacked + "/good.txt"), "good");
    EXPECT_EQ(TestEnvironment::readFile(unpacked + "/sub/inner.txt"), "inner");
    EXPECT_FALSE(QFileInfo::exists(folders.unzipFolder + "notes.txt")) << "the unzip folder holds the last copy only";
    // The whole test root is searched, not just the unzip folder, because an escaping name could
    // land in a folder above it.
    QStringList everything;
    for (QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        everything << it.next();
    for (const QString &path : everything)
        EXPECT_FALSE(path.contains("escaped") || path.endsWith("absolute.txt")) << path.toStdString();
    // An absolute name taken literally would land at the top of the file system, which the search
    // of the test root does not cover.
    EXPECT_FALSE(QFileInfo::exists("/absolute.txt"));
    EXPECT_EQ(clipboard.written.value("x-special/gnome-copied-files"),
              "copy\n" + QUrl::fromLocalFile(unpacked).toEncoded());
}

TEST_F(CopyBackTest, AMissingOrUnsafeStoredCopyLeavesClipboardAndItemAlone)
{
    clipboard.setText("what the user copied");
    // Taken after setText, so that only writes by the copy back would change it.
    const int writes = clipboard.writes;
    for (const QString &caption :
         {QStringLiteral("gone.txt"), QStringLiteral("../outside.txt"), QStringLiteral("gone.png")}) {
        SCOPED_TRACE(caption.toStdString());
        TestEnvironment::writeFile(root.path() + "/outside.txt", "not ours");
        const qint64 id = addItem(ctFile, caption);
        settings.write(SettingKeys::GraphicsStore, 1);
        EXPECT_EQ(copyBack.CopyItemToClipboard(id, false).outcome, Outcome::NoStoredCopy);
        EXPECT_EQ(clipboard.writes, writes);
        EXPECT_EQ(row(id).timesUsed, 0);
        EXPECT_FALSE(dispatcher.CopyFromWithin);
    }
    // An unknown id has its own outcome, distinct from an item whose file cannot be used.
    EXPECT_EQ(copyBack.CopyItemToClipboard(9999, false).outcome, Outcome::NoItem);
}

TEST_F(CopyBackTest, ACopyBackWhileCaptureIsOffDoesNotSwallowTheNextForeignCopy)
{
    const QString block = ReadHtmlBlock(buildHtmlFormatBlock(QStringLiteral("<i>ours</i>"), QString()));
    const qint64 id = addItem(ctHTML, "ours", block);
    // Capture is off during the copy back, so it cannot be relied on to lower the flag for the
    // program's own copy. Were the flag still up afterwards, the foreign copy below would be
    // mistaken for that copy.
    dispatcher.setActive(false);
    ASSERT_EQ(copyBack.CopyItemToClipboard(id, false).outcome, Outcome::Copied);
    EXPECT_EQ(row(id).timesUsed, 1);
    dispatcher.setActive(true);

    ClipboardSnapshot foreign;
    foreign.hasHtml = true;
    foreign.htmlFormat = buildHtmlFormatBlock(QStringLiteral("<i>theirs</i>"), QString());
    clipboard.set(foreign);
    // Two rows are expected, ours and theirs; stopping here also protects the access to row 1
    // below.
    ASSERT_EQ(table.count(), 2) << "a browser's copy after the copy back was not kept";
    EXPECT_EQ(table.at(1).contentType, ctHTML);
}

} // namespace
