#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

// Checks that a released program is what the publisher signed: an Ed25519 signature over
// the whole file, made with the publisher's private key, checked against its public key.
// The signature is the raw 64 bytes or their base64 text.
class ReleaseVerifier
{
public:
    // publicKey: a PEM public key, or base64 of the raw 32-byte key. A key that cannot be
    // read makes every verification fail (and each says so in the log).
    explicit ReleaseVerifier(const QByteArray &publicKey);
    // The key this build was made with.
    static ReleaseVerifier publisher();

    bool hasKey() const { return m_key != nullptr; }
    bool verify(const QByteArray &data, const QByteArray &signature) const;
    // Reads the file as it is on disk now.
    bool verifyFile(const QString &path, const QByteArray &signature) const;

private:
    std::shared_ptr<EVP_PKEY> m_key;
};
