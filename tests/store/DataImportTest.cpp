/*
 * Runs imports of one data folder's history into another and checks the rows, the copied files and
 * the report that come out. The fixture keeps both folders below one temporary root: a test fills
 * the foreign one first, then starts a job that works on the fixture's table, icons and trash.
 * Digests of whole folder trees show what a run wrote, so they have to be taken after the set-up
 * and before the job starts. The last tests call the refusal and naming rules directly, without a
 * job.
 */
#include "platform/fake/FakeFileTypeIcons.h"
#include "platform/fake/FakeTrash.h"
#include "store/ContainerStore.h"
#include "store/DataFolders.h"
#include "store/DataImportJob.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"

#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

// Without a content the caption serves as both, so row("hello", ctText) also has "hello" in
// theContent; an empty content cannot be told from an omitted one. The notes keep the original
// caption, which still identifies a row after the import has renamed it.
ItemRecord row(const QString &caption, qint32 contentType, const QString &content = {})
{
    ItemRecord record;
    record.caption = caption;
    record.theContent = content.isEmpty() ? caption : content;
    record.contentType = contentType;
    record.group = QStringLiteral("Work");
    record.notes = QStringLiteral("note of ") + caption;
    record.timesUsed = 3;
    record.favorite = true;
    return record;
}

// Every entry below a folder with a digest of its bytes: what an import must leave as it is.
QStringList fingerprint(const QString &folder)
{
    QStringList entries;
    // System entries are included so that links without a target are listed too. The walk does not
    // enter linked folders, because FollowSymlinks is not set; a link back to the root would
    // otherwise make it go round in circles.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Links come first because isDir() and reading both follow them: a linked folder would
        // pass for a real one, and a linked file would be listed by its target's bytes.
        if (info.isSymLink())
            entries << path + QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isDir())
            entries << path + QStringLiteral("/");
        else
            entries << path + QLatin1Char(' ')
                    + QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Md5).toHex());
    }
    // The iterator promises no order, so two lists of the same tree can only be compared once
    // sorted.
    entries.sort();
    return entries;
}

// The data folder in use with its history, and another data folder to import from, whose
// history the program's own container writer makes.
class DataImportFixture : public ::testing::Test
{
protected:
    DataImportFixture()
    {
        // The closing slash is needed, as file names and the settings subfolder are appended to
        // this path directly.
        m_folders.dataFolder = m_root.filePath(QStringLiteral("data/"));
        m_folders.settingsFolder = m_folders.dataFolder + DataFolders::settingsSubfolder();
        QDir().mkpath(m_folders.settingsFolder);
        QDir().mkpath(m_from + DataFolders::settingsSubfolder());
    }

    // Rows after the container's last full save stay in its journal.
    void writeForeignHistory(const QList<ItemRecord> &saved, const QList<ItemRecord> &journalled = {})
    {
        ItemTable table;
        for (const ItemRecord &record : saved)
            table.append(record);
        // Rows appended while the store is alive, after its full save, are the journalled ones.
        // Being declared after the table, the store is also destroyed before it.
        ContainerStore store(table, m_from + DataFolders::settingsSubfolder());
        // A failed ASSERT leaves only this helper; the calling test would go on with an incomplete
        // foreign history.
        ASSERT_TRUE(store.saveContainer());
        for (const ItemRecord &record : journalled)
            table.append(record);
    }

    // The import is over when this returns, so a test can check table and files right after it.
    // Each call makes a new job on the same table and folders, which is how a second import meets
    // the names the first one took.
    DataImportJob::Report import()
    {
        DataImportJob job({m_table, m_icons, m_folders, m_trash, [] { return nullptr; },
                           [](const QString &text) { return text.startsWith(QLatin1String("https://")); }});
        EXPECT_TRUE(job.start(m_from));
        return job.report();
    }

    // Captions in table order, which lets one comparison cover which rows arrived, under what name
    // and in what sequence.
    QStringList captions() const
    {
        QStringList list;
        for (const ItemRecord &record : m_table.rows())
            list << record.caption;
        return list;
    }

    // The order of these members matters: m_from and m_icons take their paths from m_root, and
    // m_icons needs m_fileTypes. Destruction runs backwards, so the temporary folder is removed
    // last.
    QTemporaryDir m_root;
    const QString m_from = m_root.filePath(QStringLiteral("other/"));
    DataFolders m_folders;
    ItemTable m_table;
    FakeFileTypeIcons m_fileTypes;
    ItemIcons m_icons{m_root.filePath(QStringLiteral("Icons.stm")), m_fileTypes};
    FakeTrash m_trash;
};

// Imports one history twice: first into a folder where a.txt is taken, then into the result of the
// first run. Files and folders with a copy get free names, while texts keep theirs even when they
// repeat.
TEST_F(DataImportFixture, RowsArriveWithTheirCopiesAndTakenNamesAreNumbered)
{
    writeFile(m_from + QStringLiteral("a.txt"), "imported a");
    writeFile(m_from + QStringLiteral("pics/cat.png"), "cat");
    writeFile(m_from + QStringLiteral("report.doc"), "doc");
    // The path in the first row ends in A.TXT while its caption is a.txt, and "gone folder" has no
    // folder on disk. The last two rows go through the journal.
    writeForeignHistory({row(QStringLiteral("a.txt"), ctFile, QStringLiteral("C:\\old\\A.TXT")),
                         row(QStringLiteral("pics"), ctFolder), row(QStringLiteral("hello"), ctText),
                         row(QStringLiteral("https://example.org"), ctHTML, QStringLiteral("<b>x</b>"))},
                        {row(QStringLiteral("report.doc"), 12), row(QStringLiteral("gone folder"), ctFolder)});
    // With a.txt and a.txt1.txt both taken, the imported a.txt has to become a.txt2.txt, and
    // neither of the existing files may be overwritten.
    writeFile(m_folders.dataFolder + QStringLiteral("a.txt"), "ours");
    writeFile(m_folders.dataFolder + QStringLiteral("a.txt1.txt"), "ours too");
    const QStringList foreignBefore = fingerprint(m_from);

    DataImportJob::Report report = import();

    EXPECT_EQ(report.total, 6) << "the journal's rows too";
    EXPECT_EQ(report.imported, 6);
    EXPECT_TRUE(report.error.isEmpty()) << report.error.toStdString();
    EXPECT_EQ(captions(),
              (QStringList{"a.txt2.txt", "pics", "hello", "https://example.org", "report.doc", "gone folder"}));
    const ItemRecord &file = m_table.at(0);
    EXPECT_EQ(file.theContent, QStringLiteral("C:\\old\\a.txt2.txt")) << "the caption replaced, without regard to case";
    EXPECT_GE(file.contentType, ctFirstOwnIcon) << "the icon of its own copy";
    EXPECT_EQ(file.notes, QStringLiteral("note of a.txt"));
    EXPECT_EQ(file.group, QStringLiteral("Work"));
    EXPECT_EQ(file.timesUsed, 3);
    EXPECT_TRUE(file.favorite);
    EXPECT_EQ(readFile(m_folders.dataFolder + QStringLiteral("a.txt2.txt")), "imported a");
    EXPECT_EQ(readFile(m_folders.dataFolder + QStringLiteral("a.txt")), "ours");
    EXPECT_EQ(readFile(m_folders.dataFolder + QStringLiteral("pics/cat.png")), "cat");
    // A folder row whose folder does not exist arrives as text instead of stopping the import, and
    // the HTML row captioned with an https address arrives as a link. Row 4 has an icon of its own
    // and is checked separately below.
    const QList<qint32> types{m_table.at(1).contentType, m_table.at(2).contentType, m_table.at(3).contentType,
                              m_table.at(5).contentType};
    EXPECT_EQ(types, (QList<qint32>{ctFolder, ctText, ctLink, ctText}));
    EXPECT_GE(m_table.at(4).contentType, ctFirstOwnIcon);
    EXPECT_EQ(fingerprint(m_from), foreignBefore) << "the other data folder is only read";

    // The second run adds rows 6 to 11, so report.doc, at index 4 of the history, lands at 6 + 4 =
    // 10. Now a.txt2.txt is taken as well, which makes the next name a.txt3.txt. Only a.txt, pics
    // and report.doc count as renamed.
    report = import();

    EXPECT_EQ(report.imported, 6);
    EXPECT_EQ(captions().mid(6, 2), (QStringList{"a.txt3.txt", "pics1"}));
    EXPECT_EQ(captions().at(10), QStringLiteral("report.doc1.doc"));
    EXPECT_EQ(readFile(m_folders.dataFolder + QStringLiteral("pics1/cat.png")), "cat");
    EXPECT_EQ(report.renamed.size(), 3);
    EXPECT_EQ(fingerprint(m_from), foreignBefore);
}

// A refused row is skipped and reported while the rows after it still come in; this differs from a
// failing copy, which ends the import.
TEST_F(DataImportFixture, HostileCaptionsAreRefusedRowByRowAndNothingOutsideTheTwoFoldersIsTouched)
{
    const QString outside = m_root.filePath(QStringLiteral("secret.txt"));
    writeFile(outside, "secret");
    writeFile(m_from + QStringLiteral("fine.txt"), "fine");
    writeFile(m_from + QStringLiteral("tab\there.txt"), "x");
    // Both links lead out of the foreign folder: one to the file beside it, the other back to the
    // root that contains it.
    ASSERT_TRUE(QFile::link(outside, m_from + QStringLiteral("link.txt")));
    ASSERT_TRUE(QFile::link(m_root.path(), m_from + QStringLiteral("linked folder")));
    struct Hostile
    {
        QString caption;
        qint32 contentType;
    };
    // These captions climb out of the folder, name a link, contain a control or zero character,
    // are empty, or stand for the folder itself or its settings. The tab row has to stay at index
    // 3, where its refusal is looked up below.
    const QList<Hostile> hostile{{"../secret.txt", ctFile},
                                 {"..", ctFolder},
                                 {"sub/../../secret.txt", 9},
                                 {QStringLiteral("tab\there.txt"), ctPicture},
                                 {"link.txt", ctFile},
                                 {"linked folder", ctFolder},
                                 {"", ctFile},
                                 {".", ctFolder}, // the other data folder itself
                                 {"QuillonSettings", ctFolder},
                                 {QStringLiteral("nul") + QChar(0) + QStringLiteral(".txt"), ctFile}};
    QList<ItemRecord> rows;
    for (const Hostile &h : hostile)
        rows << row(h.caption, h.contentType, QStringLiteral("content"));
    rows << row(QStringLiteral("fine.txt"), ctFile) << row(QStringLiteral("a/b and ../c"), ctText);
    writeForeignHistory(rows);
    // Covers both data folders and the file outside them. The icons file does not exist yet, so it
    // has to be filtered out of the later list along with the copy.
    const QStringList rootBefore = fingerprint(m_root.path());

    const DataImportJob::Report report = import();

    EXPECT_TRUE(report.error.isEmpty()) << report.error.toStdString();
    EXPECT_EQ(report.refused.size(), hostile.size()) << report.refused.join('\n').toStdString();
    EXPECT_TRUE(report.refused.at(3).contains(QStringLiteral("tab?here.txt")))
        << "logged without the control character";
    EXPECT_EQ(captions(), (QStringList{"fine.txt", "a/b and ../c"})) << "a text may read like a path";
    EXPECT_EQ(readFile(outside), "secret");
    QStringList after = fingerprint(m_root.path());
    // The blank after fine.txt is the one fingerprint() puts between path and digest; with it, an
    // unexpected fine.txt1.txt would stay in the list and fail the comparison.
    after.removeIf([this](const QString &entry) {
        return entry.startsWith(m_folders.dataFolder + QStringLiteral("fine.txt "))
            || entry.startsWith(m_icons.iconsFilePath());
    });
    EXPECT_EQ(after, rootBefore) << "only the one copy was made";
}

TEST_F(DataImportFixture, ADamagedHistoryIsReportedAndNothingIsImported)
{
    writeForeignHistory({row(QStringLiteral("one"), ctText), row(QStringLiteral("two"), ctText)});
    const QString container = m_from + DataFolders::settingsSubfolder() + QStringLiteral("ClipboardContainer.stm");
    QByteArray bytes = readFile(container);
    // An XOR with a mask other than zero changes the byte whatever its value was, so the file is
    // sure to differ while its size stays the same.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
    writeFile(container, bytes);
    const QStringList foreignBefore = fingerprint(m_from);

    const DataImportJob::Report report = import();

    EXPECT_EQ(report.imported, 0);
    EXPECT_TRUE(report.error.startsWith(QStringLiteral("The history in %1 cannot be read").arg(m_from)))
        << report.error.toStdString();
    EXPECT_EQ(m_table.count(), 0);
    EXPECT_EQ(fingerprint(m_from), foreignBefore) << "not moved aside, not repaired: another program's";
}

// Rows are added one after another and not rolled back: what came before the failing copy stays,
// and what follows is not tried.
TEST_F(DataImportFixture, ACopyThatFailsEndsTheImportAndKeepsTheRowsAddedBefore)
{
    writeFile(m_from + QStringLiteral("first.txt"), "1");
    writeForeignHistory({row(QStringLiteral("first.txt"), ctFile), row(QStringLiteral("text"), ctText),
                         row(QStringLiteral("missing.png"), ctPicture), row(QStringLiteral("never"), ctText)});

    const DataImportJob::Report report = import();

    EXPECT_EQ(captions(), (QStringList{"first.txt", "text"}));
    // Counted from 1, so missing.png at index 2 of the history is item 3.
    EXPECT_EQ(report.stoppedAtRow, 3);
    EXPECT_EQ(DataImportJob::summary(report),
              QStringLiteral("2 of 4 items were imported. The import stopped at item 3: %1missing.png is missing")
                  .arg(m_from));
}

TEST_F(DataImportFixture, AReadOnlyDataFolderStopsTheImportAtTheFirstCopyWithItsReason)
{
    SmallFileSystem disk(m_root.path());
    // Set before import() builds its job. The foreign folder stays on the ordinary file system, so
    // only the writing side of the copy can fail.
    m_folders.dataFolder = disk.path();
    writeFile(m_from + QStringLiteral("a.txt"), "theirs");
    writeForeignHistory({row(QStringLiteral("first text"), ctText), row(QStringLiteral("a.txt"), ctFile)});
    if (!disk.makeReadOnly())
        GTEST_SKIP() << "no file system of the test's own can be mounted";

    const DataImportJob::Report report = import();

    // A text row needs no copy and therefore still arrives; the file row behind it is the first to
    // touch the disk.
    EXPECT_EQ(captions(), QStringList{"first text"});
    EXPECT_EQ(report.stoppedAtRow, 2);
    EXPECT_TRUE(report.error.contains(m_from + QStringLiteral("a.txt cannot be copied to ") + disk.path()))
        << report.error.toStdString();
}

TEST_F(DataImportFixture, ManyRowsArriveInBatchesWithProgress)
{
    QList<ItemRecord> rows;
    for (int i = 0; i < 1200; ++i)
        rows << row(QStringLiteral("text %1").arg(i), ctText);
    writeForeignHistory(rows);
    DataImportJob job({m_table, m_icons, m_folders, m_trash});
    QSignalSpy progress(&job, &DataImportJob::progress);
    QSignalSpy finished(&job, &DataImportJob::finished);
    // Started from the event loop because wait() only notices a signal emitted while it is
    // waiting. A direct call could finish before that, and the wait would then run into its 30
    // seconds.
    QTimer::singleShot(0, &job, [&] { job.start(m_from); });
    ASSERT_TRUE(finished.wait(30000));

    EXPECT_EQ(m_table.count(), 1200);
    ASSERT_GE(progress.size(), 3);
    // The arguments are the rows done and the total. The total is already complete in the first
    // signal, so a progress bar can be scaled from the start.
    EXPECT_EQ(progress.last(), (QList<QVariant>{1200, 1200}));
    EXPECT_EQ(progress.first().at(1).toInt(), 1200);
}

TEST_F(DataImportFixture, RowsNeverGoIntoAnotherHistoryLoadedMeanwhile)
{
    QList<ItemRecord> rows;
    for (int i = 0; i < 3000; ++i)
        rows << row(QStringLiteral("text %1").arg(i), ctText);
    writeForeignHistory(rows);
    DataImportJob job({m_table, m_icons, m_folders, m_trash});
    QSignalSpy finished(&job, &DataImportJob::finished);
    // Clearing the table stands for another history being loaded. The slot runs in the middle of
    // the import, as soon as a progress signal finds rows in the table, and the job has to notice
    // and end with an error.
    QObject::connect(&job, &DataImportJob::progress, &job, [this] {
        if (m_table.count() > 0)
            m_table.clear();
    });
    QTimer::singleShot(0, &job, [&] { job.start(m_from); });
    ASSERT_TRUE(finished.wait(30000));

    EXPECT_EQ(m_table.count(), 0);
    EXPECT_EQ(job.report().error, QStringLiteral("another history was loaded while importing"));
}

// The rules look at folders only and need no job or table. An empty result means that the import
// may start.
TEST(DataImportRules, RefusalsBeforeAnyImport)
{
    QTemporaryDir root;
    const QString current = root.filePath(QStringLiteral("current/"));
    const QString other = root.filePath(QStringLiteral("other/"));
    QDir().mkpath(current + DataFolders::settingsSubfolder());
    QDir().mkpath(other + DataFolders::settingsSubfolder());
    QDir().mkpath(root.filePath(QStringLiteral("plain")));
    // A link to the folder in use: comparing path texts would take it for a different folder,
    // although both names lead to the same place.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("current")), root.filePath(QStringLiteral("same"))));
    struct Case
    {
        QString from;
        const char *refusal; // nullptr: it may start
    };
    // The third case shows that blanks around a path are ignored, which is also why a path of
    // blanks counts as none given. Only part of each message is compared, as the rest may hold the
    // path.
    for (const Case &c :
         {Case{QStringLiteral("  "), "No folder to import from was given."},
          Case{current, "is the data folder in use."},
          Case{QStringLiteral(" ") + current + QStringLiteral(" "), "is the data folder in use."},
          Case{root.filePath(QStringLiteral("same/")), "is the data folder in use."},
          Case{root.filePath(QStringLiteral("nowhere/")), "There is no folder"},
          Case{root.filePath(QStringLiteral("plain/")), "has no folder \"QuillonSettings\""}, Case{other, nullptr}}) {
        SCOPED_TRACE(c.from.toStdString());
        const std::optional<QString> refusal = DataImport::refusal(c.from, current);
        if (!c.refusal)
            EXPECT_FALSE(refusal.has_value());
        else
            EXPECT_TRUE(refusal && refusal->contains(QLatin1String(c.refusal)))
                << refusal.value_or("none").toStdString();
    }
}

// The number follows the whole name and the extension is then repeated, so a copy keeps its file
// type: a.txt, 1 and .txt give a.txt1.txt.
TEST(DataImportRules, TheSmallestFreeNumberGoesBeforeTheExtension)
{
    struct Case
    {
        QString name;
        bool folder;
        QStringList taken;
        QString expected;
    };
    // Only the part from the last dot counts as extension, hence archive.tar.gz1.gz. Without a dot
    // the number simply ends the name, and a folder's dot is no extension: with my.folder and
    // my.folder1 taken, the result is my.folder2.
    for (const Case &c :
         {Case{"a.txt", false, {}, "a.txt"}, Case{"a.txt", false, {"a.txt"}, "a.txt1.txt"},
          Case{"a.txt", false, {"a.txt", "a.txt1.txt"}, "a.txt2.txt"}, Case{"README", false, {"README"}, "README1"},
          Case{"archive.tar.gz", false, {"archive.tar.gz"}, "archive.tar.gz1.gz"},
          Case{"my.folder", true, {"my.folder", "my.folder1"}, "my.folder2"}}) {
        EXPECT_EQ(DataImport::freeName(c.name, c.folder, [&](const QString &n) { return c.taken.contains(n); }),
                  c.expected);
    }
}

} // namespace
