#include "XdgDesktopLauncher.h"

#include "DesktopEntry.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace {

// What the tools are given: a local path as it is, any other address fully encoded.
QString targetOf(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded());
}

bool startDetached(const QStringList &command)
{
    if (command.isEmpty())
        return false;
    const bool found = command.first().startsWith(QLatin1Char('/'))
        ? QFileInfo(command.first()).isExecutable()
        : !QStandardPaths::findExecutable(command.first()).isEmpty();
    if (!found)
        return false;
    return QProcess::startDetached(command.first(), command.mid(1));
}

} // namespace

const QStringList &XdgDesktopLauncher::wellKnownEditors()
{
    static const QStringList editors{
        QStringLiteral("gnome-text-editor"),
        QStringLiteral("gedit"),
        QStringLiteral("kate"),
        QStringLiteral("kwrite"),
        QStringLiteral("mousepad"),
        QStringLiteral("pluma"),
        QStringLiteral("xed"),
        QStringLiteral("featherpad"),
        QStringLiteral("leafpad"),
    };
    return editors;
}

bool XdgDesktopLauncher::hasOpenCommand(const QString &extension)
{
    const QString suffix = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    if (suffix.isEmpty())
        return false;
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return false;
    return !m_applications.defaultApplication(type.name()).isEmpty();
}

bool XdgDesktopLauncher::open(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString target = targetOf(url);
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
    const QString type = url.isLocalFile() ? QMimeDatabase().mimeTypeForFile(target).name()
                                           : QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
    const QString application = m_applications.defaultApplication(type);
    return !application.isEmpty() && startApplication(application, target);
}

bool XdgDesktopLauncher::openInTextEditor(const QString &path)
{
    const QString application = m_applications.defaultApplication(QStringLiteral("text/plain"));
    if (!application.isEmpty() && startApplication(application, path))
        return true;
    for (const QString &editor : wellKnownEditors()) {
        if (!QStandardPaths::findExecutable(editor).isEmpty())
            return QProcess::startDetached(editor, {path});
    }
    return open(QUrl::fromLocalFile(path));
}

bool XdgDesktopLauncher::startApplication(const QString &desktopFile, const QString &target)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(desktopFile);
    if (!entry
        || (!entry->tryExec.isEmpty() && QStandardPaths::findExecutable(entry->tryExec).isEmpty()
            && !QFileInfo(entry->tryExec).isExecutable()))
        return false;
    std::optional<QStringList> command = entry->commandLine({target});
    if (!command)
        return false;
    if (entry->terminal) {
        // A terminal program needs a terminal window; Debian and its kin name one.
        if (QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator")).isEmpty())
            return false;
        command->prepend(QStringLiteral("-e"));
        command->prepend(QStringLiteral("x-terminal-emulator"));
    }
    return startDetached(*command);
}
