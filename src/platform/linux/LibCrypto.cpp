/*
 * Opens libcrypto at run time and fills a table of function pointers, once per process. get() runs
 * load() on the first call and afterwards hands out the same result, be it the table or the
 * failure.
 */
#include "LibCrypto.h"

#include <openssl/opensslv.h>

#include <dlfcn.h>
#include <mutex>

namespace {

#define TUCKLO_STRINGIFY2(x) #x
// Two steps are needed: the outer macro expands its argument before the inner one quotes it. With
// major version 3 the name becomes "libcrypto.so.3", matching the headers that the pointer types
// come from.
#define TUCKLO_STRINGIFY(x) TUCKLO_STRINGIFY2(x)
constexpr const char *LibraryName = "libcrypto.so." TUCKLO_STRINGIFY(OPENSSL_VERSION_MAJOR);

// Function is deduced from the field passed in, so the cast takes the type the OpenSSL header
// declares.
template <typename Function>
bool resolve(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

struct Loaded
{
    LibCrypto calls{};
    bool ok = false;
    QString error;
};

Loaded load()
{
    Loaded loaded;
    // Never closed: the calls stay valid for the life of the process.
    void *library = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        loaded.error =
            QStringLiteral("Cannot load %1: %2").arg(QLatin1String(LibraryName), QString::fromLocal8Bit(::dlerror()));
        return loaded;
    }
    LibCrypto &c = loaded.calls;
    // Stops at the first name not found, leaving the later pointers null; get() therefore
    // withholds the table unless all were resolved.
    loaded.ok = resolve(library, "EVP_CIPHER_CTX_new", c.cipherContextNew)
        && resolve(library, "EVP_CIPHER_CTX_free", c.cipherContextFree)
        && resolve(library, "EVP_CIPHER_CTX_ctrl", c.cipherContextControl)
        && resolve(library, "EVP_aes_256_gcm", c.aes256Gcm) && resolve(library, "EVP_EncryptInit_ex", c.encryptInit)
        && resolve(library, "EVP_EncryptUpdate", c.encryptUpdate)
        && resolve(library, "EVP_EncryptFinal_ex", c.encryptFinal)
        && resolve(library, "EVP_DecryptInit_ex", c.decryptInit)
        && resolve(library, "EVP_DecryptUpdate", c.decryptUpdate)
        && resolve(library, "EVP_DecryptFinal_ex", c.decryptFinal) && resolve(library, "RAND_bytes", c.randomBytes);
    if (!loaded.ok)
        loaded.error = QStringLiteral("%1 lacks a function the protection needs").arg(QLatin1String(LibraryName));
    return loaded;
}

} // namespace

const LibCrypto *LibCrypto::get(QString *error)
{
    static std::once_flag once;
    static Loaded loaded;
    // Threads arriving during the first load wait for it. A failure is kept too, so the library is
    // not tried again in this process.
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.calls : nullptr;
}
