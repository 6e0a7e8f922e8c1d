#include "store/ContainerStore.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <gtest/gtest.h>

// Durability under kill -9: a child process appends, changes and deletes items in a loop
// and reports each change after the call returned; the parent kills it at random moments
// and checks that everything reported is on disk and that the files still load.
namespace {

const char *const FolderVariable = "TUCKLO_KILL_CHILD_FOLDER";

QString contentFor(qint64 id)
{
    return QStringLiteral("item %1 ").arg(id).repeated(int(id % 40) + 1);
}

// Runs only inside the child process the test below starts.
TEST(ContainerKillChild, WriteUntilKilled)
{
    const QString folder = qEnvironmentVariable(FolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of ContainerKill";
    ItemTable table;
    ContainerStore store(table, folder);
    store.setCompactionThreshold(16 * 1024); // fold often, so kills land inside folds too
    store.load();
    QTextStream out(stdout);
    for (int n = 0;; ++n) {
        ItemRecord record;
        const qint64 id = table.nextId();
        record.theContent = contentFor(id);
        record.caption = QStringLiteral("item %1").arg(id);
        table.append(record);
        out << "A " << id << Qt::endl;
        if (n % 7 == 3 && table.count() > 2) {
            const qint64 victim = table.at(table.count() / 2).id;
            out << "d " << victim << Qt::endl; // about to go: after a kill it may or may not be there
            table.remove(victim);
            out << "D " << victim << Qt::endl;
        }
        if (n % 5 == 1) {
            ItemRecord changed = table.at(0);
            changed.timesUsed += 1;
            table.post(changed);
            out << "T " << changed.id << ' ' << changed.timesUsed << Qt::endl;
        }
    }
}

TEST(ContainerKill, EverythingReportedBeforeAKillIsOnDisk)
{
    QTemporaryDir dir(TestEnvironment::homeFolder() + QStringLiteral("/kill-XXXXXX"));
    const QString folder = dir.path() + QLatin1Char('/');
    QHash<qint64, qint64> expected; // ID -> TimesUsed, for every item that must be there
    QSet<qint64> deleted;
    QRandomGenerator random(20240611);
    constexpr int Rounds = 25;
    for (int round = 0; round < Rounds; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(FolderVariable), folder);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ContainerKillChild.WriteUntilKilled")});
        ASSERT_TRUE(child.waitForStarted());
        // Wait until it writes, then a random while longer.
        while (child.bytesAvailable() == 0)
            ASSERT_TRUE(child.waitForReadyRead(10000)) << "child wrote nothing";
        QThread::msleep(random.bounded(1, 200));
        child.kill(); // SIGKILL
        child.waitForFinished();
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() < 2 || line.isEmpty())
                continue;
            const qint64 id = parts[1].toLongLong();
            if (parts[0] == "A")
                expected.insert(id, 0);
            else if (parts[0] == "d")
                expected.remove(id);
            else if (parts[0] == "D")
                deleted.insert(id);
            else if (parts[0] == "T" && parts.size() == 3)
                expected[id] = parts[2].toLongLong();
        }

        const StoredTable stored = readStoredTable(folder);
        QHash<qint64, const ItemRecord *> byId;
        for (const ItemRecord &row : stored.rows)
            byId.insert(row.id, &row);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const ItemRecord *row = byId.value(it.key());
            ASSERT_NE(row, nullptr) << "round " << round << ": item " << it.key() << " lost";
            EXPECT_EQ(row->theContent, contentFor(it.key()));
            // A change reported is there; one made but not yet reported may be there too.
            EXPECT_GE(row->timesUsed, it.value()) << "round " << round << ": item " << it.key();
        }
        for (qint64 id : std::as_const(deleted))
            EXPECT_FALSE(byId.contains(id)) << "round " << round << ": deleted item " << id << " is back";
    }
    EXPECT_GT(expected.size(), Rounds) << "the child did too little to prove anything";

    ItemTable table;
    ContainerStore store(table, folder);
    EXPECT_EQ(store.load().outcome, ContainerLoadResult::Outcome::Loaded);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_NE(table.findById(it.key()), nullptr) << it.key();
}

} // namespace
