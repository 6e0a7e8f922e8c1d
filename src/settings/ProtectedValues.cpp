/*
 * Seals the secret settings into marked Base64 text through a DataProtector and opens them again.
 * withSecretsProtected() seals a copy and leaves the caller's store as it was, while
 * removeSecretProtection() opens the values in place. A value that cannot be opened is blanked and
 * its sealed text handed to the store; when the store gives such text back, withSecretsProtected()
 * writes it unchanged, so that saving does not replace it with the blank.
 */
#include "ProtectedValues.h"

#include "common/TuckloError.h"
#include "platform/DataProtector.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

namespace {

// A secret listed here is covered by both sealing and opening.
const StringSetting *const Secrets[] = {&SettingKeys::Pass, &SettingKeys::AccessToken};

// Calls visit(secret, key as its line spells it) for each secret present in the store.
template <typename Visit>
void forEachStoredSecret(const SettingsStore &store, Visit visit)
{
    // The walk follows the fixed list and each key is a local copy, so visit may write to the same
    // store.
    for (const StringSetting *secret : Secrets) {
        if (const std::optional<QString> key = store.storedKey(secret->section, secret->key))
            visit(*secret, *key);
    }
}

std::optional<QString> openedValue(const QString &stored, DataProtector &protection)
{
    // Text without the marker counts as plain and is returned unchanged.
    if (!stored.startsWith(ProtectedValueMarker))
        return stored;
    // Damaged Base64 gives no value at all instead of decoding with the bad characters skipped.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(ProtectedValueMarker.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const std::optional<QByteArray> plain = protection.unprotect(*decoded);
    return plain ? std::optional<QString>(QString::fromUtf8(*plain)) : std::nullopt;
}

} // namespace

QString protectedValue(const QString &plain, DataProtector &protection)
{
    // An empty secret stays empty and gets no marker.
    if (plain.isEmpty())
        return plain;
    const std::optional<QByteArray> sealed = protection.protect(plain.toUtf8());
    // Throws instead of returning the plain text, which a caller could otherwise store unsealed.
    if (!sealed)
        throw TuckloError(QStringLiteral("The per-user data protection could not protect a secret setting."));
    return ProtectedValueMarker + QString::fromLatin1(sealed->toBase64());
}

QString unprotectedValue(const QString &stored, DataProtector &protection)
{
    // A value that cannot be opened looks like an empty one to the caller.
    return openedValue(stored, protection).value_or(QString());
}

SettingsStore withSecretsProtected(const SettingsStore &store, DataProtector &protection)
{
    SettingsStore copy = store;
    forEachStoredSecret(store, [&](const StringSetting &secret, const QString &key) {
        const std::optional<QString> sealed = store.sealedSecret(secret.section, key);
        copy.writeString(secret.section, key,
                         sealed ? *sealed
                                : protectedValue(store.readString(secret.section, key, QString()), protection));
    });
    return copy;
}

bool removeSecretProtection(SettingsStore &store, DataProtector &protection)
{
    bool allOpened = true;
    forEachStoredSecret(store, [&](const StringSetting &secret, const QString &key) {
        const QString stored = store.readString(secret.section, key, QString());
        const std::optional<QString> plain = openedValue(stored, protection);
        store.writeString(secret.section, key, plain.value_or(QString()));
        if (!plain) {
            store.holdSealedSecret(secret.section, key, stored);
            allOpened = false;
        }
    });
    // False as soon as one secret stayed sealed; the others are opened all the same.
    return allOpened;
}
