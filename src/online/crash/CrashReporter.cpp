/*
 * Offers each distinct error to the user once and mails the report, or saves it to a file when
 * mailing is not possible. A report passes from the duplicate check to the question for an
 * address, then to the stored settings and the mail sender. Each failure on the way to the mail
 * server ends in the same fallback, which writes the file and informs the user. Sender and
 * settings are attached from outside and may be absent, so each step copes without them.
 */
#include "CrashReporter.h"

#include "InputQuery.h"

#include "BuildConfig.h"
#include "capture/Recognition.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "platform/Prompter.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTemporaryDir>

#include <memory>

namespace {
const QString ReportFileName = QStringLiteral("bugreport.txt");

QString questionText()
{
    return TranslateText(QStringLiteral("Oops, an error occured. Do you want to send us the bug report"))
        + QStringLiteral("?\r\n") + TranslateText(QStringLiteral("Please enter your email so we can contact you"));
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
// short write leaves an earlier report intact.
bool writeReport(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
} // namespace

CrashReporter::CrashReporter(InputQuery &query, Prompter &prompter, QObject *parent)
    : QObject(parent), m_query(query), m_prompter(prompter), m_reportAddress(QLatin1String(BuildConfig::ReportEmail))
{
}

CrashReporter::~CrashReporter()
{
    hideProgress();
}

// The account is a function, not a value, so each report uses the account as it is when sent.
void CrashReporter::setMailSender(MailSender *sender, std::function<MailAccount()> account)
{
    m_sender = sender;
    m_account = std::move(account);
}

// Only the address of the store is kept, so detachSettings must be called before the store is
// destroyed.
void CrashReporter::attachSettings(SettingsStore &settings, std::function<bool()> saveSettings,
                                   std::function<QString()> settingsFolder)
{
    m_settings = &settings;
    m_saveSettings = std::move(saveSettings);
    m_settingsFolder = std::move(settingsFolder);
}

// Reports still work afterwards: the question starts with an empty address, nothing is stored, and
// files go to the fallback folder.
void CrashReporter::detachSettings()
{
    m_settings = nullptr;
    m_saveSettings = nullptr;
    m_settingsFolder = nullptr;
}

// With no folder at all the result is the bare file name, relative to the current directory.
QString CrashReporter::savedReportPath() const
{
    QString folder = m_settingsFolder ? m_settingsFolder() : m_fallbackFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + ReportFileName;
}

void CrashReporter::report(const BugReport &report)
{
    // An error repeating from a timer or a paint would ask again and again.
    if (m_reportedErrors.contains(report.error))
        return;
    // Recorded before the check below, so an error that arrives during another question is not
    // offered later either. The key is the error text alone; the same text with a different
    // backtrace counts as a repeat.
    m_reportedErrors.insert(report.error);
    qCWarning(lcOnline) << "Unhandled error:" << report.error;
    if (m_asking) {
        qCWarning(lcOnline) << "The error came up while another one was asked about and is not offered";
        return;
    }
    m_asking = true;
    const std::optional<QString> address = askForAddress();
    m_asking = false;
    if (!address)
        return;
    keepAddress(*address);
    send(BugReportText(report, *address));
}

// Repeats until the address is acceptable or the user cancels, which gives nullopt. A refused
// entry is offered again for correction.
std::optional<QString> CrashReporter::askForAddress()
{
    QString address = m_settings ? m_settings->read(SettingKeys::Email) : QString();
    for (;;) {
        const std::optional<QString> entered = m_query.ask(QStringLiteral("Tucklo"), questionText(), address);
        if (!entered)
            return std::nullopt;
        address = *entered;
        if (IsEmailAddress(address))
            return address;
    }
}

void CrashReporter::keepAddress(const QString &address)
{
    if (!m_settings)
        return;
    m_settings->writeString(SettingSections::Email, QStringLiteral("email"), address);
    if (m_saveSettings)
        m_saveSettings();
}

void CrashReporter::send(const QString &reportText)
{
    const MailAccount account = m_sender && m_account ? m_account() : MailAccount();
    if (!m_sender || !account.isComplete()) {
        sendingFailed(reportText);
        return;
    }
    // The mail names the attachment after its file.
    auto attachmentFolder = std::make_shared<QTemporaryDir>();
    const QString attachment = attachmentFolder->filePath(ReportFileName);
    if (!attachmentFolder->isValid() || !writeReport(attachment, reportText)) {
        qCWarning(lcOnline) << "Cannot write the bug report to attach it in" << attachmentFolder->path();
        sendingFailed(reportText);
        return;
    }
    MailMessage message;
    message.subject = QStringLiteral("bug report");
    message.senderText = account.senderText();
    message.recipients = {m_reportAddress};
    message.body = QStringLiteral("please find the bug report attached");
    message.attachmentPath = attachment;
    // Counts the sendings under way, since they can overlap: with two, the first answer lowers 2
    // to 1 and leaves the progress window open, the second reaches 0 and closes it. It is raised
    // before send so that even an immediate answer finds it right.
    ++m_sending;
    showProgress();
    m_sender->send(account, message, this, [this, reportText, attachmentFolder](const MailOutcome &outcome) {
        if (--m_sending == 0)
            hideProgress();
        if (outcome.result != MailOutcome::Result::Sent) {
            qCWarning(lcOnline) << "Sending a bug report failed:" << int(outcome.result);
            sendingFailed(reportText);
        }
    });
}

// The user gets the same message whether or not the file could be saved; a failed save shows only
// in the log.
void CrashReporter::sendingFailed(const QString &reportText)
{
    const QString path = savedReportPath();
    if (!writeReport(path, reportText))
        qCWarning(lcOnline) << "Cannot save the bug report as" << path;
    m_prompter.inform(TranslateText(QStringLiteral("Sorry, sending the bug report didn't work.")));
}

void CrashReporter::showProgress()
{
    if (m_progress)
        return;
    const QString title = TranslateText(QStringLiteral("Sending bug report..."));
    // The range 0 to 0 shows a busy bar without a percentage, and the null label leaves out the
    // cancel button.
    m_progress = new QProgressDialog(title, QString(), 0, 0);
    m_progress->setObjectName(QStringLiteral("BugReportProgress"));
    m_progress->setWindowTitle(title);
    m_progress->setAccessibleName(title);
    m_progress->setWindowModality(Qt::NonModal);
    // Without this the dialog would wait for its default delay before appearing.
    m_progress->setMinimumDuration(0);
    // The dialog has no parent to delete it, so closing must free it.
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress->show();
}

void CrashReporter::hideProgress()
{
    if (m_progress)
        m_progress->close();
}
