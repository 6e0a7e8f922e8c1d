/*
 * Runs the functions that zip, delete and compare stored files against a real temporary folder and
 * checks what is left on disk. Each test builds its own data folder, calls one function, then
 * compares the complete folder listing, so a leftover temporary file fails a test just as a
 * missing file does. Archives are read back through libzip and, in one test, through the unzip
 * program, so the result does not depend on the code that wrote it. Failures are expected as
 * TuckloError, with the files that were there before left unchanged.
 */
#include "store/ItemFiles.h"
#include "store/ItemRecord.h"
#include "common/TuckloError.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

namespace {

// Waits up to 30 seconds and returns standard output only; standard error appears just in the
// failure message. The checks are EXPECT because an ASSERT macro returns without a value, which a
// function returning QByteArray cannot do. The program must be on the search path.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << qPrintable(program);
    EXPECT_EQ(process.exitCode(), 0) << qPrintable(process.readAllStandardError());
    return process.readAllStandardOutput();
}

// The entries of an archive as libzip reads them: name -> (bytes, compression method).
struct ArchiveEntry
{
    QString name;
    // The uncompressed content, as read through libzip.
    QByteArray bytes;
    int method;
};

// Returns an empty list when the archive cannot be opened, after recording a failure. Callers
// therefore check the size before using an index, or take value(0), which gives a default entry
// for an empty list.
QList<ArchiveEntry> readArchive(const QString &path)
{
    QList<ArchiveEntry> entries;
    int error = 0;
    // ZIP_CHECKCONS makes libzip compare the central directory with the local headers, so an
    // archive that is merely readable but inconsistent fails to open. encodeName turns the path
    // into the bytes the file system uses.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        ADD_FAILURE() << "cannot open " << qPrintable(path) << ", libzip error " << error;
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // stat.size is the uncompressed size, so one zip_fread call can fill the buffer completely
        // and the buffer needs no initial value.
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), zip_int64_t(stat.size));
        zip_fclose(file);
        // The name in stat belongs to the open archive, so it is copied into a QString here,
        // before zip_close.
        entries.append({QString::fromUtf8(stat.name), bytes, int(stat.comp_method)});
    }
    zip_close(archive);
    return entries;
}

// Gives the same bytes for the same size on each run. The term i / 100 shifts the pattern every
// 100 bytes, so it does not simply repeat after 251: byte 0 is 0, while byte 251 is (1757 + 2) %
// 251 = 2. A block read twice or out of place thus shows up in a comparison.
QByteArray sampleBytes(int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; i < size; ++i)
        bytes.append(char((i * 7 + i / 100) % 251));
    return bytes;
}

class ItemFilesTest : public ::testing::Test
{
protected:
    // Ends with a slash because at() and the tested functions' callers here append names directly
    // to it.
    QString data() const { return folder.path() + QStringLiteral("/data/"); }
    QString at(const QString &name) const { return data() + name; }
    // QFileInfo::exists follows links and says false for one whose target is gone. The second test
    // still finds such a link, so a deleted target cannot pass for a deleted link.
    bool exists(const QString &name) const { return QFileInfo::exists(at(name)) || QFileInfo(at(name)).isSymLink(); }
    QStringList dataEntries() const
    {
        // Hidden is needed to see names that begin with a dot, and System to see broken links.
        // NoDotAndDotDot keeps an empty folder's list empty, and sorting by name lets tests
        // compare against a fixed list.
        return QDir(data()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
    }

    // googletest builds a new fixture for each test, so the data folder starts empty every time.
    void SetUp() override { QDir().mkpath(data()); }

    // Removes the folder with everything in it when the fixture is destroyed. Tests also place
    // files beside data/ in here to check that nothing outside the data folder is touched.
    QTemporaryDir folder;
};

} // namespace

TEST_F(ItemFilesTest, ZipStoredFileReplacesThePlainFileByADeflateArchive)
{
    const QByteArray content = sampleBytes(300000);
    writeFile(at(QStringLiteral("report 1.txt")), content);

    ZipStoredFile(data(), at(QStringLiteral("report 1.txt")));

    // The exact list proves two things at once: the archive exists and the plain file is gone.
    EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("report 1.txt-File.zip")});
    const QString archive = at(QStringLiteral("report 1.txt-File.zip"));
    const QString listing = QString::fromUtf8(run(QStringLiteral("unzip"), {QStringLiteral("-l"), archive}));
    EXPECT_TRUE(listing.contains(QStringLiteral("300000  ")) && listing.contains(QStringLiteral("report 1.txt")))
        << qPrintable(listing);
    EXPECT_TRUE(listing.contains(QStringLiteral("1 file"))) << qPrintable(listing);
    // With -p unzip writes only the entry's bytes, without headings, so its output can be compared
    // directly with the content.
    EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-p"), archive}), content);
    const QList<ArchiveEntry> entries = readArchive(archive);
    // ASSERT ends the test here if the list is empty; the next lines index entry 0.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].bytes, content);
    EXPECT_EQ(entries[0].method, ZIP_CM_DEFLATE);
}

TEST_F(ItemFilesTest, ZipStoredFileReplacesAnOlderArchiveAndKeepsNonAsciiNames)
{
    // The euro sign lies outside Latin-1, so the name survives only if it is stored and read as
    // UTF-8.
    const QString name = QStringLiteral("Bericht März €.txt");
    // These bytes are no zip archive, so the call can succeed only by replacing the old file, not
    // by opening it and adding an entry.
    writeFile(at(zippedFileName(name)), "not even an archive");
    writeFile(at(name), "new content");

    ZipStoredFile(data(), at(name));

    const QList<ArchiveEntry> entries = readArchive(at(zippedFileName(name)));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, name);
    EXPECT_EQ(entries[0].bytes, QByteArray("new content"));
    EXPECT_EQ(dataEntries(), QStringList{zippedFileName(name)});
}

TEST_F(ItemFilesTest, ZipStoredFileFromOutsideTheDataFolderNamesTheArchiveByTheFileName)
{
    // Lies beside the data folder. The archive must still land in the data folder, under the bare
    // file name without the Temp part.
    const QString outside = folder.path() + QStringLiteral("/Temp/image3.png");
    writeFile(outside, "png bytes");

    ZipStoredFile(data(), outside);

    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_EQ(readArchive(at(QStringLiteral("image3.png-File.zip"))).value(0).bytes, QByteArray("png bytes"));
}

TEST_F(ItemFilesTest, AFailedZipKeepsThePlainFileAndTheOldArchive)
{
    writeFile(at(QStringLiteral("a.txt")), "plain");
    writeFile(at(QStringLiteral("a.txt-File.zip")), "old archive");

    // The source does not exist, so there is nothing to pack.
    EXPECT_THROW(ZipStoredFile(data(), at(QStringLiteral("missing.txt"))), TuckloError);
    // The source exists but the target folder does not, so a.txt must outlive the failure.
    EXPECT_THROW(ZipStoredFile(data() + QStringLiteral("no-such-folder/"), at(QStringLiteral("a.txt"))), TuckloError);
    // The archive's name is taken by a folder: the rename fails after the archive was built.
    QDir().mkpath(at(QStringLiteral("b.txt-File.zip/inside")));
    writeFile(at(QStringLiteral("b.txt")), "plain b");
    EXPECT_THROW(ZipStoredFile(data(), at(QStringLiteral("b.txt"))), TuckloError);

    EXPECT_EQ(readFile(at(QStringLiteral("a.txt"))), QByteArray("plain"));
    EXPECT_EQ(readFile(at(QStringLiteral("a.txt-File.zip"))), QByteArray("old archive"));
    EXPECT_EQ(readFile(at(QStringLiteral("b.txt"))), QByteArray("plain b"));
    // Also shows that the b.txt-File.zip folder is still in place. The list includes hidden names,
    // so a temporary file starting with a dot would be noticed.
    EXPECT_EQ(dataEntries(),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("a.txt-File.zip"), QStringLiteral("b.txt"),
                           QStringLiteral("b.txt-File.zip")}))
        << "no temporary archive is left behind";
}

TEST_F(ItemFilesTest, EmptyFolderDeletesTheWholeTreeButNothingALinkPointsTo)
{
    const QString outside = folder.path() + QStringLiteral("/outside/");
    writeFile(outside + QStringLiteral("keep.txt"), "keep");
    const QString tree = at(QStringLiteral("tree/"));
    writeFile(tree + QStringLiteral("top.txt"), "1");
    writeFile(tree + QStringLiteral(".hidden"), "2");
    writeFile(tree + QStringLiteral("a/b/c/deep.bin"), "3");
    QDir().mkpath(tree + QStringLiteral("a/empty/inner"));
    // One link leads to a folder and the next to a file. Following the first would delete keep.txt
    // while walking the tree, so links must be removed as entries themselves.
    QFile::link(outside, tree + QStringLiteral("a/link-to-outside"));
    QFile::link(outside + QStringLiteral("keep.txt"), tree + QStringLiteral("file-link"));

    // false empties the folder but keeps the folder itself; true, further down, removes it as
    // well.
    EmptyFolder(tree, false);
    EXPECT_TRUE(QFileInfo(tree).isDir());
    // The filter is spelled out because isEmpty() by default ignores hidden entries, and a
    // surviving .hidden would go unnoticed.
    EXPECT_TRUE(QDir(tree).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_EQ(readFile(outside + QStringLiteral("keep.txt")), QByteArray("keep"));

    writeFile(tree + QStringLiteral("x/y.txt"), "4");
    EmptyFolder(tree, true);
    EXPECT_FALSE(QFileInfo::exists(tree));

    EXPECT_NO_THROW(EmptyFolder(tree, true)) << "a missing folder is nothing to do";
    // QDir takes an empty path as the current directory, so an empty argument must raise an error
    // and not count as a missing folder.
    EXPECT_THROW(EmptyFolder(QString(), false), TuckloError);
}

// RemoveItemFiles against a data folder that holds a plain copy and an archive of the
// same names for files and folders.
TEST_F(ItemFilesTest, RemoveItemFilesDeletesOnlyTheCopyTheItemOwns)
{
    // Rebuilds the full set before each case, since the case before may have deleted part of it.
    // f.txt and dir exist both plain and zipped, the two only- names in one form.
    const auto populate = [&] {
        EmptyFolder(data(), false);
        writeFile(at(QStringLiteral("f.txt")), "file");
        writeFile(at(QStringLiteral("f.txt-File.zip")), "zipped file");
        writeFile(at(QStringLiteral("only-plain.txt")), "plain only");
        writeFile(at(QStringLiteral("only-zip.txt-File.zip")), "zip only");
        writeFile(at(QStringLiteral("dir/sub/x.txt")), "in folder");
        writeFile(at(QStringLiteral("dir-Folder.zip")), "zipped folder");
    };
    const QStringList everything = {QStringLiteral("dir"),
                                    QStringLiteral("dir-Folder.zip"),
                                    QStringLiteral("f.txt"),
                                    QStringLiteral("f.txt-File.zip"),
                                    QStringLiteral("only-plain.txt"),
                                    QStringLiteral("only-zip.txt-File.zip")};

    // With both forms present, zipFolder picks the one to delete: f.txt with true loses only
    // f.txt-File.zip. With true and no archive the plain copy goes instead, as for only-plain.txt;
    // with false an archive is never taken, as for only-zip.txt. The kind must match too: a file
    // item named dir deletes nothing.
    const struct
    {
        const char *name;
        qint32 contentType;
        const char *caption;
        bool zipFolder;
        // Names as they appear in the folder, suffix included; empty when the call must leave
        // everything.
        QStringList deleted;
    } cases[] = {
        {"plain file", ctFile, "f.txt", false, {QStringLiteral("f.txt")}},
        {"zipped file", ctFile, "f.txt", true, {QStringLiteral("f.txt-File.zip")}},
        {"picture without thumbnail", ctPicture, "f.txt", false, {QStringLiteral("f.txt")}},
        {"own-icon type", 42, "f.txt", false, {QStringLiteral("f.txt")}},
        {"zipping switched on after plain storing", 9, "only-plain.txt", true, {QStringLiteral("only-plain.txt")}},
        {"zipping switched off after zipped storing", 9, "only-zip.txt", false, {}},
        {"plain folder", ctFolder, "dir", false, {QStringLiteral("dir")}},
        {"zipped folder", ctFolder, "dir", true, {QStringLiteral("dir-Folder.zip")}},
        {"file item named like a folder", ctFile, "dir", false, {}},
        {"folder item named like a file", ctFolder, "f.txt", false, {}},
        {"missing copy", ctFile, "none.txt", true, {}},
        {"text", ctText, "f.txt", false, {}},
        {"link", ctLink, "f.txt", false, {}},
        {"HTML", ctHTML, "dir", false, {}},
        {"rich text named like a stored file", ctRichText, "f.txt", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        populate();
        RemoveItemFiles(data(), c.zipFolder, c.contentType, QString::fromUtf8(c.caption));
        // Starting from the full list checks both sides: the named entries are gone and all others
        // are still there.
        QStringList expected = everything;
        for (const QString &gone : c.deleted)
            expected.removeAll(gone);
        EXPECT_EQ(dataEntries(), expected);
    }
}

TEST_F(ItemFilesTest, RemoveItemFilesRefusesCaptionsThatAreNoPlainFileName)
{
    // Sits one level above the data folder, exactly where "../sentinel.txt" would lead.
    const QString sentinel = folder.path() + QStringLiteral("/sentinel.txt");
    writeFile(sentinel, "must stay");
    // The last caption holds a NUL after the "a". A C path ends at the NUL, so without a check it
    // would name this file.
    writeFile(at(QStringLiteral("a")), "a");
    // A null caption or "." would mean the data folder itself and ".." its parent.
    // "sub/../../sentinel.txt" climbs out although it does not start with dots, and an absolute
    // path names a place of its own.
    const QString hostile[] = {QString(),
                               QStringLiteral("."),
                               QStringLiteral(".."),
                               QStringLiteral("../sentinel.txt"),
                               QStringLiteral("sub/../../sentinel.txt"),
                               QStringLiteral("/etc/hostname"),
                               QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")};
    for (const QString &caption : hostile) {
        // The refusal must come before the content type or the zip setting makes a difference, so
        // each caption is tried with all eight combinations.
        for (qint32 type : {qint32(ctFile), qint32(ctFolder), qint32(ctPicture), qint32(12)}) {
            for (bool zipped : {false, true}) {
                SCOPED_TRACE(qPrintable(caption + QStringLiteral(" / ") + QString::number(type)));
                EXPECT_THROW(RemoveItemFiles(data(), zipped, type, caption), TuckloError);
            }
        }
        EXPECT_NO_THROW(RemoveItemFiles(data(), false, ctText, caption)) << "a text item owns no copy";
        EXPECT_FALSE(isSafeStoredName(caption));
    }
    EXPECT_EQ(readFile(sentinel), QByteArray("must stay"));
    EXPECT_TRUE(QFileInfo(data()).isDir());
    EXPECT_TRUE(exists(QStringLiteral("a")));
    // Dots are refused only as the whole name: "..a" and ".hidden" are ordinary names. A backslash
    // is a normal character in a Linux file name, not a separator.
    for (const char *fine : {"a", "..a", "a..", ".hidden", "name with spaces.txt", "back\\slash"})
        EXPECT_TRUE(isSafeStoredName(QString::fromUtf8(fine))) << fine;
}

TEST_F(ItemFilesTest, RemoveItemFilesRemovesALinkInsteadOfFollowingIt)
{
    const QString outside = folder.path() + QStringLiteral("/outside/");
    writeFile(outside + QStringLiteral("keep.txt"), "keep");
    // The item is a folder item and its copy is a link to a folder, so a recursive delete that
    // followed it would empty the outside folder.
    QFile::link(outside, at(QStringLiteral("linked")));

    RemoveItemFiles(data(), false, ctFolder, QStringLiteral("linked"));

    EXPECT_FALSE(exists(QStringLiteral("linked")));
    EXPECT_EQ(readFile(outside + QStringLiteral("keep.txt")), QByteArray("keep"));
}

TEST_F(ItemFilesTest, FilesIdenticalComparesLengthAndEveryByte)
{
    const QByteArray big = sampleBytes(200000); // spans several read chunks
    QByteArray lastByteDiffers = big;
    // QByteArray shares its data until written to, so this write makes a separate copy and big
    // stays as it was. The last byte changes from 157 to 156, a single bit.
    lastByteDiffers[lastByteDiffers.size() - 1] = char(lastByteDiffers.back() ^ 1);
    QByteArray firstChunkDiffers = big;
    // Flips the top bit of byte 10, from 70 to 198, so the difference lies right at the start.
    firstChunkDiffers[10] = char(firstChunkDiffers[10] ^ 0x80);

    const struct
    {
        const char *name;
        QByteArray a;
        QByteArray b;
        bool identical;
    } cases[] = {
        {"equal", big, big, true},
        {"both empty", {}, {}, true},
        {"empty and not", {}, "x", false},
        {"prefix", big, big.left(big.size() - 1), false},
        {"same length, last byte differs", big, lastByteDiffers, false},
        {"same length, early byte differs", big, firstChunkDiffers, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew in each round, so a shorter content must fully replace a
        // longer one.
        writeFile(at(QStringLiteral("a")), c.a);
        writeFile(at(QStringLiteral("b")), c.b);
        EXPECT_EQ(FilesIdentical(at(QStringLiteral("a")), at(QStringLiteral("b"))), c.identical);
        // The swapped call catches a comparison that stops at the end of the first file: for
        // "prefix" all 199999 shared bytes agree and only the length differs.
        EXPECT_EQ(FilesIdentical(at(QStringLiteral("b")), at(QStringLiteral("a"))), c.identical);
    }
    // A file compared with itself is open twice at once and must still count as identical.
    EXPECT_TRUE(FilesIdentical(at(QStringLiteral("a")), at(QStringLiteral("a"))));
}

TEST_F(ItemFilesTest, FilesIdenticalRaisesAnErrorForWhatCannotBeRead)
{
    writeFile(at(QStringLiteral("a")), "x");
    QDir().mkpath(at(QStringLiteral("folder")));
    // A folder exists but has no bytes to read. Both cases must raise an error, since false would
    // tell the caller that two contents differ. Each is tried in both argument positions.
    for (const QString &unreadable : {at(QStringLiteral("missing")), at(QStringLiteral("folder"))}) {
        SCOPED_TRACE(qPrintable(unreadable));
        EXPECT_THROW(FilesIdentical(at(QStringLiteral("a")), unreadable), TuckloError);
        EXPECT_THROW(FilesIdentical(unreadable, at(QStringLiteral("a"))), TuckloError);
    }
}
