/*
 * Shows the welcome page, which greets the user or asks for a name, switches the two capture
 * sources, hands a search over and mails feedback. The controls are filled from the settings at
 * construction, and a change made by the user is written and saved at once. Searching, the
 * settings dialog and mailing are reached through the callbacks and services in Parts. Feedback
 * runs in two halves, sendFeedback up to the hand-over to the mail sender and feedbackSent on its
 * answer. m_sending is true between the two and tells the other methods that Send must stay off
 * and a wait cursor is set.
 */
#include "TfrmWizard.h"

#include "common/Logging.h"
#include "common/Translate.h"
#include "common/UserNotices.h"
#include "online/mail/MailSending.h"
#include "platform/Prompter.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int NameLength = 25;

// Returns the control in its own type, so that creating, naming and storing it fit in one
// expression.
template <typename Control>
Control *named(Control *control, const char *objectName, const QString &accessibleName)
{
    control->setObjectName(QLatin1String(objectName));
    control->setAccessibleName(accessibleName);
    return control;
}

// A control named for assistive technology by its own caption.
template <typename Control>
Control *captioned(Control *control, const char *objectName)
{
    return named(control, objectName, control->text());
}

// Changes a copy of the control's own font, so the family and the other attributes stay as they
// were.
QFont withPixelSize(QFont font, int pixels, bool bold)
{
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

TfrmWizard::TfrmWizard(Parts parts, QWidget *parent) : QWidget(parent), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("frmWizard"));
    setAccessibleName(TranslateText(QStringLiteral("Welcome to Tucklo")));
    buildForm();

    // buildForm has to come first, as everything from here on fills controls it created. The name
    // box is shown only while no name is stored; otherwise the greeting carries the name, as in
    // "Hi Ann".
    const QString userName = m_parts.settings.read(SettingKeys::UserName);
    m_name->setVisible(userName.isEmpty());
    m_clipboard->setChecked(m_parts.settings.read(SettingKeys::ClipboardAsSource));
    m_shell->setChecked(m_parts.settings.read(SettingKeys::ShellAsSource));
    m_itemCount->setText(m_itemCount->text() + QLatin1Char(' ') + QString::number(m_parts.itemCount));
    if (!userName.isEmpty())
        m_greeting->setText(m_greeting->text() + QLatin1Char(' ') + userName);
}

TfrmWizard::~TfrmWizard()
{
    // Override cursors form a stack for the whole application. sendFeedback pushes one that
    // feedbackSent would pop, so a wizard destroyed between them must pop it here or the wait
    // cursor would stay.
    if (m_sending) // the answer will not come to this wizard any more
        QApplication::restoreOverrideCursor();
}

// Creates the controls, arranges them and connects them last. No setting is read here; the
// constructor does that afterwards.
void TfrmWizard::buildForm()
{
    m_welcome = named(new QGroupBox(TranslateText(QStringLiteral("Welcome to Tucklo"))), "gbWelcome",
                      TranslateText(QStringLiteral("Welcome to Tucklo")));

    m_greeting = named(new QLabel(TranslateText(QStringLiteral("Hi"))), "cxLabel1", QString());
    m_greeting->setFont(withPixelSize(m_greeting->font(), 32, true));
    m_greeting->setTextFormat(Qt::PlainText); // the name is the user's, never markup
    auto *shadow = new QGraphicsDropShadowEffect(m_greeting);
    shadow->setBlurRadius(6);
    shadow->setOffset(2, 2);
    shadow->setColor(QColor(0, 0, 0, 80));
    m_greeting->setGraphicsEffect(shadow);
    m_name = named(new QLineEdit, "txtYourName", TranslateText(QStringLiteral("Your name")));
    // Limits typing only; a longer name already in the settings is shown whole in the greeting.
    m_name->setMaxLength(NameLength);
    m_name->setFont(withPixelSize(m_name->font(), 32, true));
    m_name->setStyleSheet(QStringLiteral("QLineEdit { color: silver; }"));
    m_name->setPlaceholderText(TranslateText(QStringLiteral("Your name")));

    auto *sourcesHeading =
        named(new QLabel(TranslateText(QStringLiteral("Tucklo should keep:"))), "cxLabel2", QString());
    m_clipboard =
        captioned(new QCheckBox(TranslateText(QStringLiteral("Items that I copy to the clipboard"))), "cbClipboard");
    m_shell = captioned(new QCheckBox(TranslateText(QStringLiteral("Files that I work with (save, rename, create)"))),
                        "cbShell");
    m_moreOptions = captioned(new QPushButton(TranslateText(QStringLiteral("More options"))), "btnMoreOptions");

    auto *searchHeading =
        named(new QLabel(TranslateText(QStringLiteral("Find me an item/file:"))), "cxLabel3", QString());
    m_search = named(new QLineEdit, "txtSearchItem", TranslateText(QStringLiteral("Find me an item/file:")));
    m_search->setFont(withPixelSize(m_search->font(), 16, false));
    searchHeading->setBuddy(m_search);

    m_itemCount = named(new QLabel(TranslateText(QStringLiteral("Items in the repository:"))), "cxLabel4", QString());

    auto *feedbackHeading =
        named(new QLabel(TranslateText(QStringLiteral("Send us a feedback:"))), "cxLabel5", QString());
    m_feedback = named(new QPlainTextEdit, "mFeedback", TranslateText(QStringLiteral("Send us a feedback:")));
    m_feedback->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this, Tab would insert a tab character and the keyboard could not move on to Send.
    m_feedback->setTabChangesFocus(true);
    feedbackHeading->setBuddy(m_feedback);
    m_send = captioned(new QPushButton(TranslateText(QStringLiteral("Send"))), "btnSend");
    // Off until followFeedbackText finds text in the box.
    m_send->setEnabled(false);

    // The controls were created without a parent. Joining these layouts to the one set on
    // m_welcome makes them its children, which also settles who deletes them. This has to precede
    // setTabOrder, which works only between widgets of one window.
    auto *sources = new QVBoxLayout;
    sources->addWidget(sourcesHeading);
    sources->addWidget(m_clipboard);
    sources->addWidget(m_shell);
    sources->addWidget(m_moreOptions, 0, Qt::AlignLeft);

    auto *feedbackRow = new QHBoxLayout;
    feedbackRow->addWidget(m_feedback, 1);
    feedbackRow->addWidget(m_send, 0, Qt::AlignBottom);

    auto *inside = new QVBoxLayout(m_welcome);
    auto *greetingRow = new QHBoxLayout;
    greetingRow->addWidget(m_greeting);
    greetingRow->addWidget(m_name, 1);
    inside->addLayout(greetingRow);
    inside->addSpacing(12);
    inside->addLayout(sources);
    inside->addSpacing(12);
    inside->addWidget(searchHeading);
    inside->addWidget(m_search);
    inside->addWidget(m_itemCount);
    inside->addSpacing(12);
    inside->addWidget(feedbackHeading);
    inside->addLayout(feedbackRow, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_welcome);

    // Tab follows the page from top to bottom.
    setTabOrder(m_name, m_clipboard);
    setTabOrder(m_clipboard, m_shell);
    setTabOrder(m_shell, m_moreOptions);
    setTabOrder(m_moreOptions, m_search);
    setTabOrder(m_search, m_feedback);
    setTabOrder(m_feedback, m_send);

    connect(m_name, &QLineEdit::editingFinished, this, &TfrmWizard::takeName);
    // clicked comes from the user's action and not from setChecked, unlike toggled. The
    // constructor and openMoreOptions can therefore set the boxes without writing the settings
    // back or calling followShellSource.
    connect(m_clipboard, &QCheckBox::clicked, this, &TfrmWizard::clipboardSourceClicked);
    connect(m_shell, &QCheckBox::clicked, this, &TfrmWizard::shellSourceClicked);
    connect(m_moreOptions, &QPushButton::clicked, this, &TfrmWizard::openMoreOptions);
    connect(m_search, &QLineEdit::returnPressed, this, &TfrmWizard::searchEntered);
    m_feedback->installEventFilter(this);
    // A paste by mouse changes the text without a key.
    connect(m_feedback, &QPlainTextEdit::textChanged, this, &TfrmWizard::followFeedbackText);
    connect(m_send, &QPushButton::clicked, this, &TfrmWizard::sendFeedback);
}

// isVisibleTo(this) tells whether the name box would show once the wizard does, so the choice is
// also right before the wizard is on screen.
void TfrmWizard::focusFirstControl()
{
    (m_name->isVisibleTo(this) ? static_cast<QWidget *>(m_name) : m_search)->setFocus(Qt::OtherFocusReason);
}

bool TfrmWizard::eventFilter(QObject *watched, QEvent *event)
{
    // A key release counts even when it changes no text, such as an arrow key. That is how Send
    // comes back after sendFeedback stopped for want of a mail account, when the text is unchanged
    // and textChanged stays silent. The event is passed on, so the box still handles it.
    if (watched == m_feedback && event->type() == QEvent::KeyRelease)
        followFeedbackText();
    return QWidget::eventFilter(watched, event);
}

// editingFinished comes with Return and also when the box loses focus, so this can run more than
// once for one name. An empty or blank box changes nothing and can be left freely.
void TfrmWizard::takeName()
{
    const QString typed = m_name->text();
    if (typed.trimmed().isEmpty())
        return;
    // Stored as typed; trimming serves only the test above.
    m_parts.settings.write(SettingKeys::UserName, typed);
    m_parts.saveSettings();
    // Cleared before hiding, because hiding a focused box moves the focus and can emit
    // editingFinished again. That second call then finds no text and returns, so the name is not
    // added to the greeting twice.
    m_name->clear();
    m_name->hide();
    m_greeting->setText(m_greeting->text() + QLatin1Char(' ') + typed);
    m_search->setFocus(Qt::OtherFocusReason);
}

void TfrmWizard::clipboardSourceClicked(bool on)
{
    // The capture reads the setting at every change of the clipboard.
    m_parts.settings.write(SettingKeys::ClipboardAsSource, on);
    m_parts.saveSettings();
}

void TfrmWizard::shellSourceClicked(bool on)
{
    m_parts.settings.write(SettingKeys::ShellAsSource, on);
    m_parts.saveSettings();
    // Called after the write, so that whatever follows the setting can already read the new value.
    m_parts.followShellSource();
}

void TfrmWizard::openMoreOptions()
{
    // A false answer leaves both boxes as they are.
    if (!m_parts.openSettings(SettingsPage::Sources))
        return;
    // The dialog stored its boxes on OK and the main window followed them.
    m_clipboard->setChecked(m_parts.settings.read(SettingKeys::ClipboardAsSource));
    m_shell->setChecked(m_parts.settings.read(SettingKeys::ShellAsSource));
}

void TfrmWizard::searchEntered()
{
    const QString text = m_search->text();
    if (text.trimmed().isEmpty())
        return;
    // The text goes out untrimmed, and the signal follows only once the search has been handed
    // over. A blank box does neither.
    m_parts.search(text);
    emit searchHandedOver();
}

void TfrmWizard::followFeedbackText()
{
    // While a mail is under way neither a key nor a text change may switch Send on, or the same
    // feedback could be sent twice. Text is not trimmed here, so a single space is enough to
    // enable the button.
    if (!m_sending)
        m_send->setEnabled(!m_feedback->toPlainText().isEmpty());
}

void TfrmWizard::sendFeedback()
{
    // Switched off before anything else, so a second click cannot start another sending while the
    // settings dialog or the mail is under way.
    m_send->setEnabled(false);
    if (!MailAccount::fromSettings(m_parts.settings).isComplete())
        m_parts.openSettings(SettingsPage::Email);
    // Read again because the dialog may have completed the account. Its return value is not
    // needed: only a complete account lets the sending go on.
    const MailAccount account = MailAccount::fromSettings(m_parts.settings);
    if (!account.isComplete())
        return; // Send waits for the next key in the box
    MailMessage message;
    message.subject = QStringLiteral("Feedback from Tucklo");
    message.senderText = account.senderText();
    message.recipients = {m_parts.supportAddress};
    message.body = m_feedback->toPlainText();
    // The flag, the read-only box and the cursor are set before send is called, so feedbackSent
    // finds them in place however soon the answer comes.
    m_sending = true;
    m_feedback->setReadOnly(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_parts.mailSender.send(account, message, this, [this](const MailOutcome &outcome) { feedbackSent(outcome); });
}

void TfrmWizard::feedbackSent(const MailOutcome &outcome)
{
    // These three steps undo what sendFeedback set and hold for every outcome. The flag goes
    // first, since followFeedbackText does nothing while it is true.
    m_sending = false;
    QApplication::restoreOverrideCursor();
    m_feedback->setReadOnly(false);
    switch (outcome.result) {
    case MailOutcome::Result::LoginFailed:
        qCInfo(lcOnline) << "The feedback was not sent: no login at the mail server";
        m_parts.notices.tellStatus(TranslateText(QStringLiteral("Could not login to mail server")));
        followFeedbackText(); // the text stays for another try
        return;
    case MailOutcome::Result::Refused:
        qCInfo(lcOnline) << "The mail server refused the feedback";
        m_parts.prompter.inform(TranslateText(QStringLiteral("Error")) + QStringLiteral(": ") + outcome.serverReply);
        break;
    case MailOutcome::Result::Sent:
        m_parts.notices.tellStatus(TranslateText(QStringLiteral("Email was sent successfully")));
        break;
    }
    // Reached after Refused and Sent, while a failed login returns earlier and keeps the text.
    // Clearing emits textChanged, and followFeedbackText then leaves Send off for the empty box.
    m_feedback->clear();
}

// The parent owns the wizard; with a null parent the caller has to delete it.
TfrmWizard *CreateWiz(TfrmWizard::Parts parts, QWidget *parent)
{
    return new TfrmWizard(std::move(parts), parent);
}
