#include "CliRequestHandler.h"
#include "HistorySession.h"
#include "LinuxDesktopServices.h"
#include "MessageBoxPrompter.h"
#include "SessionEnd.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "TfrmMain.h"

#include "BuildConfig.h"
#include "common/EmbeddedBrowserSetup.h"
#include "common/LogFile.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "online/update/ReleaseVerifier.h"
#include "online/update/UpdateCopy.h"
#include "online/crash/CrashReporter.h"
#include "online/crash/FatalSignalReport.h"
#include "online/crash/InputQueryDialog.h"
#include "online/crash/ReportingApplication.h"
#include "online/mail/SmtpMailSender.h"
#include "store/ContainerPrefetch.h"
#include "store/DataFolders.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <cfenv>
#include <cstdio>
#include <exception>

namespace {
int showFatalError(const QString &message)
{
    // Standard error only: the message may name an item's file, which the log never does.
    std::fputs(qPrintable(message + QLatin1Char('\n')), stderr);
    MessageBoxPrompter().informOfError(message);
    return 1;
}
} // namespace

int main(int argc, char **argv)
{
    // Float arithmetic yields infinities and NaNs instead of trapping.
    fedisableexcept(FE_ALL_EXCEPT);
    // A fatal signal leaves a report that the next start offers to send.
    FatalSignalReport::install(FatalSignalReport::defaultPath());
    // Failures the program gets over are logged; the log keeps them beyond standard error.
    LogFile log(LogFile::defaultPath());
    const LogFileHandler logging(log);

    // Started as the update copy: none of the program's start-up, only the update.
    if (UpdateCopy::isRunningAsUpdateCopy()) {
        QApplication app(argc, argv);
        MessageBoxPrompter prompter;
        return UpdateCopy::run(QApplication::arguments(), ReleaseVerifier::publisher(), prompter);
    }

    // The history is read while the toolkit starts.
    ContainerPrefetch prefetch(
        DataFolders::local(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()).containerFile());

    PrepareEmbeddedBrowser();
    ReportingApplication app(argc, argv);
    // Errors that escape an event handler are offered as a bug report; the program goes on.
    DialogInputQuery crashQuestion;
    MessageBoxPrompter crashMessages;
    CrashReporter crashReporter(crashQuestion, crashMessages);
    SmtpMailSender crashMail;
    crashReporter.setFallbackFolder(QFileInfo(LogFile::defaultPath()).absolutePath());
    app.setErrorHandler([&crashReporter](const BugReport &report) { crashReporter.report(report); });
    QApplication::setApplicationName(QLatin1String(BuildConfig::ProgramName));
    QApplication::setApplicationVersion(QLatin1String(BuildConfig::Version));
    QApplication::setQuitOnLastWindowClosed(false);

    const QString programFolder = QApplication::applicationDirPath();
    SingleInstance instance(DataFolders::local(programFolder).localDataFolder);
    if (!instance.claim()) {
        instance.askRunningInstanceToShow();
        MessageBoxPrompter().inform(TranslateText(QStringLiteral("Tucklo is already running.")));
        return 0;
    }

    try {
        const std::unique_ptr<LinuxDesktopServices> desktop = makeLinuxDesktopServices();
        const DesktopServices services = desktop->services();
        HistorySession session(programFolder, services);
        session.setContainerPrefetch(&prefetch);
        TfrmMain window(session, services);
        if (!window.createdSuccessfully())
            return 1;

        crashReporter.attachSettings(
            session.settings(), [&session] { return session.saveSettings(); },
            [&session] { return session.folders().settingsFolder; });
        crashReporter.setMailSender(&crashMail, [&session] { return MailAccount::fromSettings(session.settings()); });
        const auto sessionGoes = qScopeGuard([&crashReporter] {
            crashReporter.detachSettings();
            crashReporter.setMailSender(nullptr, {});
        });

        QObject::connect(&instance, &SingleInstance::showRequested, &window, &TfrmMain::bringToFront);
        CliRequestHandler cliRequests(session);
        cliRequests.setQuickMenuOpener([&window] { window.showQuickMenu(); });
        instance.setRequestHandler([&cliRequests](const QJsonObject &request) { return cliRequests.handle(request); });
        // tucklo-cli reaches the program by the data folder it reads: a working folder too.
        const auto answerForWorkingFolder = [&instance, &session] {
            const DataFolders &folders = session.folders();
            instance.answerAlsoFor(folders.dataFolder == folders.localDataFolder ? QString() : folders.dataFolder);
        };
        QObject::connect(&session, &HistorySession::itemsLoaded, &instance, answerForWorkingFolder);
        answerForWorkingFolder();
        TerminationSignals terminationSignals;
        ConnectSessionEnd(app, terminationSignals, window);

        window.openWizardIfWanted();
        if (window.startsMinimized())
            window.showMinimized();
        else
            window.show();
        QTimer::singleShot(0, &window, [&crashReporter] {
            FatalSignalReport::offerPending(FatalSignalReport::defaultPath(), crashReporter);
        });
        return app.exec();
    } catch (const TuckloError &error) {
        return showFatalError(error.message());
    } catch (const std::exception &error) {
        return showFatalError(QString::fromLocal8Bit(error.what()));
    }
}
