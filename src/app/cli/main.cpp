#include "JsonExport.h"

#include "common/TuckloError.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "settings/WorkingFolders.h"
#include "store/ContainerStore.h"
#include "store/DataFolders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>

namespace {
const char *const usage =
    "Usage:\n"
    "  tucklo-cli list --json [--data-folder DIR]      print every item as JSON, in append order\n"
    "  tucklo-cli settings --json [--data-folder DIR]  print every stored setting as JSON\n";

// The data folder the program itself would use: the one given, or the local data folder
// switched to the current working folder when that holds a settings folder.
DataFolders resolveFolders(const QString &givenFolder)
{
    const DataFolders local = DataFolders::local(QCoreApplication::applicationDirPath());
    if (!givenFolder.isEmpty())
        return local.switchedTo(QFileInfo(givenFolder).absoluteFilePath());
    const QString working = GetCurrentWorkingFolder(local.localDataFolder);
    if (working != local.dataFolder && QFileInfo(working + DataFolders::settingsSubfolder()).isDir())
        return local.switchedTo(working);
    return local;
}

void print(const QJsonDocument &document)
{
    const QByteArray bytes = document.toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

int fail(const QString &message)
{
    QTextStream(stderr) << "tucklo-cli: " << message << '\n';
    return 1;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tucklo-cli"));

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("list or settings"));
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print JSON.")});
    parser.addOption({QStringLiteral("data-folder"), QStringLiteral("Data folder to read."), QStringLiteral("DIR")});
    parser.addHelpOption();
    if (!parser.parse(app.arguments()))
        return fail(parser.errorText() + QLatin1Char('\n') + QLatin1String(usage));

    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    if (parser.isSet(QStringLiteral("help")) || arguments.size() != 1 || !parser.isSet(QStringLiteral("json"))) {
        std::fputs(usage, parser.isSet(QStringLiteral("help")) ? stdout : stderr);
        return parser.isSet(QStringLiteral("help")) ? 0 : 2;
    }

    try {
        const DataFolders folders = resolveFolders(parser.value(QStringLiteral("data-folder")));
        if (command == QLatin1String("list")) {
            print(QJsonDocument(itemsToJson(readStoredTable(folders.settingsFolder).rows)));
            return 0;
        }
        if (command == QLatin1String("settings")) {
            QStringList lines;
            LoadSettingsFile(folders.settingsFile(), lines);
            SettingsStore settings;
            settings.replaceContents(lines);
            print(QJsonDocument(settingsToJson(settings)));
            return 0;
        }
        return fail(QStringLiteral("unknown command \"%1\"\n").arg(command) + QLatin1String(usage));
    } catch (const TuckloError &error) {
        return fail(error.message());
    }
}
