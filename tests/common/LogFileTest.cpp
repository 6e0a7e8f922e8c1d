/*
 * Checks the log file by writing to it and reading the text back from disk. One test goes through
 * Qt's logging, where a handler passes messages to the log for as long as it lives. The other
 * writes lines directly until the size bound has forced several rotations, then looks at what the
 * current and the earlier file still hold.
 */
#include "common/LogFile.h"
#include "common/Logging.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A file that cannot be opened reads as empty text, so callers that expect content fail on their
// own checks.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(LogFileTest, LivesUnderTheStateFolderAndTakesWarningsButNotDebugMessages)
{
    QTemporaryDir state(TestEnvironment::homeFolder() + QStringLiteral("/state-XXXXXX"));
    const QByteArray previous = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    // The path is worked out while the variable points at the temporary folder; the variable is
    // put back at once so that other tests see the old value.
    const QString path = LogFile::defaultPath();
    qputenv("XDG_STATE_HOME", previous);
    EXPECT_EQ(path, state.path() + QStringLiteral("/tucklo/tucklo.log"));

    LogFile log(path);
    {
        // The inner block ends the handler's life before the last warning, which must then not
        // reach the file. That leaves a single line, as the newline count confirms.
        LogFileHandler handler(log);
        qCWarning(lcStore) << "Cannot write the item container";
        qCDebug(lcStore) << "chatter";
    }
    qCWarning(lcStore) << "after the handler is gone";
    const QString text = readText(path);
    EXPECT_THAT(text.toStdString(), HasSubstr("warning tucklo.store: Cannot write the item container"));
    EXPECT_THAT(text.toStdString(), Not(HasSubstr("chatter")));
    EXPECT_THAT(text.toStdString(), Not(HasSubstr("after the handler is gone")));
    EXPECT_EQ(text.count(QLatin1Char('\n')), 1);
}

TEST(LogFileTest, RotatesPastItsBoundKeepingOneEarlierFile)
{
    QTemporaryDir state(TestEnvironment::homeFolder() + QStringLiteral("/state-XXXXXX"));
    // The text of a line alone is 37 bytes, so 100 lines come to at least 3700 bytes. Two files of
    // 400 cannot hold them, and the oldest lines have to be dropped.
    const qint64 bound = 400;
    LogFile log(state.path() + QStringLiteral("/tucklo/tucklo.log"), bound);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(log.write(QStringLiteral("line %1 of the log, some forty bytes").arg(i, 3, 10, QLatin1Char('0'))));

    EXPECT_LE(QFileInfo(log.path()).size(), bound);
    EXPECT_LE(QFileInfo(log.rotatedPath()).size(), bound);
    EXPECT_EQ(QDir(state.path() + QStringLiteral("/tucklo")).entryList(QDir::Files).size(), 2);
    EXPECT_THAT(readText(log.path()).toStdString(), HasSubstr("line 099"));
    const QString earlier = readText(log.rotatedPath());
    EXPECT_FALSE(earlier.isEmpty());
    EXPECT_THAT(earlier.toStdString(), Not(HasSubstr("line 099")));
    EXPECT_THAT((earlier + readText(log.path())).toStdString(), Not(HasSubstr("line 000")));
}

} // namespace
