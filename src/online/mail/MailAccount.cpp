/*
 * Reads the outgoing mail account from the settings into a plain copy, so later changes to the
 * settings do not reach a MailAccount already taken. The values are kept as stored; isComplete
 * trims only for its test.
 */
#include "MailSending.h"

#include "MailSettings.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

MailAccount MailAccount::fromSettings(const SettingsStore &settings)
{
    MailAccount account;
    // A missing Name gives the default; a present empty one stays empty.
    const bool hasName = settings.storedKey(SettingKeys::Name.section, SettingKeys::Name.key).has_value();
    account.name = hasName ? settings.read(SettingKeys::Name) : QString(SettingKeys::DefaultSenderName);
    account.email = settings.read(SettingKeys::Email);
    account.password = settings.read(SettingKeys::Pass);
    account.server = settings.read(SettingKeys::Server);
    const qint32 port = settings.read(SettingKeys::Port);
    // A port outside 1 to 65535 falls back to 25, so 0, -1 and 70000 all give 25 instead of being
    // cut to 16 bits.
    account.port = port > 0 && port <= 65535 ? quint16(port) : quint16(25);
    account.ssl = settings.read(SettingKeys::SSL);
    account.trustedCertificate = settings.read(MailSettings::TrustedCertificate);
    return account;
}

bool MailAccount::isComplete() const
{
    return !email.trimmed().isEmpty() && !server.trimmed().isEmpty();
}

QString MailAccount::senderText() const
{
    return name + QStringLiteral(" <") + email + QLatin1Char('>');
}
