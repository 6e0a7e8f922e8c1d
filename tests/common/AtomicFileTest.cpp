#include "common/AtomicFile.h"
#include "common/TuckloError.h"
#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

unsigned modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

struct AccessCase
{
    const char *name;
    FileAccess access;
    unsigned existingMode; // 0: no file there before
    unsigned expectedMode;
};

class AtomicFileAccessTest : public ::testing::TestWithParam<AccessCase>
{};

// The program's own files are the user's alone whatever the file they replace allowed; what
// the user saves keeps the mode of the file it replaces, or gets the umask's.
TEST_P(AtomicFileAccessTest, TheWrittenFileHasTheModeOfItsKind)
{
    const AccessCase &c = GetParam();
    const mode_t oldUmask = ::umask(022);
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/file");
    if (c.existingMode != 0) {
        TestEnvironment::writeFile(path, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.existingMode), 0);
    }

    writeFileAtomically(path, "new", c.access);
    EXPECT_EQ(modeOf(path), c.expectedMode);

    const QString temporary = folder.path() + QStringLiteral("/file.partial");
    TestEnvironment::writeFile(temporary, "newer");
    ASSERT_EQ(::chmod(QFile::encodeName(temporary).constData(), 0644), 0);
    if (c.existingMode != 0)
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.existingMode), 0);
    replaceWithTemporary(temporary, path, c.access);
    EXPECT_EQ(modeOf(path), c.access == FileAccess::OwnerOnly ? 0600u : 0644u);
    ::umask(oldUmask);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AtomicFileAccessTest,
                         ::testing::Values(AccessCase{"OwnNew", FileAccess::OwnerOnly, 0, 0600},
                                           AccessCase{"OwnOverReadable", FileAccess::OwnerOnly, 0644, 0600},
                                           AccessCase{"UsersNew", FileAccess::AsUsual, 0, 0644},
                                           AccessCase{"UsersOverGroupReadable", FileAccess::AsUsual, 0640, 0640}),
                         [](const auto &info) { return std::string(info.param.name); });

// A disk that fills up during a save keeps the old file whole: the bytes that no longer
// fit are found before the rename, not after it.
TEST(AtomicFileTest, AFullDiskDuringASaveLeavesTheOldFile)
{
    SmallFileSystem disk(TestEnvironment::homeFolder());
    SCOPED_TRACE(disk.kind());
    const QString path = disk.path() + QStringLiteral("history.stm");
    const QByteArray old("the history as it was");
    writeFileAtomically(path, old);
    ASSERT_TRUE(disk.fill());

    // Small enough to sit in the writer's buffer until the end.
    const QByteArray larger = SmallFileSystem::incompressibleText(6000).toUtf8();
    EXPECT_THROW(writeFileAtomically(path, larger), TuckloError);
    disk.free();
    EXPECT_EQ(TestEnvironment::readFile(path), old);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList{QStringLiteral("history.stm")})
        << "no temporary file left behind";

    writeFileAtomically(path, larger);
    EXPECT_EQ(TestEnvironment::readFile(path), larger);
}

} // namespace
