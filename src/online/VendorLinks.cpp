/*
 * Hands the built-in addresses to the desktop launcher, which reports success or failure through a
 * callback. A page that fails to open ends in a status notice, a failed e-mail in a question and
 * perhaps a clipboard write. The callbacks hold references to the notices, prompter and clipboard,
 * so these must live until the launcher has answered.
 */
#include "VendorLinks.h"

#include "BuildConfig.h"
#include "common/Translate.h"
#include "common/UserNotices.h"
#include "platform/Clipboard.h"
#include "platform/DesktopLauncher.h"
#include "platform/Prompter.h"

#include <QMimeData>
#include <QUrl>

namespace {
void openPage(DesktopLauncher &launcher, UserNotices &notices, const QUrl &page)
{
    // The page is captured by value because the callers pass a temporary.
    launcher.open(page, [&notices, page](bool opened) {
        if (!opened)
            notices.tellStatus(TranslateText(QStringLiteral("No application could be started to open"))
                               + QLatin1Char(' ') + page.toString());
    });
}
} // namespace

void VendorLinks::openSite(DesktopLauncher &launcher, UserNotices &notices)
{
    openPage(launcher, notices, QUrl(QString::fromUtf8(BuildConfig::SiteUrl)));
}

void VendorLinks::openFaq(DesktopLauncher &launcher, UserNotices &notices)
{
    openPage(launcher, notices, QUrl(QString::fromUtf8(BuildConfig::FaqUrl)));
}

void VendorLinks::writeComments(DesktopLauncher &launcher, Prompter &prompter, Clipboard &clipboard)
{
    const QString address = QString::fromUtf8(BuildConfig::SupportEmail);
    launcher.open(QUrl(QStringLiteral("mailto:") + address), [&prompter, &clipboard, address](bool opened) {
        if (opened)
            return;
        const QString question =
            TranslateText(QStringLiteral("Can't open an email client, do you want to copy the email to the clipboard"))
            + QLatin1Char('?');
        // Only No stops here; any other answer copies the address.
        if (prompter.ask(question, {Prompter::Button::Yes, Prompter::Button::No}) == Prompter::Button::No)
            return;
        auto data = std::make_unique<QMimeData>();
        data->setText(address);
        clipboard.write(std::move(data));
    });
}
