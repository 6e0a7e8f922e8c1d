/*
 * Moves files, folders and links into a trash made of a files folder and an info folder, then
 * reads both back from disk. Before each test the home trash under XDG_DATA_HOME is emptied, and
 * the things to be trashed are made in a temporary folder under the test's home. What lies on the
 * home's file system must land in the home trash, while a separately mounted disk must get a trash
 * folder at its own top. A refused move must give an error text.
 */
#include "platform/linux/FreedesktopTrash.h"

#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

QString homeTrash()
{
    // The closing slash lets callers append files/ or info/ directly.
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/");
}

class FreedesktopTrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trash outlives a fixture, so an entry left by an earlier test would push a new a.txt
        // to the name a.txt.2.
        QDir(homeTrash()).removeRecursively();
        ASSERT_TRUE(QFileInfo(qEnvironmentVariable("XDG_DATA_HOME")).isAbsolute());
    }
    QString place(const QString &name) const { return m_dir.filePath(name); }

    // Made under the test's home because the tests expect entries from here in the home trash, not
    // in one at the top of another file system.
    QTemporaryDir m_dir{TestEnvironment::homeFolder() + QStringLiteral("/trash-test-XXXXXX")};
    FreedesktopTrash m_trash;
};

TEST_F(FreedesktopTrashTest, AFileGoesToTheHomeTrashWithItsInfoFile)
{
    // The space and the percent sign stay as they are in both trash file names, but the Path entry
    // must hold them encoded, ending in report%20100%25.txt.
    const QString path = place(QStringLiteral("report 100%.txt"));
    writeFile(path, "contents");

    const Trash::Outcome outcome = m_trash.moveToTrash(path);

    ASSERT_TRUE(outcome.moved) << outcome.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(outcome.trashedPath, homeTrash() + QStringLiteral("files/report 100%.txt"));
    EXPECT_EQ(readFile(outcome.trashedPath), "contents");
    const QString info = QString::fromUtf8(readFile(homeTrash() + QStringLiteral("info/report 100%.txt.trashinfo")));
    EXPECT_TRUE(info.startsWith(QStringLiteral("[Trash Info]\nPath=")));
    // The slash is exempt from encoding, so the folders of the path stay separated.
    EXPECT_TRUE(info.contains(QStringLiteral("Path=") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) + '\n'))
        << info.toStdString();
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n"))))
        << info.toStdString();
}

TEST_F(FreedesktopTrashTest, ASecondEntryOfTheSameNameGetsANameOfItsOwn)
{
    // The first move frees the path, so the second round writes a new file there; its number goes
    // after the whole name, giving a.txt.2 and not a.2.txt.
    for (const QByteArray contents : {"first", "second"}) {
        writeFile(place(QStringLiteral("a.txt")), contents);
        ASSERT_TRUE(m_trash.moveToTrash(place(QStringLiteral("a.txt"))).moved);
    }
    EXPECT_EQ(readFile(homeTrash() + QStringLiteral("files/a.txt")), "first");
    EXPECT_EQ(readFile(homeTrash() + QStringLiteral("files/a.txt.2")), "second");
    EXPECT_TRUE(QFileInfo::exists(homeTrash() + QStringLiteral("info/a.txt.2.trashinfo")));
}

TEST_F(FreedesktopTrashTest, FoldersGoWholeAndLinksAreNotFollowed)
{
    writeFile(place(QStringLiteral("tree/inner/file")), "x");
    writeFile(place(QStringLiteral("target")), "kept");
    ASSERT_TRUE(QFile::link(place(QStringLiteral("target")), place(QStringLiteral("link"))));

    ASSERT_TRUE(m_trash.moveToTrash(place(QStringLiteral("tree"))).moved);
    ASSERT_TRUE(m_trash.moveToTrash(place(QStringLiteral("link"))).moved);

    EXPECT_EQ(readFile(homeTrash() + QStringLiteral("files/tree/inner/file")), "x");
    // isSymLink looks at the entry itself, so a trashed copy of the target would fail here.
    EXPECT_TRUE(QFileInfo(homeTrash() + QStringLiteral("files/link")).isSymLink());
    EXPECT_EQ(readFile(place(QStringLiteral("target"))), "kept");
}

TEST_F(FreedesktopTrashTest, AMissingPathIsReported)
{
    const Trash::Outcome outcome = m_trash.moveToTrash(place(QStringLiteral("nothing")));
    EXPECT_FALSE(outcome.moved);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("nothing")));
}

TEST_F(FreedesktopTrashTest, AnotherFileSystemGetsATrashOfItsOwnAtItsTop)
{
    SmallFileSystem disk(m_dir.path());
    if (!disk.makeReadOnly()) // only a tmpfs of the test's own is another file system here
        GTEST_SKIP() << "no file system of the test's own can be mounted";
    // makeReadOnly served to find out whether mounting works; a remount without the read-only flag
    // makes the disk writable again for the file below.
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk.path()).constData(), nullptr, MS_REMOUNT, nullptr), 0);
    writeFile(disk.path() + QStringLiteral("sub/file.txt"), "x");

    const Trash::Outcome outcome = m_trash.moveToTrash(disk.path() + QStringLiteral("sub/file.txt"));

    ASSERT_TRUE(outcome.moved) << outcome.error.toStdString();
    const QString trash = disk.path() + QStringLiteral(".Trash-%1/").arg(::getuid());
    EXPECT_EQ(outcome.trashedPath, trash + QStringLiteral("files/file.txt"));
    EXPECT_TRUE(readFile(trash + QStringLiteral("info/file.txt.trashinfo")).contains("\nPath=sub/file.txt\n"))
        << "relative to the top of its file system";
    EXPECT_FALSE(QFileInfo::exists(homeTrash() + QStringLiteral("files/file.txt")));
}

TEST_F(FreedesktopTrashTest, AReadOnlyFileSystemLeavesThePathInPlace)
{
    SmallFileSystem disk(m_dir.path());
    // Written first, as nothing can be created once the disk is read-only.
    writeFile(disk.path() + QStringLiteral("file.txt"), "x");
    if (!disk.makeReadOnly())
        GTEST_SKIP() << "no file system of the test's own can be mounted";

    const Trash::Outcome outcome = m_trash.moveToTrash(disk.path() + QStringLiteral("file.txt"));

    EXPECT_FALSE(outcome.moved);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(readFile(disk.path() + QStringLiteral("file.txt")), "x");
}

} // namespace
