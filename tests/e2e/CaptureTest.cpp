/*
 * Puts text, links, files, formatted text and pictures on the clipboard of the running program, or
 * adds them by command line, and checks which items it keeps and what it records about them. A
 * copy is noticed and stored some time after it is made, so the tests wait for an item count or a
 * field to reach a value before they check. To show that something is not kept, they make a
 * further copy that is kept and look at what arrived, or pause and read the list again. Settings
 * are changed while the program runs and apply to the copies that follow.
 */
#include "StartedProgramTest.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {
const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");
const QString general = QStringLiteral("General Settings");

// The newest item stands last. An empty list gives an empty object, whose fields read as empty
// text or 0, so that a check after a wait that ran out fails instead of reading past the end.
QJsonObject lastItem(const QJsonArray &items)
{
    return items.isEmpty() ? QJsonObject() : items.last().toObject();
}

// The real program on a fresh home folder, its help item already added so the lists hold
// only what the test copies.
class CaptureTest : public StartedProgramTest
{
protected:
    // Changes a setting through the program every 100 ms until done holds (asked every
    // tenth time) or the time is up; returns the slowest answer.
    qint64 slowestAnswerUntil(const std::function<bool()> &done, int timeoutMs)
    {
        // One clock limits the whole run and a second one, started anew for each probe, times a
        // single answer. Running out of time is not reported, so a caller that needs the condition
        // to hold has to check it afterwards.
        QElapsedTimer clock;
        clock.start();
        qint64 slowestMs = 0;
        bool finished = false;
        // Counting from 1 puts the first call of done at the tenth probe, after at least a second;
        // from 0 it would come at once.
        for (int probe = 1; !finished && clock.elapsed() < timeoutMs; ++probe) {
            QElapsedTimer answer;
            answer.start();
            program.setSetting(general, QStringLiteral("ClippedTextSize"), QStringLiteral("10"));
            // Taken before the pause and before done(), so neither of them counts towards the
            // slowest answer.
            slowestMs = std::max(slowestMs, answer.elapsed());
            QThread::msleep(100);
            if (probe % 10 == 0)
                finished = done();
        }
        return slowestMs;
    }
};

TEST_F(CaptureTest, TextLinksAndAddressesFollowTheSettings)
{
    program.copyWithXclip(QStringLiteral("text/plain"), "  Hello from xclip\nsecond line \n");
    // The row is written before the pass marks it as used.
    QJsonArray items = program.waitForItems([](const QJsonArray &list) {
        // Waiting for the count of items alone could return the row while its TimesUsed is still
        // 0.
        return list.size() == 1 && list[0].toObject().value(QStringLiteral("TimesUsed")).toInt() == 1;
    });
    ASSERT_EQ(items.size(), 1);
    QJsonObject text = items[0].toObject();
    // The caption is the first line without its leading blanks.
    EXPECT_EQ(text.value(QStringLiteral("Caption")).toString(), QStringLiteral("Hello from xclip"));
    // The stored text has lost the blanks at both ends, has CR LF for each line break and ends
    // with exactly one break.
    EXPECT_EQ(text.value(QStringLiteral("TheContent")).toString(),
              QStringLiteral("Hello from xclip\r\nsecond line\r\n"));
    EXPECT_EQ(text.value(QStringLiteral("ContentType")).toInt(), 0);
    EXPECT_EQ(text.value(QStringLiteral("ApplicationName")).toString(), QStringLiteral("xclip"));
    EXPECT_EQ(text.value(QStringLiteral("TimesUsed")).toInt(), 1);
    // Sizes are in units of 1024 bytes: "Hello from xclip" is 16 characters and "second line" 11,
    // each with a 2 character break, so 18 + 13 = 31.
    EXPECT_DOUBLE_EQ(text.value(QStringLiteral("ItemSize")).toDouble(), 31 / 1024.0);

    // The same text again only marks the item as used.
    program.copyWithXclip(QStringLiteral("text/plain"), "Hello from xclip\r\nsecond line");
    // This copy differs in its bytes from the first one, having no outer blanks, CR LF inside and
    // no break at the end. Both come to the same stored text, so the item's TimesUsed goes from 1
    // to 2 and no second row appears.
    items = program.waitForItems([](const QJsonArray &list) {
        return list.size() == 1 && list[0].toObject().value(QStringLiteral("TimesUsed")).toInt() == 2;
    });
    EXPECT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toObject().value(QStringLiteral("TimesUsed")).toInt(), 2);

    program.copyWithXclip(QStringLiteral("text/plain"), "https://example.org/page");
    items = program.waitForCount(2);
    // A link has a content type of its own, 4, where ordinary text has 0.
    EXPECT_EQ(lastItem(items).value(QStringLiteral("ContentType")).toInt(), 4);

    program.setSetting(general, QStringLiteral("CopyEmails"), QStringLiteral("0"));
    program.copyWithXclip(QStringLiteral("text/plain"), "someone@example.org");
    // The third item has to be this text; were the address kept, it would take that place.
    program.copyWithXclip(QStringLiteral("text/plain"), "after the address");
    items = program.waitForCount(3);
    EXPECT_EQ(lastItem(items).value(QStringLiteral("Caption")).toString(), QStringLiteral("after the address"));
    EXPECT_TRUE(
        RunningProgram::itemWhere(items, QStringLiteral("Caption"), QStringLiteral("someone@example.org")).isEmpty());

    // xclip on the exclusion list: nothing it copies is kept.
    program.setSetting(general, QStringLiteral("AppsNotToStore"), QStringLiteral("xclip"));
    program.copyWithXclip(QStringLiteral("text/plain"), "excluded text");
    // The exclusion is lifted before the next copy, which also comes from another process, so the
    // fourth item can only be the text offered below.
    program.setSetting(general, QStringLiteral("AppsNotToStore"), QString());
    program.offer({{QStringLiteral("text/plain"), "kept after the exclusion"}});
    items = program.waitForCount(4);
    EXPECT_TRUE(RunningProgram::itemWhere(items, QStringLiteral("Caption"), QStringLiteral("excluded text")).isEmpty());
    EXPECT_EQ(lastItem(items).value(QStringLiteral("ApplicationName")).toString(), QStringLiteral("tucklo_offer"));
}

TEST_F(CaptureTest, ACommandLineToolThatForksIsNamedAndCanBeExcluded)
{
    // xclip goes on serving the clipboard from a forked child after the command itself has
    // returned, and the item still has to carry the name of the tool.
    program.copyWithForkingXclip("piped into xclip");
    QJsonArray items = program.waitForCount(1);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(lastItem(items).value(QStringLiteral("Caption")).toString(), QStringLiteral("piped into xclip"));
    EXPECT_EQ(lastItem(items).value(QStringLiteral("ApplicationName")).toString(), QStringLiteral("xclip"));

    // The exclusion list takes the same name that was recorded as ApplicationName above.
    program.setSetting(general, QStringLiteral("AppsNotToStore"), QStringLiteral("xclip"));
    program.copyWithForkingXclip("excluded pipe");
    QThread::msleep(1500); // the pass over the excluded copy runs before the next change
    program.offer({{QStringLiteral("text/plain"), "offered after the pipe"}});
    items = program.waitForCount(2);
    EXPECT_TRUE(RunningProgram::itemWhere(items, QStringLiteral("Caption"), QStringLiteral("excluded pipe")).isEmpty());
    EXPECT_EQ(lastItem(items).value(QStringLiteral("Caption")).toString(), QStringLiteral("offered after the pipe"));
}

TEST_F(CaptureTest, TextMarkedAsAPasswordIsNeverKept)
{
    // This extra type with the value "secret" is the KDE convention by which password managers ask
    // clipboard tools not to keep a copy.
    program.offer({{QStringLiteral("text/plain"), "correct horse battery staple"},
                   {QStringLiteral("x-kde-passwordManagerHint"), "secret"}});
    // Gives the program time to look at the marked text; offered at once, the next text could
    // replace it unseen and the test would prove nothing.
    QThread::msleep(1500);
    program.offer({{QStringLiteral("text/plain"), "after the password"}});
    QJsonArray items = program.waitForCount(1);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(lastItem(items).value(QStringLiteral("Caption")).toString(), QStringLiteral("after the password"));

    // The same text offered without the mark is an ordinary copy.
    program.offer({{QStringLiteral("text/plain"), "correct horse battery staple"}});
    items = program.waitForCount(2);
    EXPECT_EQ(lastItem(items).value(QStringLiteral("Caption")).toString(),
              QStringLiteral("correct horse battery staple"));
}

TEST_F(CaptureTest, AFileManagersCopyMakesOneFileItemPerPathAndNoText)
{
    const QString folder = program.home() + QStringLiteral("/copied/");
    // The folder holds a file of its own, beach.txt, which must not become an item: only the two
    // copied paths count.
    QDir().mkpath(folder + QStringLiteral("Fotos"));
    QFile note(folder + QStringLiteral("note one.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("a note");
    note.close();
    QFile photo(folder + QStringLiteral("Fotos/beach.txt"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("sand");
    photo.close();
    const QStringList paths = {folder + QStringLiteral("note one.txt"), folder + QStringLiteral("Fotos")};
    // The addresses are percent-encoded, so the blank in "note one.txt" becomes %20, and each one
    // ends in CR LF as the text/uri-list type demands.
    QByteArray uris;
    for (const QString &path : paths)
        uris += QUrl::fromLocalFile(path).toEncoded() + "\r\n";

    // The same two paths in the three forms a file manager offers. The GNOME form starts with the
    // word copy and separates the addresses with a plain line feed, with none after the last,
    // hence the trimming. The plain text form is the one that could wrongly yield a third item.
    program.offer({{QStringLiteral("x-special/gnome-copied-files"), "copy\n" + uris.trimmed().replace("\r\n", "\n")},
                   {QStringLiteral("text/uri-list"), uris},
                   {QStringLiteral("text/plain"), paths.join(QLatin1Char('\n')).toUtf8()}});
    QJsonArray items = program.waitForCount(2);
    QThread::msleep(1000); // a text item would follow the files in the same pass
    items = program.items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toObject().value(QStringLiteral("Caption")).toString(), QStringLiteral("note one.txt"));
    EXPECT_EQ(items[1].toObject().value(QStringLiteral("Caption")).toString(), QStringLiteral("Fotos"));
    // Content type 2 marks a folder.
    EXPECT_EQ(items[1].toObject().value(QStringLiteral("ContentType")).toInt(), 2);
}

// Reading the offer, writing the item to the disk and folding it into the container all
// run off the window's thread; the program answers commands throughout.
TEST_F(CaptureTest, TheWindowStaysResponsiveWhileAVeryLargeTextIsKept)
{
    // 50 << 20 is 52,428,800 bytes, or 50 MiB. The loop adds whole numbered lines until that size
    // is reached, so the text ends slightly above it.
    QByteArray text;
    text.reserve(50 << 20);
    for (int line = 0; text.size() < (50 << 20); ++line)
        text += "line " + QByteArray::number(line) + " of a very large copy, with some words after the number\n";
    program.offer({{QStringLiteral("text/plain"), text}});

    // The program answers a command at once while it reads and keeps the copy.
    const qint64 slowestAnswerMs = slowestAnswerUntil([this] { return program.items().size() == 1; }, 90000);
    // The probing above stops silently after 90 seconds, so the item is waited for once more and
    // its arrival asserted separately.
    const QJsonArray items = program.waitForCount(1, 60000);
    ASSERT_EQ(items.size(), 1);
    // 50 * 1024 units of 1024 bytes are the 50 MiB offered. The stored text is larger still, as
    // each line feed becomes CR LF.
    EXPECT_GT(lastItem(items).value(QStringLiteral("ItemSize")).toDouble(), 50 * 1024);
    EXPECT_LT(slowestAnswerMs, 1000);
}

TEST_F(CaptureTest, AHugeUnbrokenLineNeverHoldsUpTheProgram)
{
    // No break anywhere: laid out at word boundaries, one megabyte took minutes.
    program.offer({{QStringLiteral("text/plain"), QByteArray(5 << 20, 'x')}});
    // The answers are timed while the 5 MiB line is taken in; the assertion after it makes sure
    // that the line was really kept and not just dropped quickly.
    EXPECT_LT(slowestAnswerUntil([this] { return program.items().size() == 1; }, 60000), 1000);
    ASSERT_EQ(program.waitForCount(1).size(), 1);

    // Newest at the next start, it is shown at once too.
    program.terminate();
    // The first process must be gone before the next start, or two programs would share one home
    // folder.
    ASSERT_EQ(program.waitForExit(), 0);
    program.start();
    ASSERT_FALSE(program.waitForWindow(mainWindowTitle).isEmpty());
    QElapsedTimer clock;
    clock.start();
    // Here the condition is only a clock: the program is probed for at least 3 seconds after its
    // window appeared, checked at every tenth probe, with 10 seconds as the upper limit.
    EXPECT_LT(slowestAnswerUntil([&clock] { return clock.elapsed() > 3000; }, 10000), 1000);
}

TEST_F(CaptureTest, HtmlWithTextIsKeptAsTheHtmlStoreSettingSays)
{
    // Offers the same words as HTML and as plain text. Each call below uses other words, because a
    // repeated text would only raise TimesUsed and add no item.
    const auto offerPage = [this](const QByteArray &words) {
        program.offer({{QStringLiteral("text/html"), "<meta charset=\"utf-8\"><b>" + words + "</b> in bold"},
                       {QStringLiteral("text/plain"), words + " in bold"}});
    };

    program.setSetting(general, QStringLiteral("HTMLStore"), QStringLiteral("0"));
    offerPage("Only html");
    QJsonArray items = program.waitForCount(1);
    // With 0 only the HTML item, type 5, is kept, and its caption shows the words without the
    // tags.
    EXPECT_EQ(lastItem(items).value(QStringLiteral("ContentType")).toInt(), 5);
    EXPECT_EQ(lastItem(items).value(QStringLiteral("Caption")).toString(), QStringLiteral("Only html in bold"));
    // The page was offered without this marker. It belongs to the header of the Windows HTML
    // clipboard format, so the program wraps the HTML in that format before storing it.
    EXPECT_TRUE(
        lastItem(items).value(QStringLiteral("TheContent")).toString().contains(QStringLiteral("StartFragment:")));

    program.setSetting(general, QStringLiteral("HTMLStore"), QStringLiteral("1"));
    offerPage("Only text");
    items = program.waitForCount(2);
    EXPECT_EQ(lastItem(items).value(QStringLiteral("ContentType")).toInt(), 0);
    // Plain text copied without HTML reaches 1 here, as the first test shows; text that came along
    // with HTML stays at 0.
    EXPECT_EQ(lastItem(items).value(QStringLiteral("TimesUsed")).toInt(), 0) << "the HTML branch set the skip mark";

    program.setSetting(general, QStringLiteral("HTMLStore"), QStringLiteral("2"));
    offerPage("Both kinds");
    // With 2 one copy adds two items, taking the count from 2 to 4, the HTML before the text.
    items = program.waitForCount(4);
    EXPECT_EQ(items[2].toObject().value(QStringLiteral("ContentType")).toInt(), 5);
    EXPECT_EQ(items[3].toObject().value(QStringLiteral("ContentType")).toInt(), 0);
}

TEST_F(CaptureTest, RichTextWithTextIsKeptOnlyAsRichText)
{
    program.offer({{QStringLiteral("text/rtf"),
                    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Formatted \\b words\\b0\\par second\\par}"},
                   {QStringLiteral("text/plain"), "Formatted words\nsecond"}});
    const QJsonArray items = program.waitForCount(1);
    ASSERT_EQ(items.size(), 1);
    // Type 6 is rich text. Its caption is the first paragraph, up to \par, with the control words
    // removed.
    EXPECT_EQ(lastItem(items).value(QStringLiteral("ContentType")).toInt(), 6);
    EXPECT_EQ(lastItem(items).value(QStringLiteral("Caption")).toString(), QStringLiteral("Formatted words"));
}

TEST_F(CaptureTest, APictureCopiedTwiceIsOneSmallFile)
{
    // One plain colour: 200 x 150 pixels of 4 bytes are 120,000 bytes in memory, yet compress to
    // very little, which makes the limit of 2048 bytes below reachable.
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));

    program.copyWithXclip(picture);
    QJsonArray items = program.waitForCount(1);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(lastItem(items).value(QStringLiteral("Caption")).toString(), QStringLiteral("image1.png"));
    const QFileInfo stored(program.dataFolder() + QStringLiteral("image1.png"));
    EXPECT_TRUE(stored.exists());
    EXPECT_LT(stored.size(), 2048) << "offered as " << TestPictures::encoded(picture).size() << " bytes";

    program.copyWithXclip(picture);
    // The number of items stays at 1 whether or not the second copy has been seen, so the wait is
    // for TimesUsed.
    items = program.waitForItems([](const QJsonArray &list) {
        return !list.isEmpty() && list[0].toObject().value(QStringLiteral("TimesUsed")).toInt() == 2;
    });
    EXPECT_EQ(items.size(), 1);
    EXPECT_EQ(lastItem(items).value(QStringLiteral("TimesUsed")).toInt(), 2);
}

TEST_F(CaptureTest, FilesAndFoldersAreStoredAndAChangedFileKeepsVersions)
{
    const QString source = program.home() + QStringLiteral("/source/");
    QDir().mkpath(source + QStringLiteral("album/inner"));
    // The file closes when the lambda returns, so the bytes are on the disk before the path is
    // copied.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(source + QStringLiteral("notes.txt"), "first version");
    write(source + QStringLiteral("album/inner/a.txt"), "inside");
    const auto uriList = [](const QString &path) { return QUrl::fromLocalFile(path).toEncoded() + "\r\n"; };

    program.setSetting(general, QStringLiteral("FileVersionsToKeep"), QStringLiteral("3"));
    program.copyWithXclip(QStringLiteral("text/uri-list"), uriList(source + QStringLiteral("notes.txt")));
    QJsonArray items = program.waitForCount(1);
    EXPECT_EQ(lastItem(items).value(QStringLiteral("Caption")).toString(), QStringLiteral("notes.txt"));
    // The folder the file came from is recorded with its closing slash and without the file name.
    EXPECT_EQ(lastItem(items).value(QStringLiteral("CopiedFrom")).toString(), source);

    program.copyWithXclip(QStringLiteral("text/uri-list"), uriList(source + QStringLiteral("album")));
    items = program.waitForCount(2);
    EXPECT_EQ(lastItem(items).value(QStringLiteral("ContentType")).toInt(), 2);
    // A folder is stored with everything below it, not just its top level.
    EXPECT_TRUE(QFile::exists(program.dataFolder() + QStringLiteral("album/inner/a.txt")));

    write(source + QStringLiteral("notes.txt"), "second version");
    program.copyWithXclip(QStringLiteral("text/uri-list"), uriList(source + QStringLiteral("notes.txt")));
    // The item count does not change when a known file is copied again, so the stored file is
    // polled instead. It is opened afresh each time and compared whole, so a half-written copy
    // does not pass.
    ASSERT_TRUE(RunningProgram::waitUntil([&] {
        QFile stored(program.dataFolder() + QStringLiteral("notes.txt"));
        return stored.open(QIODevice::ReadOnly) && stored.readAll() == "second version";
    }));
    const QStringList versions = QDir(program.settingsFolder() + QStringLiteral("Versions")).entryList(QDir::Files);
    // Up to 3 versions may be kept, but the file was replaced only once, so there is one. The item
    // itself is reused and the list stays at two.
    EXPECT_EQ(versions.size(), 1);
    EXPECT_EQ(program.items().size(), 2);
}
} // namespace

namespace {
TEST_F(CaptureTest, TheCommandLineAddsThroughTheRunningProgramOnly)
{
    const QString file = program.home() + QStringLiteral("/added.txt");
    {
        // The inner block closes the file, so its bytes are written out before the command line
        // tool is given the path.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("added from a script");
    }
    const QJsonObject textReply =
        QJsonDocument::fromJson(program.cli({QStringLiteral("add"), QStringLiteral("from a script\nline two")}))
            .object();
    EXPECT_TRUE(textReply.value(QStringLiteral("ok")).toBool());
    program.cli({QStringLiteral("add"), QStringLiteral("--file"), file});

    // Read without any waiting: the command line tool has to answer only when the item is already
    // in the list.
    QJsonArray items = program.items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toObject().value(QStringLiteral("TheContent")).toString(),
              QStringLiteral("from a script\r\nline two\r\n"));
    EXPECT_EQ(items[0].toObject().value(QStringLiteral("TimesUsed")).toInt(), 1);
    // The id in the reply is that of the new item, so a script can refer to it later.
    EXPECT_EQ(textReply.value(QStringLiteral("id")).toInt(), items[0].toObject().value(QStringLiteral("ID")).toInt());
    EXPECT_EQ(items[1].toObject().value(QStringLiteral("Caption")).toString(), QStringLiteral("added.txt"));

    program.terminate();
    EXPECT_EQ(program.waitForExit(), 0);
    // With the program ended, add has to fail and store nothing by itself. Listing the items still
    // works then, which is how the unchanged count of 2 can be checked.
    int exitCode = 0;
    program.run(QStringLiteral(TUCKLO_BIN_DIR "/tucklo-cli"),
                {QStringLiteral("add"), QStringLiteral("while nothing runs")}, &exitCode);
    EXPECT_NE(exitCode, 0);
    EXPECT_EQ(program.items().size(), 2);
    program.start(); // TearDown ends it again
    ASSERT_FALSE(program.waitForWindow(mainWindowTitle).isEmpty());
}
} // namespace
