#pragma once

#include <QByteArray>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

// A publisher of the test's own: an Ed25519 key pair made for the test, never kept.
class TestSigner
{
public:
    TestSigner() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {}

    // Base64 of the raw 32-byte public key.
    QByteArray publicKeyBase64() const
    {
        unsigned char raw[32];
        size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key.get(), raw, &size);
        return QByteArray(reinterpret_cast<const char *>(raw), qsizetype(size)).toBase64();
    }

    QByteArray publicKeyPem() const
    {
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, m_key.get());
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, size);
        BIO_free(bio);
        return pem;
    }

    // The raw 64-byte signature of the bytes.
    QByteArray sign(const QByteArray &data) const
    {
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        unsigned char signature[64];
        size_t size = sizeof signature;
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key.get());
        EVP_DigestSign(context, signature, &size, reinterpret_cast<const unsigned char *>(data.constData()),
                       size_t(data.size()));
        EVP_MD_CTX_free(context);
        return QByteArray(reinterpret_cast<const char *>(signature), qsizetype(size));
    }

private:
    std::shared_ptr<EVP_PKEY> m_key;
};
