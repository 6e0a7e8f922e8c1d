#include "EmailPage.h"

#include "common/Translate.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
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
    QSpinBox *port = numberField("sePort", QString(), 0, 65535);
    auto *ssl = named(new QCheckBox(TranslateText(QStringLiteral("SSL"))), "cbSSL", QString());
    form->addRow(captionFor(QStringLiteral("Name:"), name), name);
    form->addRow(captionFor(QStringLiteral("Email:"), email), email);
    form->addRow(captionFor(QStringLiteral("Password:"), password), password);
    form->addRow(captionFor(QStringLiteral("Outgoing server:"), server), server);
    form->addRow(captionFor(QStringLiteral("Port:"), port), port);
    form->addRow(QString(), ssl);
    page->addLayout(form);

    m_tokenExpiry = named(new QLabel, "cxLabel2", QString());
    page->addWidget(m_tokenExpiry);
    auto *tlsButton =
        named(new QPushButton(TranslateText(QStringLiteral("Download SSL support (This will download 2 files)"))),
              "btnDownloadSSL", QString());
    tlsButton->setEnabled(false); // the TLS check comes with the online work
    page->addWidget(tlsButton, 0, Qt::AlignLeft);
    page->addWidget(
        new QLabel(TranslateText(QStringLiteral("We do not collect the information entered on this screen"))));
    page->addStretch(1);

    bindings().bind(name, SettingKeys::Name);
    bindings().bind(email, SettingKeys::Email);
    bindings().bind(password, SettingKeys::Pass);
    bindings().bind(server, SettingKeys::Server);
    bindings().bind(port, SettingKeys::Port);
    bindings().bind(ssl, SettingKeys::SSL);
}

void EmailPage::load(const SettingsStore &settings)
{
    SettingsPage::load(settings);
    const QString expiry = settings.read(SettingKeys::AccessTokenExpiration);
    m_tokenExpiry->setText(TranslateText(QStringLiteral("Facebook's access token expiration date:")) + QLatin1Char(' ')
                           + (expiry.isEmpty() ? TranslateText(QStringLiteral("N/A")) : expiry));
    m_tokenExpiry->setAccessibleName(m_tokenExpiry->text());
}
