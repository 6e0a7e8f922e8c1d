/*
 * Decides whether a file reported by the folder watcher is kept, and keeps it through the file
 * capture. Reports arrive through the handlers set in listenTo and pass qualifies(). While the
 * dispatcher is busy they wait in m_waiting; catchUp() works that list off, called by passFinished
 * or by a timer. Each waiting path is checked again before keep() runs, which also plays the
 * sound, refreshes the views and emits captured.
 */
#include "WatchedFileCapture.h"

#include "CaptureDispatcher.h"
#include "CaptureSound.h"
#include "CaptureViews.h"
#include "FileCapture.h"
#include "Recognition.h"
#include "SHChangeNotify.h"

#include "common/Logging.h"
#include "common/XdgFolders.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settings/WatchedExtensions.h"
#include "store/DataFolders.h"

#include <QFileInfo>
#include <QTimer>

#include <exception>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int BusyRetryMs = 200;

// The part of the path before its last name, with its trailing "/".
QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The extension of the last name, lower case with its dot; empty without one.
QString extensionOf(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // Only the last dot counts: "a.tar.gz" gives ".gz", and ".profile" gives ".profile" as a
    // whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

} // namespace

WatchedFileCapture::WatchedFileCapture(CaptureContext &context, const Parts &parts, QObject *parent)
    : QObject(parent), m_context(context), m_parts(parts)
{
    connect(&m_parts.dispatcher, &CaptureDispatcher::passFinished, this, &WatchedFileCapture::catchUp);
}

bool WatchedFileCapture::isInTrash(const QString &path)
{
    // Matched anywhere in the path and in any case, so "/mnt/d/$Recycle.Bin/x.txt" is caught as
    // well.
    if (path.toLower().contains(QLatin1String("recycle.bin")))
        return true;
    const QString ownTrash =
        XdgBaseFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/Trash/");
    if (path.startsWith(ownTrash))
        return true;
    // The trash folders at the top of other mounts.
    const QString perUser = QStringLiteral("/.Trash-%1/").arg(::getuid());
    return path.contains(perUser) || path.contains(QLatin1String("/.Trash/"));
}

void WatchedFileCapture::CaptureWatchedFile(const QString &path)
{
    if (!qualifies(path))
        return;
    if (m_parts.dispatcher.isBusy()) {
        // A file being written can be reported many times; one place in the list is enough, as its
        // content is read only when its turn comes.
        if (!m_waiting.contains(path))
            m_waiting.append(path);
        lookAgainLater();
        return;
    }
    keep(path);
}

// Tests the reported path against the settings and the file's present state. The trimmed path is
// used only inside, so keep() has to trim again.
bool WatchedFileCapture::qualifies(const QString &reported) const
{
    const SettingsStore &settings = m_context.settings;
    if (!m_parts.dispatcher.isActive() || !settings.read(SettingKeys::ShellAsSource))
        return false;
    const QString path = TrimBlanksAndControls(reported);
    if (path.isEmpty())
        return false;
    const QString folder = folderOf(path);
    const DataFolders &own = m_context.folders;
    for (const QString &ownFolder : {own.dataFolder, own.settingsFolder, own.versionsFolder, own.tempFolder}) {
        // Without this, files the program writes into its own folders would be captured in turn.
        // The comparison is exact and covers files directly in these folders; both sides need the
        // trailing "/".
        if (folder == ownFolder)
            return false;
    }
    struct stat info;
    // stat follows links, so a link to a regular file is judged by its target, and a dangling link
    // counts as gone.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        qCInfo(lcCapture) << "A watched file was gone before it could be kept";
        return false;
    }
    if (S_ISDIR(info.st_mode))
        return false;
    if (!S_ISREG(info.st_mode)) {
        qCInfo(lcCapture) << "A watched path that is no regular file (a pipe, a socket, a device) was left out";
        return false;
    }
    if (isInTrash(path))
        return false;
    const QStringList folders = settings.read(SettingKeys::SelectedFolders);
    // An empty selection means every folder. Otherwise the file must lie directly in a selected
    // one, because subfolders are not matched.
    if (!folders.isEmpty() && !folders.contains(folder))
        return false;
    QStringList extensions = settings.read(SettingKeys::SelectedExtensions);
    // An empty list does not mean every extension here: the built-in list takes its place. Files
    // without an extension are always left out.
    if (extensions.isEmpty())
        extensions = WatchedExtensions::builtInList();
    const QString extension = extensionOf(path);
    if (extension.isEmpty() || !extensions.contains(extension))
        return false;
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0) {
        qCInfo(lcCapture) << "A watched file cannot be read and was left out";
        return false;
    }
    return true;
}

void WatchedFileCapture::keep(const QString &path)
{
    FileCaptureResult result;
    try {
        // An exception ends only this file's capture, so catchUp() can go on with the paths behind
        // it.
        result = m_parts.files.CaptureFileOrFolder(TrimBlanksAndControls(path));
    } catch (const std::exception &) {
        qCWarning(lcCapture) << "A watched file could not be kept";
        return;
    }
    if (!result.kept)
        return;

    const SettingsStore &settings = m_context.settings;
    CaptureViews &views = m_context.views;
    // From here on the file is already kept. Errors from the sound or from marking the item are
    // logged and do not hold back the view updates or the signal.
    if (settings.read(SettingKeys::PlaySound)) {
        try {
            m_parts.sound.PlayCaptureSound(m_context.folders.settingsFolder + settings.read(SettingKeys::SoundFile));
        } catch (const std::exception &) {
            qCWarning(lcCapture) << "The capture sound could not be played";
        }
    }
    views.focusCapturedItem(result.itemId);
    // The id 0 stands for no item to mark, yet the views and the signal still receive it.
    if (result.itemId != 0) {
        try {
            m_parts.dispatcher.TouchItem(result.itemId, false);
        } catch (const std::exception &) {
            qCWarning(lcCapture) << "A kept watched file could not be marked as used";
        }
    }
    views.markHotKeyMenuStale();
    views.refreshSidebarLists();
    emit captured(result.itemId);
}

void WatchedFileCapture::catchUp()
{
    if (!m_waiting.isEmpty() && m_parts.dispatcher.isBusy()) {
        lookAgainLater();
        return;
    }
    // The dispatcher is asked before each path, as it may have become busy meanwhile. Paths left
    // over then stay in the list for the next call.
    while (!m_waiting.isEmpty() && !m_parts.dispatcher.isBusy()) {
        const QString path = m_waiting.takeFirst();
        // The settings or the file may have changed meanwhile.
        if (qualifies(path))
            keep(path);
    }
}

void WatchedFileCapture::lookAgainLater()
{
    // A clipboard pass ends with passFinished; a drop (which may wait for the user's answer)
    // does not, so the waiting paths are looked at again meanwhile.
    if (std::exchange(m_lookingAgain, true))
        return;
    QTimer::singleShot(BusyRetryMs, this, [this] {
        // Cleared before catchUp(), which may need to set the next timer. With the flag still set,
        // lookAgainLater() would return at once and the retries would end.
        m_lookingAgain = false;
        catchUp();
    });
}

void WatchedFileCapture::listenTo(TSHChangeNotify &cn)
{
    // The handlers hold a pointer to this object, so it must outlive their use by cn.
    const auto capture = [this](TSHChangeNotify &, quint32, const QString &path) { CaptureWatchedFile(path); };
    cn.OnCreate = capture;
    cn.OnUpdateItem = capture;
    // After a rename only the new path can still be read, so the old one is ignored. A download
    // renamed from "a.part" to "a.pdf" is thus judged as ".pdf".
    cn.OnRenameItem = [this](TSHChangeNotify &, quint32, const QString &, const QString &newPath) {
        CaptureWatchedFile(newPath);
    };
}
