#pragma once

#include "CaptureViewsRelay.h"
#include "DesktopServices.h"
#include "NoticeBoard.h"

#include "actions/ItemCopyBack.h"
#include "capture/StoredCopiesZipping.h"
#include "settings/DataFolderLock.h"
#include "store/DataFolders.h"
#include "store/ItemTable.h"

#include <QObject>
#include <memory>

class CaptureDispatcher;
class CaptureSound;
class ContainerPrefetch;
class ContainerStore;
class FileCapture;
class ItemDeleter;
class ItemIcons;
class ItemRecorder;
class PictureCapture;
class SettingsStore;
class TSHChangeNotify;
class WatchedFileCapture;
class ZipConversionRunner;
struct CaptureContext;

// The clipboard history of one run of the program, without a window: the data folders,
// the settings, the item table with its container and icon list, the capture chain that
// fills it and the deleter that empties it. It prepares the folders, loads (following the
// working folder), purges old items, saves the settings and folds the journal in at the end.
// Whatever shows items (the main window, the command line, later the hot-key menu, side bar
// and logbook) works through it; views attach to captureViews() to hear from the capture.
class HistorySession : public QObject
{
    Q_OBJECT

public:
    HistorySession(const QString &programFolder, const DesktopServices &services, QObject *parent = nullptr);
    ~HistorySession() override;

    // Makes the local folder tree, locks it for this program, removes what earlier runs
    // left behind and builds the capture chain. False, after telling the user, when the
    // folders cannot be made or another program holds them: the program must end then.
    bool open();

    // Reloads the settings, and the items when reload is true or the working folder
    // changed; then itemsLoaded() follows. A settings file that is no settings text is
    // moved aside and the user told. The program moves to the current working folder only
    // when it holds a settings folder and its lock can be had: a folder that another
    // program uses, or that cannot be written, is told of and the program stays where it
    // is. False, after telling the user, when at the first load the working folder leads
    // somewhere the program must not write: the program must end then (later loads stay).
    bool LoadData(bool reload);
    // The next load of the items takes the container from here when it read the same file.
    void setContainerPrefetch(ContainerPrefetch *prefetch) { m_prefetch = prefetch; }
    void emptyTempFolder();
    // Deletes the unprotected items past the age limit of the settings.
    void purgeOldItems();
    // Writes the settings store to the current settings folder; the user is told on failure.
    bool saveSettings();
    // One setting changed from outside the settings dialog (tucklo-cli): written, followed at
    // once where the program follows it (capture on or off; the windows hear settingChanged)
    // and saved. False when it could not be saved.
    bool changeSetting(const QString &section, const QString &key, const QString &value);

    // Converts the stored copies of the data folder in use to the form through the runner.
    // Nothing is captured meanwhile (the clipboard and the shell monitor are left and
    // joined again afterwards), so that nothing new lands in the folder under way.
    ZipConversionOutcome convertStoredCopies(StorageForm form, ZipConversionRunner &runner);
    bool convertingStoredCopies() const { return m_converting; }

    // Captures what the clipboard offers from now on / no more.
    void joinClipboardViewerChain();
    void leaveClipboardViewerChain();

    // Stops the shell change monitor and, when the settings make files a source, starts it
    // again on the watched folders (every folder of the home tree when none is ticked).
    // A monitor that cannot start is told on the status line.
    void restartShellMonitor();
    void stopShellMonitor();

    // Folds the journal into the container now (the session manager's checkpoint); the
    // history stays open.
    void saveHistory();
    // The end of the run: folds the journal into the container, so the next start reads
    // one file, and lets the container go.
    void close();

    const DataFolders &folders() const { return m_folders; }
    SettingsStore &settings() { return *m_settings; }
    ItemTable &itemTable() { return m_table; }
    ItemIcons &itemIcons() { return *m_icons; }
    // The store of the item table; nullptr while no history is open.
    ContainerStore *containerStore() { return m_container.get(); }
    CaptureViewsRelay &captureViews() { return m_captureViews; }
    // Where failures are told to the user; the main window attaches its status line and tray.
    NoticeBoard &notices() { return m_notices; }

    // The capture chain and the deleter exist once open() succeeded.
    CaptureDispatcher &dispatcher() { return *m_dispatcher; }
    PictureCapture &pictureCapture() { return *m_pictures; }
    ItemDeleter &itemDeleter() { return *m_deleter; }
    CaptureSound &captureSound() { return *m_sound; }
    TSHChangeNotify &shellMonitor() { return *m_shellMonitor; }
    WatchedFileCapture &watchedFiles() { return *m_watchedFiles; }
    // The one way an item goes back to the clipboard, and what it works with.
    ItemCopyBack &copyBack() { return *m_copyBack; }
    ItemCopyBack::Context copyBackContext();

signals:
    // The items (and settings) were read anew, from the data folder now current.
    void itemsLoaded();
    // A setting was changed by changeSetting(); names as given, in any letter case.
    void settingChanged(const QString &section, const QString &key);

private:
    bool prepareFolders();
    bool refuseDataFolder(const QString &folder, const QString &reason);
    bool switchDataFolder(const QString &folder);
    bool informOfFatalError(const QString &message);
    void loadSettings();
    void createCapture();
    void createShellMonitor();
    void loadItems();
    void noteDataFolderOpenToOthers();
    void reportDamagedFile(const QString &explanation, const QString &movedAsidePath);

    QString m_programFolder;
    DesktopServices m_services;

    DataFolders m_folders;
    DataFolderLock m_localFolderLock;
    DataFolderLock m_workingFolderLock;
    bool m_itemsLoadedOnce = false;
    bool m_converting = false;
    QString m_toldOfMissingFolder;
    // A data folder that earlier versions left open to other users: the stored copies of
    // its items are closed to them once the items are loaded.
    QString m_storedCopiesToClose;
    ContainerPrefetch *m_prefetch = nullptr;
    std::unique_ptr<SettingsStore> m_settings;
    ItemTable m_table;
    std::unique_ptr<ContainerStore> m_container;
    std::unique_ptr<ItemIcons> m_icons;

    bool m_toldOfSealedSecrets = false;
    quint64 m_translationSource = 0; // the look-ups follow this session's language while it lives
    bool m_toldOfWatchLimit = false;

    NoticeBoard m_notices;
    CaptureViewsRelay m_captureViews;
    std::unique_ptr<CaptureContext> m_captureContext;
    std::unique_ptr<ItemRecorder> m_recorder;
    std::unique_ptr<PictureCapture> m_pictures;
    std::unique_ptr<FileCapture> m_files;
    std::unique_ptr<CaptureSound> m_sound;
    std::unique_ptr<CaptureDispatcher> m_dispatcher;
    std::unique_ptr<ItemCopyBack> m_copyBack;
    std::unique_ptr<ItemDeleter> m_deleter;
    std::unique_ptr<WatchedFileCapture> m_watchedFiles;
    std::unique_ptr<TSHChangeNotify> m_shellMonitor; // last: its handlers use the capture
};
