#include "common/AtomicFile.h"
#include "common/TuckloError.h"
#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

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
