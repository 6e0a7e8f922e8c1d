#include "ProtectedValues.h"

#include "common/TuckloError.h"
#include "platform/DataProtector.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

namespace {

const StringSetting *const Secrets[] = {&SettingKeys::Pass, &SettingKeys::AccessToken};

// Rewrites each secret present in the store, keeping the key as its line spells it.
template <typename Transform>
void transformSecrets(SettingsStore &store, Transform transform)
{
    for (const StringSetting *secret : Secrets) {
        const std::optional<QString> key = store.storedKey(secret->section, secret->key);
        if (key)
            store.writeString(secret->section, *key, transform(store.readString(secret->section, *key, QString())));
    }
}

} // namespace

QString protectedValue(const QString &plain, DataProtector &protection)
{
    if (plain.isEmpty())
        return plain;
    const std::optional<QByteArray> sealed = protection.protect(plain.toUtf8());
    if (!sealed)
        throw TuckloError(QStringLiteral("The per-user data protection could not protect a secret setting."));
    return ProtectedValueMarker + QString::fromLatin1(sealed->toBase64());
}

QString unprotectedValue(const QString &stored, DataProtector &protection)
{
    if (!stored.startsWith(ProtectedValueMarker))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(ProtectedValueMarker.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    const std::optional<QByteArray> plain = protection.unprotect(*decoded);
    return plain ? QString::fromUtf8(*plain) : QString();
}

SettingsStore withSecretsProtected(const SettingsStore &store, DataProtector &protection)
{
    SettingsStore copy = store;
    transformSecrets(copy, [&](const QString &plain) { return protectedValue(plain, protection); });
    return copy;
}

void removeSecretProtection(SettingsStore &store, DataProtector &protection)
{
    transformSecrets(store, [&](const QString &stored) { return unprotectedValue(stored, protection); });
}
