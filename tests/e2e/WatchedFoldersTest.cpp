#include "RunningProgram.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The real program with files as a source, on a scratch home, saving the way editors and
// shells do.
class WatchedFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(documents());
        program.withoutHelpItem();
        program.setSetting(general, QStringLiteral("ShellAsSource"), QStringLiteral("1"));
        program.setSetting(general, QStringLiteral("SelectedFolders"),
                           QStringLiteral(";%1:%2").arg(documents().size()).arg(documents()));
        program.setSetting(general, QStringLiteral("FileVersionsToKeep"), QStringLiteral("2"));
        program.start();
        ASSERT_FALSE(program.waitForWindow(QStringLiteral("^Tucklo 2\\.4\\.0$")).isEmpty());
    }

    void TearDown() override
    {
        program.terminate();
        EXPECT_EQ(program.waitForExit(), 0);
    }

    QString documents() const { return program.home() + QStringLiteral("/Documents/"); }

    void shell(const QString &command) const
    {
        int exitCode = -1;
        program.run(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("cd '%1' && %2").arg(documents(), command)}, &exitCode);
        ASSERT_EQ(exitCode, 0) << command.toStdString();
    }

    // The watches are set up beside the program's start (or restart): the first save is
    // repeated until it is kept, so that a slow setup cannot lose it.
    bool savedUntilKept(const QString &command, int count) const
    {
        return RunningProgram::waitUntil([&] {
            shell(command);
            return RunningProgram::waitUntil([&] { return program.items().size() == count; }, 1000);
        });
    }

    QByteArray read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool storedCopyHolds(const QByteArray &content) const
    {
        return RunningProgram::waitUntil([&] { return read(program.dataFolder() + "notes.txt") == content; }, 10000);
    }

    QStringList captions() const
    {
        QStringList names;
        for (const QJsonValue &item : program.items())
            names << item.toObject().value(QStringLiteral("Caption")).toString();
        return names;
    }

    const QString general = QStringLiteral("General Settings");
    RunningProgram program;
};

TEST_F(WatchedFoldersTest, SavedFilesBecomeOneItemEachWithVersionsUntilFilesAreTurnedOff)
{
    ASSERT_TRUE(savedUntilKept(QStringLiteral("printf 'written in place\\n' > notes.txt"), 1));
    EXPECT_EQ(captions(), QStringList{"notes.txt"});
    ASSERT_TRUE(storedCopyHolds("written in place\n"));

    shell(QStringLiteral("printf 'saved through a rename\\n' > .notes.txt.tmp && mv .notes.txt.tmp notes.txt"));
    ASSERT_TRUE(storedCopyHolds("saved through a rename\n"));
    EXPECT_EQ(captions(), QStringList{"notes.txt"});

    shell(QStringLiteral("printf 'changed\\n' > notes.txt"));
    ASSERT_TRUE(storedCopyHolds("changed\n"));
    EXPECT_EQ(read(program.settingsFolder() + "Versions/0;notes.txt"), "saved through a rename\n");

    // Upper case matches; a sub-folder of the ticked folder does not.
    shell(QStringLiteral("mkdir -p sub && printf x > sub/deeper.txt && printf y > NOTES.TXT"));
    const QJsonArray two = program.waitForCount(2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_FALSE(captions().contains(QStringLiteral("deeper.txt")));

    // No folder ticked: the home tree, without its hidden folders and without the trash.
    program.setSetting(general, QStringLiteral("SelectedFolders"), QString());
    ASSERT_TRUE(savedUntilKept(QStringLiteral("printf z > sub/marker.txt"), 3));
    shell(QStringLiteral("mkdir -p ../.cache/app && printf c > ../.cache/app/cached.txt"));
    shell(QStringLiteral("mkdir -p ../.local/share/Trash/files && mv notes.txt ../.local/share/Trash/files/"));
    // Changes are handed on in order: once this one is kept, the two above were seen.
    shell(QStringLiteral("printf w > sub/witness.txt"));
    ASSERT_EQ(program.waitForCount(4).size(), 4);
    QTest::qWait(300);
    EXPECT_EQ(captions().size(), 4);
    EXPECT_FALSE(captions().contains(QStringLiteral("cached.txt")));

    // Off through tucklo-cli: nothing more, at once.
    program.setSetting(general, QStringLiteral("ShellAsSource"), QStringLiteral("0"));
    shell(QStringLiteral("printf late > late.txt && printf later > sub/later.txt"));
    QTest::qWait(1500);
    EXPECT_EQ(captions().size(), 4);
}

} // namespace
