#pragma once

#include "platform/ShellChangeSource.h"

#include <QObject>
#include <QStringList>

#include <functional>

enum TTextCase { tcAsIs = 0, tcUppercase = 1, tcLowercase = 2 };

// The shell change monitor: hears the desktop's notifications of changed files and
// folders, drops immediate repeats, and calls the handler of each kind of change with
// its paths, on the user-interface thread, one at a time and in order. Watching starts
// with Execute and ends with Stop.
class TSHChangeNotify : public QObject
{
    Q_OBJECT

public:
    using TOneParmEvent = std::function<void(TSHChangeNotify &sender, quint32 flags, const QString &path1)>;
    using TTwoParmEvent =
        std::function<void(TSHChangeNotify &sender, quint32 flags, const QString &path1, const QString &path2)>;
    using TEndSessionQueryEvent = std::function<void(TSHChangeNotify &sender, bool &canEndSession)>;

    // A notification counts as a repeat of the one before only this soon after it: a
    // save that is reported twice arrives within milliseconds, while the same file saved
    // again later is a change of its own.
    static constexpr qint64 RepeatWindowMs = 1000;

    explicit TSHChangeNotify(ShellChangeSource &source, QObject *parent = nullptr);
    ~TSHChangeNotify() override;

    // (Re)starts monitoring for the events whose handler is assigned; with none assigned
    // nothing is watched. Throws TuckloError when the notifications cannot be set up; the
    // monitor is then idle.
    void Execute();
    // Ends monitoring; harmless when not monitoring.
    void Stop();
    bool monitoring() const { return m_monitoring; }

    // The end of the desktop session: OnEndSessionQuery may keep it from ending; when it
    // may end, monitoring stops. Returns whether the session may end.
    bool QueryEndSession();

    // The bitwise OR of the codes of the events whose handler is assigned.
    quint32 eventMask() const;

    TTextCase TextCase = tcAsIs;
    // Local disks only: network file systems and removable media are not watched.
    bool HardDriveOnly = true;
    // The watched trees. Empty stands for the whole namespace, which on Linux is the
    // user's home folder tree without its hidden folders (caches and settings that change
    // all the time).
    QStringList Roots;
    // Folders (ending in "/") never watched, nor anything below them.
    QStringList ExcludedFolders;
    // Milliseconds of a steady clock, for the repeat filter; tests set their own.
    std::function<qint64()> steadyClockMs;

    TTwoParmEvent OnRenameItem;
    TOneParmEvent OnCreate;
    TOneParmEvent OnDelete;
    TOneParmEvent OnMkDir;
    TOneParmEvent OnRmDir;
    TOneParmEvent OnMediaInserted;
    TOneParmEvent OnMediaRemoved;
    TOneParmEvent OnDriveRemoved;
    TOneParmEvent OnDriveAdd;
    TOneParmEvent OnNetShare;
    TOneParmEvent OnNetUnshare;
    TOneParmEvent OnAttributes;
    TOneParmEvent OnUpdateDir;
    TOneParmEvent OnUpdateItem;
    TOneParmEvent OnServerDisconnect;
    TOneParmEvent OnUpdateImage;
    TOneParmEvent OnDriveAddGUI;
    TTwoParmEvent OnRenameFolder;
    TTwoParmEvent OnAssocChanged;
    TEndSessionQueryEvent OnEndSessionQuery;

signals:
    // The watched trees are set up, as far as the system allowed.
    void watchesReady(int foldersWatched);
    // The system's limit of watches was reached: the folders beyond it are not watched.
    void watchLimitReached(int foldersWatched);

private:
    void notify(const ShellChange &change);
    QString cased(const QString &path) const;

    ShellChangeSource &m_source;
    bool m_monitoring = false;
    quint32 PrevMsg = 0;
    QString prevpath1;
    QString prevpath2;
    qint64 m_prevTimeMs = 0;
};
