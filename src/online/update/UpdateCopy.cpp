/*
 * Puts a downloaded release in place of the program that started this process. run builds the
 * object from the command line and stays in the event loop until finished sets the exit code. A
 * timer drives the work: each tick verifies the download, then tries the replacement, and either
 * ends the run or starts the timer for another attempt. A failed verification ends it at once,
 * while a failed replacement is retried up to MaximumAttempts.
 */
#include "UpdateCopy.h"

#include "ReleaseVersion.h"
#include "UpdateCheck.h"

#include "common/AtomicFile.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
// A process that has ended but was not yet reaped by its parent counts as ended.
bool processRuns(qint64 pid)
{
    // Signal 0 is not delivered; kill then only tests whether the process can be signalled. A pid
    // of 0 means there is nothing to wait for.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The process name stands in parentheses and may itself hold spaces or a ")", so the last one
    // is sought. In "1234 (a) b) Z 1" it is at index 10, and index 12 gives the state Z, a process
    // that has ended. A line without ")" counts as running, which only costs another attempt.
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName < 0 || line.mid(afterName + 2, 1) != "Z";
}

// The name is appended to the program folder and becomes the target of the rename, so it must not
// lead elsewhere, nor name the running update copy or the rename's own source.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..") && name != UpdateFiles::UpdateCopy && name != UpdateFiles::Downloaded;
}
} // namespace

bool UpdateCopy::isRunningAsUpdateCopy()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), -1)
        == UpdateFiles::UpdateCopy;
}

UpdateCopy::Setup UpdateCopy::fromArguments(const QStringList &arguments, const QString &programFolder,
                                            ReleaseVerifier verifier, Prompter &prompter)
{
    Setup setup{programFolder, ReleaseVersion::programFileName(), 0, std::move(verifier), &prompter};
    // value() gives an empty string past the end of the list. A closing "--replace" therefore
    // keeps the default name, and a closing "--after", or one followed by something other than a
    // number, gives pid 0 and no wait.
    const qsizetype replace = arguments.indexOf(QStringLiteral("--replace"));
    if (replace >= 0 && isPlainFileName(arguments.value(replace + 1)))
        setup.programName = arguments.value(replace + 1);
    const qsizetype after = arguments.indexOf(QStringLiteral("--after"));
    if (after >= 0)
        setup.waitForPid = arguments.value(after + 1).toLongLong();
    return setup;
}

int UpdateCopy::run(const QStringList &arguments, ReleaseVerifier verifier, Prompter &prompter)
{
    // A message box closing is not the end of the update copy; its outcome is.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    UpdateCopy updateCopy(fromArguments(arguments, folder, std::move(verifier), prompter));
    int exitCode = 1;
    QObject::connect(&updateCopy, &UpdateCopy::finished, qApp, [&exitCode](bool replaced) {
        exitCode = replaced ? 0 : 1;
        QCoreApplication::exit(exitCode);
    });
    // start only arms the timer, so finished cannot arrive before exec; an exit called earlier
    // would not end the loop.
    updateCopy.start();
    QCoreApplication::exec();
    return exitCode;
}

UpdateCopy::UpdateCopy(Setup setup, QObject *parent) : QObject(parent), m_setup(std::move(setup))
{
    // Single shot, so ticks never overlap however long one takes; tick starts the timer again only
    // when another attempt is due.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &UpdateCopy::tick);
}

void UpdateCopy::start()
{
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_timer.start(TickMs);
}

void UpdateCopy::tick()
{
    const QString downloaded = m_setup.programFolder + UpdateFiles::Downloaded;
    const QString signaturePath = m_setup.programFolder + UpdateFiles::DownloadedSignature;
    QFile signature(signaturePath);
    const QByteArray signatureBytes = signature.open(QIODevice::ReadOnly) ? signature.read(4096) : QByteArray();
    // Repeated at every tick, since the file could have changed between two attempts.
    if (!m_setup.verifier.verifyFile(downloaded, signatureBytes)) {
        QFile::remove(downloaded);
        QFile::remove(signaturePath);
        m_setup.prompter->inform(
            TranslateText(QStringLiteral("The downloaded program failed verification and was not installed")));
        return end(false);
    }

    const QString failure = replaceProgram();
    if (failure.isEmpty()) {
        QFile::remove(signaturePath);
        const QString program = m_setup.programFolder + m_setup.programName;
        if (!QProcess::startDetached(program, {}))
            qCWarning(lcOnline) << "The new program was put in place but could not be started";
        return end(true);
    }
    // With TickMs at 500 the attempts come about 0.5, 1, 1.5 and 3 seconds after start, plus the
    // time the ticks take. The fourth failure gives up and leaves the download and its signature
    // in the folder.
    ++m_attempts;
    qCWarning(lcOnline) << "Update attempt" << m_attempts << "failed:" << failure;
    if (m_attempts >= MaximumAttempts) {
        m_setup.prompter->informOfError(QStringLiteral("Please send us this error: \n") + failure);
        return end(false);
    }
    // The third failure gives the closing program one more second.
    m_timer.start(m_attempts == 3 ? TickMs + 1000 : TickMs);
}

QString UpdateCopy::replaceProgram()
{
    if (processRuns(m_setup.waitForPid))
        return QStringLiteral("The program being replaced is still running");
    // Source and target are in the same folder, so the rename stays within one directory and needs
    // no copying.
    const QByteArray from = QFile::encodeName(m_setup.programFolder + UpdateFiles::Downloaded);
    const QByteArray to = QFile::encodeName(m_setup.programFolder + m_setup.programName);
    // rename() replaces the old program in one step; a kill before or after it leaves a
    // whole program in the folder.
    if (std::rename(from.constData(), to.constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    syncFolder(m_setup.programFolder);
    return {};
}

void UpdateCopy::end(bool replaced)
{
    QGuiApplication::restoreOverrideCursor();
    // A running executable's file may go on Linux: the update copy leaves nothing behind.
    const QString self = m_setup.programFolder + UpdateFiles::UpdateCopy;
    // Compares whole paths, so the file is removed only when this very process runs from it.
    if (QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget() == QFileInfo(self).absoluteFilePath())
        QFile::remove(self);
    emit finished(replaced);
}
