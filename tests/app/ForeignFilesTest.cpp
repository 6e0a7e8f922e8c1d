/*
 * Copies a file and a folder whose names are already taken in the data folder, then deletes the
 * captured items again. Listings of the data folder before the capture, after it and after the
 * deletion show which entries came and went, and the contents of the older files are compared at
 * the end. The same steps run with plain and with zipped storage, which differ in the entries a
 * capture adds.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"

#include "actions/ItemDeleter.h"
#include "app/HistorySession.h"
#include "store/ItemTable.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

namespace {

struct StorageCase
{
    // Becomes the end of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    bool zipped;
    QStringList storedCopies; // what the captures add to the data folder
};

// A file and a folder that Tucklo did not make lie in its data folder under the names of
// a file and a folder the user copies: the capture and the deletion of the items, through
// the running history, leave them as they were.
class ForeignFilesTest : public ::testing::Test,
                         public FakeWindowServices,
                         public PortableInstall,
                         public ::testing::WithParamInterface<StorageCase>
{
protected:
    QString source(const QString &relative) const { return m_sources.path() + QLatin1Char('/') + relative; }

    // Everything in the data folder but the settings folder, relative, sorted.
    QStringList dataEntries() const
    {
        QStringList entries = TestEnvironment::entriesBelow(dataFolder());
        // The settings folder holds the history's own files, which change during a run and would
        // spoil the comparison of the listings.
        entries.removeIf([](const QString &entry) { return entry.startsWith(QLatin1String("QuillonSettings")); });
        return entries;
    }

    void offerFiles(const QStringList &paths)
    {
        // Stands for a copy in a file manager: the paths come with the list type that such
        // programs offer.
        ClipboardSnapshot files;
        files.hasFileList = true;
        files.filePaths = paths;
        files.offeredTypes = {QStringLiteral("text/uri-list")};
        clipboard.set(files);
    }

private:
    QTemporaryDir m_sources;
};

TEST_P(ForeignFilesTest, SurviveTheCaptureAndTheDeletionOfItemsOfTheirName)
{
    writeSettings({{QStringLiteral("ZipFolder"), GetParam().zipped ? QStringLiteral("1") : QStringLiteral("0")}}, true);
    writeFile(dataFolder() + QStringLiteral("victim.txt"), "the user's own file");
    // The two folders named victimdir hold different files, so a capture that merged them would
    // show up as an extra victimdir/copied.txt.
    writeFile(dataFolder() + QStringLiteral("victimdir/before.txt"), "the user's own folder");
    // Listed after the user's own files were written and before the session exists, so it is the
    // state that the deletion has to restore.
    const QStringList foreign = dataEntries();
    writeFile(source(QStringLiteral("victim.txt")), "copied file");
    writeFile(source(QStringLiteral("victimdir/copied.txt")), "copied folder");
    HistorySession session(programFolder(), services());
    ASSERT_TRUE(session.open());
    session.LoadData(true);
    session.joinClipboardViewerChain();

    offerFiles({source(QStringLiteral("victim.txt")), source(QStringLiteral("victimdir"))});

    QStringList captions;
    QList<qint64> ids;
    for (const ItemRecord &row : session.itemTable().rows()) {
        captions << row.caption;
        ids << row.id;
    }
    // The order in which the two items were captured does not matter here.
    captions.sort();
    // Both names are taken, so the copies get a number before the extension: victim.txt is kept as
    // victim1.txt.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("victim1.txt"), QStringLiteral("victimdir1")}));
    // With plain storage this adds three entries to the foreign ones, as the copied folder counts
    // along with its file; with zipped storage it adds two archives.
    QStringList afterCapture = foreign + GetParam().storedCopies;
    afterCapture.sort();
    EXPECT_EQ(dataEntries(), afterCapture);

    EXPECT_EQ(session.itemDeleter().deleteItems(ids).deleted.size(), 2);
    EXPECT_EQ(dataEntries(), foreign);
    // The listings compare names alone; an overwritten file would show only in its content.
    EXPECT_EQ(readFile(dataFolder() + QStringLiteral("victim.txt")), "the user's own file");
    EXPECT_EQ(readFile(dataFolder() + QStringLiteral("victimdir/before.txt")), "the user's own folder");
    session.close();
}

INSTANTIATE_TEST_SUITE_P(Storage, ForeignFilesTest,
                         ::testing::Values(StorageCase{"Plain", false,
                                                       QStringList{QStringLiteral("victim1.txt"),
                                                                   QStringLiteral("victimdir1"),
                                                                   QStringLiteral("victimdir1/copied.txt")}},
                                           StorageCase{"Zipped", true,
                                                       QStringList{QStringLiteral("victim1.txt-File.zip"),
                                                                   QStringLiteral("victimdir1-Folder.zip")}}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
