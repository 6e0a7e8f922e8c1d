/*
 * Checks that a data folder is held by one process at a time and that refusals say why. A claim
 * that succeeds returns an empty optional and sets folder(); a refused one returns the reason as
 * text. The rival holder is a real child process running the DataFolderLockHolder test, so its
 * process id can be looked for in the refusal and it can be killed.
 */
#include "settings/DataFolderLock.h"

#include "SettingsTestSupport.h"
#include "support/LockHolderProcess.h"

#include <QCoreApplication>
#include <QProcess>

#include <sys/mount.h>

namespace {

// Runs only as the child of the test below: holds the folder until it is killed.
TEST(DataFolderLockHolder, HoldsUntilKilled)
{
    if (!LockHolderProcess::holdIfAsked())
        GTEST_SKIP() << "runs only as the child of DataFolderLockTest";
}

class DataFolderLockTest : public TemporaryFolderTest
{
protected:
    // QuillonSettings has 15 characters, so chopping them off leaves the parent folder with its
    // closing slash, the form in which claim() is given folders here.
    void SetUp() override { data = makeFolder(QStringLiteral("data/QuillonSettings")).chopped(15); }

    QString data;
};

TEST_F(DataFolderLockTest, AnotherProgramIsRefusedUntilTheHolderEndsHoweverItEnds)
{
    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(LockHolderProcess::start(holder, data, "DataFolderLockHolder.HoldsUntilKilled"));

    DataFolderLock lock;
    const std::optional<QString> refusal = lock.claim(data);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->contains(QStringLiteral("process %1").arg(holder.processId()))) << refusal->toStdString();
    EXPECT_TRUE(lock.folder().isEmpty());

    holder.kill(); // SIGKILL: no clean-up runs, the system lets go
    // The lock goes with the process, so the claim below has to wait until the holder has really
    // ended.
    holder.waitForFinished();
    EXPECT_FALSE(lock.claim(data).has_value());
    EXPECT_EQ(lock.folder(), data);
}

TEST_F(DataFolderLockTest, TheHoldingProcessMayClaimAgainAndMoveOn)
{
    DataFolderLock lock;
    ASSERT_FALSE(lock.claim(data).has_value());
    // A second claim of the same folder through the same object is not refused by its own lock.
    ASSERT_FALSE(lock.claim(data).has_value());
    const QString other = makeFolder(QStringLiteral("other/QuillonSettings")).chopped(15);
    ASSERT_FALSE(lock.claim(other).has_value());
    EXPECT_EQ(lock.folder(), other);
}

TEST_F(DataFolderLockTest, AFolderThatCannotBeWrittenIsRefusedWithItsReason)
{
    DataFolderLock lock;
    const std::optional<QString> gone = lock.claim(folder() + QStringLiteral("unplugged/"));
    ASSERT_TRUE(gone.has_value());
    EXPECT_TRUE(gone->contains(QStringLiteral("cannot be found"))) << gone->toStdString();

    const QString mounted = makeFolder(QStringLiteral("readonly"));
    if (::mount("tmpfs", QFile::encodeName(mounted).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a read-only file system needs the right to mount";
    // The folder is made while the file system is still writable; the remount below then turns it
    // read-only. Permission bits alone would not do, as the right to mount usually comes with the
    // right to ignore them.
    QDir().mkpath(mounted + QStringLiteral("/QuillonSettings"));
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(mounted).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    // The answer is kept and the mount detached before it is checked, because a failing ASSERT
    // leaves the function at once.
    const std::optional<QString> readOnly = lock.claim(mounted + QLatin1Char('/'));
    ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
    ASSERT_TRUE(readOnly.has_value());
    EXPECT_TRUE(readOnly->contains(QStringLiteral("read-only"))) << readOnly->toStdString();
}

} // namespace
