#pragma once

#include "platform/Trash.h"

#include <QHash>
#include <QMutex>

#include <sys/types.h>

// The trash of the freedesktop.org specification. A path on the file system of the home
// trash ($XDG_DATA_HOME/Trash) goes there; one on another file system goes to that file
// system's $topdir/.Trash/$uid (when an administrator made $topdir/.Trash sticky and no
// link) or $topdir/.Trash-$uid, made when missing. Each trashed entry gets its
// "info/<name>.trashinfo" beside "files/<name>", with a name made unique within the trash.
// Safe to use from several threads; the trash of each file system is looked up once.
class FreedesktopTrash final : public Trash
{
public:
    // homeTrash: the home trash folder; $XDG_DATA_HOME/Trash when empty.
    explicit FreedesktopTrash(QString homeTrash = {});

    Outcome moveToTrash(const QString &path) override;

private:
    struct Place
    {
        QString folder; // holds files/ and info/, ends with "/"
        QString topDir; // the mount point, ends with "/"; empty for the home trash
    };
    bool placeFor(dev_t device, const QString &path, Place &place, QString &error);

    QString m_homeTrash;
    QMutex m_lock;
    QHash<dev_t, Place> m_places;
};
