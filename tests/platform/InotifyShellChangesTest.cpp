/*
 * Performs real file operations in a temporary tree and compares the shell changes signalled by
 * the inotify back end with expected lines. A test prepares its folders, calls startWatching,
 * which waits until the watches are ready, then acts and calls settled to collect what the changed
 * signal appended to the shared list. What happens before startWatching must not show up, and what
 * happens after it must be told in the user's terms, not as raw kernel events. The last test is
 * separate and gives LocalDisks a mount table as text.
 */
#include "platform/linux/InotifyShellChanges.h"
#include "platform/linux/LocalDisks.h"

#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure output: the reported changes, one quoted line each.
inline void PrintTo(const QStringList &lines, std::ostream *out)
{
    for (const QString &line : lines)
        *out << "\n  \"" << line.toStdString() << '"';
}

namespace {

// Attributes and UpdateDir are left out, so a test that wants attribute changes has to pass a mask
// of its own.
constexpr quint32 AllEvents = ShellEvent::RenameItem | ShellEvent::Create | ShellEvent::Delete | ShellEvent::MkDir
    | ShellEvent::RmDir | ShellEvent::UpdateItem | ShellEvent::RenameFolder;

QString eventName(quint32 event)
{
    switch (event) {
    case ShellEvent::RenameItem:
        return QStringLiteral("rename");
    case ShellEvent::Create:
        return QStringLiteral("create");
    case ShellEvent::Delete:
        return QStringLiteral("delete");
    case ShellEvent::MkDir:
        return QStringLiteral("mkdir");
    case ShellEvent::RmDir:
        return QStringLiteral("rmdir");
    case ShellEvent::UpdateItem:
        return QStringLiteral("update");
    case ShellEvent::RenameFolder:
        return QStringLiteral("renamefolder");
    case ShellEvent::Attributes:
        return QStringLiteral("attributes");
    case ShellEvent::UpdateDir:
        return QStringLiteral("updatedir");
    default:
        // An unexpected event or a combination of bits becomes a hexadecimal number, which shows
        // up in the failed comparison.
        return QString::number(event, 16);
    }
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test goes on, marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    // Two writes: a save is one change however many writes it takes.
    file.write(bytes.left(bytes.size() / 2));
    // Without the flush QFile could join both halves in its buffer and the kernel would see a
    // single write.
    file.flush();
    file.write(bytes.mid(bytes.size() / 2));
    file.close();
}

// The system call replaces an existing target, which QFile::rename refuses to do; the case of a
// temporary file renamed over another depends on that.
void rename(const QString &from, const QString &to)
{
    ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

// A temporary tree, with "outside" beside the watched "tree", and the changes the back end
// reports, written "event path[ -> path]" relative to the temporary folder.
class InotifyShellChangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(tree());
        QDir().mkpath(outside());
        QObject::connect(&changes, &ShellChangeSource::changed, [this](const ShellChange &change) {
            QString line = eventName(change.event) + QLatin1Char(' ') + relative(change.path1);
            if (!change.path2.isEmpty())
                line += QStringLiteral(" -> ") + relative(change.path2);
            seen.append(line);
        });
    }

    QString tree() const { return root.path() + QStringLiteral("/tree"); }
    QString outside() const { return root.path() + QStringLiteral("/outside"); }
    // The extra 1 drops the slash after the temporary folder, so the lines begin with "tree/" or
    // "outside/".
    QString relative(const QString &path) const { return path.mid(root.path().size() + 1); }

    // Fills in what the test left open: a zero mask becomes AllEvents and an empty root list
    // becomes the tree. The result is the number of watches that watchesReady carries, or -1 if
    // the signal did not come within five seconds.
    int startWatching(ShellWatch watch = {})
    {
        if (watch.eventMask == 0)
            watch.eventMask = AllEvents;
        if (watch.roots.isEmpty())
            watch.roots = {tree()};
        QSignalSpy ready(&changes, &ShellChangeSource::watchesReady);
        changes.start(watch);
        // The wait counts only signals that arrive from now on, so watchesReady has to come
        // through the event loop and not from inside start.
        EXPECT_TRUE(ready.wait(5000));
        return ready.isEmpty() ? -1 : ready.first().first().toInt();
    }

    // The changes reported until none came for a while.
    QStringList settled()
    {
        // Since -1 matches no size, at least one wait takes place even when nothing was seen yet.
        // If two changes come during the first 150 ms, the count goes from 0 to 2 and a second
        // quiet wait ends the loop after about 300 ms.
        int count = -1;
        while (count != seen.size()) {
            count = int(seen.size());
            QTest::qWait(150);
        }
        // Emptying the list here means that a second call in the same test returns only later
        // changes.
        return std::exchange(seen, {});
    }

    QTemporaryDir root{TestEnvironment::homeFolder() + QStringLiteral("/inotify-XXXXXX")};
    InotifyShellChanges changes;
    QStringList seen;
};

struct ChangeCase
{
    const char *name;
    // May be empty when a case needs no preparation; the test checks for that, as calling an empty
    // std::function throws.
    std::function<void(const QString &tree, const QString &outside)> before; // not watched yet
    std::function<void(const QString &tree, const QString &outside)> act;
    QStringList expected;
};

class InotifyChangeCases : public InotifyShellChangesTest, public ::testing::WithParamInterface<ChangeCase>
{};

const ChangeCase changeCases[] = {
    {"NewFileWrittenInPlaceIsOneCreate",
     {},
     [](const QString &t, const QString &) { writeFile(t + "/notes.txt", "first words"); },
     {"create tree/notes.txt"}},
    {"ExistingFileSavedIsOneUpdate",
     [](const QString &t, const QString &) { writeFile(t + "/notes.txt", "old"); },
     [](const QString &t, const QString &) { writeFile(t + "/notes.txt", "new words"); },
     {"update tree/notes.txt"}},
    {"TemporaryFileRenamedOverIsCreateThenRename",
     [](const QString &t, const QString &) { writeFile(t + "/notes.txt", "old"); },
     [](const QString &t, const QString &) {
         // The new file is told when it is saved, and the rename over notes.txt counts as one
         // change, with no separate delete for the file it replaces.
         writeFile(t + "/.notes.txt.swp", "new words");
         rename(t + "/.notes.txt.swp", t + "/notes.txt");
     },
     {"create tree/.notes.txt.swp", "rename tree/.notes.txt.swp -> tree/notes.txt"}},
    {"DeletedFile",
     [](const QString &t, const QString &) { writeFile(t + "/notes.txt", "old"); },
     [](const QString &t, const QString &) { QFile::remove(t + "/notes.txt"); },
     {"delete tree/notes.txt"}},
    {"FileMovedInIsCreateAndMovedOutIsDelete",
     [](const QString &t, const QString &o) {
         writeFile(o + "/in.txt", "in");
         writeFile(t + "/out.txt", "out");
     },
     [](const QString &t, const QString &o) {
         // Only one end of each move is watched, so the kernel reports an arrival without a
         // departure and then a departure without an arrival. The two belong to different files
         // and must not be joined into a rename.
         rename(o + "/in.txt", t + "/in.txt");
         rename(t + "/out.txt", o + "/out.txt");
     },
     {"create tree/in.txt", "delete tree/out.txt"}},
    {"RenamedFolderIsWatchedUnderItsNewName",
     [](const QString &t, const QString &) { QDir().mkpath(t + "/a/b"); },
     [](const QString &t, const QString &) {
         // An inotify watch stays with the folder itself and not with its path. The stored paths
         // of a and also of b below it must therefore change, or the new file would be told under
         // tree/a/b.
         rename(t + "/a", t + "/z");
         writeFile(t + "/z/b/c.txt", "c");
     },
     {"renamefolder tree/a -> tree/z", "create tree/z/b/c.txt"}},
    {"FolderMovedOutIsRemovedAndNoLongerWatched",
     [](const QString &t, const QString &) { QDir().mkpath(t + "/gone/sub"); },
     [](const QString &t, const QString &o) {
         // The watches on gone and sub would follow the folders outside, so they have to be
         // dropped for x.txt to stay unreported.
         rename(t + "/gone", o + "/gone");
         writeFile(o + "/gone/sub/x.txt", "x");
     },
     {"rmdir tree/gone"}},
    {"FolderMovedInIsWatched",
     [](const QString &, const QString &o) { QDir().mkpath(o + "/box"); },
     [](const QString &t, const QString &o) {
         rename(o + "/box", t + "/box");
         // Runs the event loop so that the moved folder can get its watch before the file is
         // written; files that are there earlier are the subject of a test further down.
         QTest::qWait(100);
         writeFile(t + "/box/y.txt", "y");
     },
     {"mkdir tree/box", "create tree/box/y.txt"}},
    {"RemovedFolder",
     [](const QString &t, const QString &) { QDir().mkpath(t + "/empty"); },
     [](const QString &t, const QString &) { QDir(t).rmdir(QStringLiteral("empty")); },
     {"rmdir tree/empty"}},
    {"PipeIsToldAsMadeAtOnce",
     {},
     [](const QString &t, const QString &) { ASSERT_EQ(::mkfifo(QFile::encodeName(t + "/pipe.txt"), 0600), 0); },
     {"create tree/pipe.txt"}},
    {"NameThatIsNoUtf8IsLeftOut",
     {},
     [](const QString &t, const QString &) {
         // The bytes FF and FE occur in no valid UTF-8. The path is put together as bytes because
         // a QString could not carry them unchanged.
         const QByteArray bad = QFile::encodeName(t) + "/bad\xff\xfe.txt";
         FILE *made = std::fopen(bad.constData(), "w");
         ASSERT_NE(made, nullptr);
         std::fclose(made);
         ::unlink(bad.constData()); // a name the temporary folder's clean-up could not remove
         // Shows that the changes after the skipped name still arrive.
         writeFile(t + "/good.txt", "g");
     },
     {"create tree/good.txt"}},
};

TEST_P(InotifyChangeCases, ReportsTheShellChange)
{
    const ChangeCase &c = GetParam();
    if (c.before)
        c.before(tree(), outside());
    // Starts only after the preparation, so that its files and folders count as already there.
    startWatching();
    c.act(tree(), outside());
    // The whole list is compared, so an extra line, a repeated one or a different order fails too.
    EXPECT_EQ(settled(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, InotifyChangeCases, ::testing::ValuesIn(changeCases), caseName);

TEST_F(InotifyShellChangesTest, WhatANewFolderHoldsBeforeItsWatchIsToldOnce)
{
    startWatching();
    // Made faster than a watch can follow: the new folders are scanned once watched.
    for (int round = 0; round < 20; ++round) {
        // mkpath makes two levels at once, so "deeper" and its file can exist before the watch on
        // the folder above them does.
        const QString deeper = tree() + QStringLiteral("/new%1/deeper").arg(round);
        QDir().mkpath(deeper);
        writeFile(deeper + "/a.txt", "a");
    }
    const QStringList told = settled();
    for (int round = 0; round < 20; ++round) {
        const QString folder = QStringLiteral("tree/new%1").arg(round);
        // A file can be found by the scan and also be announced by the new watch, so a count of 1
        // rules out telling it twice as well as missing it.
        EXPECT_EQ(told.count("mkdir " + folder), 1) << told.join('\n').toStdString();
        EXPECT_EQ(told.count("mkdir " + folder + "/deeper"), 1);
        EXPECT_EQ(told.count("create " + folder + "/deeper/a.txt"), 1);
        // Only the order within a round is fixed: a folder has to be known before what it holds.
        EXPECT_LT(told.indexOf("mkdir " + folder), told.indexOf("create " + folder + "/deeper/a.txt"));
    }
}

TEST_F(InotifyShellChangesTest, HiddenAndExcludedFoldersAreNotWatched)
{
    for (const char *folder : {"/.cache", "/data", "/docs"})
        QDir().mkpath(tree() + QLatin1String(folder));
    ShellWatch watch;
    watch.skipHiddenFolders = true;
    // The closing slash is deliberate: the exclusion must match the folder written either way.
    watch.excludedFolders = {tree() + QStringLiteral("/data/")};
    EXPECT_EQ(startWatching(watch), 2); // the tree and docs

    writeFile(tree() + "/.cache/a.txt", "a");
    writeFile(tree() + "/data/b.txt", "b");
    QDir().mkpath(tree() + "/.new");
    writeFile(tree() + "/.new/c.txt", "c");
    writeFile(tree() + "/docs/d.txt", "d");
    // The new hidden folder is still told, because the tree above it is watched; only what happens
    // inside it stays unseen.
    EXPECT_EQ(settled(), QStringList({"mkdir tree/.new", "create tree/docs/d.txt"}));

    // A tree inside an excluded folder is not watched at all.
    EXPECT_EQ(startWatching(ShellWatch{.roots = {tree() + "/data"}, .excludedFolders = {tree() + "/"}}), 0);
}

TEST_F(InotifyShellChangesTest, ATreeWhoseRootIsALinkIsWatchedUnderTheLinksName)
{
    QDir().mkpath(outside() + "/real/sub");
    ASSERT_TRUE(QFile::link(outside() + "/real", tree() + "/linked"));
    // Points back to the folder above its own, so a walk that followed links below the root would
    // go round in circles.
    ASSERT_TRUE(QFile::link(outside() + "/real", outside() + "/real/sub/loop"));
    // The two watches are the linked root and its sub folder. The slash after the root's name must
    // not turn up doubled in the reported paths.
    EXPECT_EQ(startWatching(ShellWatch{.roots = {tree() + "/linked/"}}), 2) << "the loop is not walked";
    writeFile(tree() + "/linked/sub/a.txt", "a");
    EXPECT_EQ(settled(), QStringList({"create tree/linked/sub/a.txt"}));
}

TEST_F(InotifyShellChangesTest, OnlyTheEventsAskedForAreReported)
{
    writeFile(tree() + "/a.txt", "a");
    startWatching(ShellWatch{.eventMask = ShellEvent::UpdateItem | ShellEvent::Attributes});
    writeFile(tree() + "/a.txt", "changed");
    QFile::setPermissions(tree() + "/a.txt", QFile::ReadOwner);
    writeFile(tree() + "/b.txt", "new");
    // The removal leaves no line, since Delete is not in the mask.
    QFile::remove(tree() + "/b.txt");
    // Without Create asked for, a new file's first close is a save like any other.
    EXPECT_EQ(settled(), QStringList({"update tree/a.txt", "attributes tree/a.txt", "update tree/b.txt"}));
}

TEST_F(InotifyShellChangesTest, AtTheWatchLimitTheFoldersThatFitAreWatchedAndTheLimitToldOnce)
{
    for (int i = 0; i < 6; ++i)
        QDir().mkpath(tree() + QStringLiteral("/f%1").arg(i));
    LogCapture log;
    // The tree and its six folders would need seven watches, so three cannot hold them all.
    changes.setWatchCap(3);
    QSignalSpy limit(&changes, &ShellChangeSource::watchLimitReached);
    EXPECT_EQ(startWatching(), 3);
    ASSERT_EQ(limit.size(), 1);
    EXPECT_EQ(limit.first().first().toInt(), 3);

    // New folders find no room either, and say nothing more; the watched ones keep working.
    QDir().mkpath(tree() + "/later");
    // Goes into the tree itself, whose watch must be among the three that fit.
    writeFile(tree() + "/top.txt", "t");
    EXPECT_EQ(settled(), QStringList({"mkdir tree/later", "create tree/top.txt"}));
    EXPECT_EQ(limit.size(), 1);
    EXPECT_TRUE(std::any_of(log.messages().begin(), log.messages().end(), [](const LogCapture::Message &m) {
        return m.text.contains(QLatin1String("limit of inotify watches"));
    }));
}

TEST_F(InotifyShellChangesTest, NothingArrivesAfterStopAndARestartWatchesTheNewTrees)
{
    startWatching();
    writeFile(tree() + "/a.txt", "a");
    // No event loop has run since the write, so its events are still waiting and stop must discard
    // them.
    changes.stop();
    // Lets the event loop run, as a change that slipped through could only be delivered then.
    QTest::qWait(200);
    EXPECT_TRUE(seen.isEmpty());

    // The same object starts again with another root, so b.txt in the former tree must go untold.
    startWatching(ShellWatch{.roots = {outside()}});
    writeFile(tree() + "/b.txt", "b");
    writeFile(outside() + "/c.txt", "c");
    EXPECT_EQ(settled(), QStringList({"create outside/c.txt"}));
}

TEST(LocalDisks, NetworkAndRemovableMountsAreNotLocal)
{
    // Mount tables write a space in a path as the octal escape 040, which has to come back as "My
    // Share".
    const QByteArray mounts = "/dev/sda2 / ext4 rw 0 0\n"
                              "proc /proc proc rw 0 0\n"
                              "server:/export /home/ann/net nfs4 rw 0 0\n"
                              "//nas/share /home/ann/My\\040Share cifs rw 0 0\n"
                              "ann@host: /home/ann/remote fuse.sshfs rw 0 0\n"
                              "/dev/sdb1 /media/ann/STICK vfat rw 0 0\n"
                              "/dev/sdc1 /home/ann/card exfat rw 0 0\n"
                              "/dev/sda3 /home ext4 rw 0 0\n";
    // Answers yes for the card alone, so the stick under /media has to be recognised without its
    // help.
    const auto removable = [](const QByteArray &device) { return device == "/dev/sdc1"; };
    // The plus sign turns the lambda, which captures nothing, into a plain function pointer. The
    // result keeps the order of the table.
    EXPECT_EQ(LocalDisks::nonLocalMountPoints(mounts, +removable),
              QList<QByteArray>(
                  {"/home/ann/net", "/home/ann/My Share", "/home/ann/remote", "/media/ann/STICK", "/home/ann/card"}));
}

} // namespace
