#include "StartedProgramTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// `tucklo-cli add --batch` against the real running program, fed through standard input.
class CliBatchTest : public StartedProgramTest
{
protected:
    // The cli's answer and its exit code.
    std::pair<QJsonObject, int> addBatch(const QByteArray &input) const
    {
        QProcess cli;
        cli.setProcessEnvironment(program.environment());
        cli.start(QStringLiteral(TUCKLO_BIN_DIR "/tucklo-cli"), {QStringLiteral("add"), QStringLiteral("--batch")});
        EXPECT_TRUE(cli.waitForStarted(10000));
        cli.write(input);
        cli.closeWriteChannel();
        EXPECT_TRUE(cli.waitForFinished(60000));
        return {QJsonDocument::fromJson(cli.readAllStandardOutput()).object(), cli.exitCode()};
    }
};

TEST_F(CliBatchTest, TextsBetweenNulBytesAreKeptOnceAndCounted)
{
    // A duplicate, an empty text and a last text without its NUL.
    static const char input[] = "alpha\0beta gamma\0alpha\0\0https://example.org/\0last";
    const auto [reply, code] = addBatch(QByteArray(input, sizeof input - 1));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(QJsonDocument(reply).toJson(QJsonDocument::Compact),
              QByteArray(R"({"added":4,"duplicates":1,"ok":true,"refused":1})"));

    // On the disk already: the list reads the container and its journal.
    const QJsonArray items = program.items();
    QStringList contents;
    for (const QJsonValue &item : items)
        contents.append(item.toObject().value(QStringLiteral("TheContent")).toString());
    EXPECT_EQ(contents,
              (QStringList{QStringLiteral("alpha\r\n"), QStringLiteral("beta gamma\r\n"),
                           QStringLiteral("https://example.org/\r\n"), QStringLiteral("last\r\n")}));
    EXPECT_EQ(RunningProgram::itemWhere(items, QStringLiteral("TheContent"), QStringLiteral("alpha\r\n"))
                  .value(QStringLiteral("TimesUsed"))
                  .toInteger(),
              2);
}

// More texts than one request carries (the program reads at most 1 MiB a line) arrive
// whole, in order, and the program goes on answering.
TEST_F(CliBatchTest, ABatchLargerThanOneRequestArrivesWhole)
{
    QByteArray input;
    const int count = 12000;
    for (int i = 0; i < count; ++i)
        input += QStringLiteral("Imported snippet %1 with a line break\nand a second line, ü %2\0")
                     .arg(i)
                     .arg(QString(i % 150, QLatin1Char('x')))
                     .toUtf8();
    const auto [reply, code] = addBatch(input);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(reply.value(QStringLiteral("added")).toInt(), count);
    EXPECT_EQ(reply.value(QStringLiteral("refused")).toInt(), 0);

    const QJsonArray items = program.items();
    ASSERT_EQ(items.size(), count);
    EXPECT_TRUE(items.first()
                    .toObject()
                    .value(QStringLiteral("TheContent"))
                    .toString()
                    .startsWith(QStringLiteral("Imported snippet 0 with a line break\r\nand a second line, ü")));
    EXPECT_TRUE(items.last()
                    .toObject()
                    .value(QStringLiteral("TheContent"))
                    .toString()
                    .startsWith(QStringLiteral("Imported snippet %1 ").arg(count - 1)));
    program.cli({QStringLiteral("add"), QStringLiteral("after the batch")});
    EXPECT_EQ(program.items().size(), count + 1);
}

} // namespace
