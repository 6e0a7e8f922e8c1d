/*
 * Sends mail through an entry point resolved from a separately loaded module. send starts a worker
 * thread, which calls sendNow; that loads the module on first use and runs the whole exchange. The
 * result returns through a shared outcome once the thread has finished.
 */
#include "SmtpMailSender.h"

#include "MailEngine.h"
#include "common/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QThread>

#include <mutex>

namespace {

struct EngineState
{
    QString chosenFile;
    std::once_flag tried;
    MailEngine::Exchange exchange = nullptr;
};

EngineState &engine()
{
    static EngineState state;
    return state;
}

QString engineFile()
{
    if (!engine().chosenFile.isEmpty())
        return engine().chosenFile;
    return QDir::cleanPath(
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral(TUCKLO_MAIL_MODULE_FOLDER "/") + QLatin1String(MailEngine::FileName)));
}

// The mail library comes with its module at the first mail, never with the program.
MailEngine::Exchange loadedExchange()
{
    EngineState &state = engine();
    // Sends may arrive here on several threads at once: the first one loads while the others wait.
    // A failed load is not tried again, so later calls get null for the rest of the run.
    std::call_once(state.tried, [&state] {
        // The library stays loaded for the rest of the run.
        QLibrary library(engineFile());
        state.exchange = reinterpret_cast<MailEngine::Exchange>(library.resolve(MailEngine::EntryPoint));
        if (!state.exchange)
            qCWarning(lcOnline).noquote() << "The mail module could not be loaded:" << library.errorString();
    });
    return state.exchange;
}

} // namespace

MailOutcome SmtpMailSender::sendNow(const MailAccount &account, const MailMessage &message, const Options &options)
{
    if (const MailEngine::Exchange exchange = loadedExchange())
        return exchange(account, message, options);
    MailOutcome outcome;
    // A missing module is reported as an ordinary outcome, so callers need no separate error path.
    outcome.result = MailOutcome::Result::Refused;
    outcome.serverReply = QObject::tr("The mail module of this installation is missing or damaged");
    return outcome;
}

void SmtpMailSender::send(const MailAccount &account, const MailMessage &message, QObject *context,
                          std::function<void(const MailOutcome &)> done)
{
    // The worker fills the outcome and the receiver reads it only after finished, so it needs no
    // lock. The lambda copies its inputs and not the sender, because the caller's references may
    // be gone before the thread runs.
    auto outcome = std::make_shared<MailOutcome>();
    QThread *worker = QThread::create(
        [account, message, options = m_options, outcome] { *outcome = sendNow(account, message, options); });
    // The receiver drops the call once `context` is gone.
    QObject::connect(worker, &QThread::finished, context, [outcome, done = std::move(done)] { done(*outcome); });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}
