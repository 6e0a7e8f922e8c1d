#pragma once

#include "platform/DataProtector.h"

#include <QString>
#include <optional>

// Per-user data protection with AES-256-GCM under a key kept in a file only its owner
// can read ($XDG_CONFIG_HOME/tucklo/key, else $HOME/.config/tucklo/key): 32 random bytes,
// made on the first protect when missing (file mode 0600, folder mode 0700). A key file
// that another user owns, that group or others may access, that is not a regular file
// or that does not hold exactly 32 bytes is refused: nothing is protected or unprotected
// with it, and errorString() says why.
//
// Protected form: version byte 1, a fresh random 12-byte nonce, the cipher text, the
// 16-byte tag.
class KeyFileDataProtector final : public DataProtector
{
public:
    explicit KeyFileDataProtector(QString keyFilePath = defaultKeyFilePath());
    ~KeyFileDataProtector() override;

    static QString defaultKeyFilePath();

    std::optional<QByteArray> protect(const QByteArray &plain) override;
    std::optional<QByteArray> unprotect(const QByteArray &protectedData) override;

    QString errorString() const override { return m_error; }

private:
    bool loadKey(bool createWhenMissing);
    bool readKeyFile();
    bool createKeyFile();

    QString m_keyFilePath;
    QByteArray m_key; // empty until loaded
    QString m_error;
};
