/*
 * Builds a desktop-entry file in memory and writes it into the user's desktop folder.
 * CreateDesktopShortcut() finds the folder through user-dirs.dirs or falls back to ~/Desktop, lets
 * LauncherText prepare the program path and choose an icon, creates the file only when its name is
 * free, and finally asks gio to mark it. A missing icon or a failed mark is logged and the
 * launcher still counts as written; a missing folder or a failed write makes the result false.
 */
#include "DesktopShortcut.h"

#include "common/AppIcon.h"
#include "common/AtomicFile.h"
#include "common/Logging.h"
#include "common/TuckloError.h"
#include "common/XdgFolders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace {

QString defaultDesktopFolder()
{
    return QDir::homePath() + QStringLiteral("/Desktop");
}

// The shell-quoted value of one user-dirs.dirs line: the surrounding double quotes go,
// a backslash keeps the character after it.
QString unquotedShellValue(QString value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to keep and stays as it is. Inside the quotes,
        // a\"b becomes a"b.
        if (value.at(i) == u'\\' && i + 1 < value.size())
            ++i;
        result += value.at(i);
    }
    return result;
}

// The folder a user-dirs.dirs value names: "$HOME", "$HOME/..." or an absolute path.
// Anything else is not a value the file's format allows.
std::optional<QString> folderFromValue(const QString &value)
{
    const QString home = QDir::homePath();
    for (const QString &homeName : {QStringLiteral("$HOME"), QStringLiteral("${HOME}")}) {
        if (value == homeName)
            return home;
        // The slash must follow the name, so "$HOMEX/a" does not match. With the home folder
        // /home/u, "$HOME/Desktop" leaves "/Desktop" to append and gives /home/u/Desktop.
        if (value.startsWith(homeName + u'/'))
            return QDir::cleanPath(home + value.mid(homeName.size()));
    }
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return std::nullopt;
}

// Reads the file line by line and gives nothing when it cannot be opened or holds no usable entry.
// An unusable line does not cancel a usable one before it.
std::optional<QString> desktopFolderFromUserDirs()
{
    QFile file(XdgBaseFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QString> folder;
    const QString key = QStringLiteral("XDG_DESKTOP_DIR");
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines without "=" or with nothing before it, and keys that merely begin like the
        // wanted one.
        if (equals <= 0 || line.left(equals).trimmed() != key)
            continue;
        // As in the shell, a later line wins.
        if (const std::optional<QString> named = folderFromValue(unquotedShellValue(line.mid(equals + 1).trimmed())))
            folder = named;
        else
            qCWarning(lcSettings) << "user-dirs.dirs names no usable desktop folder; the line is ignored";
    }
    return folder;
}

// Characters that make an Exec argument need quotes, and those escaped inside them.
bool needsQuotes(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

bool escapedInQuotes(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

// The program's icon drawn into the user's own icon theme folder; its path, or nothing.
QString drawnIconPath()
{
    const QString dataHome = XdgBaseFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    const QString path = dataHome + QStringLiteral("/icons/hicolor/128x128/apps/tucklo.png");
    // A PNG already there is used again without drawing, so this path also works without a
    // display.
    if (QFileInfo(path).isFile())
        return path;
    // A QPixmap needs a QGuiApplication, so this must be asked before the icon is rendered.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qCWarning(lcSettings) << "The program's icon cannot be drawn without a display; the launcher gets none";
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!AppIcon::icon().pixmap(128, 128).toImage().save(&buffer, "PNG")) {
        qCWarning(lcSettings) << "The program's icon could not be drawn; the launcher gets none";
        return {};
    }
    try {
        // Thrown so that the one catch below handles a missing folder and a failed write alike.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw TuckloError(QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath()));
        writeFileAtomically(path, png, FileAccess::AsUsual);
    } catch (const TuckloError &error) {
        qCWarning(lcSettings).noquote() << "The launcher's icon could not be saved:" << error.message();
        return {};
    }
    return path;
}

// GNOME starts a launcher on the desktop only when the file carries this mark; other
// desktops go by the executable bit alone.
void markTrusted(const QString &path)
{
    // Without gio on the search path there is nothing to do, and nothing is logged.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        return;
    QProcess process;
    // Error output joins the normal output, so that readAll() below finds gio's reason for a
    // failure.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gio, {QStringLiteral("set"), path, QStringLiteral("metadata::trusted"), QStringLiteral("true")});
    // The calling thread is blocked here for up to five seconds, and for up to one more after the
    // kill.
    if (!process.waitForFinished(5000)) {
        qCWarning(lcSettings) << "gio did not mark the desktop launcher trusted in time";
        process.kill();
        process.waitForFinished(1000);
        return;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qCWarning(lcSettings).noquote() << "gio could not mark the desktop launcher trusted:"
                                        << QString::fromLocal8Bit(process.readAll()).trimmed();
}

} // namespace

QString desktopFolder()
{
    return desktopFolderFromUserDirs().value_or(defaultDesktopFolder());
}

QString LauncherText::escapedValue(const QString &text)
{
    // Works in a single pass over the input, so a backslash added by one escape is not escaped
    // again: a\b becomes a\\b, and a line break becomes a backslash and the letter n.
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            result += QLatin1String("\\\\");
            break;
        case '\n':
            result += QLatin1String("\\n");
            break;
        case '\t':
            result += QLatin1String("\\t");
            break;
        case '\r':
            result += QLatin1String("\\r");
            break;
        default:
            result += c;
        }
    }
    // Leading blanks would be taken for the space around "=".
    if (result.startsWith(u' '))
        result.replace(0, 1, QLatin1String("\\s"));
    return result;
}

QString LauncherText::execValue(const QString &programPath)
{
    // Two layers of escaping, which a reader undoes in reverse. The path /opt/my $app/t holds a
    // blank, so it first becomes "/opt/my \$app/t" with its quotes; escapedValue() then doubles
    // the backslash, giving "/opt/my \\$app/t". Swapping the layers would leave the backslash
    // added for the quotes single in the file.
    QString argument;
    if (std::any_of(programPath.begin(), programPath.end(), needsQuotes)) {
        argument += u'"';
        for (const QChar c : programPath) {
            if (escapedInQuotes(c))
                argument += u'\\';
            argument += c;
        }
        argument += u'"';
    } else {
        argument = programPath;
    }
    // A single percent sign would begin a field code such as %f, so /opt/50%/t is written as
    // /opt/50%%/t.
    argument.replace(QLatin1String("%"), QLatin1String("%%"));
    return escapedValue(argument);
}

QString LauncherText::iconValue(const QString &programPath)
{
    // For /usr/bin/tucklo this gives /usr/share.
    const QString shareFolder = QDir::cleanPath(QFileInfo(programPath).absolutePath() + QStringLiteral("/../share"));
    const QString installedIcon = shareFolder + QStringLiteral("/icons/hicolor/scalable/apps/tucklo.svg");
    if (QFileInfo(installedIcon).isFile()) {
        for (const QString &dataFolder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            // The bare theme name works only if the desktop searches this share folder. Both paths
            // are cleaned, so a trailing slash does not spoil the comparison.
            if (QDir::cleanPath(dataFolder) == shareFolder)
                return QStringLiteral("tucklo");
        }
        return installedIcon; // installed where the desktop does not look for themes
    }
    return drawnIconPath();
}

bool CreateDesktopShortcut(const QString &programPath)
{
    const QString folder = desktopFolder();
    // The usual ~/Desktop may simply not be made yet; a folder user-dirs.dirs names but
    // that is gone (an unmounted disk) is not created behind the user's back.
    if (!QFileInfo(folder).isDir() && (folder != defaultDesktopFolder() || !QDir().mkpath(folder))) {
        qCWarning(lcSettings) << "There is no desktop folder to put the launcher in";
        return false;
    }
    const QFileInfo program(programPath);
    const QString path = folder + u'/' + program.fileName() + QStringLiteral(".desktop");

    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n"
                                  "Name=Tucklo\n"
                                  "GenericName=Clipboard History\n"
                                  "Comment=Keeps what you copy and puts it back\n");
    text += QStringLiteral("Exec=") + LauncherText::execValue(programPath) + u'\n';
    text += QStringLiteral("Path=") + LauncherText::escapedValue(program.absolutePath()) + u'\n';
    // Without an icon the whole line is left out instead of writing an empty value.
    if (const QString icon = LauncherText::iconValue(programPath); !icon.isEmpty())
        text += QStringLiteral("Icon=") + LauncherText::escapedValue(icon) + u'\n';
    text += QStringLiteral("Terminal=false\n"
                           "Categories=Utility;\n");
    const QByteArray bytes = text.toUtf8();

    // NewOnly: a launcher of that name, or a link in its place, is never replaced.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // exists() follows links and is false for one whose target is gone, hence the separate
        // question about a link.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            qCInfo(lcSettings) << "A desktop launcher of that name exists already; it is left as it is";
        else
            qCWarning(lcSettings).noquote() << "The desktop launcher cannot be created:" << file.errorString();
        return false;
    }
    // Mode 0755: everybody may read and start the launcher, only the owner may change it.
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // flush() pushes out the buffered bytes, so that a full disk shows here while the file can
    // still be removed. The executable bits are set only once the content is complete.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.setPermissions(executable)) {
        qCWarning(lcSettings).noquote() << "The desktop launcher could not be written:" << file.errorString();
        file.close();
        file.remove(); // the file this call created, never an older one
        return false;
    }
    // Closed before gio is started, which then finds a finished file.
    file.close();
    markTrusted(path);
    return true;
}
