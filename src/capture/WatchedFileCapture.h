#pragma once

#include "CaptureContext.h"

#include <QObject>
#include <QStringList>

class CaptureDispatcher;
class CaptureSound;
class FileCapture;
class TSHChangeNotify;

// Files the user creates, renames or saves in the watched folders become items, as a
// file copied to the clipboard would, with versions of their earlier contents. The shell
// change monitor's create, rename (with the new name) and update handlers hand their
// paths here.
class WatchedFileCapture : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        CaptureDispatcher &dispatcher; // the active switch, marking the kept item as used
        FileCapture &files;
        CaptureSound &sound;
    };

    WatchedFileCapture(CaptureContext &context, const Parts &parts, QObject *parent = nullptr);

    // Keeps the file at path when it qualifies; anything else ends silently (bad input is
    // logged). While a clipboard pass runs the path waits for its end.
    void CaptureWatchedFile(const QString &path);
    // Hands the monitor's created, saved and renamed files (by their new name) to
    // CaptureWatchedFile.
    void listenTo(TSHChangeNotify &cn);

    // The test of the trash folders: the desktop's trash of this user and of other mounts,
    // and a recycle bin.
    static bool isInTrash(const QString &path);

signals:
    // A file became an item, or replaced the stored copy of its item.
    void captured(qint64 itemId);

private:
    bool qualifies(const QString &path) const;
    void keep(const QString &path);
    void catchUp();
    void lookAgainLater();

    CaptureContext &m_context;
    Parts m_parts;
    QStringList m_waiting; // paths reported while a clipboard pass ran
    bool m_lookingAgain = false;
};
