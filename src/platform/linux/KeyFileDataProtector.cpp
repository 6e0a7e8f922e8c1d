/*
 * Seals and opens byte arrays under one symmetric key, which is fetched at first use and then held
 * in m_key until the object dies. protect() and unprotect() both get the libcrypto calls and then
 * go through loadKey(), which reads the key file and, on behalf of protect() alone, makes it when
 * it is missing. A key reaches m_key only after its file has passed the checks in readKeyFile() or
 * has been linked into place by createKeyFile(). The helpers put the reason of a failure in
 * m_error and return false, which the two public calls turn into nullopt.
 */
#include "KeyFileDataProtector.h"

#include "LibCrypto.h"
#include "common/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
// First byte of the protected form; unprotect() refuses any other value, so a change of layout
// needs a new number here.
constexpr char FormatVersion = 1;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Uses explicit_bzero because a plain memset of memory that is not read again may be optimised
// away. The non-const data() detaches a shared array first, so other QByteArray copies keep their
// bytes.
void wipe(QByteArray &secret)
{
    ::explicit_bzero(secret.data(), size_t(secret.size()));
}

// Reads errno, so it must run straight after the failed system call, before a close or another
// call can change the value.
QString systemError(const QString &what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// The non-const overload detaches a shared array, so writing through the pointer cannot alter
// another copy. The pointer holds only while the array is neither resized nor detached again.
unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

// Owns one descriptor and closes it on every way out of a scope. A negative value from a failed
// open is held but not closed; copying is deleted because two owners would close the same number
// twice.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Loops because read() may deliver less than asked or be interrupted by a signal. End of file
// before `size` bytes counts as failure, so true means the buffer is full.
bool readExactly(int fd, char *buffer, int size)
{
    int done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size_t(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += int(got);
    }
    return true;
}

// The counterpart of readExactly(): goes on after short writes and signals, and returns true only
// when all bytes were handed over.
bool writeExactly(int fd, const char *buffer, int size)
{
    int done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, buffer + done, size_t(size - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += int(put);
    }
    return true;
}

} // namespace

KeyFileDataProtector::KeyFileDataProtector(QString keyFilePath) : m_keyFilePath(std::move(keyFilePath)) {}

KeyFileDataProtector::~KeyFileDataProtector()
{
    if (!m_key.isEmpty())
        wipe(m_key);
}

QString KeyFileDataProtector::defaultKeyFilePath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules tell programs to ignore a relative path here, so it is treated like an unset
    // variable. With HOME=/home/u the result is /home/u/.config/tucklo/key.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = qEnvironmentVariable("HOME") + QStringLiteral("/.config");
    return config + QStringLiteral("/tucklo/key");
}

std::optional<QByteArray> KeyFileDataProtector::protect(const QByteArray &plain)
{
    const LibCrypto *crypto = LibCrypto::get(&m_error);
    // True lets loadKey() make a key, as new data can be sealed under a new one.
    if (!crypto || !loadKey(true))
        return std::nullopt;
    // For 5 bytes of plain text this is 1 + 12 + 5 + 16 = 34 bytes: version at 0, nonce at 1 to
    // 12, cipher text at 13 to 17, tag at 18 to 33. GCM adds no padding, so the cipher text is as
    // long as the plain text.
    QByteArray sealed(1 + NonceSize + plain.size() + TagSize, Qt::Uninitialized);
    sealed[0] = FormatVersion;
    unsigned char *nonce = bytes(sealed) + 1;
    unsigned char *cipherText = nonce + NonceSize;
    // GCM must not use a nonce twice under one key, so each call draws a new one and gives up when
    // no random bytes are to be had.
    if (crypto->randomBytes(nonce, NonceSize) != 1) {
        m_error = QStringLiteral("No random bytes for a nonce");
        return std::nullopt;
    }
    CipherContext context(crypto->cipherContextNew(), crypto->cipherContextFree);
    int length = 0;
    int finalLength = 0;
    // The chain stops at the first failure, a null context included. The tag exists only after
    // encryptFinal, so it is fetched last and written right behind the cipher text.
    const bool ok = context
        && crypto->encryptInit(context.get(), crypto->aes256Gcm(), nullptr, bytes(m_key), nonce) == 1
        && crypto->encryptUpdate(context.get(), cipherText, &length, bytes(plain), int(plain.size())) == 1
        && crypto->encryptFinal(context.get(), cipherText + length, &finalLength) == 1
        && crypto->cipherContextControl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, cipherText + plain.size()) == 1;
    if (!ok) {
        m_error = QStringLiteral("Encryption failed");
        return std::nullopt;
    }
    return sealed;
}

std::optional<QByteArray> KeyFileDataProtector::unprotect(const QByteArray &protectedData)
{
    // Checked before the library or the key is touched. The minimum is 1 + 12 + 16 = 29 bytes,
    // which stands for an empty plain text and keeps cipherSize below from going negative.
    if (protectedData.size() < 1 + NonceSize + TagSize || protectedData[0] != FormatVersion)
        return std::nullopt;
    const LibCrypto *crypto = LibCrypto::get(&m_error);
    // False, because a key made now could not open data that was sealed earlier.
    if (!crypto || !loadKey(false))
        return std::nullopt;
    const unsigned char *nonce = bytes(protectedData) + 1;
    const unsigned char *cipherText = nonce + NonceSize;
    // What remains between nonce and tag: 40 protected bytes leave 40 - 1 - 12 - 16 = 11.
    const int cipherSize = int(protectedData.size()) - 1 - NonceSize - TagSize;
    // A copy of its own, since the control call takes a non-const pointer and protectedData must
    // stay as it is.
    QByteArray tag = protectedData.right(TagSize);
    QByteArray plain(cipherSize, Qt::Uninitialized);
    CipherContext context(crypto->cipherContextNew(), crypto->cipherContextFree);
    int length = 0;
    int finalLength = 0;
    // decryptUpdate writes plain text before anything is verified; decryptFinal compares the tag,
    // which must be set by then. So `plain` may leave this method only when the whole chain has
    // succeeded.
    const bool ok = context
        && crypto->decryptInit(context.get(), crypto->aes256Gcm(), nullptr, bytes(m_key), nonce) == 1
        && crypto->decryptUpdate(context.get(), bytes(plain), &length, cipherText, cipherSize) == 1
        && crypto->cipherContextControl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1
        && crypto->decryptFinal(context.get(), bytes(plain) + length, &finalLength) == 1;
    if (!ok) {
        m_error = QStringLiteral("The data was protected with another key or is damaged");
        return std::nullopt;
    }
    return plain;
}

// Makes m_key ready or returns false. Once loaded, the key is kept, so later changes to the file
// go unnoticed by this object.
bool KeyFileDataProtector::loadKey(bool createWhenMissing)
{
    if (!m_key.isEmpty())
        return true;
    if (readKeyFile())
        return true;
    // Only a path with nothing at it leads to a new key; a file that was refused stays untouched,
    // and its error stays in m_error. exists() follows links and is false for a dangling one,
    // hence the separate link test.
    if (!createWhenMissing || QFileInfo::exists(m_keyFilePath) || QFileInfo(m_keyFilePath).isSymLink())
        return false;
    // Another process may have made the key meanwhile; then that one is used.
    return createKeyFile() || readKeyFile();
}

bool KeyFileDataProtector::readKeyFile()
{
    const QByteArray path = QFile::encodeName(m_keyFilePath);
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and
    // O_CLOEXEC keeps the descriptor out of programs started later.
    FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        m_error = systemError(QStringLiteral("Cannot open the key file"), m_keyFilePath);
        return false;
    }
    struct stat info
    {};
    // Examines the open descriptor rather than the path, so the checks concern the same file that
    // is read below, even if the path is replaced meanwhile.
    if (::fstat(fd.get(), &info) != 0) {
        m_error = systemError(QStringLiteral("Cannot examine the key file"), m_keyFilePath);
        return false;
    }
    // 077 covers the group and other bits: mode 0640 gives 040 and is refused, while 0600 and 0400
    // give 0 and pass.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        m_error = QStringLiteral("The key file %1 must be a file of yours that nobody else may access (mode 0600)")
                      .arg(m_keyFilePath);
        return false;
    }
    if (info.st_size != KeySize) {
        m_error = QStringLiteral("The key file %1 does not hold %2 bytes").arg(m_keyFilePath).arg(KeySize);
        return false;
    }
    QByteArray key(KeySize, Qt::Uninitialized);
    if (!readExactly(fd.get(), key.data(), KeySize)) {
        m_error = systemError(QStringLiteral("Cannot read the key file"), m_keyFilePath);
        wipe(key);
        return false;
    }
    m_key = key;
    return true;
}

bool KeyFileDataProtector::createKeyFile()
{
    // The folder is put to mode 0700 below even when it already existed.
    const QString folder = QFileInfo(m_keyFilePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("Cannot create the folder %1").arg(folder);
        return false;
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    QByteArray key(KeySize, Qt::Uninitialized);
    const LibCrypto *crypto = LibCrypto::get(&m_error);
    if (!crypto)
        return false;
    if (crypto->randomBytes(bytes(key), KeySize) != 1) {
        m_error = QStringLiteral("No random bytes for a key");
        return false;
    }
    // Written in full to a private temporary file, then linked into place: a crash never
    // leaves a short key file, and a key made meanwhile by another process is never replaced.
    const QByteArray temporary = QFile::encodeName(m_keyFilePath + QStringLiteral(".new-%1").arg(::getpid()));
    // Both names lie in one folder and so on one file system, which link() requires.
    const QByteArray target = QFile::encodeName(m_keyFilePath);
    bool ok = false;
    {
        FileDescriptor fd(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        // The bytes are synced before the file gets its final name, so that name does not appear
        // ahead of its content.
        ok = fd.get() >= 0 && writeExactly(fd.get(), key.constData(), KeySize) && ::fsync(fd.get()) == 0;
        if (!ok)
            m_error = systemError(QStringLiteral("Cannot write the key file"), m_keyFilePath);
    }
    // link() fails when the target exists, where rename() would replace it. loadKey() then reads
    // the key that got there first.
    if (ok && ::link(temporary.constData(), target.constData()) != 0) {
        m_error = systemError(QStringLiteral("Cannot create the key file"), m_keyFilePath);
        ok = false;
    }
    ::unlink(temporary.constData());
    // The key is taken into use only once its file is in place; otherwise data could be sealed
    // under a key that was never stored.
    if (ok) {
        syncFolder(folder);
        m_key = key;
    }
    // m_key shares these bytes after the assignment above, but wipe() detaches `key` first, so the
    // loaded key survives.
    wipe(key);
    return ok;
}
