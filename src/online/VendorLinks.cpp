#include "VendorLinks.h"

#include "BuildConfig.h"
#include "common/Translate.h"
#include "platform/Clipboard.h"
#include "platform/DesktopLauncher.h"
#include "platform/Prompter.h"

#include <QMimeData>
#include <QUrl>

void VendorLinks::openSite(DesktopLauncher &launcher)
{
    launcher.open(QUrl(QString::fromUtf8(BuildConfig::SiteUrl)));
}

void VendorLinks::openFaq(DesktopLauncher &launcher)
{
    launcher.open(QUrl(QString::fromUtf8(BuildConfig::FaqUrl)));
}

void VendorLinks::writeComments(DesktopLauncher &launcher, Prompter &prompter, Clipboard &clipboard)
{
    const QString address = QString::fromUtf8(BuildConfig::SupportEmail);
    if (launcher.open(QUrl(QStringLiteral("mailto:") + address)))
        return;
    const QString question =
        TranslateText(QStringLiteral("Can't open an email client, do you want to copy the email to the clipboard"))
        + QLatin1Char('?');
    if (prompter.ask(question, {Prompter::Button::Yes, Prompter::Button::No}) == Prompter::Button::No)
        return;
    auto data = std::make_unique<QMimeData>();
    data->setText(address);
    clipboard.write(std::move(data));
}
