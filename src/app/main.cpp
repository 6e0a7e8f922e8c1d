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
#include "store/ContainerPrefetch.h"
#include "store/DataFolders.h"

#include <QApplication>
#include <QFileInfo>

#include <cfenv>
#include <cstdio>
#include <exception>

namespace {
// Replaced by the crash reporter once it exists; until then an unhandled failure ends
// the program with its message shown.
void installCrashReportHandler() {}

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
    installCrashReportHandler();
    // Failures the program gets over are logged; the log keeps them beyond standard error.
    LogFile log(LogFile::defaultPath());
    const LogFileHandler logging(log);

    // The history is read while the toolkit starts.
    ContainerPrefetch prefetch(
        DataFolders::local(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()).containerFile());

    PrepareEmbeddedBrowser();
    QApplication app(argc, argv);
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

        if (window.startsMinimized())
            window.showMinimized();
        else
            window.show();
        return app.exec();
    } catch (const TuckloError &error) {
        return showFatalError(error.message());
    } catch (const std::exception &error) {
        return showFatalError(QString::fromLocal8Bit(error.what()));
    }
}
