/*
 * Checks the listing and unpacking of zip archives on real files in the fixture's folder. The
 * archives come from Python's zipfile module, from hand-made bytes or from the fixture's writeZip.
 * Results are judged by the entry list, by which files exist on disk afterwards, or by a thrown
 * TuckloError.
 */
#include "PreviewFixture.h"

#include "common/TuckloError.h"
#include "preview/PreviewZip.h"

#include <QDir>
#include <QProcess>

namespace {

class PreviewZipTest : public PreviewFolderTest
{};

TEST_F(PreviewZipTest, ListsEntriesInArchiveOrderAsAnotherToolWroteThem)
{
    QDir(folder()).mkpath(QStringLiteral("src/sub"));
    write(QStringLiteral("src/b.txt"), "b");
    write(QStringLiteral("src/sub/a.txt"), "a");
    QProcess python;
    // Running inside src makes the entry names relative to it, and ../made.zip then lands directly
    // in the fixture's folder.
    python.setWorkingDirectory(folder() + QStringLiteral("src"));
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import zipfile\n"
                                 "with zipfile.ZipFile('../made.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                 "    z.write('sub/a.txt'); z.write('b.txt'); z.writestr('sub/', '')\n")});
    // This is also false when python3 cannot be started, so the exit code is read only after it
    // has succeeded.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    EXPECT_TRUE(StartsLikeZipArchive(folder() + QStringLiteral("made.zip")));
    // The expected order is not alphabetical and ends with a folder entry, so sorting the names or
    // dropping folders would fail here.
    EXPECT_EQ(ListZipEntries(folder() + QStringLiteral("made.zip")),
              (QStringList{QStringLiteral("sub/a.txt"), QStringLiteral("b.txt"), QStringLiteral("sub/")}));
}

TEST_F(PreviewZipTest, DamagedArchiveThrowsWithAMessage)
{
    write(QStringLiteral("fake.zip"), QByteArray("PK\x03\x04", 4) + "not really");
    EXPECT_TRUE(StartsLikeZipArchive(folder() + QStringLiteral("fake.zip")));
    // Only the first bytes look like an archive: the quick check accepts them, and reading the
    // entries has to throw.
    EXPECT_THROW(ListZipEntries(folder() + QStringLiteral("fake.zip")), TuckloError);
    EXPECT_FALSE(StartsLikeZipArchive(folder() + QStringLiteral("absent.zip")));
}

TEST_F(PreviewZipTest, UnpackKeepsEveryEntryInsideTheTarget)
{
    // Seen from out/deeper/, both ../escaped.txt and ok/../../escaped2.txt lead to out/, which is
    // why the checks below look there. The ordinary entry after them shows that unpacking carries
    // on to the end.
    writeZip(folder() + QStringLiteral("hostile.zip"),
             {{"ok/inner.txt", "inner"},
              {"../escaped.txt", "x"},
              {"ok/../../escaped2.txt", "x"},
              {"/tmp/absolute-tucklo-test.txt", "x"},
              {"top.txt", "top"}});
    const QString target = folder() + QStringLiteral("out/deeper/");
    UnpackZipArchive(folder() + QStringLiteral("hostile.zip"), target);

    EXPECT_EQ(TestEnvironment::readFile(target + QStringLiteral("ok/inner.txt")), "inner");
    EXPECT_EQ(TestEnvironment::readFile(target + QStringLiteral("top.txt")), "top");
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("out/escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("out/escaped2.txt")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute-tucklo-test.txt")));
}

TEST_F(PreviewZipTest, UnpackStopsAtItsLimits)
{
    writeZip(folder() + QStringLiteral("big.zip"), {{"a.bin", QByteArray(600, 'a')}, {"b.bin", QByteArray(600, 'b')}});
    // Together the entries hold 600 + 600 = 1200 bytes, over the limit of 1000, while two entries
    // are within 10. The next call turns this round: 1200 bytes fit into 1 << 20, but two entries
    // exceed 1.
    EXPECT_THROW(UnpackZipArchive(folder() + QStringLiteral("big.zip"), folder() + QStringLiteral("bytes"), {1000, 10}),
                 TuckloError);
    EXPECT_THROW(
        UnpackZipArchive(folder() + QStringLiteral("big.zip"), folder() + QStringLiteral("count"), {1 << 20, 1}),
        TuckloError);
}

} // namespace
