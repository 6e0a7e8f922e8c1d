/*
 * Pins how the chosen working folder is saved in the local settings file, read back, and combined
 * with the list of known folders. Saving must leave the file's other entries alone, and reading
 * falls back to the local folder when the chosen one no longer exists.
 */
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "settings/WorkingFolders.h"

#include "SettingsTestSupport.h"

namespace {

class WorkingFolderSaveTest : public TemporaryFolderTest
{
protected:
    // The 16 characters cut off are "QuillonSettings/", which leaves the path of local/ with its
    // slash while the subfolder already exists for the file.
    void SetUp() override { local = makeFolder("local/QuillonSettings/").chopped(16); }

    QString settingsFile() const { return local + "QuillonSettings/QuillonSettings.stm"; }
    QStringList storedLines() const
    {
        QStringList lines;
        LoadSettingsFile(settingsFile(), lines);
        return lines;
    }

    QString local;
};

// While a working folder is in use the choice goes into the local file, whose other lines
// (a sealed password among them) stay exactly as stored.
TEST_F(WorkingFolderSaveTest, TheChoiceGoesIntoTheLocalFileAndTheRestStaysAsStored)
{
    WriteSettingsFile({"[General Settings]", "Language=German", "", "[Email]", "Password=sealed:AbC==", ""},
                      settingsFile());
    const QString working = makeFolder("working/");
    SaveCurrentWorkingFolderLocally(local, working);

    SettingsStore stored;
    stored.replaceContents(storedLines());
    EXPECT_EQ(stored.readString("General Settings", "CurrentWorkingFolder", {}), working);
    EXPECT_EQ(stored.readString("General Settings", "Language", {}), "German");
    EXPECT_EQ(stored.readString("Email", "Password", {}), "sealed:AbC==");
    EXPECT_EQ(ReadWorkingFolderChoice(local).folder, working);

    // Choosing the local folder again must end the use of the other one.
    SaveCurrentWorkingFolderLocally(local, local);
    EXPECT_EQ(GetCurrentWorkingFolder(local), local);
}

TEST_F(WorkingFolderSaveTest, AChosenFolderThatIsGoneIsToldApart)
{
    const QString working = makeFolder("usb-stick/");
    // Saved without its final slash, the folder is still reported with it below.
    SaveCurrentWorkingFolderLocally(local, working.chopped(1));
    EXPECT_FALSE(ReadWorkingFolderChoice(local).chosenIsMissing());
    QDir(working).removeRecursively();
    const WorkingFolderChoice choice = ReadWorkingFolderChoice(local);
    EXPECT_TRUE(choice.chosenIsMissing());
    EXPECT_EQ(choice.chosen, working);
    EXPECT_EQ(choice.folder, local);
}

TEST_F(WorkingFolderSaveTest, TheListAlwaysStartsWithTheLocalFolder)
{
    EXPECT_EQ(WorkingFolderList({}, local), QStringList{local});
    // The first place belongs to the local folder: /elsewhere/ is replaced, not moved down.
    EXPECT_EQ(WorkingFolderList({"/elsewhere/", "/shared/"}, local), (QStringList{local, "/shared/"}));
}

TEST_F(WorkingFolderSaveTest, FoldersAreComparedAsCleanedPathsWithLetterCase)
{
    // Cleaning removes doubled slashes, dots and the final slash, but a different letter case or a
    // parent folder is no match.
    const QStringList list{"/data/one/", "/data/Two/"};
    EXPECT_TRUE(HoldsFolder(list, "/data/one"));
    EXPECT_TRUE(HoldsFolder(list, "/data//one/./"));
    EXPECT_FALSE(HoldsFolder(list, "/data/two/"));
    EXPECT_FALSE(HoldsFolder(list, "/data/"));
}

} // namespace
