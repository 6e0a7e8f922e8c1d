/*
 * Leads the update requests from start-up, the menu and the settings dialog through one shared
 * UpdateCheck, which serves a single request at a time. The first two ask the server, put the
 * question to the user and only then download; the dialog downloads at once. Results come back
 * through finished, which run ties to one callback per request.
 */
#include "UpdateCommands.h"

#include "common/Translate.h"
#include "platform/Prompter.h"

UpdateCommands::UpdateCommands(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_check(m_parts.check)
{
}

void UpdateCommands::run(UpdateCheck::Mode mode, std::function<void(bool)> then)
{
    if (m_check.isRunning())
        return;
    // The connection serves one run and is cut before then is called, because then may start the
    // download through run again and must not be called for that result too. The handle is shared
    // since connect returns it only after the lambda has captured it.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&m_check, &UpdateCheck::finished, this, [connection, then = std::move(then)](bool result) {
        disconnect(*connection);
        then(result);
    });
    m_check.start(mode);
}

QString UpdateCommands::downloadingText() const
{
    return TranslateText(QStringLiteral("Please wait, downloading new version")) + QStringLiteral("...");
}

void UpdateCommands::askAndDownload(std::function<void()> beforeDownload, std::function<void()> afterwards)
{
    const QString question = TranslateText(QStringLiteral("There is a newer version, download now")) + QLatin1Char('?');
    if (m_parts.check.prompter->ask(question, {Prompter::Button::Yes, Prompter::Button::No}) == Prompter::Button::No)
        return afterwards();
    beforeDownload();
    m_parts.showStatus(downloadingText());
    // afterwards comes before closeForUpdate, so the caller's clean-up is done when the program is
    // told to close.
    run(UpdateCheck::Mode::Download, [this, afterwards = std::move(afterwards)](bool started) {
        if (!started)
            m_parts.showStatus(QString());
        afterwards();
        if (started)
            emit closeForUpdate();
    });
}

void UpdateCommands::checkAtStartup(bool wanted)
{
    // Tested before the status line is touched, so a running check keeps its text.
    if (!wanted || m_check.isRunning() || !m_parts.isConnected())
        return;
    m_parts.showStatus(TranslateText(QStringLiteral("Checking for new version")) + QStringLiteral("..."));
    const auto clearStatus = [this] { m_parts.showStatus(QString()); };
    run(UpdateCheck::Mode::CheckOnly, [this, clearStatus](bool newer) {
        if (!newer)
            return clearStatus();
        askAndDownload([] {}, clearStatus);
    });
}

void UpdateCommands::checkFromMenu(const std::function<void()> &restoreWindow)
{
    if (m_check.isRunning())
        return;
    if (!m_parts.isConnected()) {
        m_parts.showStatus(TranslateText(QStringLiteral("You are not connected to the internet")));
        return;
    }
    run(UpdateCheck::Mode::CheckOnly, [this, restoreWindow](bool newer) {
        if (!newer) {
            m_parts.showStatus(TranslateText(QStringLiteral("You are using the most up-to-date version")));
            return;
        }
        askAndDownload(restoreWindow, [] {});
    });
}

void UpdateCommands::checkFromDialog(const std::function<void(bool)> &done)
{
    // Answered here because run would return without calling done, and the dialog would get no
    // outcome.
    if (m_check.isRunning())
        return done(false);
    run(UpdateCheck::Mode::Download, [this, done](bool started) {
        done(started);
        if (started)
            emit closeForUpdate();
    });
}
