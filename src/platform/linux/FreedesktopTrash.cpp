/*
 * Moves a file or folder into a trash on its own file system, so that one rename does the move and
 * no data is copied. moveToTrash takes the entry's device from lstat and asks placeFor for that
 * device's trash; placeFor answers from a table guarded by a mutex, or chooses and prepares the
 * folders on a miss. The info file is written under a free name before the entry is renamed into
 * files/. Failures come back as text in the outcome.
 */
#include "FreedesktopTrash.h"

#include "common/Logging.h"
#include "common/XdgFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The folder as a trash of this user: a real folder (no link) of ours, with files/ and
// info/ inside, each made when missing.
bool prepareTrashFolder(const QString &folder, QString &error)
{
    // The folder comes first because mkdir makes one level only; it must end with "/", since the
    // names are appended as they are.
    for (const QString &path : {folder, folder + QStringLiteral("files"), folder + QStringLiteral("info")}) {
        struct stat info
        {};
        // lstat does not follow a link, so a link to a folder fails the S_ISDIR check below.
        if (::lstat(encoded(path).constData(), &info) != 0) {
            if (errno != ENOENT || ::mkdir(encoded(path).constData(), 0700) != 0
                || ::lstat(encoded(path).constData(), &info) != 0) {
                error = QStringLiteral("the trash folder %1 cannot be made: %2").arg(path, systemError(errno));
                return false;
            }
        }
        if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
            error = QStringLiteral("%1 is no trash folder of this user").arg(path);
            return false;
        }
    }
    return true;
}

// The device of the path, or of its nearest existing parent.
bool deviceOfNearest(QString path, dev_t &device)
{
    // Ends with false at a path that is its own parent, such as "/". The home trash arrives with a
    // trailing slash, so its first step only drops that.
    for (;;) {
        struct stat info
        {};
        if (::stat(encoded(path).constData(), &info) == 0) {
            device = info.st_dev;
            return true;
        }
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return false;
        path = parent;
    }
}

// The mount point the path lies below: its highest parent on the same device.
QString mountPointOf(const QString &path, dev_t device)
{
    QString top = QFileInfo(path).absolutePath();
    for (;;) {
        const QString parent = QFileInfo(top).path();
        struct stat info
        {};
        // With /mnt/disk mounted, /mnt/disk/a/b.txt starts at /mnt/disk/a, climbs to /mnt/disk and
        // stops there, as /mnt is on another device: "/mnt/disk/".
        if (parent == top || ::stat(encoded(parent).constData(), &info) != 0 || info.st_dev != device)
            return top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/');
        top = parent;
    }
}

QByteArray trashInfo(const QString &pathInInfo)
{
    // Encoding keeps "/" but turns a line break in a name into %0A, so a name cannot add lines of
    // its own. The date is local time.
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(pathInInfo, "/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
}

} // namespace

FreedesktopTrash::FreedesktopTrash(QString homeTrash) : m_homeTrash(std::move(homeTrash))
{
    if (m_homeTrash.isEmpty())
        m_homeTrash = XdgBaseFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/Trash");
    if (!m_homeTrash.endsWith(QLatin1Char('/')))
        m_homeTrash += QLatin1Char('/');
}

bool FreedesktopTrash::placeFor(dev_t device, const QString &path, Place &place, QString &error)
{
    // Held while folders are made too, so two threads never prepare the same trash at once.
    // Failures are not stored; the next call tries again.
    QMutexLocker locker(&m_lock);
    if (const auto known = m_places.constFind(device); known != m_places.constEnd()) {
        place = *known;
        return true;
    }
    dev_t homeDevice = 0;
    if (deviceOfNearest(m_homeTrash, homeDevice) && homeDevice == device) {
        if (!prepareTrashFolder(m_homeTrash, error))
            return false;
        place = {m_homeTrash, {}};
    } else {
        const QString top = mountPointOf(path, device);
        const QString uid = QString::number(::getuid());
        const QString shared = top + QStringLiteral(".Trash");
        struct stat info
        {};
        const bool sharedUsable =
            ::lstat(encoded(shared).constData(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
        // Not passed on: the user's own folder is still tried, and only its failure reaches the
        // caller.
        QString sharedError;
        if (sharedUsable && prepareTrashFolder(shared + QLatin1Char('/') + uid + QLatin1Char('/'), sharedError)) {
            place = {shared + QLatin1Char('/') + uid + QLatin1Char('/'), top};
        } else {
            const QString own = top + QStringLiteral(".Trash-") + uid + QLatin1Char('/');
            if (!prepareTrashFolder(own, error))
                return false;
            place = {own, top};
        }
    }
    m_places.insert(device, place);
    return true;
}

Trash::Outcome FreedesktopTrash::moveToTrash(const QString &givenPath)
{
    // Cleaning drops a trailing slash, which would leave fileName() empty below.
    const QString path = QDir::cleanPath(QFileInfo(givenPath).absoluteFilePath());
    struct stat info
    {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return {false, {}, QStringLiteral("%1 cannot be read: %2").arg(path, systemError(errno))};
    Place place;
    QString error;
    if (!placeFor(info.st_dev, path, place, error))
        return {false, {}, error};

    // The info file is made first, exclusively: it claims the name within the trash.
    const QString name = QFileInfo(path).fileName();
    // topDir ends with "/", so the rest is relative: "/mnt/disk/a/b.txt" without its first 10
    // characters is "a/b.txt".
    const QByteArray contents = trashInfo(place.topDir.isEmpty() ? path : path.mid(place.topDir.size()));
    for (int number = 1;; ++number) {
        // Gives a.txt, then a.txt.2, a.txt.3 and so on.
        const QString trashedName = number == 1 ? name : name + QLatin1Char('.') + QString::number(number);
        const QString infoPath = place.folder + QStringLiteral("info/") + trashedName + QStringLiteral(".trashinfo");
        const QString target = place.folder + QStringLiteral("files/") + trashedName;
        const int fd = ::open(encoded(infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {false, {}, QStringLiteral("%1 cannot be written: %2").arg(infoPath, systemError(errno))};
        }
        struct stat taken
        {};
        // rename would silently replace an existing file here, so an occupied target means the
        // next number.
        if (::lstat(encoded(target).constData(), &taken) == 0) { // a leftover without its info file
            ::close(fd);
            ::unlink(encoded(infoPath).constData());
            continue;
        }
        const bool written = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
        // Kept before close and unlink, which may change errno.
        const int writeError = errno;
        ::close(fd);
        if (!written) {
            ::unlink(encoded(infoPath).constData());
            return {false, {}, QStringLiteral("%1 cannot be written: %2").arg(infoPath, systemError(writeError))};
        }
        // On failure the entry stays where it was, and its info file is removed so that it
        // describes nothing missing.
        if (::rename(encoded(path).constData(), encoded(target).constData()) != 0) {
            const int renameError = errno;
            ::unlink(encoded(infoPath).constData());
            return {
                false, {}, QStringLiteral("%1 cannot be moved to the trash: %2").arg(path, systemError(renameError))};
        }
        return {true, target, {}};
    }
}
