/*
 * Looks for a newer release and, in download mode, fetches it, verifies it and starts a copy of it
 * that replaces this program. Each step starts a download on the shared m_download and names the
 * method that continues when it finishes: version file, program, signature, then
 * installUpdateCopy(). The small files go through m_smallBody, so each must be read before the
 * next fetch. A run ends in finish(), directly or through failWithError().
 */
#include "UpdateCheck.h"

#include "ReleaseVersion.h"

#include "BuildConfig.h"
#include "common/FileSizes.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSaveFile>

#include <unistd.h>

namespace {
QString folderOf(const QString &file)
{
    // The trailing "/" lets callers append a file name directly.
    return QFileInfo(file).absolutePath() + QLatin1Char('/');
}

// Only a copy the user may replace updates itself: a portable or per-user install.
bool userMayReplace(const QString &folder)
{
    // Replacing a file means creating and renaming entries, which needs write and search
    // permission on the folder, not on the file.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// The default for Setup::startUpdateCopy. The failure text is written only when the start fails.
bool startDetached(const QString &program, const QStringList &arguments, QString *failure)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    *failure = process.errorString();
    return false;
}

// 512 bytes or less round to 0 kilobytes: an error page or a cut-off file, not a program.
bool holdsAProgram(const QString &path)
{
    return FileSizeKB(path) > 0;
}

QString verificationFailureText()
{
    return TranslateText(QStringLiteral("The downloaded program failed verification and was not installed"));
}
} // namespace

QUrl UpdateCheck::defaultServerUrl()
{
    const QString fromEnvironment = qEnvironmentVariable("TUCKLO_SERVER_URL");
    return QUrl(fromEnvironment.isEmpty() ? QString::fromUtf8(BuildConfig::ServerUrl) : fromEnvironment);
}

UpdateCheck::UpdateCheck(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_network(std::make_unique<QNetworkAccessManager>()),
      m_download(new BoundedDownload(*m_network, this))
{
    if (!m_setup.startUpdateCopy)
        m_setup.startUpdateCopy = startDetached;
    // A pid of 0 means that the caller gave none.
    if (m_setup.programPid == 0)
        m_setup.programPid = QCoreApplication::applicationPid();
}

UpdateCheck::~UpdateCheck()
{
    // Left to QObject, this child would be deleted after the members, and its destructor would
    // abort a reply whose manager is already gone.
    delete m_download; // before the network it uses
    // Takes back the busy cursor of a run that never reached finish().
    if (m_running)
        QGuiApplication::restoreOverrideCursor();
}

void UpdateCheck::start(Mode mode)
{
    // A second call during a run is ignored and gets no finished signal of its own.
    if (m_running)
        return;
    m_running = true;
    m_mode = mode;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    fetchSmall(QStringLiteral("version.txt"), m_setup.limits.versionFile,
               "No version file from the server:", &UpdateCheck::versionArrived);
}

void UpdateCheck::fetchSmall(const QString &path, const DownloadLimits &limits, const char *failureText,
                             void (UpdateCheck::*arrived)(bool answered))
{
    // QBuffer ignores setData() while open, so it is closed before the previous content is
    // dropped.
    m_smallBody.close();
    m_smallBody.setData(QByteArray());
    m_smallBody.open(QIODevice::WriteOnly);
    // Removes the previous step's handler; otherwise versionArrived would run again when the
    // signature arrives.
    disconnect(m_download, nullptr, this, nullptr);
    connect(m_download, &BoundedDownload::finished, this,
            [this, failureText, arrived](bool answered, const QString &failure) {
                if (!answered)
                    qCWarning(lcOnline) << failureText << failure;
                (this->*arrived)(answered);
            });
    m_download->start(m_setup.serverUrl.resolved(QUrl(path)), m_smallBody, limits);
}

void UpdateCheck::versionArrived(bool answered)
{
    if (!answered)
        return finish(false);
    // An unreadable version file parses as -1, which is never above the current number, so it
    // leads to no download.
    const int offered = ReleaseVersion::parse(m_smallBody.data());
    if (offered <= ReleaseVersion::current()) {
        if (m_mode == Mode::Download)
            m_setup.prompter->inform(TranslateText(QStringLiteral("You are using the most up-to-date version")));
        return finish(false);
    }
    // In this mode true means that a newer version exists; nothing is downloaded.
    if (m_mode == Mode::CheckOnly)
        return finish(true);
    downloadProgram();
}

void UpdateCheck::downloadProgram()
{
    const QString folder = folderOf(m_setup.programFile);
    if (!userMayReplace(folder)) {
        qCInfo(lcOnline) << "The program folder is not writable; the update is left to the user";
        m_setup.prompter->inform(
            TranslateText(QStringLiteral("A newer version is available. This copy of Tucklo cannot replace itself; "
                                         "please download the new release from"))
            + QLatin1Char(' ') + QString::fromUtf8(BuildConfig::SiteUrl));
        return finish(false);
    }
    // Written under a temporary name, renamed to "newversion" once the whole body is in.
    m_programBody = std::make_unique<QSaveFile>(folder + UpdateFiles::Downloaded);
    if (!m_programBody->open(QIODevice::WriteOnly))
        return failWithError(m_programBody->errorString());
    // The version step's handler is still connected and must not see the program's end.
    disconnect(m_download, nullptr, this, nullptr);
    connect(m_download, &BoundedDownload::finished, this, &UpdateCheck::programArrived);
    m_download->start(
        m_setup.serverUrl.resolved(QUrl(ReleaseVersion::platformFolder() + ReleaseVersion::programFileName())),
        *m_programBody, m_setup.limits.program);
}

void UpdateCheck::programArrived(bool answered, const QString &failure)
{
    // Moved out of the member, so the file is closed and released on every return, and the next
    // run starts without one.
    const std::unique_ptr<QSaveFile> body = std::move(m_programBody);
    if (!answered) {
        qCWarning(lcOnline) << "The new program did not arrive:" << failure;
        body->cancelWriting();
        return finish(false);
    }
    // Until this succeeds, an older "newversion" stays as it was.
    if (!body->commit()) {
        qCWarning(lcOnline) << "The new program could not be saved:" << body->errorString();
        return finish(false);
    }
    const QString downloaded = folderOf(m_setup.programFile) + UpdateFiles::Downloaded;
    // An error status with its body also counts as answered, so a short error page can get this
    // far.
    if (!holdsAProgram(downloaded)) {
        qCWarning(lcOnline) << "The server's new program is empty or too small to be one";
        return finish(false);
    }
    fetchSmall(ReleaseVersion::platformFolder() + ReleaseVersion::programFileName() + QStringLiteral(".sig"),
               m_setup.limits.signature, "No signature for the new program:", &UpdateCheck::signatureArrived);
}

void UpdateCheck::signatureArrived(bool answered)
{
    const QString folder = folderOf(m_setup.programFile);
    const QString downloaded = folder + UpdateFiles::Downloaded;
    // Without an answer the signature is empty, which verifyFile() refuses, so a missing signature
    // is handled like a wrong one.
    const QByteArray signature = answered ? m_smallBody.data() : QByteArray();
    if (!m_setup.verifier.verifyFile(downloaded, signature)) {
        if (!QFile::remove(downloaded))
            qCWarning(lcOnline) << "The unverified download could not be deleted";
        m_setup.prompter->inform(verificationFailureText());
        return finish(false);
    }
    // The update copy verifies the file again before it moves it into place.
    QSaveFile signatureFile(folder + UpdateFiles::DownloadedSignature);
    // The conditions stop at the first failure, and errorString() then describes that step.
    if (!signatureFile.open(QIODevice::WriteOnly) || signatureFile.write(signature) != signature.size()
        || !signatureFile.commit())
        return failWithError(signatureFile.errorString());
    installUpdateCopy();
}

void UpdateCheck::installUpdateCopy()
{
    const QString folder = folderOf(m_setup.programFile);
    const QString downloaded = folder + UpdateFiles::Downloaded;
    const QString updateCopy = folder + UpdateFiles::UpdateCopy;
    QFile program(downloaded);
    // Added to the permissions the file already has, and set before copying, so that the copy is
    // executable too.
    if (!program.setPermissions(program.permissions() | QFile::ExeOwner | QFile::ReadOwner | QFile::ExeGroup
                                | QFile::ExeOther))
        return failWithError(program.errorString());
    // QFile::copy() does not overwrite, so a copy left from an earlier update has to go first.
    if (QFileInfo::exists(updateCopy) && !QFile::remove(updateCopy))
        return failWithError(QStringLiteral("cannot remove the old update copy"));
    if (!program.copy(updateCopy))
        return failWithError(program.errorString());
    // The size is checked again on the copy, the file that is about to be run.
    if (!holdsAProgram(updateCopy))
        return finish(false);
    // The update copy learns which file it replaces and which process to wait for.
    const QStringList arguments{QStringLiteral("--replace"), QFileInfo(m_setup.programFile).fileName(),
                                QStringLiteral("--after"), QString::number(m_setup.programPid)};
    QString failure;
    if (!m_setup.startUpdateCopy(updateCopy, arguments, &failure))
        return failWithError(failure);
    qCInfo(lcOnline) << "The update copy was started";
    // In download mode true means that the update copy was started, not that the program has been
    // replaced.
    finish(true);
}

// Logs the reason, shows it to the user and ends the run, so callers must return straight after
// it.
void UpdateCheck::failWithError(const QString &reason)
{
    qCWarning(lcOnline) << "Update failed:" << reason;
    m_setup.prompter->inform(TranslateText(QStringLiteral(
                                 "Error updating: Delete the files acu and newversion in the program folder and try "
                                 "again\nIf the problem persists, please contact us\n"))
                             + reason);
    finish(false);
}

void UpdateCheck::finish(bool result)
{
    // Cleared before the signal, so that a receiver may start another run.
    m_running = false;
    // Undoes the one setOverrideCursor() of start(); Qt keeps these cursors on a stack, so the
    // calls must stay paired.
    QGuiApplication::restoreOverrideCursor();
    emit finished(result);
}
