#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QString>

#include <unistd.h>

// Where the running program for a data folder can be reached: a lock file that only one
// process holds and a local socket only the same user can open. Both are named by the
// data folder, so two installations with their own data run side by side.
namespace InstanceAddress {

inline QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

inline QString key(const QString &dataFolder)
{
    const QByteArray digest =
        QCryptographicHash::hash(QDir::cleanPath(dataFolder).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("tucklo-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest.toHex().left(16)));
}

inline QString lockPath(const QString &dataFolder)
{
    return runtimeFolder() + QLatin1Char('/') + key(dataFolder) + QStringLiteral(".lock");
}
inline QString socketPath(const QString &dataFolder)
{
    return runtimeFolder() + QLatin1Char('/') + key(dataFolder) + QStringLiteral(".sock");
}

} // namespace InstanceAddress
