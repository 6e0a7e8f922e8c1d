/*
 * Plays one long journey: the fixture fills the data folder and the history before the program's
 * first start, then the program is started, told through tucklo-cli to convert, killed part-way
 * and started again. The state is read from two sides: straight from the files in the data folder,
 * which needs no running program, and through tucklo-cli, which does. The order matters, because
 * the kill is timed by counting copies in the new form, so a conversion has to begin with none of
 * them there.
 */
#include "RunningProgram.h"

#include "store/ContainerStore.h"
#include "store/ItemFiles.h"
#include "store/ItemRecord.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>

// Zipped storage switched on and off through tucklo-cli against the real program, killed
// with SIGKILL in the middle of each direction and started again: every item can still be
// copied back, and the next run finishes the conversion.
namespace {

// At 150 KiB a file this gives about 17.6 MiB to convert; with the one folder the history holds
// 121 items.
constexpr int StoredFiles = 120;

// The file's number is the seed, so the same bytes can be made again for a comparison and need not
// be kept.
QByteArray storedBytes(int n)
{
    QRandomGenerator random{quint32(n)};
    QByteArray bytes(150 * 1024, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char('a' + random.bounded(26));
    return bytes;
}

class ZipStorageJourneyTest : public ::testing::Test
{
protected:
    // The history holds a file item per stored file, as a capture would have left them.
    void SetUp() override
    {
        program.withoutHelpItem();
        const QString data = program.dataFolder();
        ItemTable table;
        ContainerStore store(table, program.settingsFolder());
        for (int n = 0; n < StoredFiles; ++n) {
            const QString name = QStringLiteral("stored%1.txt").arg(n);
            TestEnvironment::writeFile(data + name, storedBytes(n));
            ItemRecord record;
            record.caption = name;
            record.theContent = data + name;
            record.contentType = ctFile;
            table.append(record);
        }
        TestEnvironment::writeFile(data + "Folder/inner/deep.txt", "deep");
        ItemRecord folder;
        folder.caption = QStringLiteral("Folder");
        folder.theContent = data + "Folder";
        folder.contentType = ctFolder;
        table.append(folder);
    }

    void startProgram()
    {
        program.start();
        ASSERT_FALSE(program.waitForWindow(QStringLiteral("^Tucklo 2\\.4\\.0$")).isEmpty());
    }

    QJsonObject zip(const char *state)
    {
        // Starts at -1 so that a run which leaves it unset cannot pass for exit code 0.
        int code = -1;
        const QByteArray reply =
            program.run(QStringLiteral(TUCKLO_BIN_DIR "/tucklo-cli"), {"zip", QLatin1String(state)}, &code);
        EXPECT_EQ(code, 0) << reply.toStdString();
        // A reply that is not JSON becomes an empty object, in which "ok" reads as false and the
        // counts as 0, so the caller's checks fail.
        return QJsonDocument::fromJson(reply).object();
    }

    // Starts the conversion and kills the program once some copies, not all, are converted.
    void killWhileConverting(const char *state, const QString &convertedPattern)
    {
        // Started without waiting for its end, because the folder has to be watched while the
        // conversion runs.
        QProcess cli;
        cli.setProcessEnvironment(program.environment());
        cli.start(QStringLiteral(TUCKLO_BIN_DIR "/tucklo-cli"), {"zip", QLatin1String(state)});
        ASSERT_TRUE(cli.waitForStarted());
        ASSERT_TRUE(RunningProgram::waitUntil([&] {
            return QDir(program.dataFolder()).entryList({convertedPattern}, QDir::Files | QDir::Dirs).size() >= 10;
        })) << "the conversion did not begin";
        ::kill(pid_t(program.process().processId()), SIGKILL);
        // SIGKILL cannot be caught, so the program gets no chance to tidy up. Once it has exited,
        // the count below is of a folder it no longer changes.
        program.waitForExit();
        cli.waitForFinished();
        EXPECT_LT(QDir(program.dataFolder()).entryList({convertedPattern}, QDir::Files | QDir::Dirs).size(),
                  StoredFiles)
            << "the kill came after the end";
    }

    // Each stored file is whole in each form it lies in, and lies in one at least.
    void expectEveryCopyWhole()
    {
        const QString data = program.dataFolder();
        for (int n = 0; n < StoredFiles; ++n) {
            const QString name = QStringLiteral("stored%1.txt").arg(n);
            const bool plain = QFileInfo(data + name).isFile();
            // Both forms side by side are accepted, as a kill may fall between writing the new
            // copy and removing the old one.
            const bool zipped = QFileInfo(data + zippedFileName(name)).isFile();
            ASSERT_TRUE(plain || zipped) << name.toStdString() << " is lost";
            if (plain)
                EXPECT_EQ(TestEnvironment::readFile(data + name), storedBytes(n)) << name.toStdString();
            if (zipped) {
                QProcess unzip;
                // With -p, unzip writes the bare contents to its output; the entry inside the
                // archive must carry the plain file's name.
                unzip.start("unzip", {"-p", data + zippedFileName(name), name});
                ASSERT_TRUE(unzip.waitForFinished(10000));
                EXPECT_EQ(unzip.readAllStandardOutput(), storedBytes(n)) << name.toStdString();
            }
        }
    }

    // The item goes back to the clipboard from whichever form its copy lies in.
    void expectCopiedBack(int n)
    {
        const QJsonObject item =
            RunningProgram::itemWhere(program.items(), "Caption", QStringLiteral("stored%1.txt").arg(n));
        int code = -1;
        const QByteArray reply = program.run(QStringLiteral(TUCKLO_BIN_DIR "/tucklo-cli"),
                                             {"copy", QString::number(item.value("ID").toInteger())}, &code);
        EXPECT_EQ(code, 0) << reply.toStdString();
    }

    RunningProgram program;
};

TEST_F(ZipStorageJourneyTest, KilledInEitherDirectionEveryItemStaysAndTheNextRunFinishes)
{
    startProgram();
    killWhileConverting("on", "*-File.zip");
    expectEveryCopyWhole();

    startProgram();
    expectCopiedBack(0);
    expectCopiedBack(StoredFiles - 1);
    const QJsonObject zipped = zip("on");
    EXPECT_TRUE(zipped.value("ok").toBool());
    // At most 120 of the 121 copies may be left for this run, since the killed one had already
    // converted some. A total equal to the converted count means that no copy this run took up was
    // left undone.
    EXPECT_GT(zipped.value("converted").toInt(), 0);
    EXPECT_LT(zipped.value("converted").toInt(), StoredFiles + 1);
    EXPECT_EQ(zipped.value("total").toInt(), zipped.value("converted").toInt());
    EXPECT_TRUE(QFileInfo(program.dataFolder() + "Folder-Folder.zip").isFile());
    EXPECT_TRUE(QDir(program.dataFolder()).entryList({"stored*.txt"}, QDir::Files).isEmpty());
    expectCopiedBack(1);

    killWhileConverting("off", "stored*.txt");
    expectEveryCopyWhole();
    startProgram();
    expectCopiedBack(2);
    const QJsonObject unzipped = zip("off");
    EXPECT_TRUE(unzipped.value("ok").toBool());
    EXPECT_TRUE(QDir(program.dataFolder()).entryList({"*.zip"}, QDir::Files).isEmpty());
    EXPECT_EQ(TestEnvironment::readFile(program.dataFolder() + "Folder/inner/deep.txt"), "deep");
    // With no zip left in the folder, this now compares the plain form of all 120 files.
    expectEveryCopyWhole();
    expectCopiedBack(3);

    // After two kills, an ordinary end must still give exit code 0.
    program.terminate();
    EXPECT_EQ(program.waitForExit(), 0);
}

} // namespace
