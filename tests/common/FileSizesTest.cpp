/*
 * Checks file and folder sizes counted in whole kilobytes, using real files in a temporary folder
 * that goes away after each test. Single files fix the rounding and the answer for unreadable
 * paths. The folder tests build on that, since a folder's size is the sum of sizes already
 * rounded, optionally cut short by a bound, with symbolic links left out.
 */
#include "common/FileSizes.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FileSizesTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    // The file is first written empty and then extended, so an earlier file of the same name is
    // replaced and the size is exact.
    QString fileOfSize(const QString &name, qint64 bytes) const
    {
        TestEnvironment::writeFile(path(name), QByteArray());
        QFile file(path(name));
        EXPECT_TRUE(file.resize(bytes)); // sparse: large sizes cost no disk space
        return path(name);
    }

    QTemporaryDir dir{TestEnvironment::homeFolder() + QStringLiteral("/sizes-XXXXXX")};
};

TEST_F(FileSizesTest, RoundsToTheNearestKilobyteWithHalvesToEven)
{
    // Exact halves go to the even neighbour: 512 bytes (0.5) give 0, 1536 (1.5) give 2, 2560 (2.5)
    // give 2 and 3584 (3.5) give 4. One byte more than 512 or 2560 already rounds up.
    const struct
    {
        qint64 bytes;
        qint64 kilobytes;
    } cases[] = {
        {0, 0},
        {511, 0},
        {512, 0},
        {513, 1},
        {1023, 1},
        {1024, 1},
        {1535, 1},
        {1536, 2},
        {2559, 2},
        {2560, 2},
        {2561, 3},
        {3584, 4},
        {5LL * 1024 * 1024 * 1024, 5LL * 1024 * 1024}, // past 32 bits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(FileSizeKB(fileOfSize(QStringLiteral("f"), c.bytes)), c.kilobytes);
    }
}

TEST_F(FileSizesTest, APathThatIsNoReadableFileGivesMinusOne)
{
    QDir().mkpath(path(QStringLiteral("folder")));
    EXPECT_EQ(FileSizeKB(path(QStringLiteral("missing"))), -1);
    EXPECT_EQ(FileSizeKB(path(QStringLiteral("folder"))), -1);
    EXPECT_EQ(FileSizeKB(QString()), -1);
}

TEST_F(FileSizesTest, FolderSizeSumsTheRoundedSizesOfAllFilesAtEveryDepth)
{
    fileOfSize(QStringLiteral("a"), 1536);             // 2
    fileOfSize(QStringLiteral("sub/b"), 512);          // 0, not the 1 of the summed bytes
    fileOfSize(QStringLiteral("sub/deeper/.c"), 3000); // 3, hidden files count
    QDir().mkpath(path(QStringLiteral("empty")));
    EXPECT_EQ(FolderSizeKB(dir.path(), 0), 5);
    // A missing folder counts as 0, unlike a missing file, which gives -1.
    EXPECT_EQ(FolderSizeKB(path(QStringLiteral("missing")), 0), 0);
}

TEST_F(FileSizesTest, BoundStopsTheCountOnceTheSumExceedsIt)
{
    for (const char *name : {"one", "two", "three"})
        fileOfSize(QString::fromLatin1(name), 60 * 1024);
    // The bound is checked against the running sum: 60 is within 100, 120 is past it, so the third
    // file is not added. A bound of 0 means no bound, as the last line shows.
    EXPECT_EQ(FolderSizeKB(dir.path(), 100), 120); // stops after the second file
    EXPECT_EQ(FolderSizeKB(dir.path(), 120), 180); // equal to the bound is not past it
    EXPECT_EQ(FolderSizeKB(dir.path(), 0), 180);
}

TEST_F(FileSizesTest, SymbolicLinksAreNeitherCountedNorFollowed)
{
    fileOfSize(QStringLiteral("inner/a"), 2048);
    QTemporaryDir outside{TestEnvironment::homeFolder() + QStringLiteral("/outside-XXXXXX")};
    TestEnvironment::writeFile(outside.path() + QStringLiteral("/big"), QByteArray(10 * 1024, 'x'));
    ASSERT_TRUE(QFile::link(outside.path(), path(QStringLiteral("to-outside"))));
    // This link points back at the folder that holds it, so following it would count "a" again.
    // Following the other link would add 10 to the expected 2.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("inner")), path(QStringLiteral("inner/loop"))));
    EXPECT_EQ(FolderSizeKB(dir.path(), 0), 2);
}

} // namespace
