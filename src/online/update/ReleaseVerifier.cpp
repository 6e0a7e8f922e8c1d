/*
 * Checks Ed25519 signatures with OpenSSL. The constructor turns the key text into a key object,
 * and both verify methods normalise the signature to its raw bytes and hand it to verifyBytes()
 * with the data. A missing key, a malformed signature or an unreadable file gives false, the same
 * as a mismatch.
 */
#include "ReleaseVerifier.h"

#include "BuildConfig.h"
#include "common/Logging.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {
constexpr int Ed25519KeySize = 32;
constexpr int Ed25519SignatureSize = 64;

// Returns a key the caller must free, or null when the text is neither accepted form.
EVP_PKEY *readKey(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.startsWith("-----BEGIN")) {
        // The BIO reads from the memory of trimmed without copying it, so trimmed must outlive it.
        BIO *bio = BIO_new_mem_buf(trimmed.constData(), int(trimmed.size()));
        EVP_PKEY *key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(bio);
        // A PEM block can hold another kind of key, such as RSA; those are refused.
        if (key && EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
            EVP_PKEY_free(key);
            return nullptr;
        }
        return key;
    }
    const auto raw = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    if (!raw || raw.decoded.size() != Ed25519KeySize)
        return nullptr;
    return EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(raw.decoded.constData()), Ed25519KeySize);
}

QByteArray rawSignature(const QByteArray &signature)
{
    // Raw bytes are taken untrimmed, as a signature may begin or end with a byte that looks like a
    // blank. Base64 of 64 bytes has 88 characters, so the two forms cannot be confused by length.
    if (signature.size() == Ed25519SignatureSize)
        return signature;
    const auto decoded = QByteArray::fromBase64Encoding(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == Ed25519SignatureSize ? decoded.decoded : QByteArray();
}

bool verifyBytes(EVP_PKEY *key, const unsigned char *data, size_t size, const QByteArray &signature)
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    if (!context)
        return false;
    // No digest is named because Ed25519 does its own hashing. The result is compared with 1,
    // since OpenSSL may report errors with values other than 0.
    const bool valid = EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), data, size)
            == 1;
    EVP_MD_CTX_free(context);
    return valid;
}
} // namespace

// The shared_ptr frees the key with its last copy, so copies of a verifier share one key.
ReleaseVerifier::ReleaseVerifier(const QByteArray &publicKey) : m_key(readKey(publicKey), EVP_PKEY_free) {}

ReleaseVerifier ReleaseVerifier::publisher()
{
    return ReleaseVerifier(QByteArray(BuildConfig::PublisherKey));
}

bool ReleaseVerifier::verify(const QByteArray &data, const QByteArray &signature) const
{
    const QByteArray raw = rawSignature(signature);
    if (!m_key || raw.isEmpty())
        return false;
    return verifyBytes(m_key.get(), reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()),
                       raw);
}

bool ReleaseVerifier::verifyFile(const QString &path, const QByteArray &signature) const
{
    const QByteArray raw = rawSignature(signature);
    if (!m_key) {
        qCWarning(lcOnline) << "Release not verified: this build has no usable publisher key";
        return false;
    }
    if (raw.isEmpty()) {
        qCWarning(lcOnline) << "Release not verified: no Ed25519 signature came with it";
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcOnline) << "Release not verified: cannot read it:" << file.errorString();
        return false;
    }
    // Ed25519 signs the whole message at once; the file is mapped rather than copied.
    const qint64 size = file.size();
    // An empty file cannot be mapped. It is checked as zero bytes, with the address of nothing
    // standing in for the data. The mapping lasts until file is destroyed, after the check.
    const uchar *bytes = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !bytes) {
        qCWarning(lcOnline) << "Release not verified: cannot map it:" << file.errorString();
        return false;
    }
    static const unsigned char nothing = 0;
    const bool valid = verifyBytes(m_key.get(), bytes ? bytes : &nothing, size_t(size), raw);
    if (!valid)
        qCWarning(lcOnline) << "Release not verified: the signature does not match the publisher's key";
    return valid;
}
