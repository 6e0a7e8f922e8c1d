/*
 * Runs a ContainerStore over an ItemTable in a temporary folder and checks what reaches the disk
 * through appends, posts, removals, failed writes and reloads. Changes made to the table go
 * through the store into the journal, and a fold or saveContainer rewrites the container so that
 * the journal can shrink. Results are read back through readStoredTable, through the codecs, or by
 * a second store loading into a second table. The tests call load before the changes they expect
 * to find on disk, and queued folds and background tries advance only while an event loop turns.
 */
#include "common/TuckloError.h"
#include "store/ContainerCodec.h"
#include "store/ContainerPrefetch.h"
#include "store/ContainerStore.h"
#include "support/CaseNames.h"
#include "support/RecordingNotices.h"
#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"
#include "VersionOneFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

using Outcome = ContainerLoadResult::Outcome;

namespace {

ItemRecord textItem(const QString &text)
{
    // The content ends in CR LF and the caption does not, so a lookup by content must include the
    // line end. The ID is left alone: append gives one, and tests that encode rows themselves set
    // it.
    ItemRecord r;
    r.theContent = text + QStringLiteral("\r\n");
    r.caption = text;
    r.lastUsed = 45000;
    return r;
}

// The rows with their contents read into memory.
QVector<ItemRecord> materialized(QVector<ItemRecord> rows)
{
    // The vector came in by value, so replacing the contents here leaves the caller's rows as they
    // were. Afterwards the copies no longer depend on the container file, which matters when a
    // test overwrites that file.
    for (ItemRecord &row : rows)
        row.theContent = row.theContent.toString();
    return rows;
}

// Runs work as the program runs: inside its event loop, where large writes leave the thread.
void insideEventLoop(const std::function<void()> &work)
{
    QEventLoop loop;
    // The zero timer fires only after exec has begun, so work already has a running loop around it
    // and may turn nested loops of its own. exec returns once work has come back.
    QTimer::singleShot(0, &loop, [&] {
        work();
        loop.quit();
    });
    loop.exec();
}

// Keeps the event loop turning until every change made so far is written.
void waitForTheDisk(ContainerStore &store)
{
    QEventLoop loop;
    // whenWritten may call back at once when nothing is pending. quit would then act on a loop
    // that is not yet running, and a later exec would never end, so the flag decides whether to
    // enter the loop.
    bool written = false;
    store.whenWritten([&] {
        written = true;
        loop.quit();
    });
    if (!written)
        loop.exec();
}

QString largeText(int megabytes, char letter)
{
    // The size counts characters, not stored bytes: 4 gives 4 << 20 = 4,194,304 letters, followed
    // by CR LF.
    return QString(megabytes << 20, QLatin1Char(letter)) + QStringLiteral("\r\n");
}

// GoogleTest builds a new fixture for each test, so every test starts in an empty folder of its
// own. The members depend on their order of declaration: folder is built from dir, and both file
// paths are built from folder.
class ContainerStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir{TestEnvironment::homeFolder() + QStringLiteral("/store-XXXXXX")};
    // The slash at the end is needed because file names are joined on by plain concatenation.
    QString folder = dir.path() + QLatin1Char('/');
    QString container = folder + QStringLiteral("ClipboardContainer.stm");
    QString journal = folder + QStringLiteral("ClipboardContainer.journal");

    // Returns bare names, sorted, so callers must put the folder in front before opening or
    // removing one. The pattern matches containers and journals alike.
    QStringList damagedFiles() const
    {
        return QDir(folder).entryList({QStringLiteral("*.damaged-*")}, QDir::Files, QDir::Name);
    }
};

TEST_F(ContainerStoreTest, MissingContainerGivesAnEmptyTableAndWritesNothing)
{
    ItemTable table;
    // This row was never stored. Loading from a folder without a container has to clear it, or the
    // table would show an item that the disk does not have.
    table.append(textItem(QStringLiteral("left over")));
    ContainerStore store(table, folder);
    EXPECT_EQ(store.load().outcome, Outcome::Missing);
    EXPECT_EQ(table.count(), 0);
    // Covers the journal as well as the container: a load alone creates neither.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(ContainerStoreTest, EveryKindOfChangeSurvivesAReload)
{
    {
        ItemTable table;
        ContainerStore store(table, folder);
        store.load();
        // The four rows get IDs 1 to 4. Below, 2 is changed, 3 is removed alone, 4 and 1 are
        // removed under one hold, and "five" gets ID 5, which leaves 2 and 5.
        for (const char *text : {"one", "two", "three", "four"})
            table.append(textItem(QString::fromLatin1(text)));
        // Works on a copy, because findById hands out a pointer to a row; the change goes to the
        // store only through post.
        ItemRecord changed = *table.findById(2);
        changed.favorite = true;
        changed.notes = QStringLiteral("noted");
        table.post(changed);
        table.remove(3);
        store.holdChanges();
        table.remove(4);
        table.remove(1);
        store.releaseChanges();
        table.append(textItem(QStringLiteral("five")));
        // Nothing more: the journal alone must carry the changes.
    }
    EXPECT_TRUE(QFile::exists(journal));
    const StoredTable read = readStoredTable(folder);
    ItemTable table;
    ContainerStore store(table, folder);
    EXPECT_EQ(store.load().outcome, Outcome::Loaded);
    EXPECT_EQ(table.rows(), read.rows);
    EXPECT_EQ(table.idsInIndexOrder(QString()), (QList<qint64>{2, 5}));
    EXPECT_TRUE(table.findById(2)->favorite);
    EXPECT_EQ(table.findById(2)->notes, QStringLiteral("noted"));
    // IDs of removed rows are not given out again: 5 was the highest used, so the next is 6
    // although only two rows remain.
    EXPECT_EQ(table.nextId(), 6);
    EXPECT_EQ(table.findByContent(QStringLiteral("five\r\n")), QList<qint64>{5});
}

TEST_F(ContainerStoreTest, HeldChangesAreWrittenOnlyOnRelease)
{
    ItemTable table;
    ContainerStore store(table, folder);
    store.load();
    for (int i = 0; i < 5; ++i)
        table.append(textItem(QString::number(i)));
    // Five appends are already in the journal, so only growth beyond this size can come from the
    // held removal.
    const qint64 before = QFileInfo(journal).size();
    store.holdChanges();
    // Holds nest. Two calls need two releases, and the first release must write nothing.
    store.holdChanges();
    table.removeMany({1, 2, 3});
    store.releaseChanges();
    EXPECT_EQ(QFileInfo(journal).size(), before) << "still held by the outer hold";
    store.releaseChanges();
    EXPECT_GT(QFileInfo(journal).size(), before);
    // Five rows less the three removed under the hold.
    EXPECT_EQ(readStoredTable(folder).rows.size(), 2);
}

TEST_F(ContainerStoreTest, JournalFoundAtLoadIsFoldedInWhenIdle)
{
    {
        ItemTable table;
        ContainerStore store(table, folder);
        store.load();
        table.append(textItem(QStringLiteral("a")));
        table.append(textItem(QStringLiteral("b")));
    }
    // The baseline is taken after the first store is gone and before the second loads, so a fold
    // done during load itself would show as a smaller file.
    const qint64 journalBefore = QFileInfo(journal).size();
    ItemTable table;
    ContainerStore store(table, folder);
    store.load();
    EXPECT_EQ(QFileInfo(journal).size(), journalBefore) << "the start does not wait for the fold";
    // load only queues the fold; this one pass of the event loop runs it.
    QCoreApplication::processEvents();
    EXPECT_LT(QFileInfo(journal).size(), journalBefore);
    // Decodes the container without its journal, which proves that the rows moved into it and that
    // the journal was not merely shortened.
    const ContainerCodec::Contents stored = ContainerCodec::decodeContainer(TestEnvironment::readFile(container));
    EXPECT_EQ(stored.rows, table.rows());
}

// Files of a folder that this process holds open although they were deleted or replaced.
QStringList openDeletedFiles(const QString &folder)
{
    QStringList deleted;
    // Linux lists each open descriptor here as a link to its file. The System flag keeps links
    // whose target no longer exists, which are just the ones looked for.
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        // For a file that was unlinked or renamed over, the kernel adds " (deleted)" to the link's
        // target. The targets are resolved paths, so the folder passed in must be canonical for
        // the prefix to match.
        const QString target = fd.symLinkTarget();
        if (target.startsWith(folder) && target.endsWith(QStringLiteral(" (deleted)")))
            deleted.append(target);
    }
    return deleted;
}

quint32 storedVersion(const QString &path)
{
    // The version is read as four little-endian bytes at offset 8 of the plain form, so that form
    // must hold at least 12 bytes.
    const QByteArray plain = ContainerCodec::plainOf(TestEnvironment::readFile(path));
    return qFromLittleEndian<quint32>(plain.constData() + 8);
}

TEST_F(ContainerStoreTest, FilesOfTheFirstVersionAreReadAndRewrittenInTheCurrentOne)
{
    QVector<ItemRecord> rows;
    for (int i = 1; i <= 3; ++i) {
        rows.append(textItem(QStringLiteral("stored %1").arg(i)));
        rows.back().id = i;
    }
    ItemRecord journalled = textItem(QStringLiteral("journalled"));
    journalled.id = 4;
    struct Case
    {
        const char *name;
        bool withJournal;
    };
    for (const Case &c : {Case{"container only", false}, Case{"container and journal", true}}) {
        SCOPED_TRACE(c.name);
        // The first case leaves a journal behind, written by its store. It must not lie beside the
        // version one container written next.
        QFile::remove(journal);
        // The 7 here is the same number the journal below is given, which makes the two files a
        // matching pair.
        TestEnvironment::writeFile(container, VersionOneFiles::container(rows, 4, 7));
        if (c.withJournal)
            TestEnvironment::writeFile(journal, VersionOneFiles::journal(7, {journalled}));
        QVector<ItemRecord> expected = rows;
        if (c.withJournal)
            expected.append(journalled);

        ItemTable table;
        ContainerStore store(table, folder);
        EXPECT_EQ(store.load().outcome, Outcome::Loaded);
        EXPECT_EQ(table.rows(), expected);
        QCoreApplication::processEvents(); // the rewrite waits for an idle moment
        EXPECT_EQ(storedVersion(container), ContainerCodec::FormatVersion);
        EXPECT_EQ(JournalCodec::decode(TestEnvironment::readFile(journal)).version, JournalCodec::FormatVersion);
        EXPECT_EQ(readStoredTable(folder).rows, expected);
        table.append(textItem(QStringLiteral("after")));
        // One more change after the rewrite shows that the store goes on writing to the new files
        // and not to the ones they replaced.
        EXPECT_EQ(readStoredTable(folder).rows.size(), expected.size() + 1);
    }
}

TEST_F(ContainerStoreTest, ContentsStayOnTheDiskAndFollowEachRewrite)
{
    ItemTable table;
    ContainerStore store(table, folder);
    store.load();
    for (int i = 0; i < 200; ++i)
        table.append(textItem(QStringLiteral("text number %1 ").arg(i).repeated(20)));
    ASSERT_TRUE(store.saveContainer());
    EXPECT_TRUE(table.at(0).theContent.isKept()) << "written once, read back from the file";
    // Each round replaces the container, so the kept contents of all 200 rows must move over to
    // the new file. A row still reading from an older one would hold it open, and the check after
    // the loop would find it.
    for (int round = 0; round < 3; ++round) {
        ItemRecord used = table.at(round);
        ++used.timesUsed;
        table.post(used);
        ASSERT_TRUE(store.saveContainer());
    }
    // The canonical path is needed because the descriptor links name resolved paths; a symbolic
    // link in the temporary path would otherwise hide every match.
    EXPECT_THAT(openDeletedFiles(QFileInfo(folder).canonicalFilePath()), ::testing::IsEmpty())
        << "replaced containers are let go";

    ItemTable reloaded;
    ContainerStore second(reloaded, folder);
    second.load();
    ASSERT_EQ(reloaded.count(), 200);
    for (int i = 0; i < reloaded.count(); ++i) {
        EXPECT_TRUE(reloaded.at(i).theContent.isKept());
        EXPECT_EQ(reloaded.at(i).theContent.toString(),
                  QStringLiteral("text number %1 ").arg(i).repeated(20) + QStringLiteral("\r\n"));
    }
    // Row index 7 has ID 8, since IDs start at 1. The lookup value is itself kept in the first
    // table's file, so this also compares contents across two stores.
    EXPECT_EQ(reloaded.findByContent(table.at(7).theContent), QList<qint64>{8});
}

TEST_F(ContainerStoreTest, AContainerReadAheadIsTakenOnlyWhenItIsStillTheFileThere)
{
    // Replaces the whole stored history by way of a real store: load what is there, clear it,
    // append the given texts and rewrite the container.
    const auto save = [this](const QStringList &texts) {
        ItemTable table;
        ContainerStore store(table, folder);
        store.load();
        table.clear();
        for (const QString &text : texts)
            table.append(textItem(text));
        store.saveContainer();
    };
    struct Case
    {
        const char *name;
        std::function<void()> afterReadingAhead;
        QStringList expectedCaptions;
        Outcome outcome;
    };
    // The second step of each case runs between reading ahead and loading. A replaced file must
    // yield the new rows, and a damaged one must be reported as damaged instead of being covered
    // by the good bytes read earlier.
    const QList<Case> cases = {
        {"unchanged", [] {}, {QStringLiteral("first")}, Outcome::Loaded},
        {"replaced", [&] { save({QStringLiteral("second"), QStringLiteral("third")}); },
         {QStringLiteral("second"), QStringLiteral("third")}, Outcome::Loaded},
        {"damaged after", [&] { TestEnvironment::writeFile(container, "not a container"); }, {}, Outcome::Damaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes files moved aside earlier, so that each case starts with just the container
        // saved next.
        for (const QString &name : damagedFiles())
            QFile::remove(folder + name);
        save({QStringLiteral("first")});
        // Must come after the save and before the case's own step, as the test turns on what
        // happens to the file between the two.
        ContainerPrefetch prefetch(container);
        qint64 bytes = 0;
        c.afterReadingAhead();
        ItemTable table;
        ContainerStore store(table, folder);
        EXPECT_EQ(store.load(&prefetch).outcome, c.outcome);
        QStringList captions;
        for (const ItemRecord &row : table.rows())
            captions.append(row.caption);
        EXPECT_EQ(captions, c.expectedCaptions);
        // load has used up the prefetch in every case, including those where the file had changed,
        // so a second take gets nothing.
        EXPECT_FALSE(prefetch.take(container, bytes)) << "taken once";
    }
    // Bytes read ahead from one path are not handed out for another.
    ContainerPrefetch elsewhere(folder + QStringLiteral("other.stm"));
    qint64 bytes = 0;
    EXPECT_FALSE(elsewhere.take(container, bytes));
}

TEST_F(ContainerStoreTest, JournalIsFoldedInOnceItOutgrowsTheContainer)
{
    ItemTable table;
    ContainerStore store(table, folder);
    store.setCompactionThreshold(4096);
    store.load();
    for (int i = 0; i < 400; ++i) {
        table.append(textItem(QStringLiteral("item %1 ").arg(i).repeated(10)));
        // Past four times the threshold (4 KiB or a quarter of the container) it folds at once.
        const qint64 bound = std::max<qint64>(4 * 4096, QFileInfo(container).size()) + 512;
        // Four times the larger of 4096 and a quarter of the container equals the larger of 16384
        // and the container's size. With a container of 40,000 bytes the limit is 40,000, plus 512
        // bytes of leeway.
        ASSERT_LE(QFileInfo(journal).size(), bound) << i;
        // The loop turns only on every fiftieth append. In between, a queued fold cannot run, so
        // only the immediate fold keeps the journal within the bound.
        if (i % 50 == 0)
            QCoreApplication::processEvents(); // the queued fold runs when the program is idle
    }
    EXPECT_LT(QFileInfo(journal).size(), 4 * 4096);
    EXPECT_EQ(readStoredTable(folder).rows, table.rows());
}

TEST_F(ContainerStoreTest, ReaderIgnoresAJournalTheContainerAlreadyHolds)
{
    ItemTable table;
    ContainerStore store(table, folder);
    store.load();
    table.append(textItem(QStringLiteral("a")));
    // This journal holds the append of "a" alone. By the time it is put back, the container holds
    // only "b", so replaying it would bring a removed row back.
    const QByteArray oldJournal = TestEnvironment::readFile(journal);
    table.append(textItem(QStringLiteral("b")));
    table.remove(1);
    store.saveContainer();
    // A fold cut short between the two renames leaves the older journal beside the new container.
    TestEnvironment::writeFile(journal, oldJournal);
    EXPECT_EQ(readStoredTable(folder).rows, table.rows());
    // The writer must come to the same result as the reader: the stale journal is passed over and
    // not reported as damage.
    ItemTable again;
    ContainerStore reopened(again, folder);
    EXPECT_EQ(reopened.load().outcome, Outcome::Loaded);
    EXPECT_EQ(again.rows(), table.rows());
}

TEST_F(ContainerStoreTest, ReaderWaitsWhileTheJournalIsNewerThanTheContainer)
{
    ItemTable table;
    ContainerStore store(table, folder);
    store.load();
    table.append(textItem(QStringLiteral("a")));
    store.saveContainer();
    // Three states are built here: an older container with "a", a newer one with "a" and "b", and
    // a journal with "c" that belongs to the newer one.
    const QByteArray olderContainer = TestEnvironment::readFile(container);
    table.append(textItem(QStringLiteral("b")));
    store.saveContainer();
    const QByteArray newerContainer = TestEnvironment::readFile(container);
    table.append(textItem(QStringLiteral("c"))); // in the newer journal only
    // Read now: the rewrite in place below changes the file the table reads contents from.
    const QVector<ItemRecord> expected = materialized(table.rows());
    TestEnvironment::writeFile(container, olderContainer);

    // Plays the writer that finishes its fold 150 ms later, while the main thread is already
    // inside readStoredTable.
    QThread *finisher = QThread::create([&] {
        QThread::msleep(150);
        TestEnvironment::writeFile(container + QStringLiteral(".tmp"), newerContainer);
        // A rename swaps the file in one step, so the reader meets either the whole older
        // container or the whole newer one. std::rename replaces an existing target on Linux,
        // which QFile::rename refuses to do.
        std::rename(QFile::encodeName(container + QStringLiteral(".tmp")).constData(),
                    QFile::encodeName(container).constData());
    });
    QFile::remove(container + QStringLiteral(".tmp"));
    finisher->start();
    const StoredTable read = readStoredTable(folder);
    // The thread's lambda refers to local variables of this test and the object may not be deleted
    // while it runs, so it has to finish first.
    finisher->wait();
    delete finisher;
    EXPECT_EQ(read.rows, expected) << "never the older container with the newer journal";
}

// The cut bytes stay examinable: the whole journal is copied aside before the cut.
TEST_F(ContainerStoreTest, TornJournalTailIsIgnoredByReadersAndCutByTheWriterAfterACopy)
{
    {
        ItemTable table;
        ContainerStore store(table, folder);
        store.load();
        table.append(textItem(QStringLiteral("kept")));
    }
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::Append));
    const QByteArray batch =
        JournalCodec::encodeBatch({JournalOp{JournalOp::Kind::Put, textItem(QStringLiteral("torn"))}});
    // Half a batch at the end of the file looks like a write that was cut off. It counts as a torn
    // tail, not as damage, so the outcome below is Loaded.
    file.write(batch.left(batch.size() / 2));
    file.close();
    const QByteArray tornJournal = TestEnvironment::readFile(journal);

    EXPECT_EQ(readStoredTable(folder).rows.size(), 1);
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.damaged-*")}).isEmpty()) << "readers copy nothing";
    ItemTable table;
    ContainerStore store(table, folder);
    EXPECT_EQ(store.load().outcome, Outcome::Loaded);
    const QStringList copies = QDir(folder).entryList({QStringLiteral("ClipboardContainer.journal.damaged-*")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(TestEnvironment::readFile(QDir(folder).filePath(copies[0])), tornJournal);
    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(table.at(0).caption, QStringLiteral("kept"));
    table.append(textItem(QStringLiteral("after")));
    const JournalCodec::Contents after = JournalCodec::decode(TestEnvironment::readFile(journal));
    // Holds only if the torn bytes were cut before the new batch was appended; otherwise they
    // would now sit in front of it.
    EXPECT_FALSE(after.tornTail);
    EXPECT_EQ(readStoredTable(folder).rows.size(), 2);
}

QByteArray flipped(QByteArray bytes, qsizetype at)
{
    // Flipping one bit guarantees that the byte differs from before, whatever it was. The caller's
    // bytes stay unchanged because the array is passed by value, and the position must lie within
    // it.
    bytes[at] = char(bytes[at] ^ 0x01);
    return bytes;
}

TEST_F(ContainerStoreTest, DamagedContainerIsMovedAsideAndNeverOverwritten)
{
    ItemTable source;
    {
        ContainerStore store(source, folder);
        store.load();
        source.append(textItem(QStringLiteral("precious")));
        store.saveContainer();
    }
    const QByteArray good = TestEnvironment::readFile(container);
    // An empty file belongs in this list: it counts as damaged, unlike a container that does not
    // exist, which gives Missing.
    const QList<QPair<const char *, QByteArray>> damages = {
        {"flipped byte", flipped(good, good.size() / 2)},
        {"truncated", good.left(good.size() - 7)},
        {"random bytes", QByteArray(500, '\x5a')},
        {"empty", QByteArray()},
    };
    for (const auto &[name, bytes] : damages) {
        // Clears the files of the previous case, so the count of one damaged file below holds for
        // each case by itself.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        TestEnvironment::writeFile(container, bytes);
        ItemTable table;
        ContainerStore store(table, folder);
        const ContainerLoadResult result = store.load();
        EXPECT_EQ(result.outcome, Outcome::Damaged) << name;
        EXPECT_FALSE(result.containerKept) << name;
        EXPECT_EQ(table.count(), 0) << name;
        ASSERT_EQ(damagedFiles().size(), 1) << name;
        EXPECT_TRUE(result.movedAsidePath.startsWith(container + QStringLiteral(".damaged-"))) << name;
        EXPECT_EQ(TestEnvironment::readFile(result.movedAsidePath), bytes) << name;

        table.append(textItem(QStringLiteral("new")));
        store.saveContainer();
        EXPECT_EQ(TestEnvironment::readFile(result.movedAsidePath), bytes) << name << ": untouched by later saves";
        EXPECT_EQ(readStoredTable(folder).rows.size(), 1) << name;
    }
}

TEST_F(ContainerStoreTest, ReaderRefusesADamagedContainer)
{
    TestEnvironment::writeFile(container, QByteArray("not a container at all"));
    // A reader throws where load would move the file aside and go on with an empty table.
    EXPECT_THROW(readStoredTable(folder), TuckloError);
    EXPECT_TRUE(QFile::exists(container)) << "readers change nothing";
}

TEST_F(ContainerStoreTest, DamagedJournalIsMovedAsideAndTheContainerKept)
{
    {
        ItemTable table;
        ContainerStore store(table, folder);
        store.load();
        table.append(textItem(QStringLiteral("in the container")));
        store.saveContainer();
        table.append(textItem(QStringLiteral("in the journal")));
        table.append(textItem(QStringLiteral("in the journal too")));
    }
    const QByteArray bytes = TestEnvironment::readFile(journal);
    const qsizetype headerSize = JournalCodec::encodeHeader(1).size();
    // The broken byte lies in the first batch and an intact batch follows it. That is what sets
    // this apart from a torn tail, which would be ignored and cut without a report.
    TestEnvironment::writeFile(journal, flipped(bytes, headerSize + 6)); // first of two batches
    EXPECT_THROW(readStoredTable(folder), TuckloError);

    ItemTable table;
    ContainerStore store(table, folder);
    const ContainerLoadResult result = store.load();
    EXPECT_EQ(result.outcome, Outcome::Damaged);
    // Only the journal is given up: the row already in the container stays, and both journalled
    // rows are missing from the table.
    EXPECT_TRUE(result.containerKept);
    EXPECT_TRUE(result.movedAsidePath.startsWith(journal + QStringLiteral(".damaged-")));
    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(table.at(0).caption, QStringLiteral("in the container"));
    table.append(textItem(QStringLiteral("later")));
    EXPECT_EQ(readStoredTable(folder).rows.size(), 2);
}

// One stored column layout to adopt from. The layout is a function, so its field list is built
// when a test asks for it and not while the test suite is being registered.
struct LayoutCase
{
    const char *name;
    std::function<QList<FieldDef>()> layout;
};

class ContainerAdoption : public ContainerStoreTest, public ::testing::WithParamInterface<LayoutCase>
{};

TEST_P(ContainerAdoption, CommonColumnsAreCopiedAndRowsRenumbered)
{
    QVector<ItemRecord> stored;
    // The IDs have gaps so that renumbering shows: 4, 9 and 30 become 1, 2 and 3. timesUsed and
    // the notes carry the old ID, so a row mixed up with another would be noticed.
    for (qint64 id : {4, 9, 30}) {
        ItemRecord r = textItem(QStringLiteral("row %1").arg(id));
        r.id = id;
        r.timesUsed = id;
        r.notes = QStringLiteral("note %1").arg(id);
        stored.append(r);
    }
    TestEnvironment::writeFile(container, ContainerCodec::encodeContainer(stored, 31, 5, GetParam().layout()));

    ItemTable table;
    ContainerStore store(table, folder);
    EXPECT_EQ(store.load().outcome, Outcome::Adopted);
    ASSERT_EQ(table.count(), 3);
    // Tells the two layouts apart by size. With n columns in the table, the extra column gives n +
    // 1 and the notes are there; the missing one gives n - 1 and the notes must come back empty.
    const bool hasNotes = GetParam().layout().size() > itemTableFields().size();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table.at(i).id, i + 1) << "renumbered in stored order";
        EXPECT_EQ(table.at(i).caption, stored[i].caption);
        EXPECT_EQ(table.at(i).timesUsed, stored[i].timesUsed);
        EXPECT_EQ(table.at(i).notes, hasNotes ? stored[i].notes : QString());
    }
    // Follows the new numbering, three rows and then 4, and not the 31 stored with the old rows.
    EXPECT_EQ(table.nextId(), 4);
    EXPECT_EQ(table.findByContent(stored[1].theContent), QList<qint64>{2});
    // Saved once in the table's own layout.
    const ContainerCodec::Contents rewritten = ContainerCodec::decodeContainer(TestEnvironment::readFile(container));
    // Nothing but load has run, so the rewrite into the table's own layout is part of adopting and
    // does not wait for the event loop.
    EXPECT_TRUE(rewritten.sameLayout);
    EXPECT_EQ(rewritten.rows, table.rows());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ContainerAdoption,
    ::testing::Values(LayoutCase{"OneExtraColumn",
                                 [] {
                                     QList<FieldDef> layout = itemTableFields();
                                     // Goes in before the end of the list, so the columns after it
                                     // move by one and copying them by position would put values
                                     // in the wrong fields.
                                     layout.insert(5, FieldDef{QStringLiteral("Rating"), FieldType::Float, 0});
                                     return layout;
                                 }},
                      LayoutCase{"OneFewerColumn",
                                 [] {
                                     QList<FieldDef> layout = itemTableFields();
                                     layout.removeAt(colNotes);
                                     return layout;
                                 }}),
    caseName);

// Runs the event loop until the store's background tries have written the history.
bool waitUntilWritten(const ContainerStore &store)
{
    QElapsedTimer timer;
    timer.start();
    // qWait turns the event loop, which the background tries need in order to run; a plain sleep
    // would hold them up. After five seconds the wait ends and false is returned.
    while (store.writingFails() && timer.elapsed() < 5000)
        QTest::qWait(20);
    return !store.writingFails();
}

TEST_F(ContainerStoreTest, AFailedSaveLeavesTheJournalWaitsForNothingAndIsTriedAgain)
{
    RecordingNotices notices;
    ItemTable table;
    ContainerStore store(table, folder, &notices);
    store.setWriteRetryPauses(20, 100);
    store.load();
    table.append(textItem(QStringLiteral("a")));
    table.append(textItem(QStringLiteral("b")));
    const QByteArray journalBefore = TestEnvironment::readFile(journal);
    // A folder where the temporary file must go makes every write fail.
    QFile::rename(container, container + QStringLiteral(".real"));
    // The folder takes the container's own name, and a file cannot be renamed over a folder, so
    // the save fails until the folder is removed below.
    QDir().mkpath(container);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(store.saveContainer());
    EXPECT_LT(timer.elapsed(), 400) << "no sleeping retries on the caller's thread";
    // The journal may be emptied only after a new container is in place. Until then it is the copy
    // on disk that holds these rows.
    EXPECT_EQ(TestEnvironment::readFile(journal), journalBefore);
    EXPECT_EQ(table.count(), 2);
    table.append(textItem(QStringLiteral("c"))); // kept in memory
    // Still a single notice, although the save failed and another change followed.
    ASSERT_EQ(notices.told.size(), 1);
    // From here on nobody calls saveContainer. The store's own retries must write the history,
    // including "c", which existed only in memory.
    QDir(container).removeRecursively();
    QFile::rename(container + QStringLiteral(".real"), container);
    ASSERT_TRUE(waitUntilWritten(store));
    EXPECT_EQ(readStoredTable(folder).rows, table.rows());
}

TEST_F(ContainerStoreTest, AFullDiskKeepsChangesInMemoryAndWritesThemOnceThereIsRoom)
{
    SmallFileSystem disk(TestEnvironment::homeFolder());
    SCOPED_TRACE(disk.kind());
    const QString small = disk.path();
    RecordingNotices notices;
    ItemTable table;
    ContainerStore store(table, small, &notices);
    store.setWriteRetryPauses(20, 100);
    store.load();
    table.append(textItem(QStringLiteral("on the disk")));
    table.append(textItem(QStringLiteral("deleted while full")));
    ASSERT_TRUE(disk.fill());

    QElapsedTimer timer;
    timer.start();
    // The text is made not to compress, so each row needs real room and cannot slip into the last
    // free bytes of the disk.
    for (int i = 0; i < 5; ++i)
        table.append(textItem(QStringLiteral("kept in memory %1 ").arg(i) + SmallFileSystem::incompressibleText(5000)));
    // ID 2 is already on disk, so its removal also has to wait in memory. Two rows plus five less
    // this one gives the six checked below.
    table.remove(2);
    EXPECT_LT(timer.elapsed(), 500) << "no waiting per change";
    EXPECT_TRUE(store.writingFails());
    EXPECT_EQ(table.count(), 6);
    // With pauses of 20 and 100 ms, 300 ms leaves time for repeated tries, none of which may add a
    // notice.
    QTest::qWait(300); // background tries that fail again
    ASSERT_EQ(notices.told.size(), 1) << "told once, however often it fails";
    EXPECT_THAT(notices.told[0].toStdString(), ::testing::HasSubstr("kept in memory only"));
    EXPECT_THAT(notices.told[0].toStdString(), ::testing::HasSubstr(small.toStdString()));

    disk.free();
    ASSERT_TRUE(waitUntilWritten(store));
    // The second notice reports the recovery, so the user hears once of the failure and once of
    // its end.
    ASSERT_EQ(notices.told.size(), 2);
    EXPECT_THAT(notices.told[1].toStdString(), ::testing::HasSubstr("saved"));
    EXPECT_EQ(readStoredTable(small).rows, table.rows());
    // And the journal takes the changes again.
    table.append(textItem(QStringLiteral("after the disk was freed")));
    EXPECT_EQ(readStoredTable(small).rows, table.rows());
}

TEST_F(ContainerStoreTest, LargeChangesAndTheChangesAfterThemReachTheDiskInOrder)
{
    ItemTable table;
    // Held in an optional so that the test can destroy the store at a chosen moment while the
    // table lives on.
    std::optional<ContainerStore> store(std::in_place, table, folder);
    store->load();
    table.append(textItem(QStringLiteral("small before")));
    insideEventLoop([&] {
        ItemRecord large = textItem(QStringLiteral("large"));
        large.theContent = largeText(4, 'a');
        // Within a running loop a write of this size leaves the thread, so append returns before
        // the row is on disk and the next changes are made while it is still under way.
        const qint64 largeId = table.append(large);
        // Made while the large one is being written: they follow it, in order.
        ItemRecord used = *table.findById(largeId);
        used.timesUsed = 1;
        table.post(used);
        table.remove(1);
        table.append(textItem(QStringLiteral("small after")));
        large.theContent = largeText(2, 'b');
        table.append(large);
        waitForTheDisk(*store);
        EXPECT_EQ(readStoredTable(folder).rows, table.rows());
        // And a store that goes away in the middle of a large write finishes it first.
        large.theContent = largeText(3, 'c');
        table.append(large);
        // Destroys the store with the last large row still being written. The destructor has to
        // see that write through, or the reload below would be one row short.
        store.reset();
    });
    const QVector<ItemRecord> written = table.rows();
    ItemTable reloaded;
    ContainerStore again(reloaded, folder);
    ASSERT_EQ(again.load().outcome, Outcome::Loaded);
    EXPECT_EQ(reloaded.rows(), written);
    // IDs 1 to 5 were given out and 1 was removed, which leaves four rows. Row 2 is the first
    // large one, and its later change of timesUsed must not have been written ahead of it.
    EXPECT_EQ(reloaded.count(), 4);
    EXPECT_EQ(reloaded.findById(2)->timesUsed, 1);
}

TEST_F(ContainerStoreTest, AFoldThatChangesOvertakeLosesNothingAndIsDoneLater)
{
    {
        ItemTable table;
        ContainerStore store(table, folder);
        store.load();
        // No event loop runs here and nothing asks for a fold, so the three large rows are still
        // in the journal when the next store loads.
        for (int i = 0; i < 3; ++i) {
            ItemRecord large = textItem(QStringLiteral("large %1").arg(i));
            large.theContent = largeText(3, char('a' + i));
            table.append(large);
        }
    }
    ItemTable table;
    ContainerStore store(table, folder);
    store.load(); // a journal of 9 MB: folded in the background once the loop runs
    insideEventLoop([&] {
        QElapsedTimer clock;
        clock.start();
        int changes = 0;
        // Changes keep coming while the fold writes; none may be lost when it is dropped.
        while (QFileInfo(journal).size() > (1 << 20) && clock.elapsed() < 20000) {
            table.append(textItem(QStringLiteral("during the fold %1").arg(++changes)));
            // Gives the loop time to move the fold along, and lets the next append arrive while it
            // may still be writing. The 20 second limit above ends the test if no fold ever
            // completes.
            QTest::qWait(5);
        }
        EXPECT_LT(QFileInfo(journal).size(), 1 << 20) << "the journal was folded in at last";
        waitForTheDisk(store);
    });
    EXPECT_EQ(readStoredTable(folder).rows, table.rows());
    // A fold that was dropped must not leave its half-written file behind.
    EXPECT_FALSE(QFile::exists(container + QStringLiteral(".partial")));
    ItemTable reloaded;
    ContainerStore again(reloaded, folder);
    again.load();
    EXPECT_EQ(reloaded.rows(), table.rows());
}

TEST_F(ContainerStoreTest, ALargeChangeTheDiskCannotTakeIsKeptInMemoryAndTold)
{
    SmallFileSystem disk(TestEnvironment::homeFolder());
    SCOPED_TRACE(disk.kind());
    RecordingNotices notices;
    ItemTable table;
    ContainerStore store(table, disk.path(), &notices);
    store.setWriteRetryPauses(20, 100);
    store.load();
    table.append(textItem(QStringLiteral("on the disk")));
    ASSERT_TRUE(disk.fill());
    insideEventLoop([&] {
        ItemRecord large = textItem(QStringLiteral("large"));
        large.theContent = SmallFileSystem::incompressibleText(600 * 1024);
        const qint64 largeId = table.append(large);
        // whenWritten calls back here although the write failed; without that, this wait would
        // never end.
        waitForTheDisk(store); // told, not left waiting
        EXPECT_TRUE(store.writingFails());
        // A fatal assertion inside a lambda leaves only that lambda. insideEventLoop still reaches
        // its quit, and the checks after it still run.
        ASSERT_EQ(notices.told.size(), 1);
        EXPECT_THAT(notices.told[0].toStdString(), ::testing::HasSubstr("kept in memory only"));
        EXPECT_EQ(table.count(), 2);
        // Too large for this small disk even when empty: once it is gone, the rest is written.
        table.remove(largeId);
        disk.free();
        QElapsedTimer clock;
        clock.start();
        while (store.writingFails() && clock.elapsed() < 5000)
            QTest::qWait(20);
    });
    EXPECT_FALSE(store.writingFails());
    EXPECT_EQ(readStoredTable(disk.path()).rows, table.rows());
}

TEST_F(ContainerStoreTest, ContainerLockIsReentrant)
{
    // The test already owns the lock when load, append, saveContainer and readStoredTable run on
    // the same thread. If any of them took a lock that could not be entered twice, it would wait
    // for itself forever.
    QMutexLocker outer(&containerLock());
    ItemTable table;
    ContainerStore store(table, folder);
    store.load();
    table.append(textItem(QStringLiteral("a")));
    store.saveContainer();
    EXPECT_EQ(readStoredTable(folder).rows.size(), 1);
}

} // namespace
