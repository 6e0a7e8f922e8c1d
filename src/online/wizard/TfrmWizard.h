#pragma once

#include <QWidget>

#include <functional>

class MailSender;
class Prompter;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SettingsStore;
class UserNotices;
struct MailOutcome;

// The welcome page that covers the item views: it greets the user by name (asking for the
// name while none is stored), switches the two sources of items, hands a search to the
// history, counts the items and sends the user's feedback by e-mail to the support address.
class TfrmWizard : public QWidget
{
    Q_OBJECT

public:
    // The pages of the settings dialog the wizard opens.
    enum class SettingsPage { Sources, Email };

    struct Parts
    {
        SettingsStore &settings;
        std::function<bool()> saveSettings;
        // Starts or stops the watched-folder monitor as ShellAsSource now says.
        std::function<void()> followShellSource;
        // Shows the settings dialog modally on the page, alone; true when closed with OK.
        std::function<bool(SettingsPage)> openSettings;
        int itemCount = 0;
        // Puts the text into the main window's search box and runs the search there.
        std::function<void(const QString &)> search;
        MailSender &mailSender;
        UserNotices &notices; // the status line
        Prompter &prompter;
        QString supportAddress;
    };

    explicit TfrmWizard(Parts parts, QWidget *parent = nullptr);
    ~TfrmWizard() override;

    // The focus into the name box while it is shown, otherwise into the search box.
    void focusFirstControl();

signals:
    // The search was handed over: the wizard has done its part and goes.
    void searchHandedOver();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void takeName();
    void clipboardSourceClicked(bool on);
    void shellSourceClicked(bool on);
    void openMoreOptions();
    void searchEntered();
    void followFeedbackText();
    void sendFeedback();
    void feedbackSent(const MailOutcome &outcome);

    Parts m_parts;
    QGroupBox *m_welcome = nullptr;
    QLabel *m_greeting = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_clipboard = nullptr;
    QCheckBox *m_shell = nullptr;
    QPushButton *m_moreOptions = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_itemCount = nullptr;
    QPlainTextEdit *m_feedback = nullptr;
    QPushButton *m_send = nullptr;
    bool m_sending = false;
};

// Creates the wizard as a child of the window, its captions in the language now chosen.
TfrmWizard *CreateWiz(TfrmWizard::Parts parts, QWidget *parent);
