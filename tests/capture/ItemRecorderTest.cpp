/*
 * Runs RecordItem and FindDuplicateContent against a real table, with the clock, settings,
 * clipboard owner, views and notices supplied by the fixture. A capture passes the exclusion list
 * first, then the item limit makes room, and only then is a row appended, provided a caption could
 * be found. The return value is the new row's id, or 0 when no row was added. The tests therefore
 * look at the table as well as at side effects such as refreshes, which can happen without a row.
 */
#include "CaptureFixture.h"

#include "common/DateTimeNumber.h"
#include "common/TuckloError.h"
#include "settings/SettingsKeys.h"

#include <QFile>

namespace {

class ItemRecorderTest : public CaptureFixture
{
protected:
    // Appends directly to the table, past the recorder, so neither the exclusion list nor the
    // limit acts on it. A smaller lastUsed makes the item older, and the limit removes the oldest
    // first.
    qint64 addOld(const QString &text, double lastUsed)
    {
        ItemRecord old;
        old.caption = text;
        old.theContent = text + QStringLiteral("\r\n");
        old.lastUsed = lastUsed;
        return table.append(old);
    }

    // Files go under a "source" folder inside the test's root, apart from the data folder, so a
    // test can tell an item's origin from the place of stored copies.
    QString sourceFile(const QString &relative, qint64 bytes) const
    {
        const QString path = root.path() + QStringLiteral("/source/") + relative;
        TestEnvironment::writeFile(path, QByteArray(bytes, 'x'));
        return path;
    }

    // The offsets are fixed text and are not worked out from the content. With the address used
    // below, the html starts at byte 91 although StartHTML says 105, so a caption must not be
    // sought by slicing at them.
    static QString htmlBlock(const QString &sourceUrl, const QString &fragment)
    {
        QStringList lines{QStringLiteral("Version:0.9"), QStringLiteral("StartHTML:0000000105"),
                          QStringLiteral("EndHTML:0000000200")};
        if (!sourceUrl.isEmpty())
            lines << QStringLiteral("SourceURL:") + sourceUrl;
        lines << QStringLiteral("<html>") << QStringLiteral("<body>")
              << QStringLiteral("<!--StartFragment-->") + fragment + QStringLiteral("<!--EndFragment-->")
              << QStringLiteral("</body>") << QStringLiteral("</html>");
        return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }
};

TEST_F(ItemRecorderTest, TextBecomesARowWithEveryFieldOfANewItemAndIsOnDisk)
{
    const qint64 id = recorder.RecordItem(QStringLiteral("abc\r\n"), ctText, QString(), false);

    ASSERT_GT(id, 0);
    const ItemRecord &item = row(id);
    EXPECT_EQ(item.theContent, QStringLiteral("abc\r\n"));
    EXPECT_EQ(item.caption, QStringLiteral("abc"));
    EXPECT_EQ(item.copiedFrom, QStringLiteral("Notes - Editor"));
    EXPECT_EQ(item.applicationName, QStringLiteral("editor"));
    // Sizes are in units of 1024: three letters plus CR LF count as 5.
    EXPECT_DOUBLE_EQ(item.itemSize, 5.0 / 1024);
    EXPECT_DOUBLE_EQ(item.lastUsed, DateTimeNumber::fromDateTime(clock.now()));
    EXPECT_EQ(item.contentType, ctText);
    EXPECT_EQ(item.timesUsed, 0);
    EXPECT_FALSE(item.isProtected);
    EXPECT_FALSE(item.favorite);
    EXPECT_TRUE(item.group.isEmpty());
    EXPECT_TRUE(item.notes.isEmpty());
    EXPECT_EQ(item.reminderDate, 0);
    EXPECT_EQ(item.withReminder, 0);

    const QVector<ItemRecord> stored = rowsOnDisk();
    ASSERT_EQ(stored.size(), 1);
    // Comparing the whole record also covers fields not checked one by one above, so a field that
    // is not saved shows up here.
    EXPECT_EQ(stored.first(), item);
    // The last argument of RecordItem is handed on to the view refresh, and the list holds one
    // entry per refresh.
    EXPECT_EQ(views.refreshes, QList<bool>{false});
    EXPECT_EQ(pictureColumnFills, 1);
}

// The size counts each line as if it ended in CR LF, even the last. "one\ntwo" gives 3 + 2 + 3 + 2
// = 10, and so does "one\rtwo\r". The stored content itself keeps its line breaks as they came.
TEST_F(ItemRecorderTest, CaptionIsTheUntrimmedFirstLineCutAndSizeCountsCrLfLines)
{
    const QString longLine(300, QLatin1Char('w'));
    const struct
    {
        const char *name;
        QString content;
        qint32 type;
        QString caption;
        int sizeUnits;
    } cases[] = {
        {"300 characters", longLine + QStringLiteral("\r\n"), ctText, longLine.left(255), 302},
        {"lone LF lines", QStringLiteral("one\ntwo"), ctText, QStringLiteral("one"), 10},
        {"CR lines", QStringLiteral("one\rtwo\r"), ctLink, QStringLiteral("one"), 10},
        {"leading blanks kept", QStringLiteral("  www.example.org\r\n"), ctLink, QStringLiteral("  www.example.org"),
         19},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = recorder.RecordItem(c.content, c.type, QString(), false);
        ASSERT_GT(id, 0);
        EXPECT_EQ(row(id).caption, c.caption);
        EXPECT_EQ(row(id).theContent, c.content) << "kept as passed";
        EXPECT_DOUBLE_EQ(row(id).itemSize, c.sizeUnits / 1024.0);
    }
}

// A caption needs visible text in the first line, so a filled second line does not help. For HTML
// the text has to come from the body, which an image alone does not supply, and the html tag has
// to stand at the very start of its line.
TEST_F(ItemRecorderTest, ContentWithoutACaptionAppendsNoRowButStillRefreshes)
{
    const struct
    {
        const char *name;
        QString content;
        qint32 type;
    } cases[] = {
        {"empty", QString(), ctText},
        {"blank first line", QStringLiteral(" \t\r\nsecond line\r\n"), ctText},
        {"control characters only", QStringLiteral("\x01\x02\r\n"), ctLink},
        {"HTML without body text", htmlBlock(QString(), QStringLiteral("<img src=\"a.png\">")), ctHTML},
        {"HTML not starting at <html", QStringLiteral("Version:0.9\r\n <html><body>text</body></html>\r\n"), ctHTML},
        {"rich text without a line", QStringLiteral("{\\rtf1\\ansi }\r\n"), ctRichText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the single entry expected below belongs to this call.
        views.refreshes.clear();
        EXPECT_EQ(recorder.RecordItem(c.content, c.type, QString(), true), 0);
        EXPECT_EQ(table.count(), 0);
        EXPECT_EQ(views.refreshes, QList<bool>{true});
    }
    EXPECT_TRUE(rowsOnDisk().isEmpty());
}

TEST_F(ItemRecorderTest, HtmlTakesItsCaptionFromTheBodyAndItsOriginFromTheSourceUrl)
{
    const QString withSource =
        htmlBlock(QStringLiteral("https://example.org/page"), QStringLiteral("Hello <b>world</b>"));
    const qint64 first = recorder.RecordItem(withSource, ctHTML, QString(), false);
    ASSERT_GT(first, 0);
    EXPECT_EQ(row(first).caption, QStringLiteral("Hello world"));
    EXPECT_EQ(row(first).copiedFrom, QStringLiteral("https://example.org/page"));
    // The block already has CR LF after every line, so its plain length is the size and nothing is
    // added.
    EXPECT_DOUBLE_EQ(row(first).itemSize, withSource.size() / 1024.0);

    // With no SourceURL line, the origin falls back to the one that plain text gets.
    const qint64 second = recorder.RecordItem(htmlBlock(QString(), QStringLiteral("Plain")), ctHTML, QString(), false);
    ASSERT_GT(second, 0);
    EXPECT_EQ(row(second).copiedFrom, QStringLiteral("Notes - Editor"));
}

// For rich text the third argument is a ready caption, while for files it is the path to measure.
// Without one, the text is laid out and its first line with content is used; the \par at the start
// yields an empty line that is passed over.
TEST_F(ItemRecorderTest, RichTextUsesTheGivenCaptionOrItsFirstDisplayLine)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\par First line\\par Second line\\par }\r\n");
    const qint64 given = recorder.RecordItem(rtf, ctRichText, QStringLiteral("From the plain text"), false);
    const qint64 laidOut = recorder.RecordItem(rtf, ctRichText, QString(), false);
    EXPECT_EQ(row(given).caption, QStringLiteral("From the plain text"));
    EXPECT_EQ(row(laidOut).caption, QStringLiteral("First line"));
    EXPECT_EQ(row(laidOut).copiedFrom, QStringLiteral("Notes - Editor"));
    EXPECT_DOUBLE_EQ(row(laidOut).itemSize, rtf.size() / 1024.0);
}

// The name comes from the last part of the path and the origin is the folder before it, with its
// slash. Sizes are whole units of 1024 bytes with a half going up: 1536 bytes are 1.5 and give 2,
// 3584 are 3.5 and give 4. A folder counts its whole tree, here 3 + 2 = 5, and a file that does
// not exist gets -1 but still has a row.
TEST_F(ItemRecorderTest, FilesFoldersAndPicturesAreNamedAndMeasured)
{
    const QString report = sourceFile(QStringLiteral("docs/report.txt"), 1536);
    // Same file name but another size, so the result shows which of the two paths was measured.
    const QString elsewhere = sourceFile(QStringLiteral("copy/report.txt"), 2560 + 1024);
    sourceFile(QStringLiteral("tree/a.bin"), 3 * 1024);
    sourceFile(QStringLiteral("tree/sub/b.bin"), 2 * 1024);
    TestEnvironment::writeFile(folders.dataFolder + QStringLiteral("image4.png"), QByteArray(7 * 1024, 'p'));
    const QString sourceFolder = root.path() + QStringLiteral("/source/");

    const struct
    {
        const char *name;
        QString content;
        qint32 type;
        QString path;
        QString caption;
        QString copiedFrom;
        double itemSize;
    } cases[] = {
        {"file measured at its source", report + QStringLiteral("\r\n"), ctFirstOwnIcon, QString(),
         QStringLiteral("report.txt"), sourceFolder + QStringLiteral("docs/"), 2},
        {"file measured at the path given", report, ctFile, elsewhere, QStringLiteral("report.txt"),
         sourceFolder + QStringLiteral("docs/"), 4},
        {"folder", sourceFolder + QStringLiteral("tree"), ctFolder, QString(), QStringLiteral("tree"), sourceFolder, 5},
        {"picture by bare name in the data folder", QStringLiteral("image4.png"), 9, QString(),
         QStringLiteral("image4.png"), QStringLiteral("Notes - Editor"), 7},
        {"missing file", sourceFolder + QStringLiteral("gone.txt"), ctFile, QString(), QStringLiteral("gone.txt"),
         sourceFolder, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = recorder.RecordItem(c.content, c.type, c.path, false);
        ASSERT_GT(id, 0);
        EXPECT_EQ(row(id).caption, c.caption);
        EXPECT_EQ(row(id).copiedFrom, c.copiedFrom);
        EXPECT_EQ(row(id).itemSize, c.itemSize);
        EXPECT_EQ(row(id).contentType, c.type);
    }
}

// The name is what follows the last slash. It is empty for "/tmp/folder/" and ".." for the others,
// and joined to the data folder these would mean that folder itself or its parent.
TEST_F(ItemRecorderTest, AStoredNameThatCouldLeaveTheDataFolderGivesNoRow)
{
    for (const QString &content : {QStringLiteral("/tmp/folder/"), QStringLiteral(".."), QStringLiteral("/a/..")}) {
        SCOPED_TRACE(content.toStdString());
        EXPECT_EQ(recorder.RecordItem(content, ctFolder, QString(), false), 0);
    }
    EXPECT_EQ(table.count(), 0);
}

// The pattern has a directory and lower-case letters while the owner is a bare name in mixed case,
// so neither difference may prevent the match. With a limit of 1 and two rows present, an
// unchanged count shows that exclusion is decided before anything is deleted.
TEST_F(ItemRecorderTest, AnExcludedApplicationGetsNoRowAndTheLimitsAreNotApplied)
{
    addOld(QStringLiteral("old"), 100);
    addOld(QStringLiteral("older"), 99);
    settings.write(SettingKeys::LimitItems, 1);
    settings.write(SettingKeys::AppsNotToStore, {QStringLiteral("/usr/bin/keep.*")});
    sources.ownerExecutable = QStringLiteral("KeePassXC");

    EXPECT_EQ(recorder.RecordItem(QStringLiteral("secret\r\n"), ctText, QString(), true), 0);
    EXPECT_EQ(table.count(), 2);
    EXPECT_TRUE(views.refreshes.isEmpty());
    EXPECT_EQ(pictureColumnFills, 0);
}

// Room is made for the coming item, so two rows under a limit of 2 are cut to one. The blank text
// then adds nothing, and the deletion stands. The next capture finds one row, needs no deletion
// and brings the count back to 2.
TEST_F(ItemRecorderTest, LimitsMakeRoomBeforeTheAppendEvenWhenNoRowFollows)
{
    addOld(QStringLiteral("oldest"), 100);
    const qint64 kept = addOld(QStringLiteral("newer"), 200);
    settings.write(SettingKeys::LimitItems, 2);

    EXPECT_EQ(recorder.RecordItem(QStringLiteral("   \r\n"), ctText, QString(), false), 0);
    EXPECT_EQ(table.count(), 1) << "the deletion is not undone";

    const qint64 added = recorder.RecordItem(QStringLiteral("new\r\n"), ctText, QString(), false);
    EXPECT_EQ(table.count(), 2);
    EXPECT_NE(table.findById(kept), nullptr);
    EXPECT_NE(table.findById(added), nullptr);
}

TEST_F(ItemRecorderTest, AnOldItemWhoseCopyCannotBeDeletedDoesNotBlockLaterItems)
{
    // Put straight into the table, so the name check of RecordItem does not come into play. Its
    // caption ".." is no name that a stored copy could have.
    ItemRecord unsafe;
    unsafe.caption = QStringLiteral("..");
    unsafe.contentType = ctFile;
    const qint64 stuck = table.append(unsafe);
    settings.write(SettingKeys::LimitItems, 2);

    for (const QString &text : {QStringLiteral("first\r\n"), QStringLiteral("second\r\n")}) {
        // Moves the time on so the two captures have different lastUsed values and their age is
        // never a tie.
        clock.advanceSecs(60);
        EXPECT_NE(recorder.RecordItem(text, ctText, QString(), false), 0);
    }

    // The first capture fills the table to its limit. At the second the stuck row cannot go, so
    // "first" is removed in its place and the count still keeps to 2.
    ASSERT_EQ(table.count(), 2);
    EXPECT_EQ(table.at(0).id, stuck);
    EXPECT_EQ(table.at(1).caption, QStringLiteral("second"));
    EXPECT_EQ(notices.told.size(), 1) << "told once, not at every capture";
}

// The open bracket makes the pattern an invalid regular expression. The caller gets an exception
// and not the 0 that stands for an item without a row.
TEST_F(ItemRecorderTest, ErrorsReachTheCallerWithoutARow)
{
    settings.write(SettingKeys::AppsNotToStore, {QStringLiteral("broken(")});
    EXPECT_THROW(recorder.RecordItem(QStringLiteral("text\r\n"), ctText, QString(), false), TuckloError);
    EXPECT_EQ(table.count(), 0);
}

// RecordItem does not look for duplicates itself, so the same text twice makes two rows; a caller
// who wants one has to ask FindDuplicateContent first. Letter case, line breaks and trailing
// blanks all count in the comparison.
TEST_F(ItemRecorderTest, DuplicateContentMustMatchExactly)
{
    const qint64 first = recorder.RecordItem(QStringLiteral("Same text\r\n"), ctText, QString(), false);
    const qint64 second = recorder.RecordItem(QStringLiteral("Same text\r\n"), ctText, QString(), false);
    ASSERT_NE(first, second);

    EXPECT_EQ(recorder.FindDuplicateContent(QStringLiteral("Same text\r\n")), first) << "the first in append order";
    for (const QString &other : {QStringLiteral("same text\r\n"), QStringLiteral("Same text\n"),
                                 QStringLiteral("Same text"), QStringLiteral("Same text\r\n ")}) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_EQ(recorder.FindDuplicateContent(other), 0);
    }
    // Once the first row is gone the search has to find the second, so its result must follow the
    // table's current rows.
    table.remove(first);
    EXPECT_EQ(recorder.FindDuplicateContent(QStringLiteral("Same text\r\n")), second);
}

} // namespace
