/*
 * Decides whether a path may serve as the data folder and gives the reason when it may not.
 * checkDataFolder() gathers the facts from the disk, with links resolved, and dataFolderRefusal()
 * judges them without touching the disk. Judging the real path means that a link into a system
 * folder is refused like the folder itself.
 */
#include "DataFolderCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folders of the system, with everything below them.
const QStringList SystemTrees = {QStringLiteral("/usr"),   QStringLiteral("/etc"),   QStringLiteral("/boot"),
                                 QStringLiteral("/dev"),   QStringLiteral("/proc"),  QStringLiteral("/sys"),
                                 QStringLiteral("/bin"),   QStringLiteral("/sbin"),  QStringLiteral("/lib"),
                                 QStringLiteral("/lib32"), QStringLiteral("/lib64"), QStringLiteral("/libx32")};
// Folders of the system that hold users' folders below them (/var/tmp, /run/user/1000,
// /mnt/disk): only the folder itself is refused.
const QStringList SystemFolders = {QStringLiteral("/var"),   QStringLiteral("/tmp"),  QStringLiteral("/run"),
                                   QStringLiteral("/opt"),   QStringLiteral("/srv"),  QStringLiteral("/mnt"),
                                   QStringLiteral("/media"), QStringLiteral("/home"), QStringLiteral("/root")};

// The added slash keeps "/usrdata" from passing as part of "/usr".
bool isInside(const QString &path, const QString &tree)
{
    return path == tree || path.startsWith(tree + u'/');
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Empty when the path does not exist or is a broken link, which dataFolderRefusal() turns into a
// refusal.
QString realPathOf(const QString &path)
{
    return withoutTrailingSlash(QFileInfo(path).canonicalFilePath());
}

} // namespace

std::optional<QString> dataFolderRefusal(const DataFolderFacts &folder, uid_t user, const QString &realHome)
{
    const QString path = withoutTrailingSlash(folder.realPath);
    const auto leadsTo = [&](const QString &what) { return QStringLiteral("it leads to %1, %2").arg(path, what); };
    if (path.isEmpty() || QDir::isRelativePath(path))
        return QStringLiteral("its real place cannot be found");
    if (path == u'/')
        return leadsTo(QStringLiteral("the root of the file system"));
    // Only the home folder itself is refused, not what lies in it; an empty realHome skips this
    // test.
    if (!realHome.isEmpty() && path == withoutTrailingSlash(realHome))
        return leadsTo(QStringLiteral("your home folder itself"));
    for (const QString &tree : SystemTrees) {
        if (isInside(path, tree))
            return leadsTo(QStringLiteral("a folder of the system"));
    }
    if (SystemFolders.contains(path))
        return leadsTo(QStringLiteral("a folder of the system"));
    if (folder.owner != user)
        return QStringLiteral("it belongs to another user (uid %1)").arg(folder.owner);
    return std::nullopt;
}

std::optional<QString> checkDataFolder(const QString &path)
{
    // The nearest part of the path that exists stands for the rest, still to be made.
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    // For "/home/u/a/b" with only "/home/u" there, existing ends as "/home/u" and missing as "a",
    // "b". The root ends the loop at the latest.
    while (!QFileInfo::exists(existing) && existing != u'/') {
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    DataFolderFacts facts;
    facts.realPath = realPathOf(existing);
    // cleanPath() removes the double slash that arises when only the root exists.
    if (!facts.realPath.isEmpty() && !missing.isEmpty())
        facts.realPath = QDir::cleanPath(facts.realPath + u'/' + missing.join(u'/'));

    // A folder still to be made will belong to this process's effective user, so it passes the
    // owner test; an existing one gets its real owner below.
    facts.owner = ::geteuid();
    struct stat info
    {};
    if (missing.isEmpty()) {
        if (::stat(QFile::encodeName(existing).constData(), &info) != 0)
            return QStringLiteral("it cannot be examined");
        // Something else in the folder's place is no folder to judge: making it fails and says so.
        if (!S_ISDIR(info.st_mode))
            return std::nullopt;
        facts.owner = info.st_uid;
    }
    return dataFolderRefusal(facts, ::geteuid(), realPathOf(QDir::homePath()));
}
