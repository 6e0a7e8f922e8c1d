/*
 * Saves items to a chosen place and compares the files with the expected bytes, after checking the
 * name and extension proposed for them. A fake chooser stands for the save dialogs and a scripted
 * prompter answers the overwrite questions, so a test sets folder, name and answers before it
 * calls SaveItemAs. The stored files lie under "program" and the chosen folder beside it, both in
 * one temporary root, which lets the tests look for files that land in the wrong place.
 */
#include "actions/ItemSaveAs.h"
#include "actions/SaveLocationChooser.h"

#include "capture/Recognition.h"
#include "common/TuckloError.h"
#include "platform/HtmlClipboardFormat.h"
#include "platform/fake/ScriptedPrompter.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Outcome = SaveAsResult::Outcome;

// Accepts what is proposed in its folder, or the name the test sets.
class FakeSaveLocations final : public SaveLocationChooser
{
public:
    QString chooseFolder() override { return folder; }
    QString chooseFile(const QString &proposedName, const QString &defaultExtension) override
    {
        // Recorded before the cancel check, so a cancelled dialog leaves its proposal too.
        proposals.append({proposedName, defaultExtension});
        // An empty path is how the chooser reports that the user cancelled.
        if (cancel)
            return {};
        return folder + QLatin1Char('/') + (chosenName.isEmpty() ? proposedName : chosenName);
    }

    QString folder;
    QString chosenName;
    bool cancel = false;
    QList<ProposedSaveName> proposals;
};

QByteArray utf16WithMark(const QString &text)
{
    // The mark FF FE announces little-endian UTF-16, so the low byte of each unit goes first: "o"
    // becomes 6F 00.
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

class SaveItemAsTest : public ::testing::Test
{
protected:
    SaveItemAsTest()
    {
        QDir().mkpath(root.path() + "/program/data");
        folders = DataFolders::local(root.path() + "/program");
        // The assignment inside the call sets the chooser's folder and creates it in one step.
        QDir().mkpath(chooser.folder = root.path() + "/chosen");
    }

    ItemRecord item(qint32 type, const QString &caption, const QString &content = QString()) const
    {
        ItemRecord record;
        record.id = 1;
        record.contentType = type;
        record.caption = caption;
        record.theContent = content;
        return record;
    }

    QString chosen(const QString &name) const { return chooser.folder + QLatin1Char('/') + name; }

    // Gives relative paths in sorted order, so lists can be compared directly; hidden files are
    // included so that a leftover with a leading dot shows as well.
    QStringList filesBelow(const QString &folder) const
    {
        QStringList files;
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    QTemporaryDir root{TestEnvironment::homeFolder() + QStringLiteral("/save-XXXXXX")};
    DataFolders folders;
    FakeSaveLocations chooser;
    ScriptedPrompter prompter;
    // Built before the constructor body fills folders and chooser.folder, so both must be seen by
    // reference when an item is saved.
    ItemSaveAs saveAs{folders, chooser, prompter};
};

// An empty savedName means that no name is proposed, and null bytes mean that only the proposal is
// checked and nothing is saved.
struct SaveCase
{
    const char *name;
    ItemRecord item;
    ProposedSaveName proposal;
    QString savedName;
    QByteArray bytes;
};

TEST_F(SaveItemAsTest, EachKindOfItemProposesItsNameAndWritesItsForm)
{
    TestEnvironment::writeFile(folders.dataFolder + "report.txt", "stored words");
    TestEnvironment::writeFile(folders.dataFolder + "photo.jpeg", "\xFF\xD8 picture");
    TestEnvironment::writeFile(folders.dataFolder + "disk.backup", "backup");
    const QString htmlBlock = ReadHtmlBlock(buildHtmlFormatBlock(QString::fromUtf8("<b>é</b>"), QString()));

    const SaveCase cases[] = {
        {"text as UTF-16 with its mark",
         item(ctText, "one", "one\r\ntwo\r\n"),
         {"Clipboard.txt", "txt"},
         "Clipboard.txt",
         utf16WithMark("one\r\ntwo\r\n")},
        {"rich text, its letters beyond ASCII escaped",
         item(ctRichText, "Grüße", QString::fromUtf8("{\\rtf1 Grüße\\par}\r\n")),
         {"RichText.rtf", "rtf"},
         "RichText.rtf",
         "{\\rtf1 Gr\\u252?\\u223?e\\par}\r\n"},
        {"address with a name: the bare address, a link to all of it",
         item(ctLink, "Ann <ann@example.org>"),
         {"ann@example.org", ""},
         "ann@example.org.desktop",
         "[Desktop Entry]\nVersion=1.0\nType=Link\nName=ann@example.org\nURL=mailto:Ann%20%3Cann@example.org%3E\n"},
        {"link: between the first dot and the next slash",
         item(ctLink, "https://www.example.org/page?q=1"),
         {"example.org", ""},
         "example.org.desktop",
         "[Desktop Entry]\nVersion=1.0\nType=Link\nName=example.org\nURL=https://www.example.org/page?q=1\n"},
        {"link without a slash after its dot",
         item(ctLink, "www.example.org"),
         {"", ""},
         "",
         "[Desktop Entry]\nVersion=1.0\nType=Link\nName=unnamed\nURL=http://www.example.org\n"},
        {"link whose name would be \"..\"", item(ctLink, "www.../x/y"), {"", ""}, "", QByteArray()},
        {"stored file", item(ctFile, "report.txt"), {"report.txt", "txt"}, "report.txt", "stored words"},
        {"stored picture", item(ctPicture, "photo.jpeg"), {"photo.jpeg", "jpeg"}, "photo.jpeg", "\xFF\xD8 picture"},
        {"an extension of at most five letters",
         item(ctFile, "disk.backup"),
         {"disk.backup", "backu"},
         "disk.backup",
         "backup"},
    };
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ItemSaveAs::proposedName(c.item), c.proposal);
        // A null array differs from an empty one, so a case could still expect an empty file.
        if (c.bytes.isNull())
            continue;
        // Without a proposal the user has to type a name, here "unnamed". In the other cases the
        // name is reset so that the fake accepts the proposal.
        chooser.chosenName = c.savedName.isEmpty() ? QStringLiteral("unnamed") : QString();
        const SaveAsResult result = saveAs.SaveItemAs(c.item, false);
        ASSERT_EQ(result.outcome, Outcome::Saved);
        // The typed name has no extension; the saving adds ".desktop" for a link.
        const QString expectedPath = chosen(c.savedName.isEmpty() ? QStringLiteral("unnamed.desktop") : c.savedName);
        EXPECT_EQ(result.path, expectedPath);
        EXPECT_EQ(TestEnvironment::readFile(expectedPath), c.bytes);
    }

    // HTML: the page the preview shows, in UTF-8 with a mark, declaring its encoding.
    EXPECT_EQ(ItemSaveAs::proposedName(item(ctHTML, "é", htmlBlock)), (ProposedSaveName{"Clipboard.html", "html"}));
    // The last case left chosenName empty, so the proposed "Clipboard.html" is used.
    ASSERT_EQ(saveAs.SaveItemAs(item(ctHTML, "é", htmlBlock), false).outcome, Outcome::Saved);
    const QByteArray page = TestEnvironment::readFile(chosen("Clipboard.html"));
    EXPECT_TRUE(page.startsWith(
        "\xEF\xBB\xBF<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />"));
    EXPECT_TRUE(page.contains("<b>\xC3\xA9</b>"));
    // StartHTML belongs to the header of the clipboard block, which must not end up in the page.
    EXPECT_FALSE(page.contains("StartHTML"));
    // Each case saves under a different name, so no overwrite question can arise.
    EXPECT_TRUE(prompter.questions.isEmpty());
}

TEST_F(SaveItemAsTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    const ItemRecord text = item(ctText, "new", "new words\r\n");
    TestEnvironment::writeFile(chosen("Clipboard.txt"), "older file");

    prompter.answers.enqueue(Prompter::Button::No);
    // Refusing at the question gives the same outcome as cancelling the dialog, and the older file
    // keeps its content.
    EXPECT_EQ(saveAs.SaveItemAs(text, false).outcome, Outcome::Cancelled);
    EXPECT_EQ(TestEnvironment::readFile(chosen("Clipboard.txt")), "older file");
    EXPECT_EQ(prompter.questions, QStringList{"File exists, overwrite?"});

    prompter.answers.enqueue(Prompter::Button::Yes);
    EXPECT_EQ(saveAs.SaveItemAs(text, false).outcome, Outcome::Saved);
    EXPECT_EQ(TestEnvironment::readFile(chosen("Clipboard.txt")), utf16WithMark("new words\r\n"));

    // The dialog cancelled: nothing asked, nothing written.
    chooser.cancel = true;
    // Emptied because the questions from the two saves above are still recorded.
    prompter.questions.clear();
    EXPECT_EQ(saveAs.SaveItemAs(item(ctText, "x", "x\r\n"), false).outcome, Outcome::Cancelled);
    EXPECT_TRUE(prompter.questions.isEmpty());
}

TEST_F(SaveItemAsTest, AFolderIsCopiedAndReplacesAnExistingOneOnlyWhenAgreedAndComplete)
{
    TestEnvironment::writeFile(folders.dataFolder + "Album/one.txt", "1");
    TestEnvironment::writeFile(folders.dataFolder + "Album/sub/two.txt", "2");
    const ItemRecord album = item(ctFolder, "Album");
    ASSERT_EQ(saveAs.SaveItemAs(album, false).outcome, Outcome::Saved);
    EXPECT_EQ(filesBelow(chosen("Album")), QStringList({"one.txt", "sub/two.txt"}));

    // A file that the stored folder lacks, to tell replacing from merging: it must survive No and
    // be gone after Yes.
    TestEnvironment::writeFile(chosen("Album/mine.txt"), "the user's own");
    prompter.answers.enqueue(Prompter::Button::No);
    EXPECT_EQ(saveAs.SaveItemAs(album, false).outcome, Outcome::Cancelled);
    EXPECT_EQ(prompter.questions, QStringList{"Folder exists, overwrite?"});
    EXPECT_TRUE(QFileInfo::exists(chosen("Album/mine.txt")));

    prompter.answers.enqueue(Prompter::Button::Yes);
    EXPECT_EQ(saveAs.SaveItemAs(album, false).outcome, Outcome::Saved);
    EXPECT_EQ(filesBelow(chosen("Album")), QStringList({"one.txt", "sub/two.txt"}));
    // Looks at the whole chosen folder, since a temporary copy could lie beside "Album" and not in
    // it.
    EXPECT_EQ(filesBelow(chooser.folder), QStringList({"Album/one.txt", "Album/sub/two.txt"}))
        << "no half-built copy is left";

    // Saving the stored folder onto or into itself is refused; the stored copy stays.
    for (const QString &folder : {folders.dataFolder, folders.dataFolder + "Album/sub"}) {
        // In the first round the target is the stored "Album" itself, in the second an "Album"
        // inside its own "sub". Cleaning the path takes off the slash at the end of the data
        // folder.
        chooser.folder = QDir::cleanPath(folder);
        // This refusal is an exception, not an outcome, so callers have to catch it.
        EXPECT_THROW(saveAs.SaveItemAs(album, false), TuckloError);
    }
    EXPECT_EQ(filesBelow(folders.dataFolder + "Album"), QStringList({"one.txt", "sub/two.txt"}));
}

TEST_F(SaveItemAsTest, ZippedCopiesAreSavedFromTheirArchives)
{
    TestEnvironment::writeFile(folders.dataFolder + "notes.txt", "zipped words");
    // Zipped first, then saved with the zipped flag set; the result must carry the plain name and
    // content, not those of the archive.
    ZipStoredFile(folders.dataFolder, folders.dataFolder + "notes.txt");
    ASSERT_EQ(saveAs.SaveItemAs(item(ctFile, "notes.txt"), true).outcome, Outcome::Saved);
    EXPECT_EQ(TestEnvironment::readFile(chosen("notes.txt")), "zipped words");
}

TEST_F(SaveItemAsTest, ACaptionLikeDotDotSlashNeverWritesOutsideTheChosenFolder)
{
    // Files that such a caption would name, were it joined to a folder.
    TestEnvironment::writeFile(root.path() + "/program/x", "outside the data folder");
    TestEnvironment::writeFile(root.path() + "/x", "outside the chosen folder");
    // The casts give all four entries one type, which a braced list in a range loop needs.
    for (const qint32 type : {qint32(ctFile), qint32(ctPicture), qint32(ctFolder), qint32(9)}) {
        SCOPED_TRACE(type);
        // For the file types "../x" would lead from the data folder to a file that exists, so this
        // outcome shows the caption was refused and not merely not found.
        EXPECT_EQ(saveAs.SaveItemAs(item(type, "../x"), false).outcome, Outcome::NoStoredCopy);
    }
    EXPECT_TRUE(filesBelow(chooser.folder).isEmpty());
    // The slash becomes an underscore, so the proposal stays a single name and cannot lead into
    // another folder.
    EXPECT_EQ(ItemSaveAs::proposedName(item(ctFile, "../x")).name, QStringLiteral(".._x"));
    EXPECT_EQ(TestEnvironment::readFile(root.path() + "/x"), "outside the chosen folder");
}

} // namespace
