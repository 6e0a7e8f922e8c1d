/*
 * Opens addresses and files with the desktop's applications and tells the caller whether that
 * worked. open() hands the target to xdg-open when it is installed, and otherwise looks up the
 * default application and starts it from its desktop entry. openInTextEditor() tries the default
 * application for plain text, then the well-known editors, then open(). The outcome may be told
 * before the call returns or, with xdg-open, later from the event loop, so callers must be ready
 * for both.
 */
#include "XdgDesktopLauncher.h"

#include "DesktopEntry.h"

#include "common/Logging.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// An opener still running after this long runs the application itself: it counts as opened.
constexpr int OpenerAnswerMs = 10000;

// The outcome may be an empty function; a failure is logged even then.
void tell(const DesktopLauncher::Outcome &outcome, bool opened)
{
    if (!opened)
        qCWarning(lcPlatform) << "No application could be started for an opening";
    if (outcome)
        outcome(opened);
}

// Runs the desktop's opener without waiting for it and tells its exit status from the event
// loop: xdg-open ends with 0 once the application is on its way, with 1 to 4 when it failed.
void runOpener(const QString &program, const QStringList &arguments, DesktopLauncher::Outcome outcome)
{
    // Without a parent: a running opener is never killed by a destructor, not even at exit.
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // The lambda below is copied into several connections, and the shared flag lets the copies
    // agree. Without it an opener that ends after the time limit would be told twice.
    auto told = std::make_shared<bool>(false);
    const auto tellOnce = [told, outcome = std::move(outcome)](bool opened) {
        if (std::exchange(*told, true))
            return;
        tell(outcome, opened);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, tellOnce](int exitCode, QProcess::ExitStatus status) {
                         // The exit code means nothing after a crash, so the exit status is tested
                         // as well.
                         const bool opened = status == QProcess::NormalExit && exitCode == 0;
                         if (!opened)
                             qCWarning(lcPlatform) << "The desktop's opener failed with exit code" << exitCode;
                         tellOnce(opened);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, tellOnce](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished(), which tells the outcome and
        // deletes the process. After a failed start finished() never comes, so both are done here.
        if (error != QProcess::FailedToStart)
            return;
        qCWarning(lcPlatform) << "The desktop's opener could not be started";
        tellOnce(false);
        process->deleteLater();
    });
    // With the process as context the timer ends along with it. A failure after this point is only
    // logged, as success has been told.
    QTimer::singleShot(OpenerAnswerMs, process, [tellOnce] { tellOnce(true); });
    // Comes after the connections, so that a failure reported during the start is not missed.
    process->start(program, arguments);
}

// What the tools are given: a local path as it is, any other address fully encoded.
QString targetOf(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded());
}

bool startDetached(const QStringList &command)
{
    if (command.isEmpty())
        return false;
    // An absolute path is checked as a file; any other command is looked up in PATH.
    const bool found = command.first().startsWith(QLatin1Char('/'))
        ? QFileInfo(command.first()).isExecutable()
        : !QStandardPaths::findExecutable(command.first()).isEmpty();
    if (!found)
        return false;
    // Success means that the program was started, not that it opened its target. It goes on
    // running when this one ends.
    return QProcess::startDetached(command.first(), command.mid(1));
}

} // namespace

const QStringList &XdgDesktopLauncher::wellKnownEditors()
{
    // The order matters: openInTextEditor() takes the first one that is installed.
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
    // Only the name is matched, so no such file needs to exist: both ".txt" and "txt" are looked
    // up as "x.txt".
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
    // An unknown extension gives the general default type, which would say nothing about this
    // extension.
    if (!type.isValid() || type.isDefault())
        return false;
    return !m_applications.defaultApplication(type.name()).isEmpty();
}

void XdgDesktopLauncher::open(const QUrl &url, Outcome outcome)
{
    if (!url.isValid()) {
        tell(outcome, false);
        return;
    }
    const QString target = targetOf(url);
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        runOpener(QStringLiteral("xdg-open"), {target}, std::move(outcome));
        return;
    }
    // Other addresses are looked up by their scheme: a mailto address gives
    // x-scheme-handler/mailto.
    const QString type = url.isLocalFile() ? QMimeDatabase().mimeTypeForFile(target).name()
                                           : QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
    const QString application = m_applications.defaultApplication(type);
    tell(outcome, !application.isEmpty() && startApplication(application, target));
}

void XdgDesktopLauncher::openInTextEditor(const QString &path, Outcome outcome)
{
    const QString application = m_applications.defaultApplication(QStringLiteral("text/plain"));
    // A default application that cannot be started is not yet a failure; the search goes on below.
    if (!application.isEmpty() && startApplication(application, path)) {
        tell(outcome, true);
        return;
    }
    for (const QString &editor : wellKnownEditors()) {
        if (!QStandardPaths::findExecutable(editor).isEmpty()) {
            // The first installed editor decides the outcome: if its start fails, false is told
            // and no other is tried.
            tell(outcome, QProcess::startDetached(editor, {path}));
            return;
        }
    }
    open(QUrl::fromLocalFile(path), std::move(outcome));
}

bool XdgDesktopLauncher::startApplication(const QString &desktopFile, const QString &target)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(desktopFile);
    // An entry can name a program that must be present. It is accepted as a name found in PATH or
    // as the path of an executable file; if neither fits, the entry is passed over.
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
        // Prepended in reverse order: the command "vim /tmp/a" becomes "x-terminal-emulator -e vim
        // /tmp/a".
        command->prepend(QStringLiteral("-e"));
        command->prepend(QStringLiteral("x-terminal-emulator"));
    }
    return startDetached(*command);
}
