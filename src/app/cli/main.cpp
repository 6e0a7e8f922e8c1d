/*
 * A command-line tool that reads the stored history and settings itself and hands the other work
 * to the running program. main() parses the arguments, settles the data folder and picks one
 * function per command. Most of these check their arguments, build a JSON request with a "command"
 * entry and pass it to askRunningProgram(), which prints the reply. Setting a value is the
 * exception: it edits the settings file when no program runs. Results go to standard output and
 * messages to standard error; the exit status is 0 for success, 1 for a failure and 2 for a wrong
 * call.
 */
#include "JsonExport.h"
#include "RunningInstance.h"

#include "common/TuckloError.h"
#include "platform/Prompter.h"
#include "platform/linux/KeyFileDataProtector.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "settings/WorkingFolders.h"
#include "store/ContainerStore.h"
#include "store/DataFolderCheck.h"
#include "store/DataFolders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>

namespace {
// Printed to standard output for --help, and through fail() to standard error when a call is
// wrong.
const char *const usage =
    "Usage:\n"
    "  tucklo-cli list --json [--data-folder DIR]      print every item as JSON, in append order\n"
    "  tucklo-cli settings --json [--data-folder DIR]  print every stored setting as JSON\n"
    "  tucklo-cli add TEXT [--data-folder DIR]         keep TEXT as the running Tucklo would a copy\n"
    "  tucklo-cli add --file PATH [--data-folder DIR]  keep a file or folder through the running Tucklo\n"
    "  tucklo-cli add --batch [--data-folder DIR]      keep each text of standard input (texts end with a\n"
    "                                                  NUL byte) as the running Tucklo would a copy\n"
    "  tucklo-cli set SECTION KEY VALUE [--data-folder DIR]\n"
    "                                                  change one setting (in the running Tucklo, or in\n"
    "                                                  the settings file when none runs)\n"
    "  tucklo-cli copy ID [--data-folder DIR]          put item ID back on the clipboard, as the hot-key\n"
    "                                                  menu of the running Tucklo does\n"
    "  tucklo-cli delete ID... [--data-folder DIR]     delete items as \"Delete Selected\" of the running\n"
    "                                                  Tucklo does, without its question\n"
    "  tucklo-cli check-data [--data-folder DIR]       run Check Data in the running Tucklo: items without\n"
    "                                                  their stored copy, orphan copies and stale versions go\n"
    "                                                  (files to the desktop's trash)\n"
    "  tucklo-cli import FOLDER [--data-folder DIR]    copy the items of another data folder into the\n"
    "                                                  running Tucklo's, as Import Data does\n"
    "  tucklo-cli popup [--data-folder DIR]            open the running Tucklo's quick menu at the mouse\n"
    "                                                  pointer, as its hot key does\n"
    "  tucklo-cli zip on|off [--data-folder DIR]       switch zipped storage on or off in the running Tucklo\n"
    "                                                  and convert every stored item to match\n";

// Messages of the settings save go to the terminal.
class TerminalPrompter final : public Prompter
{
public:
    // Nobody is waited for: the question is printed and the last button offered counts as the
    // answer, or Ok when none is offered. The order in which a caller lists its buttons therefore
    // decides what happens here.
    Button ask(const QString &text, const QList<Button> &buttons) override
    {
        inform(text);
        return buttons.isEmpty() ? Button::Ok : buttons.last();
    }
    void inform(const QString &text) override { QTextStream(stderr) << "tucklo-cli: " << text << '\n'; }
};

// Hands the exit status back so that a caller can print and leave in one return statement. Status
// 2 is kept for arguments that are wrong, 1 for work that failed.
int fail(const QString &message, int code = 1)
{
    QTextStream(stderr) << "tucklo-cli: " << message << '\n';
    return code;
}

void print(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// The folder of this executable. No application object is made: a one-line request
// should not pay for setting up an event loop it never runs.
QString programFolder()
{
    // On Linux this link points to the running executable whatever the current folder or the way
    // it was called. Qt's own applicationDirPath() would need the application object.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// The program name stays in front, because the parser skips the first entry.
QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The data folder the program itself would use: the one given, or the local data folder
// switched to the current working folder when that holds a settings folder.
DataFolders resolveFolders(const QString &givenFolder)
{
    const DataFolders local = DataFolders::local(programFolder());
    // A folder given by the user is taken without looking for settings in it. It is made absolute
    // from the current folder of the shell, as the socket path and messages are built from it.
    if (!givenFolder.isEmpty())
        return local.switchedTo(QFileInfo(givenFolder).absoluteFilePath());
    const QString working = GetCurrentWorkingFolder(local.localDataFolder);
    // Without the look for a settings folder, a chosen folder that holds none would be used in
    // place of the local one.
    if (working != local.dataFolder && QFileInfo(working + DataFolders::settingsSubfolder()).isDir())
        return local.switchedTo(working);
    return local;
}

// Prints the running program's answer; exit status 0 when it says ok.
int report(const QJsonObject &reply)
{
    // One reply is one line, so scripts can read it line by line. A reply without "ok" counts as a
    // failure, since a missing value reads as false.
    print(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
    return reply.value(QStringLiteral("ok")).toBool() ? 0 : 1;
}

// The texts of a batch travel in requests of about this size; a longer text goes alone,
// as long as its request stays within the 1 MiB a line the program reads.
constexpr qsizetype batchRequestBytes = 512 * 1024;
// Comes to 1048320 bytes. The 256 held back cover the JSON around a single text, which takes 32
// bytes with the command name, the braces and the line break.
constexpr qsizetype longestBatchText = (1 << 20) - 256;

// The texts of standard input, each ended by a NUL byte (the last one may lack it).
// Sends the request to the program running on the data folder and prints its answer;
// without one, says that it is not running and what was therefore not done.
int askRunningProgram(const DataFolders &folders, const QJsonObject &request, const QString &notDone)
{
    // Only a missing program is handled here. One that runs but fails to answer throws, and main()
    // reports that.
    const auto reply = RunningInstance(folders.dataFolder).request(request);
    if (!reply)
        return fail(QStringLiteral("Tucklo is not running on %1; %2.").arg(folders.dataFolder, notDone));
    return report(*reply);
}

// Reads everything up to the end of input before returning, so nothing is sent while the input is
// still open.
QStringList readNulSeparatedTexts()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw TuckloError(QStringLiteral("standard input cannot be read"));
    const QByteArray bytes = input.readAll();
    QList<QByteArray> pieces = bytes.split('\0');
    // Splitting "a", NUL, "b", NUL gives "a", "b" and an empty piece behind the last NUL, which is
    // no text and goes. An empty text in the middle stays: "a", NUL, NUL gives "a" and "".
    if (!bytes.isEmpty() && bytes.endsWith('\0'))
        pieces.removeLast();
    // Splitting empty input still yields one empty piece, which would otherwise be added as a
    // text.
    if (bytes.isEmpty())
        pieces.clear();
    QStringList texts;
    texts.reserve(pieces.size());
    // Bytes that are not valid UTF-8 become replacement characters rather than stopping the batch.
    for (const QByteArray &piece : pieces)
        texts.append(QString::fromUtf8(piece));
    return texts;
}

// Sends the texts in requests of bounded size, each one batch in the program, and prints
// the counts of all of them.
int addBatch(const DataFolders &folders)
{
    const QStringList texts = readNulSeparatedTexts();
    const RunningInstance instance(folders.dataFolder);
    // Refused counts both what the program turned down and what was too long to send.
    qint64 added = 0, duplicates = 0, refused = 0;
    // The counts of every request sent, and whether and why it ended early.
    const auto finish = [&](const std::optional<QString> &error) {
        // Texts that were refused do not make the batch fail: "ok" turns false only when a request
        // did. What earlier requests added stays added and is still counted.
        QJsonObject reply{{QStringLiteral("added"), added},
                          {QStringLiteral("duplicates"), duplicates},
                          {QStringLiteral("refused"), refused},
                          {QStringLiteral("ok"), !error.has_value()}};
        if (error)
            reply.insert(QStringLiteral("error"), *error);
        return report(reply);
    };
    QJsonArray chunk;
    qsizetype chunkBytes = 0;
    // Sends what has been gathered and starts a new chunk; returns the error text, or nullopt on
    // success. With nothing gathered it succeeds without contacting the program, so empty input
    // prints zero counts.
    const auto send = [&]() -> std::optional<QString> {
        if (chunk.isEmpty())
            return std::nullopt;
        const auto reply = instance.request(
            {{QStringLiteral("command"), QStringLiteral("addBatch")}, {QStringLiteral("texts"), chunk}});
        chunk = QJsonArray();
        chunkBytes = 0;
        if (!reply)
            return QStringLiteral("Tucklo is not running on %1").arg(folders.dataFolder);
        // Added up before "ok" is looked at, so a request that failed halfway still contributes
        // what it reports as done.
        added += reply->value(QStringLiteral("added")).toInteger();
        duplicates += reply->value(QStringLiteral("duplicates")).toInteger();
        refused += reply->value(QStringLiteral("refused")).toInteger();
        if (!reply->value(QStringLiteral("ok")).toBool())
            return reply->value(QStringLiteral("error")).toString();
        return std::nullopt;
    };
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Its size as a JSON string, quotes and escapes included.
        const qsizetype bytes = QJsonDocument(QJsonArray{texts[i]}).toJson(QJsonDocument::Compact).size();
        // The measured size includes the array's two brackets: the text a measures 5 bytes, 3 for
        // the quoted string and 2 for the brackets. The brackets make up for the comma between
        // texts. A text over the limit is skipped and the rest go on.
        if (bytes > longestBatchText) {
            QTextStream(stderr) << "tucklo-cli: text " << i + 1
                                << " is longer than a request may be; it was not added\n";
            ++refused;
            continue;
        }
        // Sent before the new text is appended, which keeps the order: with 300 KiB gathered and a
        // text of 300 KiB, the first 300 go out and the text opens the next chunk. A text of 700
        // KiB meets an empty chunk or empties it first, and the next text pushes it out alone.
        if (!chunk.isEmpty() && chunkBytes + bytes > batchRequestBytes) {
            if (const auto error = send())
                return finish(error);
        }
        chunk.append(texts[i]);
        chunkBytes += bytes;
    }
    // The last chunk has not reached the limit that triggers a send in the loop, so it goes out
    // here.
    return finish(send());
}

// The command word is itself the first argument, so a file leaves one argument and a text makes
// two. A text with spaces must be quoted in the shell, or it counts as several and is refused.
int add(const DataFolders &folders, const QStringList &arguments, const QString &file)
{
    QJsonObject request;
    if (!file.isEmpty()) {
        if (arguments.size() != 1)
            return fail(QLatin1String(usage), 2);
        // The running program has its own current folder, so a relative path would mean another
        // place there. "docs/../a.txt" called from /home/u is sent as "/home/u/a.txt".
        request = {{QStringLiteral("command"), QStringLiteral("addFile")},
                   {QStringLiteral("path"), QDir::cleanPath(QFileInfo(file).absoluteFilePath())}};
    } else {
        if (arguments.size() != 2)
            return fail(QLatin1String(usage), 2);
        request = {{QStringLiteral("command"), QStringLiteral("add")}, {QStringLiteral("text"), arguments[1]}};
    }
    return askRunningProgram(folders, request, QStringLiteral("nothing was added"));
}

int copy(const DataFolders &folders, const QStringList &arguments)
{
    bool isNumber = false;
    // value() gives an empty string when the ID is missing, and that fails to convert, so this may
    // run before the argument count is checked.
    const qint64 id = arguments.value(1).toLongLong(&isNumber);
    if (arguments.size() != 2 || !isNumber || id <= 0)
        return fail(QLatin1String(usage), 2);
    const QJsonObject request{{QStringLiteral("command"), QStringLiteral("copy")}, {QStringLiteral("id"), id}};
    return askRunningProgram(folders, request, QStringLiteral("nothing was copied"));
}

int deleteItems(const DataFolders &folders, const QStringList &arguments)
{
    QJsonArray ids;
    // Every ID is checked before anything is sent: "delete 5 x 7" ends with status 2 and deletes
    // neither 5 nor 7.
    for (const QString &argument : arguments.mid(1)) {
        bool isNumber = false;
        const qint64 id = argument.toLongLong(&isNumber);
        if (!isNumber || id <= 0)
            return fail(QStringLiteral("\"%1\" is not an item ID\n").arg(argument) + QLatin1String(usage), 2);
        ids.append(id);
    }
    if (ids.isEmpty())
        return fail(QLatin1String(usage), 2);
    const QJsonObject request{{QStringLiteral("command"), QStringLiteral("delete")}, {QStringLiteral("ids"), ids}};
    return askRunningProgram(folders, request, QStringLiteral("nothing was deleted"));
}

int popup(const DataFolders &folders, const QStringList &arguments)
{
    if (arguments.size() != 1)
        return fail(QLatin1String(usage), 2);
    return askRunningProgram(folders, {{QStringLiteral("command"), QStringLiteral("popup")}},
                             QStringLiteral("there is no menu to open"));
}

int zip(const DataFolders &folders, const QStringList &arguments)
{
    const QString state = arguments.value(1);
    // Only the exact lower-case words count. Anything else is refused rather than read as off,
    // because the switch converts every stored item.
    if (arguments.size() != 2 || (state != QLatin1String("on") && state != QLatin1String("off")))
        return fail(QLatin1String(usage), 2);
    const QJsonObject request{{QStringLiteral("command"), QStringLiteral("zip")},
                              {QStringLiteral("zipped"), state == QLatin1String("on")}};
    return askRunningProgram(folders, request, QStringLiteral("nothing was converted"));
}

// Asks the running program to check its data, or to import another data folder, and
// prints what it did.
int checkData(const DataFolders &folders, const QStringList &arguments)
{
    if (arguments.size() != 1)
        return fail(QLatin1String(usage), 2);
    return askRunningProgram(folders, {{QStringLiteral("command"), QStringLiteral("checkData")}},
                             QStringLiteral("nothing was checked"));
}

int importData(const DataFolders &folders, const QStringList &arguments)
{
    if (arguments.size() != 2 || arguments[1].trimmed().isEmpty())
        return fail(QLatin1String(usage), 2);
    // Made absolute for the same reason as a file to add. The blank test above trims only for the
    // comparison; the folder is sent with its spaces as typed.
    const QJsonObject request{
        {QStringLiteral("command"), QStringLiteral("import")},
        {QStringLiteral("folder"), DataFolders::withTrailingSlash(QFileInfo(arguments[1]).absoluteFilePath())}};
    return askRunningProgram(folders, request, QStringLiteral("nothing was imported"));
}

// Tries the running program first and touches the file only when there is none. The steps after
// that go from checking the entry to checking the folders, so nothing is loaded or written for a
// change that will be refused.
int set(const DataFolders &folders, const QStringList &arguments)
{
    if (arguments.size() != 4)
        return fail(QLatin1String(usage), 2);
    const QString &section = arguments[1], &key = arguments[2], &value = arguments[3];
    const QJsonObject request{{QStringLiteral("command"), QStringLiteral("set")},
                              {QStringLiteral("section"), section},
                              {QStringLiteral("key"), key},
                              {QStringLiteral("value"), value}};
    // Any reply ends the command, a refusal included, and a program that runs without answering
    // throws. In neither case is the file edited behind its back.
    if (const auto reply = RunningInstance(folders.dataFolder).request(request))
        return report(*reply);

    if (const std::optional<QString> refusal = SettingsStore::entryRefusal(section, key, value))
        return fail(QStringLiteral("the setting was not changed: %1").arg(*refusal), 2);
    // No settings folder is made here, so a mistyped data folder is reported instead of being
    // filled with a new settings file.
    if (!QFileInfo(folders.settingsFolder).isDir())
        return fail(QStringLiteral("no settings folder at %1").arg(folders.settingsFolder));
    if (const std::optional<QString> refusal = checkDataFolder(folders.dataFolder))
        return fail(
            QStringLiteral("Tucklo will not keep its data in the folder %1: %2.").arg(folders.dataFolder, *refusal));
    KeyFileDataProtector protector;
    TerminalPrompter prompter;
    SettingsStore settings;
    // Saving takes the whole store, so the stored settings have to be loaded into it before the
    // one entry is changed.
    const SettingsLoad load = loadSettingsInto(settings, folders.settingsFile(), protector);
    // An unreadable file does not stop the command. The change is then saved on top of the
    // defaults, and the user learns where the old file lies.
    if (!load.movedAsidePath.isEmpty())
        prompter.inform(QStringLiteral("the settings file could not be read and now lies at %1; "
                                       "the other settings are the defaults")
                            .arg(load.movedAsidePath));
    // Blanks around the section and key are dropped, while the value is kept exactly as typed.
    settings.writeString(section.trimmed(), key.trimmed(), value);
    return SaveSettings(folders.settingsFolder, settings, protector, prompter) ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("tucklo-cli"));

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, settings, add, set, copy, delete, popup or zip"));
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print JSON.")});
    parser.addOption({QStringLiteral("file"), QStringLiteral("File or folder to add."), QStringLiteral("PATH")});
    parser.addOption({QStringLiteral("batch"), QStringLiteral("Add the NUL-separated texts of standard input.")});
    parser.addOption({QStringLiteral("data-folder"), QStringLiteral("Data folder to use."), QStringLiteral("DIR")});
    parser.addHelpOption();
    // parse() works without an application object and returns on an error, whereas process() would
    // need one and would exit by itself. The help option is therefore answered by hand below.
    if (!parser.parse(argumentsOf(argc, argv)))
        return fail(parser.errorText() + QLatin1Char('\n') + QLatin1String(usage), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(usage, stdout);
        return 0;
    }

    const QStringList arguments = parser.positionalArguments();
    // Empty when no command was given, which matches none of the names and ends at the usage text.
    const QString command = arguments.value(0);
    try {
        const DataFolders folders = resolveFolders(parser.value(QStringLiteral("data-folder")));
        // Both commands insist on --json and take no further argument, so a plain "list" prints
        // the usage instead of choosing a format.
        if ((command == QLatin1String("list") || command == QLatin1String("settings"))
            && (arguments.size() != 1 || !parser.isSet(QStringLiteral("json"))))
            return fail(QLatin1String(usage), 2);
        // Reads the table from the settings folder without asking the running program, so it shows
        // what has been stored on disk and works when none runs.
        if (command == QLatin1String("list")) {
            print(QJsonDocument(itemsToJson(readStoredTable(folders.settingsFolder).rows))
                      .toJson(QJsonDocument::Indented));
            return 0;
        }
        if (command == QLatin1String("settings")) {
            QStringList lines;
            // Unlike set(), this hands over no data protector: the stored lines go into the store
            // as they are, and settingsToJson() masks the secrets.
            LoadSettingsFile(folders.settingsFile(), lines);
            SettingsStore settings;
            settings.replaceContents(lines);
            print(QJsonDocument(settingsToJson(settings)).toJson(QJsonDocument::Indented));
            return 0;
        }
        // Must come before the plain "add", which would find no text among the arguments and print
        // the usage. A text or --file beside --batch is refused.
        if (command == QLatin1String("add") && parser.isSet(QStringLiteral("batch"))) {
            if (arguments.size() != 1 || parser.isSet(QStringLiteral("file")))
                return fail(QLatin1String(usage), 2);
            return addBatch(folders);
        }
        if (command == QLatin1String("add"))
            return add(folders, arguments, parser.value(QStringLiteral("file")));
        if (command == QLatin1String("set"))
            return set(folders, arguments);
        if (command == QLatin1String("copy"))
            return copy(folders, arguments);
        if (command == QLatin1String("delete"))
            return deleteItems(folders, arguments);
        if (command == QLatin1String("popup"))
            return popup(folders, arguments);
        if (command == QLatin1String("check-data"))
            return checkData(folders, arguments);
        if (command == QLatin1String("import"))
            return importData(folders, arguments);
        if (command == QLatin1String("zip"))
            return zip(folders, arguments);
        return fail(QLatin1String(usage), 2);
    } catch (const TuckloError &error) {
        // Errors thrown while reading standard input or talking to the program end here as one
        // message and status 1.
        return fail(error.message());
    }
}
