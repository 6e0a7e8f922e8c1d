#include "FakeWindowServices.h"
#include "PortableInstall.h"

#include "app/CliRequestHandler.h"
#include "app/HistorySession.h"
#include "app/InstanceAddress.h"
#include "app/SingleInstance.h"

#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ContainerStore.h"
#include "store/ItemTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Requests of tucklo-cli as the running program receives them: JSON text, one a line.
class CliRequestHandlerTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    CliRequestHandlerTest()
    {
        writeSettings({}, true);
        EXPECT_TRUE(session.open());
        session.LoadData(true);
        session.joinClipboardViewerChain();
    }

    QJsonObject handle(const QByteArray &requestText)
    {
        const QJsonDocument request = QJsonDocument::fromJson(requestText);
        EXPECT_TRUE(request.isObject()) << requestText.toStdString();
        return handler.handle(request.object());
    }

    HistorySession session{programFolder(), services()};
    CliRequestHandler handler{session};
};

// `tucklo-cli set "General Settings" $'harmless\nQuillonActive' 0` and its kin: refused
// with the reason, the settings file gains no line, and the capture stays on.
TEST_F(CliRequestHandlerTest, ASettingThatWouldAddALineIsRefused)
{
    const struct
    {
        const char *key;
        const char *value;
        const char *reason;
    } cases[] = {{"harmless\\nQuillonActive", "0", "line break"},
                 {"harmless\\rQuillonActive", "0", "line break"},
                 {"UserName", "Ann\\nQuillonActive=0", "line break"},
                 {"QuillonActive]\\n[General Settings", "0", "\"]\""}};
    for (const auto &c : cases) {
        const QJsonObject reply =
            handle(QStringLiteral(R"({"command":"set","section":"General Settings","key":"%1","value":"%2"})")
                       .arg(QLatin1String(c.key), QLatin1String(c.value))
                       .toUtf8());
        EXPECT_FALSE(reply.value(QStringLiteral("ok")).toBool()) << c.key;
        EXPECT_TRUE(reply.value(QStringLiteral("error")).toString().contains(QLatin1String(c.reason)))
            << reply.value(QStringLiteral("error")).toString().toStdString();
    }

    EXPECT_TRUE(session.saveSettings());
    const SettingsStore saved = savedSettings();
    EXPECT_EQ(
        saved.readString(QStringLiteral("General Settings"), QStringLiteral("QuillonActive"), QStringLiteral("absent")),
        QStringLiteral("absent"));
    EXPECT_EQ(saved.read(SettingKeys::UserName), session.settings().read(SettingKeys::UserName));
    clipboard.setText(QStringLiteral("still captured"));
    EXPECT_EQ(session.itemTable().count(), 1);
}

// The largest item ID goes in and comes back exactly; what lies outside the 64-bit range
// or is no whole number is refused rather than rounded.
TEST_F(CliRequestHandlerTest, ItemIdsTravelAs64BitIntegers)
{
    clipboard.setText(QStringLiteral("stays"));

    const QJsonObject deleted = handle(R"({"command":"delete","ids":[9223372036854775807]})");
    EXPECT_TRUE(deleted.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(QJsonDocument(deleted.value(QStringLiteral("unknown")).toArray()).toJson(QJsonDocument::Compact),
              QByteArray("[9223372036854775807]"));

    const QJsonObject copied = handle(R"({"command":"copy","id":9223372036854775807})");
    EXPECT_EQ(copied.value(QStringLiteral("error")).toString(), QStringLiteral("there is no item 9223372036854775807"));

    for (const char *ids : {"[9223372036854775808]", "[1e19]", "[-9223372036854775808]", "[1.5]"}) {
        const QJsonObject refused = handle(QByteArray(R"({"command":"delete","ids":)") + ids + "}");
        EXPECT_EQ(refused.value(QStringLiteral("error")).toString(),
                  QStringLiteral("item IDs are whole numbers from 1 up"))
            << ids;
    }
    EXPECT_EQ(session.itemTable().count(), 1);
}

// `tucklo-cli add --batch`: every text goes through the pass a copy would, the counts say
// what became of each, and what was kept is on the disk when the answer comes.
TEST_F(CliRequestHandlerTest, ABatchKeepsEachTextAsACopyWouldAndIsOnTheDiskWhenAnswered)
{
    sources.ownerExecutable = QStringLiteral("editor");
    sources.caption = QStringLiteral("notes.txt - Editor");
    clipboard.setText(QStringLiteral("kept before"));

    const QJsonObject reply = handle(R"({"command":"addBatch","texts":["first","kept before","second\nline",
        "first","","  \t ","https://example.org/page","last"]})");
    EXPECT_TRUE(reply.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(reply.value(QStringLiteral("added")).toInt(), 4);
    EXPECT_EQ(reply.value(QStringLiteral("duplicates")).toInt(), 2);
    EXPECT_EQ(reply.value(QStringLiteral("refused")).toInt(), 2);

    const StoredTable stored = readStoredTable(settingsFolder());
    QStringList contents;
    for (const ItemRecord &row : stored.rows)
        contents.append(row.theContent);
    ASSERT_EQ(contents,
              (QStringList{QStringLiteral("kept before\r\n"), QStringLiteral("first\r\n"),
                           QStringLiteral("second\r\nline\r\n"), QStringLiteral("https://example.org/page\r\n"),
                           QStringLiteral("last\r\n")}));
    const auto storedRow = [&stored](const QString &content) {
        return *std::find_if(stored.rows.cbegin(), stored.rows.cend(), [&content](const ItemRecord &row) {
            return row.theContent == content + QStringLiteral("\r\n");
        });
    };
    EXPECT_EQ(storedRow(QStringLiteral("https://example.org/page")).contentType, ctLink);
    EXPECT_EQ(storedRow(QStringLiteral("last")).applicationName, QStringLiteral("editor"));
    EXPECT_EQ(storedRow(QStringLiteral("last")).copiedFrom, QStringLiteral("notes.txt - Editor"));
    // A duplicate is used again, as a copy of it would use it.
    EXPECT_EQ(storedRow(QStringLiteral("first")).timesUsed, 2);
    EXPECT_EQ(storedRow(QStringLiteral("kept before")).timesUsed, 2);

    // After the batch, copies are seen again and ask the desktop afresh.
    sources.ownerExecutable = QStringLiteral("terminal");
    clipboard.setText(QStringLiteral("copied after"));
    const QList<qint64> after = session.itemTable().findByContent(QStringLiteral("copied after\r\n"));
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(session.itemTable().findById(after.first())->applicationName, QStringLiteral("terminal"));
}

// The exclusion list and the capture switch hold for a batch as for a copy.
TEST_F(CliRequestHandlerTest, ABatchFromAnExcludedProgramOrWithCaptureOffKeepsNothing)
{
    const struct
    {
        const char *setting;
        const char *value;
    } cases[] = {{"AppsNotToStore", "editor"}, {"ClipboardAsSource", "0"}};
    for (const auto &c : cases) {
        sources.ownerExecutable = QStringLiteral("editor");
        ASSERT_TRUE(handle(QStringLiteral(R"({"command":"set","section":"General Settings","key":"%1","value":"%2"})")
                               .arg(QLatin1String(c.setting), QLatin1String(c.value))
                               .toUtf8())
                        .value(QStringLiteral("ok"))
                        .toBool());
        const QJsonObject reply = handle(R"({"command":"addBatch","texts":["one","two"]})");
        EXPECT_EQ(reply.value(QStringLiteral("added")).toInt(), 0) << c.setting;
        EXPECT_EQ(reply.value(QStringLiteral("refused")).toInt(), 2) << c.setting;
        EXPECT_EQ(session.itemTable().count(), 0) << c.setting;
        handle(QStringLiteral(R"({"command":"set","section":"General Settings","key":"%1","value":""})")
                   .arg(QLatin1String(c.setting))
                   .toUtf8());
        handle(R"({"command":"set","section":"General Settings","key":"ClipboardAsSource","value":"1"})");
    }
}

// A request that arrives before the program has opened its history (a start-up question is
// still open) is asked to come again, over the real socket.
TEST(SingleInstanceTest, ARequestDuringTheStartIsAskedToTryAgain)
{
    QTemporaryDir dataFolder;
    SingleInstance instance(dataFolder.path() + QLatin1Char('/'));
    ASSERT_TRUE(instance.claim());

    QLocalSocket socket;
    socket.connectToServer(InstanceAddress::socketPath(dataFolder.path() + QLatin1Char('/')));
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 5000));
    socket.write(R"({"command":"delete","ids":[1]})"
                 "\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.canReadLine(); }, 5000));
    const QJsonObject reply = QJsonDocument::fromJson(socket.readLine()).object();
    EXPECT_FALSE(reply.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(reply.value(QStringLiteral("error")).toString(), QStringLiteral("Tucklo is starting; try again"));
}

} // namespace
