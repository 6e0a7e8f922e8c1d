/*
 * Builds the form for the mail account and shows two lines of status beneath it. The input fields
 * are bound to setting keys and need no code of their own for loading or saving. The token's
 * expiry date is display only, so load() fills its label by hand and nothing writes it back. The
 * TLS line is worked out once, when the page is built.
 */
#include "EmailPage.h"

#include "common/Translate.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSslSocket>
#include <QVBoxLayout>

using namespace PageParts;

EmailPage::EmailPage(QWidget *parent) : SettingsPage(TranslateText(QStringLiteral("Email/Facebook")), parent)
{
    auto *page = new QVBoxLayout(this);
    page->addWidget(new QLabel(
        TranslateText(QStringLiteral("The following is required for emailing and for sharing on Facebook"))));
    auto *form = new QFormLayout;
    auto *name = named(new QLineEdit, "txtName", QString());
    auto *email = named(new QLineEdit, "txtEmail", QString());
    auto *password = named(new QLineEdit, "txtPassword", QString());
    password->setEchoMode(QLineEdit::Password);
    auto *server = named(new QLineEdit, "txtServer", QString());
    // The range is that of TCP port numbers, which are 16 bits wide.
    QSpinBox *port = numberField("sePort", QString(), 0, 65535);
    // The port follows this box's clicked signal, which setChecked() does not send. With toggled,
    // loading a ticked box would replace a stored port such as 587 with 465.
    auto *ssl = named(new QCheckBox(TranslateText(QStringLiteral("SSL"))), "cbSSL", QString());
    form->addRow(captionFor(QStringLiteral("Name:"), name), name);
    form->addRow(captionFor(QStringLiteral("Email:"), email), email);
    form->addRow(captionFor(QStringLiteral("Password:"), password), password);
    form->addRow(captionFor(QStringLiteral("Outgoing server:"), server), server);
    form->addRow(captionFor(QStringLiteral("Port:"), port), port);
    // The empty label puts the box in the column of the fields.
    form->addRow(QString(), ssl);
    page->addLayout(form);

    m_tokenExpiry = named(new QLabel, "cxLabel2", QString());
    page->addWidget(m_tokenExpiry);
    auto *tls = named(new QLabel(TlsSupportText(QSslSocket::supportsSsl(), QSslSocket::sslLibraryVersionString())),
                      "lblSSLSupport", QString());
    tls->setAccessibleName(tls->text());
    tls->setWordWrap(true);
    page->addWidget(tls);
    page->addWidget(
        new QLabel(TranslateText(QStringLiteral("We do not collect the information entered on this screen"))));
    page->addStretch(1);

    // The usual ports: SMTP over TLS from the start, or plain SMTP. Only the user's click
    // changes the port; loading the stored setting leaves the stored port alone.
    connect(ssl, &QCheckBox::clicked, port, [port](bool checked) { port->setValue(checked ? 465 : 25); });

    bindings().bind(name, SettingKeys::Name);
    bindings().bind(email, SettingKeys::Email);
    bindings().bind(password, SettingKeys::Pass);
    bindings().bind(server, SettingKeys::Server);
    bindings().bind(port, SettingKeys::Port);
    bindings().bind(ssl, SettingKeys::SSL);
}

// Takes the state of TLS as arguments instead of asking the socket class, so both wordings can be
// produced on any system.
QString TlsSupportText(bool available, const QString &libraryVersion)
{
    if (available)
        return TranslateText(QStringLiteral("TLS is provided by the system:")) + QLatin1Char(' ') + libraryVersion;
    // The package name stays outside the translated sentence, so a translation cannot alter it.
    return TranslateText(QStringLiteral("TLS is not available. Install the system's package:"))
        + QStringLiteral(" libssl3");
}

void EmailPage::load(const SettingsStore &settings)
{
    SettingsPage::load(settings);
    const QString expiry = settings.read(SettingKeys::AccessTokenExpiration);
    // An empty date is shown as N/A, so the label never ends in a bare colon.
    m_tokenExpiry->setText(TranslateText(QStringLiteral("Facebook's access token expiration date:")) + QLatin1Char(' ')
                           + (expiry.isEmpty() ? TranslateText(QStringLiteral("N/A")) : expiry));
    // The accessible name is a copy and does not follow the text, so it is set again after each
    // load.
    m_tokenExpiry->setAccessibleName(m_tokenExpiry->text());
}
