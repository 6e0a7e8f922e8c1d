/*
 * Converts folders of stored copies between plain files and ZIP archives and checks that nothing
 * is lost on the way. Most tests fill a temporary data folder, call ConvertStoredCopies through
 * the fixture, and compare names, bytes and the reported outcome; archives that must be refused
 * are written directly with libzip. UnfinishedZipConversion is asked afterwards whether a run
 * still has to be completed. The last tests start this same program as a child, kill it during
 * conversions, and inspect the folder after every kill.
 */
#include "capture/StoredCopiesZipping.h"
#include "capture/StoredCopyLocation.h"
#include "capture/ZipFolder.h"
#include "store/ItemFiles.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

namespace {

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

using Tree = QMap<QString, QByteArray>; // relative path -> bytes; folders end with "/"

// Takes a snapshot that can be compared with ==. The trailing slash keeps an empty folder in the
// snapshot and tells it apart from an empty file of the same name. Permissions and times are not
// part of it.
Tree treeOf(const QString &folder)
{
    Tree tree;
    for (const QString &entry : TestEnvironment::entriesBelow(folder)) {
        const QFileInfo info(folder + QLatin1Char('/') + entry);
        tree.insert(info.isDir() ? entry + QLatin1Char('/') : entry,
                    info.isDir() ? QByteArray() : readFile(info.filePath()));
    }
    return tree;
}

// An archive entry as a test writes it: a name, bytes, and whether it claims to be a link.
struct RawEntry
{
    QByteArray name;
    QByteArray bytes;
    bool link = false;
};

// An ASSERT in here ends only this helper, not the calling test, though the test is still marked
// as failed.
void writeRawZip(const QString &path, const QList<RawEntry> &entries)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const RawEntry &entry : entries) {
        // The last argument, 0, leaves the buffer with the caller. libzip reads it only in
        // zip_close, so the entries must stay alive and unchanged until then.
        zip_source_t *source = zip_source_buffer(archive, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << zip_strerror(archive);
        // A ZIP entry carries its Unix mode in the upper 16 bits of the external attributes. With
        // S_IFLNK there, the entry counts as a symbolic link and its bytes are the link's target.
        if (entry.link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // libzip writes the archive on close, so write errors surface here and not in the loop.
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// Lists the archive with the separate unzip program, so the result does not rest on the code under
// test; unzip has to be installed. The names are sorted, which makes the order inside the archive
// irrelevant.
QStringList unzipListing(const QString &archive)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    EXPECT_TRUE(unzip.waitForFinished(10000));
    EXPECT_EQ(unzip.exitCode(), 0) << archive.toStdString();
    QStringList names = QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    return names;
}

// A data folder with stored copies of each kind, and the settings folder beside them.
class StoredCopiesZippingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Ends with a slash, because the tests append names to it directly.
        data = m_dir.path() + QStringLiteral("/data/");
        // The settings folder lies among the copies but is none of them: conversions must neither
        // zip it nor count it.
        writeFile(data + QStringLiteral("QuillonSettings/QuillonSettings.stm"), "settings");
        writeFile(data + QStringLiteral("QuillonSettings/Versions/0;a.txt"), "older");
    }

    ZipConversionOutcome convert(StorageForm form)
    {
        const std::atomic_bool cancel = false;
        return ConvertStoredCopies(data, form, cancel);
    }

    // Hidden entries are included, so a leftover temporary file with a leading dot would show up
    // in the comparisons.
    QStringList dataFolderNames() const
    {
        return QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    }

    QString data;

private:
    QTemporaryDir m_dir;
};

TEST_F(StoredCopiesZippingTest, ZipsEveryCopyAndUnzipsItBackAsItWas)
{
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    writeFile(data + QStringLiteral("a.txt"), "alpha");
    writeFile(data + QStringLiteral(".hidden rc"), "dotted name");
    ASSERT_TRUE(picture.save(data + QStringLiteral("image1.png")));
    writeFile(data + QStringLiteral("7/sub/deep.txt"), "deep");
    writeFile(data + QStringLiteral("7/top.bin"), QByteArray(70000, '\x01'));
    // An empty folder has no file to carry it through the archive, so its return has to be checked
    // on its own.
    QDir().mkpath(data + QStringLiteral("Empty"));
    const Tree before = treeOf(data);

    const ZipConversionOutcome zipped = convert(StorageForm::Zipped);
    EXPECT_EQ(zipped.end, ZipConversionOutcome::End::Finished) << zipped.error.toStdString();
    // The three files a.txt, ".hidden rc" and image1.png plus the two folders 7 and Empty. A
    // folder counts as one copy, however many files it holds.
    EXPECT_EQ(zipped.converted, 5);
    EXPECT_EQ(dataFolderNames(),
              (QStringList{".hidden rc-File.zip", "7-Folder.zip", "Empty-Folder.zip", "QuillonSettings",
                           "a.txt-File.zip", "image1.png-File.zip"}));
    EXPECT_EQ(unzipListing(data + "a.txt-File.zip"), QStringList{"a.txt"});
    // Names are relative to the folder; the folder's own name "7" appears only in the archive's
    // file name.
    EXPECT_EQ(unzipListing(data + "7-Folder.zip"), (QStringList{"sub/", "sub/deep.txt", "top.bin"}));
    EXPECT_EQ(readFile(data + "QuillonSettings/QuillonSettings.stm"), "settings");
    EXPECT_EQ(readFile(data + "QuillonSettings/Versions/0;a.txt"), "older");
    EXPECT_FALSE(UnfinishedZipConversion(data).has_value());

    const ZipConversionOutcome unzipped = convert(StorageForm::Plain);
    EXPECT_EQ(unzipped.end, ZipConversionOutcome::End::Finished) << unzipped.error.toStdString();
    EXPECT_EQ(unzipped.converted, 5);
    EXPECT_TRUE(unzipped.leftAsTheyAre.isEmpty()) << unzipped.leftAsTheyAre.join('\n').toStdString();
    // The snapshot was taken before zipping, so this covers the settings folder and the empty
    // folder as well as the bytes of every file.
    EXPECT_EQ(treeOf(data), before);
    // What comes back is the user's alone, like every stored copy.
    EXPECT_EQ(QFileInfo(data + "7/sub/deep.txt").permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_EQ(QFileInfo(data + "7/sub").permissions() & (QFile::ExeOther | QFile::ExeGroup), 0);
}

// A data folder at the top of a drive holds the drive's trash and lost+found: they are
// no stored copies and are never zipped (and so never deleted).
TEST_F(StoredCopiesZippingTest, TheDrivesTrashAndLostFoundStayAsTheyAre)
{
    for (const char *entry : {".Trash-1000/files/thrown away.txt", ".Trash/1000/files/old.txt", "lost+found/#1234"})
        writeFile(data + QString::fromLatin1(entry), "kept");
    writeFile(data + QStringLiteral("a.txt"), "alpha");
    const ZipConversionOutcome zipped = convert(StorageForm::Zipped);
    // Only a.txt; the trash folders and lost+found are not counted.
    EXPECT_EQ(zipped.converted, 1);
    EXPECT_EQ(dataFolderNames(),
              (QStringList{".Trash", ".Trash-1000", "QuillonSettings", "a.txt-File.zip", "lost+found"}));
    EXPECT_EQ(readFile(data + QStringLiteral(".Trash-1000/files/thrown away.txt")), "kept");
}

// Archives that would write outside their item's place, or are no archives of ours, stay
// as they are; the good ones beside them are unpacked.
TEST_F(StoredCopiesZippingTest, HostileArchivesAreLeftAsTheyAre)
{
    struct Case
    {
        const char *archiveName;
        QList<RawEntry> entries; // empty: the file is no ZIP archive at all
    };
    // One bad entry condemns the whole archive: in climb-Folder.zip the good ok.txt must not be
    // unpacked either. A file archive has to hold exactly one regular entry bearing the stored
    // name, so renamed.txt, two.txt and linked.txt are refused although their entry names are
    // harmless paths.
    const QList<Case> cases{
        {"notzip.txt-File.zip", {}},
        {"climb-Folder.zip", {{"ok.txt", "x"}, {"../escaped.txt", "x"}}},
        {"inner-Folder.zip", {{"a/../../escaped.txt", "x"}}},
        {"absolute-Folder.zip", {{"/tmp/tucklo-escaped.txt", "x"}}},
        {"backslash-Folder.zip", {{"..\\escaped.txt", "x"}}},
        {"link-Folder.zip", {{"loop", "loop", true}, {"next", "loop", true}}},
        {"renamed.txt-File.zip", {{"other.txt", "x"}}},
        {"two.txt-File.zip", {{"two.txt", "x"}, {"more.txt", "y"}}},
        {"linked.txt-File.zip", {{"linked.txt", "/etc/passwd", true}}},
        {"control-Folder.zip", {{"bell\x07.txt", "x"}}},
    };
    for (const Case &c : cases) {
        if (c.entries.isEmpty())
            writeFile(data + c.archiveName, "plain text, no archive");
        else
            writeRawZip(data + c.archiveName, c.entries);
    }
    writeRawZip(data + "good.txt-File.zip", {{"good.txt", "fine"}});
    // The bytes are noted before the run, to show afterwards that refused archives were not
    // rewritten.
    QMap<QString, QByteArray> hostileBytes;
    for (const Case &c : cases)
        hostileBytes.insert(c.archiveName, readFile(data + c.archiveName));

    const ZipConversionOutcome outcome = convert(StorageForm::Plain);
    // Refused archives are no failure: the run goes on to its end, converts good.txt, and lists
    // the others in leftAsTheyAre.
    EXPECT_EQ(outcome.end, ZipConversionOutcome::End::Finished) << outcome.error.toStdString();
    EXPECT_EQ(outcome.converted, 1);
    EXPECT_EQ(readFile(data + "good.txt"), "fine");
    EXPECT_EQ(outcome.leftAsTheyAre.size(), cases.size()) << outcome.leftAsTheyAre.join('\n').toStdString();
    for (const Case &c : cases) {
        EXPECT_EQ(readFile(data + c.archiveName), hostileBytes.value(c.archiveName)) << c.archiveName;
        // Cuts at the first dash, so "climb-Folder.zip" gives "climb". This relies on no stored
        // name in the table containing a dash.
        const QString storedName = QString::fromLatin1(c.archiveName).section(QLatin1Char('-'), 0, 0);
        EXPECT_FALSE(QFileInfo::exists(data + storedName)) << c.archiveName;
    }
    // As data ends with a slash, dir() is the data folder itself. That is where "../escaped.txt"
    // would land when unpacked from a folder directly below it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(data).dir().absolutePath() + "/escaped.txt"));
    EXPECT_FALSE(QFileInfo::exists("/tmp/tucklo-escaped.txt"));
    // Unpacking must not leave temporary entries behind, even for archives that were refused.
    for (const QString &name : dataFolderNames())
        EXPECT_FALSE(name.startsWith(".tucklo-")) << name.toStdString();
}

TEST_F(StoredCopiesZippingTest, ArchivedNamesThatLeaveTheirFolderAreRefused)
{
    // Climbing is judged by whole path parts: ".." alone is refused, while "..dots" and "a..b"
    // below are ordinary names. An empty part as in "a//b" is refused, but a single slash at the
    // end, as in "sub/", is accepted as the mark of a folder.
    for (const char *name : {"", "/abs", "a/../../b", "..", "./a", "a//b", "a\\b", "a\nb"})
        EXPECT_TRUE(ArchivedNameRefusal(QString::fromLatin1(name)).has_value()) << name;
    for (const char *name : {"a", "a/b/c.txt", "sub/", "..dots", "name with blanks", "a..b"})
        EXPECT_FALSE(ArchivedNameRefusal(QString::fromLatin1(name)).has_value()) << name;
}

TEST_F(StoredCopiesZippingTest, AFolderWithACycleOfLinksStaysPlainAndTheRestIsZipped)
{
    writeFile(data + "Looped/real.txt", "kept");
    // Two kinds of cycle: "again" leads back to the folder that contains it, while a and b point
    // at each other and never reach a file. Following the first would descend without end.
    ASSERT_TRUE(QFile::link(data + "Looped", data + "Looped/again"));
    ASSERT_TRUE(QFile::link("b", data + "Looped/a"));
    ASSERT_TRUE(QFile::link("a", data + "Looped/b"));
    writeFile(data + "plain.txt", "zipped");

    const ZipConversionOutcome outcome = convert(StorageForm::Zipped);
    EXPECT_EQ(outcome.end, ZipConversionOutcome::End::Finished) << outcome.error.toStdString();
    // The folder is reported with its name and a reason, and the run still counts as finished. The
    // assertion on the size protects the call to first() below.
    ASSERT_EQ(outcome.leftAsTheyAre.size(), 1);
    EXPECT_TRUE(outcome.leftAsTheyAre.first().startsWith("Looped: "));
    EXPECT_EQ(readFile(data + "Looped/real.txt"), "kept");
    EXPECT_TRUE(QFileInfo(data + "plain.txt-File.zip").isFile());
}

// A copy that cannot be converted stops the run there: the copies before it are converted,
// the failing one and those after it are as they were, and a later run finishes.
TEST_F(StoredCopiesZippingTest, AFailureStopsAtItsCopyAndALaterRunFinishes)
{
    // Each file contains its own name, so swapped contents would be noticed.
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        writeFile(data + name, name);
    ASSERT_EQ(convert(StorageForm::Zipped).end, ZipConversionOutcome::End::Finished);
    QDir().mkpath(data + "b.txt"); // something in the way of b.txt coming back

    const ZipConversionOutcome failed = convert(StorageForm::Plain);
    EXPECT_EQ(failed.end, ZipConversionOutcome::End::Failed);
    EXPECT_TRUE(failed.error.contains("b.txt")) << failed.error.toStdString();
    // The copies are taken in name order here: a.txt is done, b.txt fails, and c.txt is not begun.
    EXPECT_EQ(failed.converted, 1);
    EXPECT_EQ(readFile(data + "a.txt"), "a.txt");
    EXPECT_TRUE(QFileInfo(data + "b.txt-File.zip").isFile());
    EXPECT_TRUE(QFileInfo(data + "c.txt-File.zip").isFile());
    // The form the stopped run was heading for is still known, so a caller can tell in which
    // direction to continue.
    EXPECT_EQ(UnfinishedZipConversion(data), StorageForm::Plain);

    // rmdir removes only empty folders, so this also shows that the failed run put nothing into
    // the one in its way.
    ASSERT_TRUE(QDir().rmdir(data + "b.txt"));
    const ZipConversionOutcome finished = convert(StorageForm::Plain);
    EXPECT_EQ(finished.end, ZipConversionOutcome::End::Finished);
    // Counts only this run's work, b.txt and c.txt; a.txt was already plain.
    EXPECT_EQ(finished.converted, 2);
    EXPECT_EQ(readFile(data + "c.txt"), "c.txt");
    EXPECT_FALSE(UnfinishedZipConversion(data).has_value());
}

TEST_F(StoredCopiesZippingTest, CancelStopsBetweenCopies)
{
    for (int n = 0; n < 6; ++n)
        writeFile(data + QStringLiteral("f%1.txt").arg(n), "x");
    std::atomic_bool cancel = false;
    QList<int> reported;
    const ZipConversionOutcome outcome =
        ConvertStoredCopies(data, StorageForm::Zipped, cancel, [&](int done, int total) {
            reported.append(done);
            EXPECT_EQ(total, 6);
            // Set while the second copy is being reported. The flag is looked at before the next
            // copy begins, so exactly two of the six are zipped, the other four stay plain, and
            // the callback is not called a third time.
            if (done == 2)
                cancel = true;
        });
    EXPECT_EQ(outcome.end, ZipConversionOutcome::End::Cancelled);
    EXPECT_EQ(outcome.converted, 2);
    EXPECT_EQ(reported, (QList<int>{1, 2}));
    EXPECT_EQ(UnfinishedZipConversion(data), StorageForm::Zipped);
    EXPECT_EQ(QDir(data).entryList({"*-File.zip"}).size(), 2);
    EXPECT_EQ(QDir(data).entryList({"f?.txt"}).size(), 4);
}

// Durability under kill -9: a child converts a data folder back and forth without end; the
// parent kills it at random moments. After every kill each item's copy is whole in every
// form that exists, and at least one exists; a last run then finishes the job.
const char *const KillFolderVariable = "TUCKLO_ZIP_KILL_FOLDER";

// Length and content both depend on n, so a truncated or mixed-up copy does not compare equal. For
// n = 12 the text "12" is repeated 2000 + 1164 = 3164 times, giving 6328 bytes.
QByteArray fileBytes(int n)
{
    return QByteArray::number(n).repeated(2000 + 97 * n);
}

TEST(StoredCopiesZippingKillChild, ConvertUntilKilled)
{
    // The variable is set only by the parent test. Without this check an ordinary run of all tests
    // would enter the endless loop below.
    const QString data = qEnvironmentVariable(KillFolderVariable);
    if (data.isEmpty())
        GTEST_SKIP() << "runs only as the child of StoredCopiesZippingKill";
    const std::atomic_bool cancel = false;
    QTextStream out(stdout);
    for (int round = 0;; ++round) {
        // Even rounds zip and odd rounds unpack. A new child begins with zipping whatever state
        // the last kill left, so it also has to cope with an interrupted unpacking.
        const auto form = round % 2 ? StorageForm::Plain : StorageForm::Zipped;
        const ZipConversionOutcome outcome = ConvertStoredCopies(data, form, cancel);
        // Qt::endl flushes each line; text still buffered at the kill would never reach the
        // parent, which counts "done" and looks for "failed".
        out << (outcome.end == ZipConversionOutcome::End::Finished ? "done" : "failed ") << outcome.error << Qt::endl;
    }
}

// A kill may leave a copy in both forms at once, which is allowed, but then each of them must be
// complete. The round is used only in the messages.
void expectEveryCopyWhole(const QString &data, int files, int round)
{
    for (int n = 0; n < files; ++n) {
        const QString name = QStringLiteral("file%1.txt").arg(n);
        bool found = false;
        if (QFileInfo(data + name).isFile()) {
            found = true;
            EXPECT_EQ(readFile(data + name), fileBytes(n)) << "round " << round << ": " << name.toStdString();
        }
        if (QFileInfo(data + zippedFileName(name)).isFile()) {
            found = true;
            QTemporaryDir out;
            // Unpacked into a fresh temporary folder, so the check does not change the data folder
            // that the next child continues with.
            ExtractArchiveEntry(data + zippedFileName(name), name, out.path() + "/x");
            EXPECT_EQ(readFile(out.path() + "/x"), fileBytes(n)) << "round " << round << ": " << name.toStdString();
        }
        EXPECT_TRUE(found) << "round " << round << ": " << name.toStdString() << " lost";
    }
    for (int n = 0; n < 3; ++n) {
        const QString name = QStringLiteral("folder%1").arg(n);
        const Tree expected{{"inner/", {}}, {"inner/one.txt", fileBytes(n)}, {"two.txt", fileBytes(n + 1)}};
        bool found = false;
        if (QFileInfo(data + name).isDir()) {
            found = true;
            // The whole tree is compared, so a folder that is only partly written or partly
            // deleted under its real name fails the test.
            EXPECT_EQ(treeOf(data + name), expected) << "round " << round << ": " << name.toStdString();
        }
        if (QFileInfo(data + zippedFolderName(name)).isFile()) {
            found = true;
            QTemporaryDir out;
            const std::atomic_bool never = false;
            UnpackVettedArchive(data + zippedFolderName(name), out.path(), never);
            EXPECT_EQ(treeOf(out.path()), expected) << "round " << round << ": " << name.toStdString();
        }
        EXPECT_TRUE(found) << "round " << round << ": " << name.toStdString() << " lost";
    }
}

TEST(StoredCopiesZippingKill, EveryCopyStaysWholeWhateverMomentTheKillComes)
{
    QTemporaryDir dir(TestEnvironment::homeFolder() + QStringLiteral("/zip-kill-XXXXXX"));
    const QString data = dir.path() + QStringLiteral("/");
    constexpr int Files = 40;
    for (int n = 0; n < Files; ++n)
        writeFile(data + QStringLiteral("file%1.txt").arg(n), fileBytes(n));
    for (int n = 0; n < 3; ++n) {
        // Must match the tree expected in expectEveryCopyWhole: one.txt holds fileBytes(n) and
        // two.txt holds fileBytes(n + 1).
        writeFile(data + QStringLiteral("folder%1/inner/one.txt").arg(n), fileBytes(n));
        writeFile(data + QStringLiteral("folder%1/two.txt").arg(n), fileBytes(n + 1));
    }
    QDir().mkpath(data + "QuillonSettings");

    // The fixed seed repeats the same series of delays in every run, although the exact point a
    // kill hits still depends on the machine.
    QRandomGenerator random(20261218);
    constexpr int Rounds = 20;
    int finishedRuns = 0;
    for (int round = 0; round < Rounds; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(KillFolderVariable), data);
        child.setProcessEnvironment(environment);
        // Starts this very test program again, with a filter that selects just the endless child
        // test.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=StoredCopiesZippingKillChild.ConvertUntilKilled")});
        ASSERT_TRUE(child.waitForStarted());
        // The upper bound is exclusive, so the child gets between 20 and 399 ms, including the
        // time it needs to start up.
        QThread::msleep(random.bounded(20, 400));
        child.kill(); // SIGKILL
        // The child must be gone before the folder is inspected, or files could still change
        // during the check.
        child.waitForFinished();
        const QByteArray said = child.readAllStandardOutput();
        EXPECT_FALSE(said.contains("failed")) << said.toStdString();
        finishedRuns += int(said.count("done"));
        expectEveryCopyWhole(data, Files, round);
    }
    // If no run ever completed, the kills would not have been spread over conversions in both
    // directions and the rounds would prove little.
    EXPECT_GT(finishedRuns, 0) << "the child never got through a whole run";

    const std::atomic_bool cancel = false;
    // Whatever mixture the last kill left, one undisturbed run must bring every copy into zipped
    // form.
    EXPECT_EQ(ConvertStoredCopies(data, StorageForm::Zipped, cancel).end, ZipConversionOutcome::End::Finished);
    expectEveryCopyWhole(data, Files, Rounds);
    const QStringList names = QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // 40 files, 3 folders and the settings folder make 44 entries. Hidden ones are counted, so a
    // leftover temporary file or a copy still present in both forms would raise the number.
    EXPECT_EQ(names.size(), Files + 3 + 1) << names.join(' ').toStdString();
    for (const QString &name : names)
        EXPECT_TRUE(name == "QuillonSettings" || name.endsWith(".zip")) << name.toStdString();
}

} // namespace
