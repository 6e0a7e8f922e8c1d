/*
 * Turns the notifications of a shell change source into calls of the assigned handlers. Execute
 * derives the event mask from those handlers, passes the watch to the source and opens the gate;
 * Stop closes it again. In between, each change goes through notify, which picks the handler,
 * drops a quick repeat and adjusts the letter case of the paths. The connections to the source
 * last as long as the monitor, and the monitoring flag decides whether a signal has any effect.
 */
#include "SHChangeNotify.h"

#include <QDir>
#include <QElapsedTimer>

namespace {

qint64 steadyNowMs()
{
    // The timer starts on the first call and is shared by all later ones, so only differences
    // between two readings mean anything.
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

} // namespace

TSHChangeNotify::TSHChangeNotify(ShellChangeSource &source, QObject *parent)
    : QObject(parent), steadyClockMs(&steadyNowMs), m_source(source)
{
    // A change that arrives while monitoring is off is dropped here and leaves the repeat filter
    // untouched.
    connect(&m_source, &ShellChangeSource::changed, this, [this](const ShellChange &change) {
        if (m_monitoring)
            notify(change);
    });
    connect(&m_source, &ShellChangeSource::watchesReady, this, [this](int folders) {
        if (m_monitoring)
            emit watchesReady(folders);
    });
    connect(&m_source, &ShellChangeSource::watchLimitReached, this, [this](int folders) {
        if (m_monitoring)
            emit watchLimitReached(folders);
    });
}

TSHChangeNotify::~TSHChangeNotify()
{
    // The source is only referenced, not owned: it must outlive the monitor, and without this call
    // it would go on watching for a monitor that is gone.
    Stop();
}

quint32 TSHChangeNotify::eventMask() const
{
    // An event needs both a row here and a case in notify: without the row the source is not asked
    // for it, without the case it is dropped on arrival.
    const std::pair<bool, quint32> events[] = {
        {bool(OnRenameItem), ShellEvent::RenameItem},
        {bool(OnCreate), ShellEvent::Create},
        {bool(OnDelete), ShellEvent::Delete},
        {bool(OnMkDir), ShellEvent::MkDir},
        {bool(OnRmDir), ShellEvent::RmDir},
        {bool(OnMediaInserted), ShellEvent::MediaInserted},
        {bool(OnMediaRemoved), ShellEvent::MediaRemoved},
        {bool(OnDriveRemoved), ShellEvent::DriveRemoved},
        {bool(OnDriveAdd), ShellEvent::DriveAdd},
        {bool(OnNetShare), ShellEvent::NetShare},
        {bool(OnNetUnshare), ShellEvent::NetUnshare},
        {bool(OnAttributes), ShellEvent::Attributes},
        {bool(OnUpdateDir), ShellEvent::UpdateDir},
        {bool(OnUpdateItem), ShellEvent::UpdateItem},
        {bool(OnServerDisconnect), ShellEvent::ServerDisconnect},
        {bool(OnUpdateImage), ShellEvent::UpdateImage},
        {bool(OnDriveAddGUI), ShellEvent::DriveAddGui},
        {bool(OnRenameFolder), ShellEvent::RenameFolder},
        {bool(OnAssocChanged), ShellEvent::AssocChanged},
    };
    quint32 mask = 0;
    for (const auto &[assigned, code] : events) {
        if (assigned)
            mask |= code;
    }
    return mask;
}

void TSHChangeNotify::Execute()
{
    Stop();
    // The mask is taken once. A handler assigned during monitoring does not widen the watch until
    // the next Execute.
    const quint32 mask = eventMask();
    if (mask == 0)
        return;
    ShellWatch watch;
    watch.eventMask = mask;
    watch.roots = Roots;
    watch.excludedFolders = ExcludedFolders;
    watch.localDisksOnly = HardDriveOnly;
    // The home folder goes into the watch only; Roots stays empty, so the next Execute makes the
    // same choice again.
    if (Roots.isEmpty()) {
        watch.roots = {QDir::homePath()};
        watch.skipHiddenFolders = true;
    }
    m_source.start(watch);
    // Set only after start has returned: when it throws, the flag is still false and the monitor
    // counts as idle.
    m_monitoring = true;
}

void TSHChangeNotify::Stop()
{
    if (!m_monitoring)
        return;
    // Cleared before the source is stopped, so that signals sent while it winds down are no longer
    // passed on.
    m_monitoring = false;
    m_source.stop();
}

bool TSHChangeNotify::QueryEndSession()
{
    // Without a handler the session may end. When a handler refuses, monitoring simply goes on.
    bool canEndSession = true;
    if (OnEndSessionQuery)
        OnEndSessionQuery(*this, canEndSession);
    if (canEndSession)
        Stop();
    return canEndSession;
}

QString TSHChangeNotify::cased(const QString &path) const
{
    switch (TextCase) {
    case tcUppercase:
        return path.toUpper();
    case tcLowercase:
        return path.toLower();
    case tcAsIs:
        break;
    }
    return path;
}

void TSHChangeNotify::notify(const ShellChange &change)
{
    // Copies of the handlers, at most one of them filled. A handler may therefore replace or clear
    // its own member while it runs.
    TOneParmEvent one;
    TTwoParmEvent two;
    switch (change.event) {
    case ShellEvent::RenameItem:
        two = OnRenameItem;
        break;
    case ShellEvent::Create:
        one = OnCreate;
        break;
    case ShellEvent::Delete:
        one = OnDelete;
        break;
    case ShellEvent::MkDir:
        one = OnMkDir;
        break;
    case ShellEvent::RmDir:
        one = OnRmDir;
        break;
    case ShellEvent::MediaInserted:
        one = OnMediaInserted;
        break;
    case ShellEvent::MediaRemoved:
        one = OnMediaRemoved;
        break;
    case ShellEvent::DriveRemoved:
        one = OnDriveRemoved;
        break;
    case ShellEvent::DriveAdd:
        one = OnDriveAdd;
        break;
    case ShellEvent::NetShare:
        one = OnNetShare;
        break;
    case ShellEvent::NetUnshare:
        one = OnNetUnshare;
        break;
    case ShellEvent::Attributes:
        one = OnAttributes;
        break;
    case ShellEvent::UpdateDir:
        one = OnUpdateDir;
        break;
    case ShellEvent::UpdateItem:
        one = OnUpdateItem;
        break;
    case ShellEvent::ServerDisconnect:
        one = OnServerDisconnect;
        break;
    case ShellEvent::UpdateImage:
        one = OnUpdateImage;
        break;
    case ShellEvent::DriveAddGui:
        one = OnDriveAddGUI;
        break;
    case ShellEvent::RenameFolder:
        two = OnRenameFolder;
        break;
    case ShellEvent::AssocChanged:
        two = OnAssocChanged;
        break;
    default:
        break;
    }
    // Leaves before the filter's state is touched: a change without a handler does not come
    // between two equal changes, and the second still counts as a repeat.
    if (!one && !two)
        return;

    const qint64 now = steadyClockMs();
    // Only the last handled change is remembered, so the sequence A, B, A calls the handler three
    // times. The comparison uses the paths as reported, before cased changes them.
    const bool repeat = change.event == PrevMsg && change.path1.compare(prevpath1, Qt::CaseInsensitive) == 0
        && change.path2.compare(prevpath2, Qt::CaseInsensitive) == 0 && now - m_prevTimeMs <= RepeatWindowMs;
    PrevMsg = change.event;
    prevpath1 = change.path1;
    prevpath2 = change.path2;
    // Repeats move the time forward as well, so the window slides. Equal changes at 5000, 5800 and
    // 6500 ms give one call: the third is 1500 ms after the first but only 700 ms after the
    // second.
    m_prevTimeMs = now;
    if (repeat)
        return;
    if (two)
        two(*this, change.event, cased(change.path1), cased(change.path2));
    else
        one(*this, change.event, cased(change.path1));
}
