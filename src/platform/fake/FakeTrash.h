#pragma once

#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// A trash that either refuses everything or moves each path into one folder of the test's.
class FakeTrash final : public Trash
{
public:
    Outcome moveToTrash(const QString &path) override
    {
        asked.append(path);
        if (refuses)
            return {false, {}, QStringLiteral("no trash here")};
        const QString target = folder + QString::number(asked.size()) + QLatin1Char('-') + QFileInfo(path).fileName();
        if (!QDir().mkpath(folder) || !QFile::rename(path, target))
            return {false, {}, QStringLiteral("cannot move")};
        return {true, target, {}};
    }

    QString folder; // ends with "/"
    bool refuses = false;
    QStringList asked;
};
