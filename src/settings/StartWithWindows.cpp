/*
 * Manages the autostart entry that launches the program at log-in. One entry point either checks
 * the entry, writes it afresh or removes it, and each path works on the single file named by
 * autostartEntryPath(). Failures to create, write or remove go through reportFailure(), which both
 * logs them and tells the user.
 */
#include "StartWithWindows.h"

#include "settings/DesktopShortcut.h"

#include "common/AtomicFile.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "common/XdgFolders.h"
#include "platform/Prompter.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString autostartFolder()
{
    // Taken from the entry's own path, so the folder created and the folder named in messages
    // cannot drift apart from it.
    return QFileInfo(autostartEntryPath()).absolutePath();
}

// GNOME's own switch for an autostart entry turns it off without hiding it.
bool switchedOffByDesktop(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened counts as not switched off.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        // Trimming drops the line break, which would otherwise keep endsWith() from matching
        // "X-GNOME-Autostart-enabled=false".
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("X-GNOME-Autostart-enabled") && line.endsWith("false"))
            return true;
    }
    return false;
}

bool entryNamesProgram(const QString &programPath)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(autostartEntryPath());
    if (!entry || entry->hidden || switchedOffByDesktop(entry->path))
        return false;
    const std::optional<QStringList> command = entry->commandLine({});
    // value(0) yields an empty string for an empty command, where indexing would be out of range.
    return command && command->value(0) == programPath;
}

QByteArray entryText(const QString &programPath)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n"
                                  "Name=Tucklo\n"
                                  "Comment=Keeps what you copy from the moment you log in\n");
    text += QStringLiteral("Exec=") + LauncherText::execValue(programPath) + u'\n';
    // The Icon line is left out altogether when there is no icon to name.
    if (const QString icon = LauncherText::iconValue(programPath); !icon.isEmpty())
        text += QStringLiteral("Icon=") + LauncherText::escapedValue(icon) + u'\n';
    text += QStringLiteral("Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

void reportFailure(Prompter &prompter, const QString &reason)
{
    qCWarning(lcSettings).noquote() << "The autostart entry could not be changed:" << reason;
    prompter.inform(TranslateText(QStringLiteral("Failed. Check that you may write to the folder \"%1\"\r\n"))
                        .arg(autostartFolder())
                    + reason);
}

bool writeEntry(const QString &programPath, Prompter &prompter)
{
    // mkpath() also succeeds when the folder is already there, so only a real failure ends here.
    if (!QDir().mkpath(autostartFolder())) {
        reportFailure(prompter, QStringLiteral("The folder cannot be created."));
        return false;
    }
    AtomicFileWriter writer(autostartEntryPath(), FileAccess::AsUsual);
    // The steps short-circuit: the first that fails skips the rest, and its reason is what gets
    // reported.
    if (!writer.open() || !writer.write(entryText(programPath)) || !writer.commit()) {
        reportFailure(prompter, writer.errorString());
        return false;
    }
    return true;
}

bool removeEntry(Prompter &prompter)
{
    QFile entry(autostartEntryPath());
    // Nothing to remove gives false without a message, unlike a failed removal, which gives false
    // after one.
    if (!entry.exists())
        return false;
    if (!entry.remove()) {
        reportFailure(prompter, entry.errorString());
        return false;
    }
    return true;
}

} // namespace

QString autostartEntryPath()
{
    return XdgBaseFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/autostart/tucklo.desktop");
}

bool StartWithWindows(bool set, bool query, const QString &programPath, Prompter &prompter)
{
    // A query wins over set, changes nothing and reports nothing.
    if (query)
        return entryNamesProgram(programPath);
    return set ? writeEntry(programPath, prompter) : removeEntry(prompter);
}
