/*
 * Holds one history from start to end: its folders and locks, its settings, its items and the
 * capture objects that feed it. open() must succeed first, since it settles the local folders and
 * builds the objects that LoadData() uses. LoadData() then reads the settings, may switch to a
 * chosen working folder, and loads the items; close() saves them and lets the store go. m_folders
 * names the data folder in use, and nearly every step reads it, so a switch takes full effect only
 * once settings and items are loaded again.
 */
#include "HistorySession.h"

#include "PrivateDataFolder.h"
#include "StartupFolders.h"

#include "actions/ItemDeleter.h"
#include "capture/CaptureContext.h"
#include "capture/CaptureDispatcher.h"
#include "capture/CaptureSound.h"
#include "capture/FileCapture.h"
#include "capture/ItemRecorder.h"
#include "capture/PictureCapture.h"
#include "capture/SHChangeNotify.h"
#include "capture/WatchedFileCapture.h"
#include "capture/ZipConversionRunner.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/DataProtector.h"
#include "platform/Prompter.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settings/WorkingFolders.h"
#include "store/ContainerStore.h"
#include "store/DataFolderCheck.h"
#include "store/ItemFiles.h"
#include "store/ItemIcons.h"
#include "store/RetentionLimits.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

HistorySession::HistorySession(const QString &programFolder, const DesktopServices &services, QObject *parent)
    : QObject(parent), m_programFolder(programFolder), m_services(services),
      m_settings(std::make_unique<SettingsStore>())
{
    // Texts follow the chosen language of the data folder in use, from the moment it is loaded.
    m_translationSource = setTranslationChoiceSource([this] {
        // Evaluated at each call, so a changed language or a switched data folder counts without
        // registering again.
        return TranslationChoice{m_settings->read(SettingKeys::Language), m_folders.settingsFolder};
    });
}

HistorySession::~HistorySession()
{
    // The registered function reads m_settings and m_folders through this object, so it has to go
    // before the members are destroyed.
    dropTranslationChoiceSource(m_translationSource);
}

// False means that the user has already been told why; the caller has only to end the program.
bool HistorySession::open()
{
    // Startup begins with the local folder; a working folder is looked at only in LoadData().
    m_folders = DataFolders::local(m_programFolder);
    if (!prepareFolders())
        return false;
    // Another installation may use this folder as its working folder.
    if (const std::optional<QString> refusal = m_localFolderLock.claim(m_folders.localDataFolder))
        return informOfFatalError(TranslateText(QStringLiteral("Tucklo cannot use its data folder %1: %2."))
                                      .arg(QDir::toNativeSeparators(m_folders.localDataFolder), *refusal));
    // The local folder is closed even while a working folder holds the history.
    noteDataFolderOpenToOthers();
    // Runs only once the folder's lock is held by this program.
    removeUpdateLeftovers(m_folders);
    createCapture();
    return true;
}

bool HistorySession::prepareFolders()
{
    const FolderSetup setup = prepareLocalFolders(m_folders);
    QString message;
    switch (setup.outcome) {
    // The one outcome that lets startup go on; the others end in a message and false.
    case FolderSetup::Outcome::Ready:
        return true;
    case FolderSetup::Outcome::FolderNotOurs:
        return refuseDataFolder(setup.path, setup.reason);
    case FolderSetup::Outcome::CannotCreateFolders:
        message = TranslateText(QStringLiteral("Error creating data folders.")) + QStringLiteral("\r\n")
            + TranslateText(QStringLiteral("Tucklo cannot create or write the folder %1: %2."));
        // Both remaining messages leave %1 for the path and %2 for the reason, which are filled in
        // once below the switch. The texts are translated before that, while they still match
        // their entries.
        break;
    case FolderSetup::Outcome::CannotDeleteLeftovers:
        message = TranslateText(QStringLiteral("Tucklo cannot delete %1: %2."));
        break;
    }
    return informOfFatalError(message.arg(QDir::toNativeSeparators(setup.path), setup.reason));
}

bool HistorySession::refuseDataFolder(const QString &folder, const QString &reason)
{
    const QString message = TranslateText(QStringLiteral("Error creating data folders.")) + QStringLiteral("\r\n")
        + TranslateText(QStringLiteral("Tucklo will not keep its data in the folder %1: %2."));
    return informOfFatalError(message.arg(QDir::toNativeSeparators(folder), reason));
}

// Returns false in each case, so that a caller can tell the user and give up in one return
// statement.
bool HistorySession::informOfFatalError(const QString &message)
{
    // Also on standard error (and in the log): the program ends after the message.
    qCCritical(lcApp).noquote() << QString(message).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    m_services.prompter.informOfError(message);
    return false;
}

// Remembers a data folder whose stored copies still have to be closed. That part waits for
// loadItems(), because it needs the item table. A folder already noted is not handled a second
// time before then.
void HistorySession::noteDataFolderOpenToOthers()
{
    if (m_storedCopiesToClose != m_folders.dataFolder && closeDataFolderToOthers(m_folders))
        m_storedCopiesToClose = m_folders.dataFolder;
}

// Builds the capture objects in the order of their dependencies: the context first, as the others
// are given a reference to it, then the recorder, which pictures and files use, then the
// dispatcher over them all.
void HistorySession::createCapture()
{
    m_icons = std::make_unique<ItemIcons>(m_folders.iconsFile(), m_services.fileTypeIcons);
    m_captureContext.reset(new CaptureContext{m_table, *m_settings, m_folders, *m_icons, m_services.clock,
                                              m_services.prompter, m_services.sources, m_captureViews, m_notices});
    // The capture saves through the session, so the settings go to whichever folder is in use at
    // that moment.
    m_captureContext->saveSettings = [this] { return saveSettings(); };
    m_recorder = std::make_unique<ItemRecorder>(*m_captureContext);
    m_pictures = std::make_unique<PictureCapture>(*m_captureContext, *m_recorder);
    m_files = std::make_unique<FileCapture>(*m_captureContext, *m_recorder);
    m_sound = std::make_unique<MediaCaptureSound>();
    m_dispatcher = std::make_unique<CaptureDispatcher>(
        *m_captureContext,
        CaptureDispatcher::Parts{m_services.clipboard, *m_recorder, *m_pictures, *m_files, *m_sound});
    // The dispatcher needs the file capture to be built, so the file capture cannot get the
    // dispatcher in its constructor. This function closes the circle and reads the flag anew at
    // each call.
    m_files->setCopyFromWithin([this] { return m_dispatcher->CopyFromWithin; });
    // copyBackContext() dereferences the dispatcher, which therefore has to exist by now.
    m_copyBack = std::make_unique<ItemCopyBack>(copyBackContext());
    m_deleter = std::make_unique<ItemDeleter>(*m_captureContext);
    // Also needs the dispatcher, the file capture and the sound made above.
    createShellMonitor();
    // Whatever lists items for quick use shows the deleted ones no more.
    connect(m_deleter.get(), &ItemDeleter::itemsDeleted, this, [this] {
        m_captureViews.markHotKeyMenuStale();
        m_captureViews.refreshSidebarLists();
    });
}

ItemCopyBack::Context HistorySession::copyBackContext()
{
    return ItemCopyBack::Context{m_table,       *m_settings,         m_folders,         m_services.clipboard,
                                 *m_dispatcher, m_services.prompter, m_services.sources};
}

// Returns false only when the first load meets a working folder that must not be written. A switch
// refused in another way leaves the present folder in use and still returns true.
bool HistorySession::LoadData(bool reload)
{
    loadSettings();

    // The choice is kept in the local folder, so it is read from there even while a working folder
    // is in use.
    const WorkingFolderChoice choice = ReadWorkingFolderChoice(m_folders.localDataFolder);
    const QString workingFolder = choice.folder;
    // Told once for each missing folder in a row: a second load with the same choice is silent,
    // while a change to another missing folder is told again.
    if (choice.chosenIsMissing() && m_toldOfMissingFolder != choice.chosen) {
        m_toldOfMissingFolder = choice.chosen;
        m_notices.tellStatus(
            TranslateText(QStringLiteral("The working folder %1 cannot be found; Tucklo uses %2."))
                .arg(QDir::toNativeSeparators(choice.chosen), QDir::toNativeSeparators(m_folders.dataFolder)));
    }
    // A folder counts only if it differs from the one in use and already has its settings
    // subfolder; otherwise the present folder stays.
    if (workingFolder != m_folders.dataFolder && QFileInfo(workingFolder).isDir()
        && QFileInfo(workingFolder + DataFolders::settingsSubfolder()).isDir()) {
        if (const std::optional<QString> refusal = checkDataFolder(workingFolder)) {
            // With no items loaded yet there is no history to fall back on in this run, so startup
            // ends. Later on, the user is informed and the present folder stays in use.
            if (!m_itemsLoadedOnce)
                return refuseDataFolder(workingFolder, *refusal);
            qCWarning(lcApp) << "A working folder the program must not write was not switched to";
            m_services.prompter.inform(
                TranslateText(QStringLiteral("Tucklo will not keep its data in the folder %1: %2."))
                    .arg(QDir::toNativeSeparators(workingFolder), *refusal));
        } else if (switchDataFolder(workingFolder)) {
            // The settings read above came from the previous folder. The items do too, so they are
            // loaded again even if the caller did not ask for it.
            loadSettings();
            reload = true;
        }
    }

    if (reload)
        loadItems();
    return true;
}

// Changes only the locks and the paths; LoadData() loads what lies in the new folder. On a refusal
// m_folders is untouched.
bool HistorySession::switchDataFolder(const QString &folder)
{
    if (folder == m_folders.localDataFolder) {
        // The local folder needs no new claim here: open() took its lock, and switching does not
        // release it.
        m_workingFolderLock.release();
    } else if (const std::optional<QString> refusal = m_workingFolderLock.claim(folder)) {
        qCWarning(lcApp) << "The working folder is not switched to:" << *refusal;
        m_services.prompter.inform(
            TranslateText(QStringLiteral("Tucklo cannot use the data folder %1: %2.\r\nIt keeps using %3."))
                .arg(QDir::toNativeSeparators(folder), *refusal, QDir::toNativeSeparators(m_folders.dataFolder)));
        return false;
    }
    m_folders = m_folders.switchedTo(folder);
    return true;
}

void HistorySession::loadSettings()
{
    const SettingsLoad load = loadSettingsInto(*m_settings, m_folders.settingsFile(), m_services.dataProtector);
    // A path is given only when an unreadable file was moved aside.
    if (!load.movedAsidePath.isEmpty())
        reportDamagedFile(QStringLiteral("Tucklo could not read its settings and starts with the default settings."),
                          load.movedAsidePath);
    // The settings are loaded again at each LoadData(), so the flag keeps this message to once per
    // session.
    if (load.secretsKeptSealed && !m_toldOfSealedSecrets) {
        m_toldOfSealedSecrets = true;
        QString message = TranslateText(
            QStringLiteral("Tucklo cannot unprotect the e-mail password or access token stored in its settings."));
        if (const QString reason = m_services.dataProtector.errorString(); !reason.isEmpty())
            message += QStringLiteral("\r\n") + reason;
        message += QStringLiteral("\r\n")
            + TranslateText(QStringLiteral("They are kept as stored until the key works again; until then they "
                                           "are empty here."));
        m_services.prompter.inform(message);
    }
}

// Replaces the table and its store with those of the data folder in use. The order matters: the
// old store goes before the table is emptied, and the new one is made on the empty table.
void HistorySession::loadItems()
{
    // Cleared before the store is destroyed, so the capture does not hold a pointer to a dead
    // object.
    m_captureContext->containerStore = nullptr;
    m_container.reset(); // the old folder's store lets go of the table first
    m_table.clear();
    noteDataFolderOpenToOthers();
    m_container = std::make_unique<ContainerStore>(m_table, m_folders.settingsFolder, &m_notices);
    m_captureContext->containerStore = m_container.get();
    // The exchange hands over data read in advance and leaves null behind, so a later load cannot
    // take the same data for another folder's.
    const ContainerLoadResult result = m_container->load(std::exchange(m_prefetch, nullptr));
    // Done only now because the stored copies are found through the loaded table. The note is then
    // cleared so that the next load does not repeat the work.
    if (m_storedCopiesToClose == m_folders.dataFolder) {
        closeStoredCopiesToOthers(m_folders, m_table);
        m_storedCopiesToClose.clear();
    }
    // Two kinds of damage: with the container kept, the items of the last full save are there and
    // only later changes are missing; without it the history starts empty.
    if (result.outcome == ContainerLoadResult::Outcome::Damaged && result.containerKept)
        reportDamagedFile(QStringLiteral("Tucklo could not read the changes made since its history was last saved in "
                                         "full. The items up to that save were loaded."),
                          result.movedAsidePath);
    else if (result.outcome == ContainerLoadResult::Outcome::Damaged)
        reportDamagedFile(QStringLiteral("Tucklo could not read its history and starts with an empty one."),
                          result.movedAsidePath);

    // Set after a damaged load as well. From here on LoadData() no longer ends the program over a
    // refused working folder.
    m_itemsLoadedOnce = true;
    // The icon list was created with the local folder's file, so it has to be pointed at the
    // folder in use before loading.
    m_icons->setIconsFilePath(m_folders.iconsFile());
    if (const auto damage = m_icons->LoadItemIcons())
        reportDamagedFile(QStringLiteral("Tucklo could not read its icon list and starts with the built-in icons."),
                          damage->movedAsideTo);

    // Sent last, when table, store and icons all belong to the same folder.
    emit itemsLoaded();
}

// Takes the explanation untranslated and translates it here; callers pass the source text.
void HistorySession::reportDamagedFile(const QString &explanation, const QString &movedAsidePath)
{
    m_services.prompter.inform(TranslateText(explanation) + QStringLiteral("\r\n")
                               + TranslateText(QStringLiteral("The damaged file was kept unchanged and now lies here:"))
                               + QStringLiteral("\r\n") + movedAsidePath);
}

void HistorySession::emptyTempFolder()
{
    EmptyFolder(m_folders.tempFolder, false);
}

void HistorySession::purgeOldItems()
{
    // The form of the stored copies and the age limit are read at each call, so a changed setting
    // holds from the next purge on.
    PurgeOldItems(m_table, m_container.get(),
                  StoredCopies{m_folders.dataFolder, m_settings->read(SettingKeys::ZipFolder)},
                  m_settings->read(SettingKeys::OlderThanDays), m_services.clock.now(), m_notices);
}

bool HistorySession::saveSettings()
{
    // Goes to the settings folder of the data folder in use, which after a switch is not the local
    // one.
    return SaveSettings(m_folders.settingsFolder, *m_settings, m_services.dataProtector, m_services.prompter);
}

// Writes the value, applies it to the running parts, tells listeners and then saves. The result
// speaks only of the save: by then the new value is already in force in memory.
bool HistorySession::changeSetting(const QString &section, const QString &key, const QString &value)
{
    m_settings->writeString(section, key, value);
    // The dispatcher is handed this switch directly, so a changed value has to be passed on to it.
    if (NamesSetting(SettingKeys::QuillonActive, section, key))
        m_dispatcher->setActive(m_settings->read(SettingKeys::QuillonActive));
    if (NamesSetting(SettingKeys::ShellAsSource, section, key)
        || NamesSetting(SettingKeys::SelectedFolders, section, key))
        restartShellMonitor();
    emit settingChanged(section, key);
    return saveSettings();
}

// Stops both sources of new items, converts the stored copies through the runner, then restores
// each source only if it was active before.
ZipConversionOutcome HistorySession::convertStoredCopies(StorageForm form, ZipConversionRunner &runner)
{
    // While this is set, CliRequestHandler::handle() turns requests away.
    m_converting = true;
    // disconnect() returns true only if the connection existed, so a session that was not
    // listening does not begin to listen afterwards.
    const bool capturing = disconnect(&m_services.clipboard, &Clipboard::changed, m_dispatcher.get(),
                                      &CaptureDispatcher::HandleClipboardChange);
    // Read before the stop below, which would make it false.
    const bool watching = m_shellMonitor && m_shellMonitor->monitoring();
    stopShellMonitor();
    // The work is given copies of the folder and the form instead of the session, so it does not
    // depend on session members while it runs.
    const QString dataFolder = m_folders.dataFolder;
    const ZipConversionOutcome outcome =
        runner.run([dataFolder, form](const std::atomic_bool &cancel, const ZipConversionProgress &progress) {
            return ConvertStoredCopies(dataFolder, form, cancel, progress);
        });
    if (capturing)
        joinClipboardViewerChain();
    if (watching)
        restartShellMonitor();
    m_converting = false;
    return outcome;
}

void HistorySession::joinClipboardViewerChain()
{
    // The unique connection makes a repeated call harmless; with a second connection each
    // clipboard change would be handled twice.
    connect(&m_services.clipboard, &Clipboard::changed, m_dispatcher.get(), &CaptureDispatcher::HandleClipboardChange,
            Qt::UniqueConnection);
}

void HistorySession::leaveClipboardViewerChain()
{
    disconnect(&m_services.clipboard, &Clipboard::changed, m_dispatcher.get(),
               &CaptureDispatcher::HandleClipboardChange);
}

void HistorySession::saveHistory()
{
    // There is no store before the first load or after close(); nothing is saved then.
    if (m_container)
        m_container->saveContainer();
}

void HistorySession::close()
{
    // Makes a second call do nothing.
    if (!m_container)
        return;
    // As in loadItems(), the capture loses its pointer before the store goes; the save comes
    // between, while the table is still filled.
    m_captureContext->containerStore = nullptr;
    m_container->saveContainer();
    m_container.reset();
}

// Only builds and connects the monitor; watching begins with restartShellMonitor().
void HistorySession::createShellMonitor()
{
    m_watchedFiles = std::make_unique<WatchedFileCapture>(*m_captureContext,
                                                          WatchedFileCapture::Parts{*m_dispatcher, *m_files, *m_sound});
    m_shellMonitor = std::make_unique<TSHChangeNotify>(m_services.shellChanges);
    TSHChangeNotify &cn = *m_shellMonitor;
    cn.HardDriveOnly = false;
    m_watchedFiles->listenTo(cn);
    connect(&cn, &TSHChangeNotify::watchLimitReached, this, [this](int folders) {
        // exchange() returns the old value: false the first time, so the notice is shown, and true
        // from then on.
        if (std::exchange(m_toldOfWatchLimit, true))
            return;
        m_notices.tellStatus(
            TranslateText(
                QStringLiteral("Only %1 folders are watched for saved files: the system's limit of watches "
                               "was reached. Raise it with \"sudo sysctl fs.inotify.max_user_watches=524288\"."))
                .arg(folders));
    });
}

void HistorySession::restartShellMonitor()
{
    TSHChangeNotify &cn = *m_shellMonitor;
    // Comes before the setting is read, so that switching the source off also ends a running
    // watch.
    cn.Stop();
    if (!m_settings->read(SettingKeys::ShellAsSource))
        return;
    // Folders are read at each start, so a changed selection takes effect only through a restart.
    cn.Roots = m_settings->read(SettingKeys::SelectedFolders);
    // The program's own files change with every capture.
    cn.ExcludedFolders = {m_folders.dataFolder, m_folders.localDataFolder};
    // A monitor that cannot start is told as a status notice; the rest of the capture goes on
    // without it.
    try {
        cn.Execute();
    } catch (const TuckloError &error) {
        qCWarning(lcApp) << "The shell change monitor could not start";
        m_notices.tellStatus(error.message());
    }
}

void HistorySession::stopShellMonitor()
{
    // The monitor does not exist until createCapture() has run.
    if (m_shellMonitor)
        m_shellMonitor->Stop();
}
