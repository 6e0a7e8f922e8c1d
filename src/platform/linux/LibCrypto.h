#pragma once

#include <QString>

#include <openssl/evp.h>
#include <openssl/rand.h>

// The libcrypto calls of the key file protector, opened at their first use rather than
// linked: a process that protects nothing (the command-line tool adding a text, the
// program on a settings file without secrets) does not pay for loading the library, which
// costs every start a few milliseconds.
struct LibCrypto
{
    decltype(&EVP_CIPHER_CTX_new) cipherContextNew;
    decltype(&EVP_CIPHER_CTX_free) cipherContextFree;
    decltype(&EVP_CIPHER_CTX_ctrl) cipherContextControl;
    decltype(&EVP_aes_256_gcm) aes256Gcm;
    decltype(&EVP_EncryptInit_ex) encryptInit;
    decltype(&EVP_EncryptUpdate) encryptUpdate;
    decltype(&EVP_EncryptFinal_ex) encryptFinal;
    decltype(&EVP_DecryptInit_ex) decryptInit;
    decltype(&EVP_DecryptUpdate) decryptUpdate;
    decltype(&EVP_DecryptFinal_ex) decryptFinal;
    decltype(&RAND_bytes) randomBytes;

    // The calls, or null when the library cannot be opened; `error` then says why.
    static const LibCrypto *get(QString *error);
};
