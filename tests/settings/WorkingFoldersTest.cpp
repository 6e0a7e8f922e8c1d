/*
 * Checks which folder GetCurrentWorkingFolder gives for a local data folder. The tests write raw
 * lines to QuillonSettings/QuillonSettings.stm below a folder of their own and compare the answer
 * with the folder named there or with the local folder itself. A missing file, an unusable value
 * and unreadable text lead to the same fallback, the local data folder.
 */
#include "settings/SettingsFile.h"
#include "settings/WorkingFolders.h"

#include "SettingsTestSupport.h"

namespace {

class WorkingFoldersTest : public TemporaryFolderTest
{
protected:
    // The path must end with "/", since the paths below are joined to it as plain text.
    void SetUp() override { local = makeFolder("local/"); }

    void writeLocalSettings(const QStringList &lines) const
    {
        QDir().mkpath(local + "QuillonSettings");
        WriteSettingsFile(lines, local + "QuillonSettings/QuillonSettings.stm");
    }
    void storeCurrentWorkingFolder(const QString &value) const
    {
        writeLocalSettings({"[General Settings]", "CurrentWorkingFolder=" + value, ""});
    }

    QString local;
};

TEST_F(WorkingFoldersTest, WithoutALocalSettingsFileTheLocalDataFolderIsCurrent)
{
    EXPECT_EQ(GetCurrentWorkingFolder(local), local);
}

TEST_F(WorkingFoldersTest, AnExistingFolderNamedInTheLocalFileIsCurrent)
{
    const QString working = makeFolder("shared/data/");
    storeCurrentWorkingFolder(working);
    EXPECT_EQ(GetCurrentWorkingFolder(local), working);

    // Written without its closing "/", the answer still ends with one.
    storeCurrentWorkingFolder(working.chopped(1));
    EXPECT_EQ(GetCurrentWorkingFolder(local), working);
}

TEST_F(WorkingFoldersTest, AKeyThatNamesNoUsableFolderMeansTheLocalDataFolder)
{
    // "relative/" exists below the process's working directory, yet is no data folder.
    makeFolder("relative/");
    const QString savedCurrent = QDir::currentPath();
    QDir::setCurrent(folder());
    // In turn: nothing, a folder that does not exist, a path that is not absolute, and a path that
    // exists but is a file.
    const QStringList values{"", folder() + "gone/", "relative/", local + "QuillonSettings/QuillonSettings.stm"};
    for (const QString &value : values) {
        storeCurrentWorkingFolder(value);
        EXPECT_EQ(GetCurrentWorkingFolder(local), local) << value.toStdString();
    }
    // The working directory belongs to the whole process, so later tests would inherit the changed
    // one.
    QDir::setCurrent(savedCurrent);
}

TEST_F(WorkingFoldersTest, OnlyGeneralSettingsOfTheLocalFileCount)
{
    const QString working = makeFolder("working/");
    writeLocalSettings({"[Email]", "CurrentWorkingFolder=" + working, ""});
    EXPECT_EQ(GetCurrentWorkingFolder(local), local);

    // Section and key are found whatever their case, and the spaces around "=" are not part of the
    // value.
    writeLocalSettings({"[general settings]", "currentworkingfolder = " + working, ""});
    EXPECT_EQ(GetCurrentWorkingFolder(local), working);
}

// Reading the working folder never moves a damaged file: its loader does, and tells the user.
TEST_F(WorkingFoldersTest, ALocalFileThatIsNoSettingsTextMeansTheLocalDataFolder)
{
    const QString settingsFile = local + "QuillonSettings/QuillonSettings.stm";
    // 2 << 20 is 2,097,152, so this single value runs to over two million characters.
    writeLocalSettings(
        {"[General Settings]", "CurrentWorkingFolder=" + makeFolder("working/") + QString(2 << 20, 'x')});
    EXPECT_EQ(GetCurrentWorkingFolder(local), local);
    EXPECT_TRUE(QFileInfo::exists(settingsFile));
}

} // namespace
