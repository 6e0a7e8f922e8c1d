/*
 * Resolves a base folder from the environment afresh at each call, keeping no state.
 */
#include "XdgFolders.h"

#include <QDir>

QString XdgBaseFolder(const char *variable, const QString &belowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + belowHome;
}
