#pragma once

#include <QLatin1String>
#include <QString>

class DataProtector;
class SettingsStore;

// The two secret settings are held in the settings file in protected form: the marker
// followed by the Base64 text of the bytes the per-user data protection made of the
// value's UTF-8 text. Readers and writers of the store only ever see plain values.
inline constexpr QLatin1String ProtectedValueMarker{"{protected:1}"};

// Throws TuckloError when the protection service fails; an empty value stays empty.
QString protectedValue(const QString &plain, DataProtector &protection);
// A value without the marker is an older plain value and comes back unchanged; a
// protected value that cannot be unprotected (another user, machine or key) reads as empty.
QString unprotectedValue(const QString &stored, DataProtector &protection);

// A copy of the store with its secrets in protected form, ready to be written to a file; a
// secret held sealed goes back exactly as it was read. Throws TuckloError when a secret
// cannot be protected: it is never written in plain text.
SettingsStore withSecretsProtected(const SettingsStore &store, DataProtector &protection);
// Replaces the secrets of a store just loaded from a file by their plain values. A secret
// that cannot be unprotected (the key is refused or another one) reads as empty and is
// held sealed in the store (see SettingsStore::holdSealedSecret); false then.
bool removeSecretProtection(SettingsStore &store, DataProtector &protection);
