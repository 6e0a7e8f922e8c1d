/*
 * Runs the command line tool's check-data and import commands beside the running program and
 * compares their JSON replies with the files and items that result. Each test first lays out files
 * under the fresh home folder, then runs the command, then lists the captions to see what the
 * history holds. One command moves files without an item to the trash; the other takes in the
 * items of a second data folder.
 */
#include "StartedProgramTest.h"

#include "store/ContainerStore.h"
#include "store/DataFolders.h"
#include "store/ItemTable.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// tucklo-cli check-data and import against the real running program.
class CliDataMaintenanceTest : public StartedProgramTest
{
protected:
    // Starting from -1 keeps an exit code that was never filled in from passing as success. Output
    // that is not a JSON object comes back as an empty object, so the checks on its fields fail.
    QJsonObject cli(const QStringList &arguments, int expectedCode = 0) const
    {
        int exitCode = -1;
        const QByteArray output = program.run(QStringLiteral(TUCKLO_BIN_DIR "/tucklo-cli"), arguments, &exitCode);
        EXPECT_EQ(exitCode, expectedCode) << output.toStdString();
        return QJsonDocument::fromJson(output).object();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        // Makes any missing parent folders first, so callers can name a file in a folder that does
        // not exist yet.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList captions() const
    {
        QStringList list;
        // Does not go through cli(), since list answers with a JSON array and that helper would
        // return an empty object for it.
        const QJsonArray items =
            QJsonDocument::fromJson(program.run(QStringLiteral(TUCKLO_BIN_DIR "/tucklo-cli"),
                                                {QStringLiteral("list"), QStringLiteral("--json")}))
                .array();
        for (const QJsonValue &item : items)
            list << item.toObject().value(QStringLiteral("Caption")).toString();
        return list;
    }
};

TEST_F(CliDataMaintenanceTest, CheckDataPutsTheOrphanInTheTrashAndSaysWhere)
{
    const QString kept = program.home() + QStringLiteral("/kept.txt");
    write(kept, "kept");
    ASSERT_EQ(cli({QStringLiteral("add"), QStringLiteral("--file"), kept}).value(QStringLiteral("ok")), true);
    // Written straight into the data folder, so no item refers to it, unlike kept.txt, which came
    // in through add.
    write(program.dataFolder() + QStringLiteral("orphan.txt"), "orphan");

    const QJsonObject reply = cli({QStringLiteral("check-data")});

    EXPECT_EQ(reply.value(QStringLiteral("problems")).toInt(), 1) << QJsonDocument(reply).toJson().toStdString();
    const QJsonArray removed = reply.value(QStringLiteral("removed")).toArray();
    ASSERT_EQ(removed.size(), 1);
    // The desktop trash of this home folder; the name stays orphan.txt because the trash is still
    // empty.
    const QString trashed = program.home() + QStringLiteral("/.local/share/Trash/files/orphan.txt");
    EXPECT_EQ(removed[0].toObject().value(QStringLiteral("path")).toString(),
              program.dataFolder() + QStringLiteral("orphan.txt"));
    EXPECT_EQ(removed[0].toObject().value(QStringLiteral("trashedTo")).toString(), trashed);
    EXPECT_TRUE(QFile::exists(trashed));
    EXPECT_TRUE(QFile::exists(program.dataFolder() + QStringLiteral("kept.txt")));
    EXPECT_EQ(captions(), QStringList{"kept.txt"});
}

TEST_F(CliDataMaintenanceTest, ImportingTwiceGivesNumberedNamesAndAMissingFolderIsRefused)
{
    const QString other = program.home() + QStringLiteral("/other data/");
    write(other + QStringLiteral("a.txt"), "theirs");
    {
        // Builds a second data folder with the store classes. The block ends the store before the
        // import reads what it wrote.
        QDir().mkpath(other + DataFolders::settingsSubfolder());
        ItemTable table;
        ContainerStore store(table, other + DataFolders::settingsSubfolder());
        ItemRecord file;
        file.caption = QStringLiteral("a.txt");
        // Nothing exists at this path; the file to be imported is a.txt in the other folder,
        // written above.
        file.theContent = QStringLiteral("/somewhere/a.txt");
        file.contentType = ctFile;
        table.append(file);
        ItemRecord text;
        text.caption = text.theContent = QStringLiteral("hello");
        table.append(text);
    }

    const QJsonObject first = cli({QStringLiteral("import"), other});
    EXPECT_EQ(first.value(QStringLiteral("imported")).toInt(), 2) << QJsonDocument(first).toJson().toStdString();
    const QJsonObject second = cli({QStringLiteral("import"), other});
    // On the second import a.txt is taken, so the number and the extension are added to the full
    // name, giving a.txt1.txt. Texts need no unique name: "hello" is simply there twice and is not
    // reported as renamed.
    EXPECT_EQ(second.value(QStringLiteral("renamed")).toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("from"), QStringLiteral("a.txt")},
                                      {QStringLiteral("to"), QStringLiteral("a.txt1.txt")}}}));

    EXPECT_EQ(captions(), (QStringList{"a.txt", "hello", "a.txt1.txt", "hello"}));
    // A missing folder gives exit code 1, with the reason still sent as JSON.
    const QJsonObject refused = cli({QStringLiteral("import"), program.home() + QStringLiteral("/nowhere")}, 1);
    EXPECT_TRUE(refused.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("There is no folder")));
}

} // namespace
