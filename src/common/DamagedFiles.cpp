/*
 * Gets a damaged file out of the way by rename or by copy. Both public functions hand their
 * operation to keepAside, which picks a free name, runs it, throws if it fails, and otherwise
 * calls syncFolder on the containing folder.
 */
#include "DamagedFiles.h"

#include "common/AtomicFile.h"
#include "common/TuckloError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {
QString freeAsideName(const QString &path)
{
    const QString base =
        path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    // exists() follows links and reports a dangling one as missing, so links are tested
    // separately. The time has whole seconds only; a second file within the same second gets "-2",
    // the next "-3".
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QStringLiteral("-%1").arg(n);
    return target;
}
} // namespace

namespace {
// Puts the file's bytes under a free name beside it with keep(path, target); returns that name.
template <typename Keep>
QString keepAside(const QString &path, Keep keep, const char *failure)
{
    const QString target = freeAsideName(path);
    if (!keep(path, target))
        throw TuckloError(QString::fromLatin1(failure).arg(path));
    syncFolder(QFileInfo(path).absolutePath());
    return target;
}
} // namespace

QString moveDamagedFileAside(const QString &path)
{
    return keepAside(
        path, [](const QString &from, const QString &to) { return QFile::rename(from, to); },
        "Cannot move the damaged file %1 aside.");
}

QString copyDamagedFileAside(const QString &path)
{
    // QFile::copy never replaces an existing file.
    return keepAside(
        path, [](const QString &from, const QString &to) { return QFile::copy(from, to); },
        "Cannot copy the damaged file %1 aside.");
}
