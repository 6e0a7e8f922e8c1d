/*
 * Checks the e-mail page: the line that reports TLS support, and the SSL box that sets the port.
 * The dialog is opened over stored settings, except for the text without TLS, which is asked of
 * TlsSupportText directly because the machine running the tests has TLS.
 */
#include "SettingsDialogFixture.h"

#include "settings/SettingsKeys.h"
#include "settingsdialog/EmailPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSslSocket>
#include <QTest>

namespace {

using EmailPageTest = SettingsDialogFixture;

TEST_F(EmailPageTest, SaysThatTheSystemProvidesTlsAndOffersNoDownload)
{
    ASSERT_TRUE(QSslSocket::supportsSsl()) << "this machine has the system's TLS library";
    openDialog();

    auto *line = control<QLabel>("lblSSLSupport");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("TLS is provided by the system: ") + QSslSocket::sslLibraryVersionString());
    EXPECT_TRUE(line->text().contains(QStringLiteral("OpenSSL 3"))) << line->text().toStdString();
    EXPECT_EQ(line->accessibleName(), line->text());
    // Searched for directly, since control() would record a failure for the very absence wanted
    // here.
    EXPECT_EQ(m_dialog->findChild<QPushButton *>(QStringLiteral("btnDownloadSSL")), nullptr);
}

TEST_F(EmailPageTest, WithoutTlsTheLineNamesThePackageToInstall)
{
    EXPECT_EQ(TlsSupportText(false, QString()),
              QStringLiteral("TLS is not available. Install the system's package: libssl3"));
}

TEST_F(EmailPageTest, TickingSslChoosesItsPortAndTheStoredPortLoadsUnchanged)
{
    settings.write(SettingKeys::SSL, true);
    // 587 is neither of the two ports the box chooses, so it would be lost if ticking the box
    // while loading changed the port.
    settings.write(SettingKeys::Port, 587);
    openDialog();
    auto *ssl = control<QCheckBox>("cbSSL");
    auto *port = control<QSpinBox>("sePort");
    ASSERT_TRUE(ssl && port);
    EXPECT_EQ(port->value(), 587);

    ssl->setFocus();
    QTest::keyClick(ssl, Qt::Key_Space);
    EXPECT_FALSE(ssl->isChecked());
    // Each toggle sets a fixed port, 25 without SSL and 465 with it; the stored 587 does not come
    // back.
    EXPECT_EQ(port->value(), 25);
    QTest::keyClick(ssl, Qt::Key_Space);
    EXPECT_EQ(port->value(), 465);

    pressOk();
    EXPECT_EQ(savedSettings().read(SettingKeys::Port), 465);
}

} // namespace
