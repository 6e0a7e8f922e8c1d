/*
 * Captures real files and folders into a temporary data folder and checks the item row, the stored
 * copy or archive, the numbered versions and the questions or notices on the way. SetUp() wires a
 * FileCapture to a real table, settings and icons with a fake clock and prompter, and capture() is
 * the call nearly all tests go through. They then compare dataEntries(), versionFiles() and the
 * table with what should be there, which also catches leftovers. Archives are read back with the
 * external unzip program, so that program has to be installed.
 */
#include "capture/CaptureContext.h"
#include "capture/CaptureViews.h"
#include "capture/FileCapture.h"
#include "capture/FileCopy.h"
#include "capture/ItemRecorder.h"
#include "common/FileSizes.h"
#include "common/TuckloError.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileTypeIcons.h"
#include "platform/fake/FakeSourceApplications.h"
#include "platform/fake/ScriptedPrompter.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"
#include "store/ItemIcons.h"
#include "store/ItemRecord.h"
#include "store/ItemTable.h"
#include "support/CaseNames.h"
#include "support/RecordingNotices.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

namespace {

// Names of an archive's entries as `unzip -l` lists them, sorted.
QStringList unzipList(const QString &archive)
{
    // Uses a separate program to read the archive, so a mistake shared by the program's own zip
    // writing and reading would still show.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), archive});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    QStringList names;
    // An entry line holds the size, the date, the time and then the name. The last group takes the
    // rest of the line, so names with spaces come out whole.
    static const QRegularExpression row(QStringLiteral("^\\s*\\d+\\s+\\S+\\s+\\S+\\s+(.+)$"));
    for (const QString &line : QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch() && !line.trimmed().startsWith(QLatin1String("Length")))
            names << match.captured(1);
    }
    // Keeps the closing line with the file count out of the result. An entry whose own name ends
    // in " file" or " files" would be dropped as well, so test archives should not contain one.
    names.removeIf([](const QString &name) {
        return name.endsWith(QLatin1String(" files")) || name.endsWith(QLatin1String(" file"));
    });
    names.sort();
    return names;
}

QByteArray unzipEntry(const QString &archive, const QString &entry)
{
    QProcess unzip;
    // -p writes the bare content to the output with no names around it, so the result can be
    // compared byte for byte. An entry that does not exist shows up as an exit code other than 0.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << qPrintable(archive) << " " << qPrintable(entry);
    return unzip.readAllStandardOutput();
}

// Whole multiples of 1024 bytes, so item sizes and limits in KB come out even: 3 gives 3072 bytes
// and an item size of 3.0.
QByteArray kilobytes(int count)
{
    return QByteArray(count * 1024, 'k');
}

// Fills in the folders by hand, and holds the parts that depend on them through pointers because
// they cannot be built before SetUp() has run.
class FileCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The folder values end with a slash, and the helpers below add names straight to them.
        folders.programFolder = root.path() + QStringLiteral("/program/");
        folders.localDataFolder = folders.dataFolder = root.path() + QStringLiteral("/data/");
        folders.settingsFolder = folders.dataFolder + DataFolders::settingsSubfolder();
        folders.tempFolder = folders.settingsFolder + QStringLiteral("Temp/");
        folders.versionsFolder = folders.settingsFolder + QStringLiteral("Versions/");
        folders.unzipFolder = folders.settingsFolder + QStringLiteral("unziptoclip/");
        // The data folder is not listed, but comes into being as the parent of the settings
        // folder.
        for (const QString &folder : {folders.tempFolder, folders.versionsFolder, folders.unzipFolder, source()})
            ASSERT_TRUE(QDir().mkpath(folder));

        icons = std::make_unique<ItemIcons>(folders.iconsFile(), fileTypeIcons);
        ASSERT_FALSE(icons->LoadItemIcons().has_value());
        // The order of these steps is fixed: the context refers to the icons, the recorder to the
        // context, and the capture to both. The function at the end takes the place of saving the
        // settings; it counts the calls and reports success.
        context = std::make_unique<CaptureContext>(
            CaptureContext{table, settings, folders, *icons, clock, prompter, sources, views, notices, nullptr, [this] {
                               ++settingsSaves;
                               return true;
                           }});
        recorder = std::make_unique<ItemRecorder>(*context);
        files = std::make_unique<FileCapture>(*context, *recorder);
        // Asked through a function, so a test can set copyFromWithin after SetUp() and have the
        // next capture see it.
        files->setCopyFromWithin([this] { return copyFromWithin; });
    }

    // Without an argument this is the source folder with its closing slash, which is the form
    // expected in copiedFrom.
    QString source(const QString &relative = QString()) const
    {
        return root.path() + QStringLiteral("/source/") + relative;
    }
    QString data(const QString &relative = QString()) const { return folders.dataFolder + relative; }
    // Builds the path of a version: number 0 of "report.docx" is "0;report.docx". Lower numbers
    // are newer.
    QString version(int number, const QString &storedName) const
    {
        return folders.versionsFolder + QString::number(number) + QLatin1Char(';') + storedName;
    }

    FileCaptureResult capture(const QString &path) { return files->CaptureFileOrFolder(path); }

    // Everything in the data folder but the settings folder, relative, sorted.
    QStringList dataEntries() const
    {
        QStringList entries = TestEnvironment::entriesBelow(data());
        // The closing slash is cut off so that the entry of the settings folder itself is dropped
        // too, not just what lies inside it.
        entries.removeIf(
            [](const QString &entry) { return entry.startsWith(DataFolders::settingsSubfolder().chopped(1)); });
        return entries;
    }

    QStringList versionFiles() const
    {
        // Hidden files are listed as well, so a leftover with a leading dot would be seen.
        return QDir(folders.versionsFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // An unknown id, such as the 0 of a refused capture, fails the test here and yields an empty
    // record, so the checks that follow do not use a null pointer.
    const ItemRecord &item(qint64 id) const
    {
        const ItemRecord *record = table.findById(id);
        EXPECT_NE(record, nullptr) << id;
        static const ItemRecord none;
        return record ? *record : none;
    }

    QTemporaryDir root;
    DataFolders folders;
    ItemTable table;
    SettingsStore settings;
    FakeFileTypeIcons fileTypeIcons;
    std::unique_ptr<ItemIcons> icons;
    FakeClock clock;
    ScriptedPrompter prompter;
    FakeSourceApplications sources;
    CaptureViews views;
    RecordingNotices notices;
    int settingsSaves = 0;
    bool copyFromWithin = false;
    // These three come last and in this order, so on teardown the capture goes first, then the
    // recorder, then the context they refer to.
    std::unique_ptr<CaptureContext> context;
    std::unique_ptr<ItemRecorder> recorder;
    std::unique_ptr<FileCapture> files;
};

// The plain case that the others vary: the row remembers the full source path and the source
// folder, while the copy takes the bare file name in the data folder.
TEST_F(FileCaptureTest, AFileBecomesAnItemWithItsStoredCopy)
{
    writeFile(source(QStringLiteral("report.docx")), kilobytes(3));

    const FileCaptureResult result = capture(source(QStringLiteral("report.docx")));

    ASSERT_TRUE(result.kept);
    const ItemRecord &kept = item(result.itemId);
    EXPECT_EQ(kept.theContent, source(QStringLiteral("report.docx")));
    EXPECT_EQ(kept.caption, QStringLiteral("report.docx"));
    EXPECT_EQ(kept.copiedFrom, source());
    EXPECT_GE(kept.contentType, qint32(ctFirstOwnIcon));
    // The file's icon was just added at the end of the list, and the type is its index there.
    EXPECT_EQ(kept.contentType, icons->iconList().count() - 1);
    EXPECT_EQ(kept.itemSize, 3.0);
    EXPECT_EQ(readFile(data(QStringLiteral("report.docx"))), kilobytes(3));
    EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("report.docx")}) << "no temporary copy is left behind";
    EXPECT_TRUE(prompter.questions.isEmpty());
}

// Links and special files inside a folder are left out, so nothing from outside the tree ends up
// in the data folder. Hidden files and empty folders are copied.
TEST_F(FileCaptureTest, AFolderTreeIsCopiedWithoutLeavingIt)
{
    const QString outside = root.path() + QStringLiteral("/outside/");
    writeFile(outside + QStringLiteral("secret.txt"), "secret");
    const QString photos = source(QStringLiteral("Photos/"));
    writeFile(photos + QStringLiteral("a.jpg"), kilobytes(2));
    writeFile(photos + QStringLiteral(".hidden"), "h");
    writeFile(photos + QStringLiteral("trip/b.jpg"), kilobytes(1));
    ASSERT_TRUE(QDir().mkpath(photos + QStringLiteral("empty")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("secret.txt"), photos + QStringLiteral("link-to-file")));
    ASSERT_TRUE(QFile::link(outside, photos + QStringLiteral("link-to-folder")));
    // Opening a pipe for reading waits until someone writes to it, so a copy that tried to read
    // this entry would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(photos + QStringLiteral("pipe")).constData(), 0600), 0);

    const FileCaptureResult result = capture(source(QStringLiteral("Photos")));

    ASSERT_TRUE(result.kept);
    const ItemRecord &kept = item(result.itemId);
    EXPECT_EQ(kept.contentType, qint32(ctFolder));
    EXPECT_EQ(kept.caption, QStringLiteral("Photos"));
    EXPECT_EQ(kept.copiedFrom, source());
    // 2 KB and 1 KB from the two pictures. The single byte of .hidden does not show, and the
    // linked files add nothing.
    EXPECT_EQ(kept.itemSize, 3.0);
    EXPECT_EQ(dataEntries(),
              (QStringList{QStringLiteral("Photos"), QStringLiteral("Photos/.hidden"), QStringLiteral("Photos/a.jpg"),
                           QStringLiteral("Photos/empty"), QStringLiteral("Photos/trip"),
                           QStringLiteral("Photos/trip/b.jpg")}));
    EXPECT_EQ(readFile(data(QStringLiteral("Photos/trip/b.jpg"))), kilobytes(1));
}

TEST_F(FileCaptureTest, AFolderThatHoldsTheDataFolderDoesNotCopyItIntoItself)
{
    // The data folder lies inside the captured tree, as ~/.local/share/tucklo lies in ~.
    const QString home = root.path() + QStringLiteral("/home/");
    writeFile(home + QStringLiteral("notes.txt"), "n");
    // Just the data folder moves; the settings, versions and temporary folders stay where SetUp()
    // put them.
    folders.dataFolder = home + QStringLiteral("tucklo/");
    writeFile(folders.dataFolder + QStringLiteral("stored.txt"), "s");

    const FileCaptureResult result = capture(root.path() + QStringLiteral("/home"));

    ASSERT_TRUE(result.kept);
    // The copy goes to tucklo/home while home is being read. Without leaving the data folder out,
    // the copy would meet its own output, so "home/tucklo" must not appear here.
    EXPECT_EQ(dataEntries(),
              (QStringList{QStringLiteral("home"), QStringLiteral("home/notes.txt"), QStringLiteral("stored.txt")}));
}

// Each capture brings new content; the versions hold the earlier contents, newest first.
struct VersionCase
{
    // Counts the stored copy too, so 3 means the current content and two versions.
    int keep;
    int captures;
};

class FileCaptureVersionsTest : public FileCaptureTest, public ::testing::WithParamInterface<VersionCase>
{};

// Captures the same path again and again with new content. The row has to stay exactly as first
// recorded, although the clock moves on by a minute each time; only the stored copy and the
// versions change.
TEST_P(FileCaptureVersionsTest, TheSameFileAgainKeepsBoundedVersions)
{
    const VersionCase c = GetParam();
    settings.write(SettingKeys::FileVersionsToKeep, c.keep);
    const QString path = source(QStringLiteral("report.docx"));
    // A version of another stored name that ends the same must stay untouched.
    writeFile(version(0, QStringLiteral("a;report.docx")), "other");

    qint64 firstId = 0;
    ItemRecord firstRecord;
    for (int i = 1; i <= c.captures; ++i) {
        writeFile(path, "content " + QByteArray::number(i));
        clock.advanceSecs(60);
        const FileCaptureResult result = capture(path);
        ASSERT_TRUE(result.kept);
        if (i == 1) {
            firstId = result.itemId;
            firstRecord = item(firstId);
        }
        EXPECT_EQ(result.itemId, firstId);
    }

    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(table.at(0), firstRecord) << "the item row is not changed";
    EXPECT_EQ(readFile(data(QStringLiteral("report.docx"))), "content " + QByteArray::number(c.captures));
    // One less than the setting, but no more than there were earlier contents. With keep 3 and 5
    // captures that is min(2, 4) = 2: version 0 holds "content 4" and version 1 "content 3". With
    // keep 3 and 2 captures it is min(2, 1) = 1.
    const int expectedVersions = qMin(qMax(c.keep - 1, 0), c.captures - 1);
    QStringList expectedNames{QStringLiteral("0;a;report.docx")};
    for (int n = 0; n < expectedVersions; ++n) {
        expectedNames << QString::number(n) + QStringLiteral(";report.docx");
        EXPECT_EQ(readFile(version(n, QStringLiteral("report.docx"))),
                  "content " + QByteArray::number(c.captures - 1 - n))
            << "version " << n;
    }
    // Both lists are sorted the same way here, since the order QDir returns names in need not be
    // the order of QStringList::sort().
    QStringList actual = versionFiles();
    actual.sort();
    expectedNames.sort();
    EXPECT_EQ(actual, expectedNames);
    EXPECT_EQ(readFile(version(0, QStringLiteral("a;report.docx"))), "other");
}

// 12 and 14 lead to eleven versions numbered 0 to 10, so numbers of two digits are shifted too.
// The generated names use letters and digits alone, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Keep, FileCaptureVersionsTest,
                         ::testing::Values(VersionCase{1, 3}, VersionCase{2, 4}, VersionCase{3, 2}, VersionCase{3, 5},
                                           VersionCase{12, 14}),
                         [](const auto &info) {
                             return "Keep" + std::to_string(info.param.keep) + "Captures"
                                 + std::to_string(info.param.captures);
                         });

// Versions 0 and 7 are put there by hand with a gap between them. With the setting at 1 the next
// changed capture must clear both, so looking for versions cannot stop at the first number that is
// free.
TEST_F(FileCaptureTest, KeepingOneCopyDeletesVersionsLeftFromALargerSetting)
{
    const QString path = source(QStringLiteral("report.docx"));
    writeFile(path, "first");
    ASSERT_TRUE(capture(path).kept);
    writeFile(version(0, QStringLiteral("report.docx")), "old 0");
    writeFile(version(7, QStringLiteral("report.docx")), "old 7");
    settings.write(SettingKeys::FileVersionsToKeep, 1);

    writeFile(path, "second");
    EXPECT_TRUE(capture(path).kept);

    EXPECT_TRUE(versionFiles().isEmpty());
    EXPECT_EQ(readFile(data(QStringLiteral("report.docx"))), "second");
}

// Settings that leave a path out without asking.
struct FilterCase
{
    // For a folder, sizeKB is the size of the one file placed inside it.
    const char *name;
    std::function<void(SettingsStore &)> set;
    bool folder;
    int sizeKB;
    bool kept;
};

class FileCaptureFilterTest : public FileCaptureTest, public ::testing::WithParamInterface<FilterCase>
{};

// A path left out by a setting leaves no trace: no row, no copy and no question to the user.
TEST_P(FileCaptureFilterTest, SettingsAndLimits)
{
    const FilterCase &c = GetParam();
    c.set(settings);
    const QString path = source(QStringLiteral("thing"));
    writeFile(c.folder ? path + QStringLiteral("/inner.bin") : path, kilobytes(c.sizeKB));

    const FileCaptureResult result = capture(path);

    EXPECT_EQ(result.kept, c.kept);
    EXPECT_EQ(table.count(), c.kept ? 1 : 0);
    EXPECT_EQ(dataEntries().isEmpty(), !c.kept);
    EXPECT_TRUE(prompter.questions.isEmpty());
}

// The limits are in KB and inclusive: with 20 set, 20 KB is kept and 21 KB is not. Files and
// folders have separate switches and separate limits, so a file limit of 20 lets a folder of 21 KB
// pass.
INSTANTIATE_TEST_SUITE_P(
    Filters, FileCaptureFilterTest,
    ::testing::Values(
        FilterCase{"NoFiles", [](SettingsStore &s) { s.write(SettingKeys::CopyFiles, false); }, false, 1, false},
        FilterCase{"NoFilesStillFolders", [](SettingsStore &s) { s.write(SettingKeys::CopyFiles, false); }, true, 1,
                   true},
        FilterCase{"NoFolders", [](SettingsStore &s) { s.write(SettingKeys::CopyFolders, false); }, true, 1, false},
        FilterCase{"FileAtLimit", [](SettingsStore &s) { s.write(SettingKeys::FileSize, 20); }, false, 20, true},
        FilterCase{"FileOverLimit", [](SettingsStore &s) { s.write(SettingKeys::FileSize, 20); }, false, 21, false},
        FilterCase{"FolderAtLimit", [](SettingsStore &s) { s.write(SettingKeys::FolderSize, 20); }, true, 20, true},
        FilterCase{"FolderOverLimit", [](SettingsStore &s) { s.write(SettingKeys::FolderSize, 20); }, true, 21, false},
        FilterCase{"FileLimitSparesFolders", [](SettingsStore &s) { s.write(SettingKeys::FileSize, 20); }, true, 21,
                   true}),
    caseName);

// The question before a large file or folder, with each answer.
struct AnswerCase
{
    // One answer to the question, with what it leaves behind. A limit of 0 in limitsAfter means
    // that none is set.
    const char *name;
    Prompter::Button answer;
    bool kept;
    qint32 limitsAfter;
    int saves;
};

class FileCaptureQuestionTest : public FileCaptureTest, public ::testing::WithParamInterface<AnswerCase>
{};

// The file is 1025 KB, one more than the 1 MB in WarnLimit, so exactly one question comes. Yes
// keeps the file, No turns the bound into a lasting limit, and Cancel leaves both the file and the
// settings alone.
TEST_P(FileCaptureQuestionTest, ALargeFileIsKeptOnlyAfterYes)
{
    const AnswerCase &c = GetParam();
    settings.write(SettingKeys::WarnLimit, 1);
    writeFile(source(QStringLiteral("big.iso")), kilobytes(1025));
    // The answer has to be queued before the capture, because the question is asked and answered
    // inside that call.
    prompter.answers.enqueue(c.answer);

    const FileCaptureResult result = capture(source(QStringLiteral("big.iso")));

    EXPECT_EQ(result.kept, c.kept);
    EXPECT_EQ(table.count(), c.kept ? 1 : 0);
    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_EQ(prompter.questions.first(),
              QStringLiteral("big.iso: size is more than 1MB, keep anyway?\r\n"
                             "Clicking \"No\" will set this size as a limit from now on\r\n"
                             "Clicking \"Cancel\" will cancel the operation without setting a limit"));
    // No writes 1 MB as 1024 KB to both limits, folders included, although the question was about
    // a file, and the settings are saved once.
    EXPECT_EQ(settings.read(SettingKeys::FileSize), c.limitsAfter);
    EXPECT_EQ(settings.read(SettingKeys::FolderSize), c.limitsAfter);
    EXPECT_EQ(settingsSaves, c.saves);
}

INSTANTIATE_TEST_SUITE_P(Answers, FileCaptureQuestionTest,
                         ::testing::Values(AnswerCase{"Yes", Prompter::Button::Yes, true, 0, 0},
                                           AnswerCase{"No", Prompter::Button::No, false, 1024, 1},
                                           AnswerCase{"Cancel", Prompter::Button::Cancel, false, 0, 0}),
                         caseName);

// The bound itself is still allowed: 1024 KB passes without a question. A folder is judged by its
// total, so two files of 600 KB make 1200 KB and bring one up.
TEST_F(FileCaptureTest, TheQuestionComesOnlyAboveTheBoundAndOnlyWithoutALimit)
{
    settings.write(SettingKeys::WarnLimit, 1);
    writeFile(source(QStringLiteral("exact.bin")), kilobytes(1024));
    writeFile(source(QStringLiteral("album/a.bin")), kilobytes(600));
    writeFile(source(QStringLiteral("album/b.bin")), kilobytes(600));
    // Two answers for the two questions expected: one for the album and one for big.bin at the
    // end.
    prompter.answers.enqueue(Prompter::Button::Cancel);
    prompter.answers.enqueue(Prompter::Button::Cancel);

    EXPECT_TRUE(capture(source(QStringLiteral("exact.bin"))).kept);
    EXPECT_TRUE(prompter.questions.isEmpty());

    EXPECT_FALSE(capture(source(QStringLiteral("album"))).kept);
    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_TRUE(prompter.questions.first().startsWith(QStringLiteral("album: ")));

    // With a folder limit set, folders are not asked about; the file question still comes.
    settings.write(SettingKeys::FolderSize, 5000);
    // 1200 KB is below the folder limit of 5000, so the album that was cancelled before is now
    // kept without asking.
    EXPECT_TRUE(capture(source(QStringLiteral("album"))).kept);
    writeFile(source(QStringLiteral("big.bin")), kilobytes(1025));
    EXPECT_FALSE(capture(source(QStringLiteral("big.bin"))).kept);
    EXPECT_EQ(prompter.questions.size(), 2);
}

// Two sources with the same name must not share a stored copy. The second gets a number before its
// extension, and the match on a later capture goes by the source folder, so each source finds its
// own copy again.
TEST_F(FileCaptureTest, ANameFromAnotherFolderIsNumbered)
{
    settings.write(SettingKeys::FileVersionsToKeep, 2);
    const QString first = source(QStringLiteral("one/report.docx"));
    const QString second = source(QStringLiteral("two/report.docx"));
    writeFile(first, "first");
    writeFile(second, kilobytes(2));
    const qint64 firstId = capture(first).itemId;

    const FileCaptureResult clash = capture(second);

    ASSERT_TRUE(clash.kept);
    ASSERT_NE(clash.itemId, firstId);
    const ItemRecord &numbered = item(clash.itemId);
    EXPECT_EQ(numbered.caption, QStringLiteral("report1.docx"));
    // The row's path carries the stored name, so it says two/report1.docx although the file there
    // is called report.docx; copiedFrom keeps the true folder.
    EXPECT_EQ(numbered.theContent, source(QStringLiteral("two/report1.docx")));
    EXPECT_EQ(numbered.copiedFrom, source(QStringLiteral("two/")));
    EXPECT_EQ(numbered.itemSize, 2.0) << "measured on the source";
    EXPECT_EQ(readFile(data(QStringLiteral("report1.docx"))), kilobytes(2));
    EXPECT_EQ(readFile(data(QStringLiteral("report.docx"))), "first");

    // The same source again replaces its numbered copy and versions it.
    writeFile(second, "second, changed");
    const FileCaptureResult again = capture(second);
    EXPECT_TRUE(again.kept);
    EXPECT_EQ(again.itemId, clash.itemId);
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(readFile(data(QStringLiteral("report1.docx"))), "second, changed");
    EXPECT_EQ(readFile(version(0, QStringLiteral("report1.docx"))), kilobytes(2));

    // Names that differ only in case clash too, and a numbered name already used is skipped.
    writeFile(source(QStringLiteral("three/REPORT.docx")), "third");
    // report.docx is taken whatever the case, and so is REPORT1.docx because of report1.docx, so
    // the first free number is 2.
    EXPECT_EQ(item(capture(source(QStringLiteral("three/REPORT.docx"))).itemId).caption,
              QStringLiteral("REPORT2.docx"));
}

// The number goes at the end where there is no extension: Photos becomes Photos1. The leading dot
// of .bashrc does not start an extension, so the result is .bashrc1.
TEST_F(FileCaptureTest, NumberedNamesOfFoldersAndDotFiles)
{
    for (const char *folder : {"a", "b"}) {
        writeFile(source(QStringLiteral("%1/Photos/p.jpg").arg(QLatin1String(folder))), "p");
        writeFile(source(QStringLiteral("%1/.bashrc").arg(QLatin1String(folder))), "rc");
    }
    capture(source(QStringLiteral("a/Photos")));
    capture(source(QStringLiteral("a/.bashrc")));

    EXPECT_EQ(item(capture(source(QStringLiteral("b/Photos"))).itemId).caption, QStringLiteral("Photos1"));
    EXPECT_EQ(item(capture(source(QStringLiteral("b/.bashrc"))).itemId).caption, QStringLiteral(".bashrc1"));
    // A numbered folder is not matched to its source: the same folder again gets the next number.
    EXPECT_EQ(item(capture(source(QStringLiteral("b/Photos"))).itemId).caption, QStringLiteral("Photos2"));
    EXPECT_TRUE(QFileInfo(data(QStringLiteral("Photos2/p.jpg"))).isFile());
}

// With zipped storage the data folder holds nothing but archives: "-File.zip" is added to a file's
// full name and "-Folder.zip" to a folder's. A file's archive has one entry with the stored name.
TEST_F(FileCaptureTest, ZippedStorageKeepsArchivesOnly)
{
    settings.write(SettingKeys::ZipFolder, true);
    writeFile(source(QStringLiteral("report.docx")), kilobytes(4));
    writeFile(source(QStringLiteral("Photos/a.jpg")), "a");
    writeFile(source(QStringLiteral("Photos/trip/b.jpg")), "b");
    ASSERT_TRUE(QDir().mkpath(source(QStringLiteral("Photos/empty"))));
    ASSERT_TRUE(QDir().mkpath(source(QStringLiteral("Nothing"))));

    ASSERT_TRUE(capture(source(QStringLiteral("report.docx"))).kept);
    ASSERT_TRUE(capture(source(QStringLiteral("Photos"))).kept);
    ASSERT_TRUE(capture(source(QStringLiteral("Nothing"))).kept);

    EXPECT_EQ(dataEntries(),
              (QStringList{QStringLiteral("Nothing-Folder.zip"), QStringLiteral("Photos-Folder.zip"),
                           QStringLiteral("report.docx-File.zip")}));
    EXPECT_EQ(unzipList(data(QStringLiteral("report.docx-File.zip"))), QStringList{QStringLiteral("report.docx")});
    EXPECT_EQ(unzipEntry(data(QStringLiteral("report.docx-File.zip")), QStringLiteral("report.docx")), kilobytes(4));
    // Entry names start below the captured folder, so there is no leading "Photos/". Folders have
    // entries of their own, which is how the empty one survives.
    EXPECT_EQ(unzipList(data(QStringLiteral("Photos-Folder.zip"))),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("empty/"), QStringLiteral("trip/"),
                           QStringLiteral("trip/b.jpg")}));
    EXPECT_EQ(unzipEntry(data(QStringLiteral("Photos-Folder.zip")), QStringLiteral("trip/b.jpg")), "b");
    // unzipList() checks just that unzip came to an end, not its exit code, so an archive without
    // entries gives an empty list here.
    EXPECT_TRUE(unzipList(data(QStringLiteral("Nothing-Folder.zip"))).isEmpty());
}

// Capturing again treats the two kinds differently. The file is replaced and its earlier contents
// move to versions, which are stored unpacked. The folder's archive takes in what is new and keeps
// what has gone from the source, so old.jpg is still there beside new.jpg.
TEST_F(FileCaptureTest, ZippedRecaptureVersionsTheFileAndMergesTheFolder)
{
    settings.write(SettingKeys::ZipFolder, true);
    settings.write(SettingKeys::FileVersionsToKeep, 3);
    const QString file = source(QStringLiteral("report.docx"));
    writeFile(file, "v1");
    writeFile(source(QStringLiteral("Photos/old.jpg")), "old");
    const qint64 fileId = capture(file).itemId;
    const qint64 folderId = capture(source(QStringLiteral("Photos"))).itemId;

    writeFile(file, "v2");
    EXPECT_EQ(capture(file).itemId, fileId);
    writeFile(file, "v3");
    EXPECT_EQ(capture(file).itemId, fileId);
    ASSERT_TRUE(QFile::remove(source(QStringLiteral("Photos/old.jpg"))));
    writeFile(source(QStringLiteral("Photos/new.jpg")), "new");
    EXPECT_EQ(capture(source(QStringLiteral("Photos"))).itemId, folderId);

    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(dataEntries(),
              (QStringList{QStringLiteral("Photos-Folder.zip"), QStringLiteral("report.docx-File.zip")}));
    EXPECT_EQ(unzipEntry(data(QStringLiteral("report.docx-File.zip")), QStringLiteral("report.docx")), "v3");
    EXPECT_EQ(readFile(version(0, QStringLiteral("report.docx"))), "v2");
    EXPECT_EQ(readFile(version(1, QStringLiteral("report.docx"))), "v1");
    EXPECT_EQ(unzipList(data(QStringLiteral("Photos-Folder.zip"))),
              (QStringList{QStringLiteral("new.jpg"), QStringLiteral("old.jpg")}));
}

TEST_F(FileCaptureTest, ZippedClashesAreNumberedByTheirArchives)
{
    settings.write(SettingKeys::ZipFolder, true);
    writeFile(source(QStringLiteral("one/report.docx")), "1");
    writeFile(source(QStringLiteral("two/report.docx")), "2");
    capture(source(QStringLiteral("one/report.docx")));

    // Number 1 is free because neither report1.docx nor its archive exists; taken names are looked
    // for in their zipped form too.
    EXPECT_EQ(item(capture(source(QStringLiteral("two/report.docx"))).itemId).caption, QStringLiteral("report1.docx"));
    // Numbered zipped files are not matched to their source.
    EXPECT_EQ(item(capture(source(QStringLiteral("two/report.docx"))).itemId).caption, QStringLiteral("report2.docx"));
    EXPECT_EQ(unzipEntry(data(QStringLiteral("report1.docx-File.zip")), QStringLiteral("report1.docx")), "2");
}

// These paths are turned down quietly, with kept false and no exception. x.txt and the file with
// the line break do exist, so it is the form of the path that is refused and not a missing file.
TEST_F(FileCaptureTest, PathsWhoseNameCannotBeAStoredNameAreRefused)
{
    writeFile(source(QStringLiteral("inner/x.txt")), "x");
    writeFile(source(QStringLiteral("line\nbreak.txt")), "x");
    const QStringList paths{QStringLiteral("/"),
                            QStringLiteral("relative/x.txt"),
                            QString(),
                            source(QStringLiteral("inner/..")),
                            source(QStringLiteral("inner/../inner/x.txt")),
                            source(QStringLiteral("inner/x.txt")) + QChar(u'\0') + QStringLiteral("/../../etc"),
                            source(QStringLiteral("line\nbreak.txt"))};
    for (const QString &path : paths) {
        EXPECT_FALSE(capture(path).kept) << qPrintable(path);
    }
    EXPECT_EQ(table.count(), 0);
    EXPECT_TRUE(dataEntries().isEmpty());
}

// None of these characters may be taken as a pattern or a separator: ";" also divides number and
// name in version files, and "*", "?" and "[" are wildcards in file filters.
TEST_F(FileCaptureTest, UnusualButPlainNamesAreKeptAsTheyAre)
{
    for (const QString &name :
         {QStringLiteral("a;b*.txt"), QStringLiteral("[x] ? y.txt"), QStringLiteral("\u00e9t\u00e9.txt")}) {
        writeFile(source(name), name.toUtf8());
        // The added slash shows that a path with one at its end still yields the plain name.
        const FileCaptureResult result = capture(source(name) + QLatin1Char('/'));
        ASSERT_TRUE(result.kept) << qPrintable(name);
        EXPECT_EQ(item(result.itemId).caption, name);
        EXPECT_EQ(readFile(data(name)), name.toUtf8());
    }
}

// Covers the data folder, the settings folder, a link that leads to the data folder, and a folder
// that merely bears the settings folder's name.
TEST_F(FileCaptureTest, TheProgramsOwnStorageIsNeverCaptured)
{
    writeFile(data(QStringLiteral("x.txt")), "x");
    // This one lies in the source folder, outside the data folder, so its name alone is the reason
    // for refusing it.
    writeFile(source(QStringLiteral("QuillonSettings/s.txt")), "s");
    ASSERT_TRUE(QFile::link(QDir::cleanPath(data()), source(QStringLiteral("data-link"))));
    const QStringList paths{QDir::cleanPath(data()), QDir::cleanPath(folders.settingsFolder),
                            source(QStringLiteral("QuillonSettings")), source(QStringLiteral("data-link"))};
    for (const QString &path : paths)
        EXPECT_FALSE(capture(path).kept) << qPrintable(path);
    EXPECT_EQ(table.count(), 0);

    // The file lying there keeps its name; the item's stored copy, numbered, is refused too.
    writeFile(source(QStringLiteral("x.txt")), "from the source");
    // x.txt in the data folder belongs to no item, so the capture leaves it and stores x1.txt.
    const qint64 id = capture(source(QStringLiteral("x.txt"))).itemId;
    const FileCaptureResult own = capture(data(QStringLiteral("x1.txt")));
    // Had the program's own copy been accepted, it would have become an item made from another
    // item's file.
    EXPECT_FALSE(own.kept);
    EXPECT_EQ(own.itemId, 0);
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(item(id).caption, QStringLiteral("x1.txt"));
    EXPECT_EQ(readFile(data(QStringLiteral("x1.txt"))), "from the source");
    EXPECT_EQ(readFile(data(QStringLiteral("x.txt"))), "x");
}

// When the program itself filled the clipboard, the capture finds the existing item and stops
// there. The source was changed on purpose: "stored" in the data folder proves that no new copy
// was made.
TEST_F(FileCaptureTest, OurOwnClipboardIsAcceptedWithoutCopying)
{
    const QString path = source(QStringLiteral("report.docx"));
    writeFile(path, "stored");
    const qint64 id = capture(path).itemId;
    writeFile(path, "changed since");
    copyFromWithin = true;

    const FileCaptureResult result = capture(path);

    EXPECT_TRUE(result.kept);
    EXPECT_EQ(result.itemId, id);
    EXPECT_EQ(readFile(data(QStringLiteral("report.docx"))), "stored");
    EXPECT_EQ(table.count(), 1);
}

// kept says that the path was dealt with, not that there is an item. With an excluded application
// the copy is made first and the recorder then declines the row, so itemId is 0 while the file
// remains in the data folder.
TEST_F(FileCaptureTest, AnExcludedApplicationLeavesTheCopyButNoItem)
{
    sources.ownerExecutable = QStringLiteral("editor");
    settings.write(SettingKeys::AppsNotToStore, QStringList{QStringLiteral("editor")});
    writeFile(source(QStringLiteral("report.docx")), "r");

    const FileCaptureResult result = capture(source(QStringLiteral("report.docx")));

    EXPECT_TRUE(result.kept);
    EXPECT_EQ(result.itemId, 0);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("report.docx")});
}

// A missing source is an error and so throws, unlike a path refused by a rule. The failure has to
// come before versions are shifted; otherwise v2 would move to version 0 and v1 to version 1, with
// no new copy to take its place.
TEST_F(FileCaptureTest, AVanishedSourceFailsWithoutTouchingWhatIsKept)
{
    settings.write(SettingKeys::FileVersionsToKeep, 3);
    const QString path = source(QStringLiteral("report.docx"));
    writeFile(path, "v1");
    capture(path);
    writeFile(path, "v2");
    capture(path);
    ASSERT_TRUE(QFile::remove(path));

    EXPECT_THROW(capture(path), TuckloError);
    EXPECT_THROW(capture(source(QStringLiteral("never-there.txt"))), TuckloError);

    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(readFile(data(QStringLiteral("report.docx"))), "v2");
    EXPECT_EQ(versionFiles(), QStringList{QStringLiteral("0;report.docx")});
    EXPECT_EQ(readFile(version(0, QStringLiteral("report.docx"))), "v1");
}

// Capturing unchanged content again (as a retried pass does) must not push a version out.
TEST_F(FileCaptureTest, UnchangedContentAgainMakesNoVersion)
{
    // Runs plain and zipped storage in one fixture. Different file names per round keep the second
    // from clashing with what the first one stored.
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped storage" : "plain storage");
        settings.write(SettingKeys::ZipFolder, zipped);
        settings.write(SettingKeys::FileVersionsToKeep, 2);
        const QString storedName = zipped ? QStringLiteral("summary.docx") : QStringLiteral("report.docx");
        const QString path = source(storedName);
        writeFile(path, "first");
        const qint64 id = capture(path).itemId;
        writeFile(path, "second");
        ASSERT_EQ(capture(path).itemId, id);
        ASSERT_EQ(readFile(version(0, storedName)), "first");

        // With 2 set there is room for one version. If capturing "second" again made a version, it
        // would replace "first" in slot 0.
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(capture(path).itemId, id);

        EXPECT_EQ(readFile(version(0, storedName)), "first");
        // No half-finished version may stay behind under a temporary name.
        EXPECT_FALSE(versionFiles().join(QLatin1Char('|')).contains(QLatin1String(".partial")));
    }
    // Also shows that each mode stored its file in its own form, one plain and one as an archive.
    EXPECT_EQ(dataEntries(), (QStringList{QStringLiteral("report.docx"), QStringLiteral("summary.docx-File.zip")}));
}

// The source exists and opens, but reading it fails. The new content must therefore be complete
// before the old copy becomes a version; "second" stays stored and "first" stays version 0.
TEST_F(FileCaptureTest, ASourceThatCannotBeReadLeavesTheVersionsAsTheyWere)
{
    settings.write(SettingKeys::FileVersionsToKeep, 2);
    const QString path = source(QStringLiteral("report.docx"));
    writeFile(path, "first");
    capture(path);
    writeFile(path, "second");
    capture(path);
    // Reading /proc/self/mem from its start fails with an input/output error, for root too.
    ASSERT_TRUE(QFile::remove(path));
    // The path stays the same and now leads to the unreadable file, so the capture takes it for
    // the known item with new content.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));

    EXPECT_THROW(capture(path), TuckloError);

    EXPECT_EQ(readFile(data(QStringLiteral("report.docx"))), "second");
    EXPECT_EQ(versionFiles(), QStringList{QStringLiteral("0;report.docx")});
    EXPECT_EQ(readFile(version(0, QStringLiteral("report.docx"))), "first");
    EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("report.docx")}) << "no temporary copy is left";
}

// Two comparisons are at work: sources are told apart by exact case, while stored names clash
// regardless of case. So report.docx is a file of its own, but it is stored as report1.docx next
// to Report.docx.
TEST_F(FileCaptureTest, ANameDifferingOnlyInCaseIsAnotherFileOfItsOwn)
{
    settings.write(SettingKeys::FileVersionsToKeep, 2);
    writeFile(source(QStringLiteral("Report.docx")), "upper");
    writeFile(source(QStringLiteral("report.docx")), "lower");
    const qint64 upper = capture(source(QStringLiteral("Report.docx"))).itemId;

    const FileCaptureResult lower = capture(source(QStringLiteral("report.docx")));

    ASSERT_TRUE(lower.kept);
    ASSERT_NE(lower.itemId, upper);
    EXPECT_EQ(item(lower.itemId).caption, QStringLiteral("report1.docx"));
    EXPECT_EQ(readFile(data(QStringLiteral("Report.docx"))), "upper");
    EXPECT_EQ(readFile(data(QStringLiteral("report1.docx"))), "lower");
    EXPECT_EQ(dataEntries(), (QStringList{QStringLiteral("Report.docx"), QStringLiteral("report1.docx")}))
        << "no copy without an item";
    // Had the second file been taken for the first, "upper" would now lie here as a version.
    EXPECT_TRUE(versionFiles().isEmpty());

    // Each is found again as itself.
    writeFile(source(QStringLiteral("report.docx")), "lower, changed");
    EXPECT_EQ(capture(source(QStringLiteral("report.docx"))).itemId, lower.itemId);
    // Report.docx has not changed since it was captured, so this returns its item without adding a
    // version.
    EXPECT_EQ(capture(source(QStringLiteral("Report.docx"))).itemId, upper);
    EXPECT_EQ(readFile(data(QStringLiteral("report1.docx"))), "lower, changed");
    EXPECT_EQ(readFile(version(0, QStringLiteral("report1.docx"))), "lower");
    EXPECT_EQ(table.count(), 2);
}

// Matching a source to its item must use the whole path. The two folders share their first two
// parts of 100 letters and differ in the third, so a comparison of cut values could take one for
// the other.
TEST_F(FileCaptureTest, AFolderLongerThanTheCopiedFromColumnStillGetsVersions)
{
    settings.write(SettingKeys::FileVersionsToKeep, 2);
    const QString part(100, QLatin1Char('f'));
    const QString longFolder = QStringLiteral("%1/%1/%1/").arg(part); // 300 characters below the source
    // A second folder that the column, cut at 255 characters, could not tell from the first.
    const QString twin = QStringLiteral("%1/%1/%2/").arg(part, QString(100, QLatin1Char('g')));
    const QString path = source(longFolder + QStringLiteral("notes.txt"));
    writeFile(path, "first");
    writeFile(source(twin + QStringLiteral("notes.txt")), "twin");
    const qint64 id = capture(path).itemId;
    // Checks what the test rests on: theContent holds the path beyond 255 characters, where the
    // two folders can be told apart.
    ASSERT_GT(item(id).theContent.size(), 255);

    writeFile(path, "second");
    EXPECT_EQ(capture(path).itemId, id);
    const FileCaptureResult other = capture(source(twin + QStringLiteral("notes.txt")));

    EXPECT_EQ(readFile(data(QStringLiteral("notes.txt"))), "second");
    EXPECT_EQ(readFile(version(0, QStringLiteral("notes.txt"))), "first");
    // The twin gets an item and a numbered name of its own, and does not become another version of
    // the first file.
    EXPECT_NE(other.itemId, id);
    EXPECT_EQ(item(other.itemId).caption, QStringLiteral("notes1.txt"));
    EXPECT_EQ(table.count(), 2);
}

// The longest names a stored copy may have: its archive ("-File.zip", "-Folder.zip") must
// still fit the file system's 255 bytes.
struct LongNameCase
{
    // One name at or just past the longest allowed length, for a file or for a folder holding one
    // small file.
    const char *name;
    QString fileName;
    bool folder;
    bool kept;
};

class FileCaptureLongNameTest : public FileCaptureTest, public ::testing::WithParamInterface<LongNameCase>
{};

// The limit is the same in both modes, so a name is refused even in plain storage if its archive
// could not be written later. Refusing means one notice to the user and no exception.
TEST_P(FileCaptureLongNameTest, NamesWhoseArchiveWouldNotFitAreRefusedWithAMessage)
{
    const LongNameCase &c = GetParam();
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped storage" : "plain storage");
        settings.write(SettingKeys::ZipFolder, zipped);
        notices.told.clear();
        table.clear();
        // What the plain round stored has to go, or the zipped round would meet it as a clash and
        // look for a numbered name, for which a name of full length has no room. Both a folder and
        // a file are covered.
        EmptyFolder(data(c.fileName), true);
        QFile::remove(data(c.fileName));
        const QString path = source(c.fileName);
        writeFile(c.folder ? path + QStringLiteral("/inner.txt") : path, "x");

        FileCaptureResult result;
        EXPECT_NO_THROW(result = capture(path));

        EXPECT_EQ(result.kept, c.kept);
        EXPECT_EQ(notices.told.size(), c.kept ? 0 : 1);
        if (!c.kept)
            EXPECT_TRUE(notices.told.value(0).contains(QStringLiteral("too long")));
    }
    // The table is cleared at the start of each round, so this counts the zipped round alone.
    EXPECT_EQ(table.count(), c.kept ? 1 : 0);
}

// "-File.zip" takes 9 bytes and "-Folder.zip" 11. So 242 + 4 + 9 = 255 just fits and 243 letters
// give 256; for folders 244 + 11 = 255 fits and 245 does not. The accented name has 248 bytes and
// would need 257, although it has few characters.
INSTANTIATE_TEST_SUITE_P(
    Names, FileCaptureLongNameTest,
    ::testing::Values(
        LongNameCase{"FileThatFits", QString(242, QLatin1Char('n')) + QStringLiteral(".txt"), false, true},
        LongNameCase{"FileTooLong", QString(243, QLatin1Char('n')) + QStringLiteral(".txt"), false, false},
        // Two bytes a letter: 126 characters, 248 bytes.
        LongNameCase{"FileTooLongInBytes", QString(122, QChar(0x00e9)) + QStringLiteral(".txt"), false, false},
        LongNameCase{"FolderThatFits", QString(244, QLatin1Char('d')), true, true},
        LongNameCase{"FolderTooLong", QString(245, QLatin1Char('d')), true, false}),
    caseName);

// The name fits by itself: 246 bytes and 9 for the archive make 255. The number adds one more,
// 256, so the second file is refused, and the check at the end shows that no copy of it was left
// behind.
TEST_F(FileCaptureTest, ANumberedNameThatWouldNotFitIsRefusedWithAMessage)
{
    const QString name = QString(242, QLatin1Char('n')) + QStringLiteral(".txt"); // fits, its number does not
    writeFile(source(QStringLiteral("one/") + name), "one");
    writeFile(source(QStringLiteral("two/") + name), "two");
    ASSERT_TRUE(capture(source(QStringLiteral("one/") + name)).kept);

    FileCaptureResult result;
    EXPECT_NO_THROW(result = capture(source(QStringLiteral("two/") + name)));

    EXPECT_FALSE(result.kept);
    EXPECT_EQ(notices.told.size(), 1);
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(dataEntries(), QStringList{name});
}

// Tries ways into the data folder, directly and through links: an archive, a version, and the
// versions folder itself. Each is refused with one notice, and the stored copy and its version
// stay as they were.
TEST_F(FileCaptureTest, NothingFromTheDataFolderIsKeptAndOthersCopiesStayIntact)
{
    settings.write(SettingKeys::ZipFolder, true);
    settings.write(SettingKeys::FileVersionsToKeep, 3);
    const QString original = source(QStringLiteral("report.docx"));
    writeFile(original, "v1");
    const qint64 id = capture(original).itemId;
    writeFile(original, "v2");
    capture(original);
    const QString archive = data(QStringLiteral("report.docx-File.zip"));
    const QString outside = root.path() + QStringLiteral("/outside/");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link(archive, outside + QStringLiteral("link-to-archive.zip")));
    ASSERT_TRUE(QFile::link(QDir::cleanPath(data()), outside + QStringLiteral("link-to-data")));
    // The links lie outside the data folder, so a comparison of the path as written would let them
    // through; it is where they lead that counts.
    const QStringList paths{archive,
                            version(0, QStringLiteral("report.docx")),
                            folders.versionsFolder.chopped(1),
                            outside + QStringLiteral("link-to-archive.zip"),
                            outside + QStringLiteral("link-to-data/report.docx-File.zip"),
                            outside + QStringLiteral("link-to-data/QuillonSettings/Versions/0;report.docx")};

    for (const QString &path : paths) {
        SCOPED_TRACE(qPrintable(path));
        notices.told.clear();
        const FileCaptureResult result = capture(path);
        EXPECT_FALSE(result.kept);
        EXPECT_EQ(notices.told.size(), 1);
        EXPECT_TRUE(notices.told.value(0).contains(QStringLiteral("own data folder")));
    }

    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("report.docx-File.zip")});
    EXPECT_EQ(unzipEntry(archive, QStringLiteral("report.docx")), "v2");
    EXPECT_EQ(readFile(version(0, QStringLiteral("report.docx"))), "v1");

    // What the program itself put on the clipboard (unpacked for a copy back) is its item's.
    writeFile(folders.unzipFolder + QStringLiteral("report.docx"), "v2");
    // The file lies below the data folder too, but with this mark set it is accepted, finds the
    // item by its name and brings no notice.
    copyFromWithin = true;
    notices.told.clear();
    const FileCaptureResult own = capture(folders.unzipFolder + QStringLiteral("report.docx"));
    EXPECT_TRUE(own.kept);
    EXPECT_EQ(own.itemId, id);
    EXPECT_TRUE(notices.told.isEmpty());
}

// The captured file bears the very name under which another item's archive is stored. Its own
// archive would be called something else, yet the plain name counts as taken, so it becomes
// report.docx-File1.zip, with the number before the last extension.
TEST_F(FileCaptureTest, AFileNamedLikeAnotherItemsArchiveGetsANumberedName)
{
    settings.write(SettingKeys::ZipFolder, true);
    writeFile(source(QStringLiteral("report.docx")), "the item's");
    capture(source(QStringLiteral("report.docx")));
    writeFile(source(QStringLiteral("downloads/report.docx-File.zip")), "an unrelated file");

    const FileCaptureResult result = capture(source(QStringLiteral("downloads/report.docx-File.zip")));

    ASSERT_TRUE(result.kept);
    EXPECT_EQ(item(result.itemId).caption, QStringLiteral("report.docx-File1.zip"));
    EXPECT_EQ(unzipEntry(data(QStringLiteral("report.docx-File.zip")), QStringLiteral("report.docx")), "the item's");
    EXPECT_EQ(table.count(), 2);
}

// Something the program did not make lies in the data folder under the name a capture
// would store, or under that name's archive: the capture takes a numbered name, and
// neither it nor the deletion of the item touches what lay there.
struct ForeignCase
{
    const char *name;
    bool zipped;
    const char *captured;    // in the source folder: a file, or a folder when it ends with "/"
    const char *foreignFile; // in the data folder, before the capture
    const char *caption;     // the item's stored name
};

class FileCaptureForeignTest : public FileCaptureTest, public ::testing::WithParamInterface<ForeignCase>
{};

// Works in three steps: put something foreign in the data folder, capture a file or folder of that
// name, then delete the item's files. The listing taken before the capture must come back exactly
// after the deletion.
TEST_P(FileCaptureForeignTest, WhatLiesUnderTheNameIsNeitherWrittenOverNorDeleted)
{
    const ForeignCase &c = GetParam();
    settings.write(SettingKeys::ZipFolder, c.zipped);
    const QString captured = QString::fromLatin1(c.captured);
    const QString foreign = QString::fromLatin1(c.foreignFile);
    // A folder needs something inside it to exist here. Its path is later captured with the
    // closing slash, which makes no difference to the stored name.
    if (captured.endsWith(QLatin1Char('/')))
        writeFile(source(captured + QStringLiteral("captured.txt")), "captured");
    else
        writeFile(source(captured), "captured");
    writeFile(data(foreign), "not Tucklo's");
    const QStringList before = dataEntries();

    const FileCaptureResult result = capture(source(captured));

    ASSERT_TRUE(result.kept);
    const ItemRecord &kept = item(result.itemId);
    EXPECT_EQ(kept.caption, QLatin1String(c.caption));
    EXPECT_EQ(readFile(data(foreign)), "not Tucklo's");
    // Deletes by storage mode, type and stored name. Since that name is the numbered one, the
    // foreign entry is out of its reach.
    RemoveItemFiles(data(), c.zipped, kept.contentType, kept.caption);
    EXPECT_EQ(dataEntries(), before);
    EXPECT_EQ(readFile(data(foreign)), "not Tucklo's");
}

// A clash is looked for in both forms and across kinds: a plain file blocks a name even when the
// copy would be zipped, an archive blocks it for zipped storage, and a file and a folder block
// each other.
INSTANTIATE_TEST_SUITE_P(
    Names, FileCaptureForeignTest,
    ::testing::Values(ForeignCase{"FileOverAFile", false, "victim.txt", "victim.txt", "victim1.txt"},
                      ForeignCase{"ZippedFileOverAFile", true, "victim.txt", "victim.txt", "victim1.txt"},
                      ForeignCase{"FileOverAFolder", false, "victim.txt", "victim.txt/inside.txt", "victim1.txt"},
                      ForeignCase{"FileOverAnArchive", true, "victim.txt", "victim.txt-File.zip", "victim1.txt"},
                      ForeignCase{"FolderIntoAFolder", false, "victimdir/", "victimdir/before.txt", "victimdir1"},
                      ForeignCase{"ZippedFolderIntoAFolder", true, "victimdir/", "victimdir/before.txt", "victimdir1"},
                      ForeignCase{"FolderOverAnArchive", true, "victimdir/", "victimdir-Folder.zip", "victimdir1"},
                      ForeignCase{"FolderOverAFile", false, "victimdir/", "victimdir", "victimdir1"}),
    caseName);

// The same source again still replaces the item's own archive, while a plain file and a
// folder of the item's name that appeared beside it stay as they are.
TEST_F(FileCaptureTest, AZippedRecaptureLeavesPlainNamesBesideItsArchivesAlone)
{
    // Both items are captured first, while their names are free. The foreign entries appear
    // afterwards, so this is about replacing the items' own archives and not about choosing a
    // name.
    settings.write(SettingKeys::ZipFolder, true);
    settings.write(SettingKeys::FileVersionsToKeep, 2);
    writeFile(source(QStringLiteral("victim.txt")), "v1");
    writeFile(source(QStringLiteral("victimdir/a.txt")), "a");
    const qint64 fileId = capture(source(QStringLiteral("victim.txt"))).itemId;
    const qint64 folderId = capture(source(QStringLiteral("victimdir"))).itemId;
    // Plain names that no zipped item uses itself: its archive ends in "-File.zip" or
    // "-Folder.zip".
    writeFile(data(QStringLiteral("victim.txt")), "not Tucklo's");
    writeFile(data(QStringLiteral("victimdir/before.txt")), "not Tucklo's either");
    writeFile(source(QStringLiteral("victim.txt")), "v2");
    writeFile(source(QStringLiteral("victimdir/b.txt")), "b");

    // Getting the same ids back shows that the new plain names did not turn these captures into
    // numbered ones.
    EXPECT_EQ(capture(source(QStringLiteral("victim.txt"))).itemId, fileId);
    EXPECT_EQ(capture(source(QStringLiteral("victimdir"))).itemId, folderId);

    EXPECT_EQ(unzipEntry(data(QStringLiteral("victim.txt-File.zip")), QStringLiteral("victim.txt")), "v2");
    EXPECT_EQ(readFile(version(0, QStringLiteral("victim.txt"))), "v1");
    // Both a.txt and b.txt come from the source; before.txt, which lies in the foreign folder,
    // must not slip into the archive.
    EXPECT_EQ(unzipList(data(QStringLiteral("victimdir-Folder.zip"))),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_EQ(readFile(data(QStringLiteral("victim.txt"))), "not Tucklo's");
    EXPECT_EQ(
        dataEntries(),
        (QStringList{QStringLiteral("victim.txt"), QStringLiteral("victim.txt-File.zip"), QStringLiteral("victimdir"),
                     QStringLiteral("victimdir-Folder.zip"), QStringLiteral("victimdir/before.txt")}));
}

// Calls the copy function directly, without a capture around it. The target may be replaced only
// once the new content has been read in full, so after a failure the old content is intact and no
// partial copy lies beside it.
TEST_F(FileCaptureTest, AFailedCopyLeavesTheOldStoredCopy)
{
    // Reading /proc/self/mem from its start fails with an input/output error part-way.
    writeFile(data(QStringLiteral("stored.bin")), "previous content");

    EXPECT_THROW(CopyFileSafely(QStringLiteral("/proc/self/mem"), data(QStringLiteral("stored.bin"))), TuckloError);

    EXPECT_EQ(readFile(data(QStringLiteral("stored.bin"))), "previous content");
    EXPECT_EQ(dataEntries(), QStringList{QStringLiteral("stored.bin")});
}

} // namespace
