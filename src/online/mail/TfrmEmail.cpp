/*
 * Lets the user write a mail and send it in the background. sendClicked checks the fields and
 * builds the message, startSending hands it to the sender, and sendingEnded shows the outcome or,
 * after the user trusts a certificate, starts the same message again. Two flags decide whether
 * Send can be pressed: m_sendEnabled holds what UpdateSendState found about the account, m_sending
 * marks a mail under way. The wait cursor is set and restored in step with m_sending.
 */
#include "TfrmEmail.h"

#include "MailSettings.h"
#include "capture/Recognition.h"
#include "common/CommaText.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "common/UserNotices.h"
#include "online/TlsSupport.h"
#include "platform/Prompter.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Hands back the control it was given, with its own type, so that creating, naming and storing it
// fit in one expression.
template <typename Control>
Control *named(Control *control, const char *objectName, const QString &accessibleName)
{
    control->setObjectName(QLatin1String(objectName));
    control->setAccessibleName(accessibleName);
    return control;
}

QString translated(const char *text)
{
    return TranslateText(QString::fromLatin1(text));
}

} // namespace

// The form is made without a parent, so it belongs to the caller until it is placed in another
// widget. The fields exist once the constructor returns, which is why the address and the send
// state are set afterwards.
TfrmEmail *TfrmEmail::CreateEmail(Parts parts, const QString &email, bool enabled)
{
    auto *form = new TfrmEmail(std::move(parts));
    form->m_to->setText(email);
    form->UpdateSendState(enabled);
    return form;
}

TfrmEmail::TfrmEmail(Parts parts, QWidget *parent) : QWidget(parent), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("frmEmail"));
    setAccessibleName(translated("Email"));
    setWindowFlag(Qt::FramelessWindowHint);
    buildForm();
}

TfrmEmail::~TfrmEmail()
{
    // The override cursor belongs to the whole application and would stay a wait cursor after this
    // form is gone. sendingEnded cannot restore it, because the sender drops the callback when its
    // context, this form, is destroyed.
    if (m_sending) { // the answer will not come to this form any more
        QApplication::restoreOverrideCursor();
        qCInfo(lcOnline) << "The e-mail form closed while its mail was being sent; the outcome goes untold";
    }
}

void TfrmEmail::buildForm()
{
    const QString from = translated("From:");
    const QString to = translated("To:");
    const QString subject = translated("Subject:");
    const QString attach = translated("Attach:");
    const QString message = translated("Message:");

    m_from = named(new QLineEdit, "txtFrom", from);
    m_from->setReadOnly(true);
    m_to = named(new QLineEdit, "txtTo", to);
    m_subject = named(new QLineEdit, "txtSubject", subject);
    m_attachment = named(new QLineEdit, "beAttachment", attach);
    m_attachment->setReadOnly(true);
    // The attachment field is read-only, so a click in it is free to open the file chooser; see
    // eventFilter.
    m_attachment->installEventFilter(this);
    m_browse = named(new QToolButton, "beAttachmentButton", translated("Choose a file to attach"));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setFocusPolicy(Qt::StrongFocus);
    m_message = named(new QPlainTextEdit, "mMessage", message);
    // Otherwise Tab would insert a tab character, and keyboard users could not leave the message
    // field with it.
    m_message->setTabChangesFocus(true);
    m_send = named(new QPushButton(translated("Send")), "btnSend", translated("Send"));

    const QString missing = translated("Email settings are missing");
    // A button that looks like a link: a click or Space opens the settings.
    m_noEmail = named(new QPushButton(missing), "lblNoEmail", missing);
    m_noEmail->setFlat(true);
    m_noEmail->setStyleSheet(QStringLiteral("QPushButton { color: blue; font-weight: bold; text-decoration: underline;"
                                            " border: none; text-align: left; }"
                                            "QPushButton:focus { outline: 1px dotted blue; }"));
    m_noEmail->setCursor(Qt::PointingHandCursor);

    auto *attachRow = new QHBoxLayout;
    attachRow->setContentsMargins(0, 0, 0, 0);
    attachRow->addWidget(m_attachment, 1);
    attachRow->addWidget(m_browse);

    auto *form = new QFormLayout;
    // A row can show a layout while its label still points to one control: for the attachment the
    // row holds the edit and the browse button, and the buddy is the edit.
    auto addRow = [form](const QString &caption, QWidget *buddy, QLayout *row = nullptr) {
        auto *label = new QLabel(caption);
        label->setBuddy(buddy);
        if (row)
            form->addRow(label, row);
        else
            form->addRow(label, buddy);
    };
    addRow(from, m_from);
    addRow(to, m_to);
    addRow(subject, m_subject);
    addRow(attach, m_attachment, attachRow);
    addRow(message, m_message);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_noEmail);
    buttons->addStretch(1);
    buttons->addWidget(m_send);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);

    // Tab order can only be set between widgets of one window, so this follows the layouts, which
    // have made the controls children of this form.
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_subject);
    setTabOrder(m_subject, m_attachment);
    setTabOrder(m_attachment, m_browse);
    setTabOrder(m_browse, m_message);
    setTabOrder(m_message, m_send);
    setTabOrder(m_send, m_noEmail);

    connect(m_browse, &QToolButton::clicked, this, &TfrmEmail::chooseAttachment);
    connect(m_noEmail, &QPushButton::clicked, this, &TfrmEmail::openSettings);
    connect(m_send, &QPushButton::clicked, this, &TfrmEmail::sendClicked);
}

bool TfrmEmail::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of the left button and swallows that event; other events take their
    // normal way.
    if (watched == m_attachment && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        chooseAttachment();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmEmail::UpdateSendState(bool enabled)
{
    // The sender line is read again from the settings on each call, so it follows a change made in
    // them.
    m_from->setText(MailAccount::fromSettings(m_parts.settings).senderText());
    // EnableSSL is asked only when the account is usable, and a false answer from it turns sending
    // off as well.
    if (enabled)
        enabled = EnableSSL();
    // Kept apart from the button's own state, so that a call during a send does not enable the
    // button early and sendingEnded knows what to go back to.
    m_sendEnabled = enabled;
    m_send->setEnabled(enabled && !m_sending);
    m_noEmail->setVisible(!enabled);
}

void TfrmEmail::chooseAttachment()
{
    const QString start = m_attachment->text();
    // The supplied hook takes the place of the file dialog when there is one. An empty answer, as
    // from a cancelled dialog, keeps the earlier attachment.
    const QString chosen = m_parts.chooseAttachment ? m_parts.chooseAttachment(start)
                                                    : QFileDialog::getOpenFileName(this, translated("Attach:"), start);
    if (!chosen.isEmpty())
        m_attachment->setText(chosen);
}

void TfrmEmail::openSettings()
{
    if (m_parts.openEmailSettings)
        m_parts.openEmailSettings();
    // The account is read after the hook has returned, so changes written by then decide whether
    // Send becomes available.
    UpdateSendState(MailAccount::fromSettings(m_parts.settings).isComplete());
}

void TfrmEmail::sendClicked()
{
    if (m_sending)
        return;
    // Recipient, subject and message must hold more than white space; the attachment may stay
    // empty.
    if (m_to->text().trimmed().isEmpty() || m_subject->text().trimmed().isEmpty()
        || m_message->toPlainText().trimmed().isEmpty()) {
        m_parts.notices.tellStatus(translated("Please fill all relevant fields before sending"));
        return;
    }
    // Semicolons are accepted as separators: "one;two" becomes "one,two" before the split, and the
    // field shows the changed text.
    m_to->setText(m_to->text().replace(QLatin1Char(';'), QLatin1Char(',')));
    const QStringList recipients = CommaText::split(m_to->text());
    // all_of is true for an empty list, hence the separate test. One invalid entry holds back the
    // whole mail.
    const bool valid = !recipients.isEmpty()
        && std::all_of(recipients.cbegin(), recipients.cend(),
                       [](const QString &entry) { return IsEmailAddress(entry); });
    if (!valid) {
        m_parts.notices.tellStatus(translated("Invalid recipients"));
        return;
    }
    MailMessage message;
    message.subject = m_subject->text();
    message.senderText = m_from->text();
    message.recipients = recipients;
    message.body = m_message->toPlainText();
    message.attachmentPath = m_attachment->text();
    startSending(message);
}

void TfrmEmail::startSending(const MailMessage &message)
{
    // Set before the sender is called, so that a second click finds the send already under way.
    m_sending = true;
    m_send->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The account is read anew for each attempt. A retry after trustCertificate depends on this to
    // carry the fingerprint just stored. The callback keeps its own copy of the message, so the
    // retry sends the same text even if the fields were edited meanwhile.
    m_parts.sender.send(MailAccount::fromSettings(m_parts.settings), message, this,
                        [this, message](const MailOutcome &outcome) { sendingEnded(message, outcome); });
}

void TfrmEmail::sendingEnded(const MailMessage &message, const MailOutcome &outcome)
{
    // The state is cleared before the outcome is handled: a retry sets the flag and the cursor
    // again, and clearing them afterwards would undo that. It also gives the questions and
    // messages below a normal cursor.
    m_sending = false;
    QApplication::restoreOverrideCursor();
    m_send->setEnabled(m_sendEnabled);
    switch (outcome.result) {
    case MailOutcome::Result::Sent:
        m_parts.notices.tellStatus(translated("Email was sent successfully"));
        return;
    case MailOutcome::Result::LoginFailed:
        // Only an unverified certificate brings a fingerprint, so a plain login failure goes
        // straight to the status message, as does a refusal by the user. If the retry meets
        // another unverified certificate, the question comes again.
        if (!outcome.untrustedCertificate.isEmpty() && trustCertificate(outcome.untrustedCertificate)) {
            startSending(message);
            return;
        }
        m_parts.notices.tellStatus(translated("Could not login to mail server"));
        return;
    case MailOutcome::Result::Refused:
        // The server's own words are shown through the prompter, since they say what was refused.
        m_parts.prompter.inform(translated("Error") + QStringLiteral(": ") + outcome.serverReply);
        return;
    }
}

// A server whose certificate no authority vouches for: the user may trust exactly that
// certificate, known by its fingerprint, for this and later mails.
bool TfrmEmail::trustCertificate(const QString &fingerprint)
{
    // Puts the hex digits in upper-case pairs for comparing by eye: "a1b2c3" is shown as
    // "A1:B2:C3".
    QString grouped;
    for (qsizetype i = 0; i < fingerprint.size(); i += 2)
        grouped += (i ? QStringLiteral(":") : QString()) + fingerprint.mid(i, 2).toUpper();
    const QString question = translated("The mail server's certificate is not vouched for by any authority "
                                        "this computer trusts.")
        + QStringLiteral("\n\n") + translated("SHA-256 fingerprint") + QStringLiteral(":\n") + grouped
        + QStringLiteral("\n\n") + translated("Trust this certificate for sending mail?");
    // No first: the default answer, so that Enter pressed in passing trusts nothing.
    if (m_parts.prompter.ask(question, {Prompter::Button::No, Prompter::Button::Yes}) != Prompter::Button::Yes)
        return false;
    // Stored as received, without the grouping shown to the user. There is one setting for this,
    // so a newly trusted certificate replaces the earlier one.
    m_parts.settings.write(MailSettings::TrustedCertificate, fingerprint);
    // A failed save is only logged: the value is already in the settings object, from which the
    // retry reads it.
    if (m_parts.saveSettings && !m_parts.saveSettings())
        qCWarning(lcOnline) << "The trusted mail server certificate could not be saved with the settings";
    return true;
}
