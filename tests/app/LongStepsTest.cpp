#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"
#include "capture/ZipFolder.h"
#include "history/ItemViews.h"
#include "preview/PreviewPane.h"
#include "store/ItemTable.h"
#include "support/CaseNames.h"
#include "support/TestEnvironment.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// How long the user-interface thread may go without handling a timer while a long step
// runs: the window still draws and answers.
constexpr qint64 MaxStallMs = 200;
// Files of the stored folder: enough that unpacking or deleting it takes a good while on
// any machine. A plain copy syncs every file it writes, which makes a few hundred enough.
constexpr int ManyFiles = 20000;
constexpr int FilesToSync = 300;
// A stored file item instead of a folder: one file of this many bytes.
constexpr int BigFile = 0;
constexpr qint64 BigFileBytes = 400 * 1024 * 1024;

// A timer on the user-interface thread, and the longest time between two of its ticks.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_sinceLast.start();
        m_timer.start();
    }
    qint64 longestGapMs()
    {
        beat();
        return m_longestGap;
    }

private:
    void beat() { m_longestGap = qMax(m_longestGap, m_sinceLast.restart()); }

    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longestGap = 0;
};

int filesBelow(const QString &folder)
{
    int count = 0;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++count;
    }
    return count;
}

struct LongStepCase
{
    const char *name;
    bool zipped;        // kept as "tree-Folder.zip" or "big.bin-File.zip"
    int files;          // in the folder "tree", or BigFile: the file "big.bin"
    const char *entry;  // the navigation entry the user chooses
    const char *result; // where the whole copy must be afterwards, below the program folder;
                        // empty: the stored folder and its item are gone
};

// The main window over a history with one folder item of many files, stored as it is or
// zipped; every item command on it runs while the window keeps answering.
class LongStepsTest : public ::testing::TestWithParam<LongStepCase>, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        const LongStepCase &c = GetParam();
        // The capture of the program's own file copy is a step of the capture's, not one
        // of these: it is off.
        writeSettings({{QStringLiteral("ZipFolder"), c.zipped ? QStringLiteral("1") : QStringLiteral("0")},
                       {QStringLiteral("CopyFiles"), QStringLiteral("0")},
                       {QStringLiteral("ConfirmDelete"), QStringLiteral("0")}},
                      true);
        const QString stored = c.zipped ? m_scratch.path() + QLatin1Char('/') : dataFolder();
        if (c.files == BigFile) {
            QDir().mkpath(stored);
            QFile big(stored + QStringLiteral("big.bin"));
            ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(BigFileBytes));
            big.close();
        }
        for (int i = 0; i < c.files; ++i)
            TestEnvironment::writeFile(stored + QStringLiteral("tree/part%1/file%2.txt").arg(i % 20).arg(i),
                                       QByteArray::number(i));
        if (c.zipped && c.files == BigFile)
            ZipFolderContents(stored, dataFolder() + QStringLiteral("big.bin-File.zip"), ArchiveWrite::Replace);
        else if (c.zipped)
            ZipFolderContents(stored + QStringLiteral("tree"), dataFolder() + QStringLiteral("tree-Folder.zip"),
                              ArchiveWrite::Replace);

        saveLocations.folder = m_saved.path();
        window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(window->createdSuccessfully());
        window->show();
        ItemRecord record;
        record.caption = c.files == BigFile ? QStringLiteral("big.bin") : QStringLiteral("tree");
        record.contentType = c.files == BigFile ? ctFile : ctFolder;
        m_id = window->session().itemTable().append(record);
        window->views().FocusFirstRecord();
        ASSERT_EQ(window->views().focusedId(), m_id);
        // The preview's own long steps end first: only the command's step is measured.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->preview().isBuilding(); }, 60000));
        QApplication::processEvents();
    }

    QAction *entry(const char *name) { return window->frame().navigation()->entry(QLatin1String(name)); }

    QTemporaryDir m_scratch;
    QTemporaryDir m_saved;
    WindowUnderTest window;
    qint64 m_id = 0;
};

TEST_P(LongStepsTest, TheWindowKeepsAnsweringAndTheResultIsComplete)
{
    const LongStepCase &c = GetParam();
    Heartbeat heartbeat;
    QElapsedTimer step;
    step.start();
    entry(c.entry)->trigger();
    const qint64 stepMs = step.elapsed();

    EXPECT_LE(heartbeat.longestGapMs(), MaxStallMs) << "the step took " << stepMs << " ms";
    const QString result = QString::fromUtf8(c.result);
    if (result.isEmpty()) {
        EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("tree")));
        EXPECT_EQ(window->session().itemTable().findById(m_id), nullptr);
        return;
    }
    const QString folder = result.startsWith(QLatin1String("saved:"))
        ? m_saved.path() + QLatin1Char('/') + result.mid(6)
        : programFolder() + result;
    if (c.files == BigFile) {
        EXPECT_EQ(QFileInfo(folder).size(), BigFileBytes) << folder.toStdString();
        return;
    }
    EXPECT_EQ(filesBelow(folder), c.files) << folder.toStdString();
    EXPECT_EQ(TestEnvironment::readFile(folder + QStringLiteral("/part7/file247.txt")), "247");
}

INSTANTIATE_TEST_SUITE_P(
    ItemCommands, LongStepsTest,
    ::testing::Values(LongStepCase{"copyBackUnpacksTheZippedFile", true, BigFile, "dxNavBar1CopyClipboard",
                                   "data/QuillonSettings/unziptoclip/big.bin"},
                      LongStepCase{"openUnpacksTheZippedFolder", true, ManyFiles, "dxNavBar1OpenEdit",
                                   "data/QuillonSettings/Opened/tree"},
                      LongStepCase{"saveAsCopiesTheFolder", false, FilesToSync, "dxNavBar1SaveItem", "saved:tree"},
                      LongStepCase{"saveAsUnpacksTheZippedFolder", true, ManyFiles, "dxNavBar1SaveItem", "saved:tree"},
                      LongStepCase{"deleteRemovesTheStoredFolder", false, ManyFiles, "dxNavBar1Delete", ""}),
    caseName);

} // namespace
