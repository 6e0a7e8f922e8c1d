#pragma once

#include "BoundedDownload.h"
#include "ReleaseVerifier.h"

#include <QBuffer>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class Prompter;
class QSaveFile;

// The files of an update in the program folder (the folder of the running executable).
namespace UpdateFiles {
inline const QString Downloaded = QStringLiteral("newversion");
inline const QString DownloadedSignature = QStringLiteral("newversion.sig");
inline const QString UpdateCopy = QStringLiteral("acu");
} // namespace UpdateFiles

// Asks the vendor's server whether a newer release exists and, when asked to, downloads
// it, verifies it and starts the update copy that puts it in place of the program.
// Everything runs in the background with the busy cursor shown; finished tells the
// outcome: with CheckOnly, whether a newer release exists; with Download, whether the
// update copy was started (the caller then closes the program without its exit question).
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    enum class Mode { CheckOnly, Download };

    struct Limits
    {
        DownloadLimits versionFile{20000, 30000, 4096};
        DownloadLimits program{20000, 600000, 256 * 1024 * 1024};
        DownloadLimits signature{20000, 30000, 4096};
    };
    // Starts the update copy; false with the reason when it could not be started.
    using Starter = std::function<bool(const QString &program, const QStringList &arguments, QString *failure)>;

    struct Setup
    {
        QUrl serverUrl;      // "version.txt" and the platform's program path are below it
        QString programFile; // the running executable, the file the update replaces
        ReleaseVerifier verifier;
        Prompter *prompter;
        Limits limits = {};
        Starter startUpdateCopy = {}; // a detached process when not set
        qint64 programPid = 0;        // the update copy waits for it to end; 0: this process
    };

    // The vendor's server: TUCKLO_SERVER_URL from the environment, or the build's.
    static QUrl defaultServerUrl();

    explicit UpdateCheck(Setup setup, QObject *parent = nullptr);
    ~UpdateCheck() override;

    // Ignored while a check runs.
    void start(Mode mode);
    bool isRunning() const { return m_running; }

signals:
    void finished(bool result);

private:
    // Fetches a small file (the version file, a signature) into m_smallBody, then calls arrived.
    void fetchSmall(const QString &path, const DownloadLimits &limits, const char *failureText,
                    void (UpdateCheck::*arrived)(bool answered));
    void versionArrived(bool answered);
    void downloadProgram();
    void programArrived(bool answered, const QString &failure);
    void signatureArrived(bool answered);
    void installUpdateCopy();
    void failWithError(const QString &reason);
    void finish(bool result);

    Setup m_setup;
    Mode m_mode = Mode::CheckOnly;
    bool m_running = false;
    std::unique_ptr<QNetworkAccessManager> m_network;
    BoundedDownload *m_download;
    QBuffer m_smallBody;
    std::unique_ptr<QSaveFile> m_programBody;
};
