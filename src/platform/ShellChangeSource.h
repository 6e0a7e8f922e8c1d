#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The kinds of change the desktop reports about files and folders, with the codes the
// change monitor's handlers receive as flags.
namespace ShellEvent {
inline constexpr quint32 RenameItem = 0x1;
inline constexpr quint32 Create = 0x2;
inline constexpr quint32 Delete = 0x4;
inline constexpr quint32 MkDir = 0x8;
inline constexpr quint32 RmDir = 0x10;
inline constexpr quint32 MediaInserted = 0x20;
inline constexpr quint32 MediaRemoved = 0x40;
inline constexpr quint32 DriveRemoved = 0x80;
inline constexpr quint32 DriveAdd = 0x100;
inline constexpr quint32 NetShare = 0x200;
inline constexpr quint32 NetUnshare = 0x400;
inline constexpr quint32 Attributes = 0x800;
inline constexpr quint32 UpdateDir = 0x1000;
inline constexpr quint32 UpdateItem = 0x2000;
inline constexpr quint32 ServerDisconnect = 0x4000;
inline constexpr quint32 UpdateImage = 0x8000;
inline constexpr quint32 DriveAddGui = 0x10000;
inline constexpr quint32 RenameFolder = 0x20000;
inline constexpr quint32 AssocChanged = 0x8000000;
} // namespace ShellEvent

// One reported change: its code, and its path (for a rename the old path, with the new
// one in path2). Paths are absolute, without a trailing "/".
struct ShellChange
{
    quint32 event = 0;
    QString path1;
    QString path2;

    bool operator==(const ShellChange &) const = default;
};

// What to watch: every folder of the trees below roots, recursively.
struct ShellWatch
{
    quint32 eventMask = 0; // the ShellEvent codes wanted
    QStringList roots;     // absolute folders
    // Folders (ending in "/") that are never watched, nor anything below them.
    QStringList excludedFolders;
    bool skipHiddenFolders = false; // folders whose name starts with "." are left out
    bool localDisksOnly = false;    // network file systems and removable media are left out
};

// The desktop's notifications of changes to files and folders. Setting up the watches
// of a large tree runs off the user-interface thread; the changes arrive on the thread
// that made the source, one at a time and in the order they happened.
class ShellChangeSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts watching in place of what was watched before. Throws TuckloError when the
    // notifications cannot be set up at all.
    virtual void start(const ShellWatch &watch) = 0;
    // Ends watching; harmless when not watching. No change arrives after it.
    virtual void stop() = 0;

signals:
    void changed(const ShellChange &change);
    // The trees of the last start are watched (as far as the system allowed).
    void watchesReady(int foldersWatched);
    // The system's limit of watches was reached while setting up; the folders beyond it
    // are not watched. Reported once per start.
    void watchLimitReached(int foldersWatched);
};
