/*
 * Checks how a chosen sound file ends up in the settings folder and how it is found again for
 * playing. Each test starts with the same small set of files, calls store(), refusal() or
 * playablePath() and compares the outcome and the files left on disk. store() tells three outcomes
 * apart: Stored, Cleared and Unchanged; a copy that fails is an exception.
 */
#include "settingsdialog/SoundFileChoice.h"

#include "common/TuckloError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A settings folder with an earlier sound, and a folder elsewhere to pick from.
class SoundFileChoiceTest : public ::testing::Test
{
protected:
    // The settings folder gets three files at its top level: two sounds, one with its extension in
    // capitals, and a text file. The sound in "sub" shows whether a clean-up goes deeper than the
    // folder itself.
    void SetUp() override
    {
        QDir().mkpath(settingsFolder() + QStringLiteral("sub"));
        QDir().mkpath(elsewhere());
        write(settingsFolder() + QStringLiteral("old.wav"), "old");
        write(settingsFolder() + QStringLiteral("older.MP3"), "older");
        write(settingsFolder() + QStringLiteral("sub/kept.mp3"), "kept");
        write(settingsFolder() + QStringLiteral("notes.txt"), "notes");
        write(elsewhere() + QStringLiteral("ding.mp3"), "ding");
    }

    // Both folder paths end with "/", so that names can be put straight after them.
    QString settingsFolder() const { return m_root.path() + QStringLiteral("/settings/"); }
    QString elsewhere() const { return m_root.path() + QStringLiteral("/music/"); }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so comparing with its expected bytes also
        // shows that it exists.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Leaves subfolders out and sorts by name, so the tests can compare whole lists.
    QStringList settingsFiles() const { return QDir(settingsFolder()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_root;
};

TEST_F(SoundFileChoiceTest, AFileFromElsewhereIsCopiedInAndReplacesTheEarlierSounds)
{
    const SoundFileChoice::Outcome outcome =
        SoundFileChoice::store(elsewhere() + QStringLiteral("ding.mp3"), settingsFolder());

    EXPECT_EQ(outcome.kind, SoundFileChoice::Outcome::Kind::Stored);
    EXPECT_EQ(outcome.name, QStringLiteral("ding.mp3"));
    EXPECT_EQ(read(settingsFolder() + QStringLiteral("ding.mp3")), QByteArray("ding"));
    // old.wav and older.MP3 are both gone, so the extension counts in either case; a file that is
    // no sound stays.
    EXPECT_EQ(settingsFiles(), (QStringList{QStringLiteral("ding.mp3"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(read(settingsFolder() + QStringLiteral("sub/kept.mp3")), QByteArray("kept"));
    EXPECT_TRUE(QFile::exists(elsewhere() + QStringLiteral("ding.mp3")));
}

TEST_F(SoundFileChoiceTest, AFileChosenInsideTheSettingsFolderStaysAndTheOthersGo)
{
    // The full path leads into the settings folder itself. The file must not be removed as an
    // earlier sound, while older.MP3 is.
    const SoundFileChoice::Outcome outcome =
        SoundFileChoice::store(settingsFolder() + QStringLiteral("old.wav"), settingsFolder());

    EXPECT_EQ(outcome.kind, SoundFileChoice::Outcome::Kind::Stored);
    EXPECT_EQ(read(settingsFolder() + QStringLiteral("old.wav")), QByteArray("old"));
    EXPECT_EQ(settingsFiles(), (QStringList{QStringLiteral("notes.txt"), QStringLiteral("old.wav")}));
}

TEST_F(SoundFileChoiceTest, WhatNamesNoFileClearsTheSoundAndLeavesTheFolderAlone)
{
    // Nothing, only spaces, a full path to a missing file, and a bare name that is not in the
    // settings folder.
    for (const QString &field :
         {QString(), QStringLiteral("  "), elsewhere() + QStringLiteral("gone.mp3"), QStringLiteral("missing.wav")}) {
        const SoundFileChoice::Outcome outcome = SoundFileChoice::store(field, settingsFolder());
        EXPECT_EQ(outcome.kind, SoundFileChoice::Outcome::Kind::Cleared) << field.toStdString();
    }
    EXPECT_EQ(settingsFiles().size(), 3);
}

TEST_F(SoundFileChoiceTest, ABareNameOfAFileInPlaceChangesNothing)
{
    // Unlike the full path to the same file, the bare name starts no clean-up: older.MP3 stays and
    // the count is still 3.
    const SoundFileChoice::Outcome outcome = SoundFileChoice::store(QStringLiteral("old.wav"), settingsFolder());
    EXPECT_EQ(outcome.kind, SoundFileChoice::Outcome::Kind::Unchanged);
    EXPECT_EQ(settingsFiles().size(), 3);
}

TEST_F(SoundFileChoiceTest, ACopyThatFailsKeepsTheEarlierSounds)
{
    // This folder is never created, so the copy has no place to go.
    const QString missingFolder = m_root.path() + QStringLiteral("/no-such-folder/");
    EXPECT_THROW(SoundFileChoice::store(elsewhere() + QStringLiteral("ding.mp3"), missingFolder), TuckloError);
    EXPECT_EQ(settingsFiles().size(), 3);
}

TEST_F(SoundFileChoiceTest, OnlyReadableMp3AndWavFilesAreAccepted)
{
    write(elsewhere() + QStringLiteral("clip.ogg"), "ogg");
    // An empty answer means accepted; otherwise the text says why not. Refused here are another
    // extension, a missing file and a folder.
    EXPECT_TRUE(SoundFileChoice::refusal(elsewhere() + QStringLiteral("ding.mp3")).isEmpty());
    EXPECT_FALSE(SoundFileChoice::refusal(elsewhere() + QStringLiteral("clip.ogg")).isEmpty());
    EXPECT_FALSE(SoundFileChoice::refusal(elsewhere() + QStringLiteral("gone.wav")).isEmpty());
    EXPECT_FALSE(SoundFileChoice::refusal(elsewhere()).isEmpty());
}

TEST_F(SoundFileChoiceTest, ThePlayButtonPlaysABareNameFromTheSettingsFolder)
{
    // A bare name gets the settings folder put in front; a full path comes back as it is.
    EXPECT_EQ(SoundFileChoice::playablePath(QStringLiteral("old.wav"), settingsFolder()),
              settingsFolder() + QStringLiteral("old.wav"));
    EXPECT_EQ(SoundFileChoice::playablePath(elsewhere() + QStringLiteral("ding.mp3"), settingsFolder()),
              elsewhere() + QStringLiteral("ding.mp3"));
}

} // namespace
