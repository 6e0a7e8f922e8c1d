/*
 * Opens items through a fake desktop launcher and checks whether each one goes to the text editor,
 * to the desktop as a URL, or nowhere. The launcher records what it was asked to open and is told
 * which extensions have an application, so nothing is really started. A separate test saves edited
 * text into a bare table, without files or launcher, and checks which edits are refused and how
 * the text, caption and size are stored.
 */
#include "actions/EditedItemSave.h"
#include "actions/ItemOpener.h"

#include "platform/fake/FakeDesktopLauncher.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"
#include "store/ItemTable.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Outcome = OpenResult::Outcome;

class OpenContentTest : public ::testing::Test
{
protected:
    OpenContentTest()
    {
        QDir().mkpath(root.path() + "/program/data");
        folders = DataFolders::local(root.path() + "/program");
        TestEnvironment::writeFile(folders.dataFolder + "server.log", "line one\nline two\n");
        // The length is given because the bytes end in two zeros; without it the array would stop
        // after eight.
        TestEnvironment::writeFile(folders.dataFolder + "photo.png", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
    }

    static ItemRecord item(qint32 type, const QString &caption)
    {
        ItemRecord record;
        record.contentType = type;
        record.caption = caption;
        record.theContent = caption;
        return record;
    }

    QTemporaryDir root{TestEnvironment::homeFolder() + QStringLiteral("/open-XXXXXX")};
    DataFolders folders;
    FakeDesktopLauncher launcher;
    // Constructed before the constructor body assigns folders, so the opener has to see that later
    // assignment through a reference.
    ItemOpener opener{folders, launcher};
};

// An empty editedFile or openedUrl is an expectation too: that way of opening must not have been
// used.
struct OpenCase
{
    const char *name;
    ItemRecord item;
    QStringList extensionsWithApplication;
    Outcome outcome;
    QString editedFile; // the text editor got it
    QString openedUrl;  // the desktop opened it
};

TEST_F(OpenContentTest, ItemsOpenWithTheirApplicationTextFilesWithoutOneInTheEditor)
{
    const OpenCase cases[] = {
        {"a text file without an application",
         item(8, "server.log"),
         {},
         Outcome::Opened,
         folders.dataFolder + "server.log",
         {}},
        {"a text file with one",
         item(8, "server.log"),
         {".log"},
         Outcome::Opened,
         {},
         QUrl::fromLocalFile(folders.dataFolder + "server.log").toString()},
        {"a picture",
         item(ctPicture, "photo.png"),
         {},
         Outcome::Opened,
         {},
         QUrl::fromLocalFile(folders.dataFolder + "photo.png").toString()},
        {"a link in capitals", item(ctLink, "HTTPS://Example.org/A"), {}, Outcome::Opened, {}, "https://example.org/A"},
        {"a link without a scheme",
         item(ctLink, "www.example.org/page"),
         {},
         Outcome::Opened,
         {},
         "http://www.example.org/page"},
        {"an address", item(ctLink, "ann@example.org"), {}, Outcome::Opened, {}, "mailto:ann@example.org"},
        {"text is edited in place", item(ctText, "words"), {}, Outcome::EditInPlace, {}, {}},
        {"so is rich text", item(ctRichText, "words"), {}, Outcome::EditInPlace, {}, {}},
        {"html has no file", item(ctHTML, "server.log"), {}, Outcome::NothingToOpen, {}, {}},
        {"a missing stored copy", item(ctFile, "gone.pdf"), {}, Outcome::NothingToOpen, {}, {}},
        {"a caption that leaves the data folder",
         item(ctFile, "../data/server.log"),
         {},
         Outcome::NothingToOpen,
         {},
         {}},
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.name);
        // One launcher serves every case, so its records are emptied first.
        launcher.opened.clear();
        launcher.editedFiles.clear();
        launcher.extensionsWithApplication = c.extensionsWithApplication;
        const OpenResult result = opener.OpenContent(c.item, false);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(launcher.editedFiles, c.editedFile.isEmpty() ? QStringList() : QStringList{c.editedFile});
        // Stops on a wrong count, because constFirst() below needs an entry.
        ASSERT_EQ(launcher.opened.size(), c.openedUrl.isEmpty() ? 0 : 1);
        if (!c.openedUrl.isEmpty())
            EXPECT_EQ(launcher.opened.constFirst().toString(), c.openedUrl);
    }

    // When the launcher fails, the callback must receive the same target that the result carries.
    launcher.succeeds = false;
    QStringList notStarted;
    const OpenResult refused = opener.OpenContent(item(ctPicture, "photo.png"), false,
                                                  [&notStarted](const QString &target) { notStarted << target; });
    EXPECT_EQ(notStarted, QStringList{refused.target});
    // Rules out that the comparison above held merely because both targets were empty.
    EXPECT_FALSE(refused.target.isEmpty());
}

TEST_F(OpenContentTest, AZippedItemIsOpenedFromItsOwnUnpackedCopy)
{
    ZipStoredFile(folders.dataFolder, folders.dataFolder + "server.log");
    // No extension has an application here, so the log goes to the editor, with the path of the
    // unpacked copy.
    const OpenResult result = opener.OpenContent(item(8, "server.log"), true);
    const QString unpacked = ItemOpener::openedFolder(folders) + "server.log";
    EXPECT_EQ(result.outcome, Outcome::Opened);
    EXPECT_EQ(launcher.editedFiles, QStringList{unpacked});
    EXPECT_EQ(TestEnvironment::readFile(unpacked), "line one\nline two\n");
    EXPECT_FALSE(unpacked.startsWith(folders.tempFolder));
}

TEST(SaveEditedItem, StoresChangedTextWithItsCaptionAndSize)
{
    ItemTable table;
    ItemRecord record;
    record.caption = "first";
    record.theContent = "first\r\nsecond\r\n";
    // The record is appended twice, first with its default type and then as rich text; the ids
    // tell the two rows apart.
    const qint64 text = table.append(record);
    record.contentType = ctRichText;
    const qint64 rich = table.append(record);

    // Counts as unchanged although the stored text has CR LF and a final break: line endings alone
    // are no edit.
    EXPECT_FALSE(SaveEditedItem(table, text, "first\nsecond")) << "unchanged";
    EXPECT_FALSE(SaveEditedItem(table, text, "  \n\t ")) << "empty";
    EXPECT_FALSE(SaveEditedItem(table, rich, "other")) << "rich text";
    EXPECT_FALSE(SaveEditedItem(table, 99, "other")) << "no such item";
    // Checked after all four refusals, so none of them may have touched the text.
    EXPECT_EQ(table.findById(text)->theContent, "first\r\nsecond\r\n");

    const QString longLine(300, QLatin1Char('x'));
    // White space around the whole text is trimmed, the inner LF becomes CR LF, and one CR LF is
    // put at the end.
    ASSERT_TRUE(SaveEditedItem(table, text, "\n  " + longLine + "\nnew line  \n\n"));
    const ItemRecord *edited = table.findById(text);
    EXPECT_EQ(edited->theContent, longLine + "\r\nnew line\r\n");
    // The caption is the first line cut to 255 characters, here from 300.
    EXPECT_EQ(edited->caption, longLine.left(255));
    // 300 and 8 characters plus two line breaks of 2 make 312, which is 0.3046875 when divided by
    // 1024.
    EXPECT_DOUBLE_EQ(edited->itemSize, (300 + 2 + 8 + 2) / 1024.0);
}

} // namespace
