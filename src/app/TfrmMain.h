#pragma once

#include "capture/CaptureViews.h"
#include "platform/Clock.h"
#include "store/DataFolders.h"
#include "store/ItemTable.h"

#include <QByteArray>
#include <QMainWindow>
#include <memory>

class CaptureDispatcher;
class CaptureSound;
class Clipboard;
class ContainerStore;
class DataProtector;
class FileCapture;
class ItemRecorder;
class NoticePopup;
class PictureCapture;
class SourceApplications;
struct CaptureContext;
class FileTypeIcons;
class ActiveSwitch;
class BusyNotice;
class DetachedPreviews;
class DesktopLauncher;
class ItemActions;
class SaveLocationChooser;
class DeleteSelected;
class ImageItemAdding;
class ItemDeleter;
class TextItemAdding;
class ItemFilterModel;
class ItemIcons;
class ItemModel;
class ItemViews;
class TableLayoutCommands;
class MainWindowFrame;
class PreviewPane;
struct PreviewContext;
class Prompter;
class TrayIcon;
class TrayResidence;
class ItemMenu;
class TaskbarEntry;
class WindowStacking;
class SettingsStore;

// What the main window needs from the desktop; tests pass fakes.
struct MainWindowServices
{
    QString programFolder;
    Prompter *prompter = nullptr;           // message boxes owned by the window when null
    DataProtector *dataProtector = nullptr; // the per-user key file when null
    FileTypeIcons *fileTypeIcons = nullptr; // the desktop's icon theme when null
    Clipboard *clipboard = nullptr;          // the desktop's clipboard when null
    SourceApplications *sources = nullptr;   // the X server and /proc when null
    WindowStacking *windowStacking = nullptr; // the window manager's stacking order when null
    TaskbarEntry *taskbarEntry = nullptr;     // the window manager's taskbar state when null
    DesktopLauncher *launcher = nullptr;      // xdg-open and the desktop's MIME lists when null
    SaveLocationChooser *saveLocations = nullptr; // the file dialogs when null
    Clock *clock = nullptr;                   // the system clock when null
};

// The main window: owns the item table, the settings store and the icon list, and runs
// the program's start-up, reload and shutdown in their fixed order.
class TfrmMain : public QMainWindow, public CaptureViews
{
    Q_OBJECT

public:
    explicit TfrmMain(const MainWindowServices &services, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // False when creation stopped early (folders could not be made); the program must end.
    bool createdSuccessfully() const { return m_created; }
    bool startsMinimized() const;

    // Reloads settings, and the items when reload is true or the working folder changed.
    void LoadData(bool reload);

    // Closing without the exit question: end of the session, an update.
    void closeForSessionEnd();
    void bringToFront();

    const DataFolders &folders() const { return m_folders; }
    SettingsStore &settings() { return *m_settings; }
    ItemTable &itemTable() { return m_table; }
    ItemIcons &itemIcons() { return *m_icons; }
    CaptureDispatcher &dispatcher() { return *m_dispatcher; }
    // Writes the settings store to the current settings folder; the user is told on failure.
    bool saveSettings();

    // What the capture asks of the window.
    void showNotice(const QString &text, int displayMs) override;
    void closeNotice() override;
    void showLastCopied(qint64 id) override;
    void focusFirstRecord() override;

    MainWindowFrame &frame() { return *m_frame; }
    ItemViews &views() { return *m_views; }
    ItemFilterModel &filterModel() { return *m_filter; }
    TrayIcon &trayIcon() { return *m_tray; }
    TrayResidence &trayResidence() { return *m_residence; }
    ItemMenu &itemMenu() { return *m_itemMenu; }
    PreviewPane &preview() { return *m_preview; }
    ItemDeleter &itemDeleter() { return *m_deleter; }
    TextItemAdding &textItemAdding() { return *m_textAdding; }
    ImageItemAdding &imageItemAdding() { return *m_imageAdding; }
    ItemActions &itemActions() { return *m_itemActions; }
    DetachedPreviews &detachedPreviews() { return *m_detached; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createWindow();
    bool prepareFolders();
    void createCapture();
    void createViews();
    void loadItems();
    void purgeOldItems();
    void onFirstActivation();
    void applyPlacement();
    bool closeQuery();
    void shutDown();
    void reportDamagedFile(const QString &explanation, const QString &movedAsidePath);
    void buildFrame();
    void connectMainMenu();
    void connectNavigation();
    void createItemMenu();
    void connectAddingAndDeleting();
    void afterItemsDeleted();
    void showOrMinimizeFromTray();
    void onActiveChanged(bool active);
    void showPreview(qint64 id);
    PreviewContext previewContext() const;
    void openPreviewLink(const QUrl &url);

    // Steps whose features arrive with later layers keep their place in the order here.
    void registerClipboardFormats() {}
    void keepDesignedGridLayout();
    void showActiveView();
    void applyLookAndSplitter();
    void applyActiveSwitchAndTextSize();
    void addTrayIcon();
    void joinClipboardViewerChain();
    void translateWindow() {}
    void registerHotKey() {}
    void collapseGroupsAndFocusFirstRow();
    void startShellChangeMonitor() {}
    void applyDateTimeFormats() {}
    void installDownloadHandlerAndDock() {}
    void openWizardIfWanted() {}
    void setGroupChoices() {}
    void applyGridLayout(const QByteArray &layout);
    void onDayTimer();
    void showSidebarIfWanted() {}
    void runStartupVersionCheck() {}
    void applyTaskbarEntry();
    void postOpenGridEdit() {}
    void leaveClipboardViewerChain();
    void removeTrayIcon();
    void stopShellChangeMonitor() {}
    void freeSidebar() {}
    void unregisterHotKey() {}

    MainWindowServices m_services;
    std::unique_ptr<Prompter> m_ownPrompter;
    std::unique_ptr<DataProtector> m_ownDataProtector;
    std::unique_ptr<FileTypeIcons> m_ownFileTypeIcons;

    DataFolders m_folders;
    std::unique_ptr<SettingsStore> m_settings;
    ItemTable m_table;
    std::unique_ptr<ContainerStore> m_container;
    std::unique_ptr<ItemIcons> m_icons;

    SystemClock m_clock;
    std::unique_ptr<Clipboard> m_ownClipboard;
    std::unique_ptr<SourceApplications> m_ownSources;
    std::unique_ptr<WindowStacking> m_ownWindowStacking;
    std::unique_ptr<TaskbarEntry> m_ownTaskbarEntry;
    std::unique_ptr<DesktopLauncher> m_ownLauncher;
    std::unique_ptr<CaptureContext> m_captureContext;
    std::unique_ptr<ItemRecorder> m_recorder;
    std::unique_ptr<PictureCapture> m_pictures;
    std::unique_ptr<FileCapture> m_files;
    std::unique_ptr<CaptureSound> m_sound;
    std::unique_ptr<CaptureDispatcher> m_dispatcher;
    NoticePopup *m_notice = nullptr;
    std::unique_ptr<BusyNotice> m_busy;

    MainWindowFrame *m_frame = nullptr;
    std::unique_ptr<ItemModel> m_model;
    ItemFilterModel *m_filter = nullptr;
    ItemViews *m_views = nullptr;
    PreviewPane *m_preview = nullptr;
    ActiveSwitch *m_activeSwitch = nullptr;
    TrayIcon *m_tray = nullptr;
    std::unique_ptr<DetachedPreviews> m_detached; // its windows use m_busy, declared before it
    TrayResidence *m_residence = nullptr;
    ItemMenu *m_itemMenu = nullptr;
    ItemActions *m_itemActions = nullptr;
    ItemDeleter *m_deleter = nullptr;
    DeleteSelected *m_deleteSelected = nullptr;
    TextItemAdding *m_textAdding = nullptr;
    ImageItemAdding *m_imageAdding = nullptr;

    TableLayoutCommands *m_layoutCommands = nullptr;

    bool m_created = false;
    bool firstTimeActivate = true;
    int fCurrentDay = 0;
    int fCurrentSelectedRow = -1;
    bool fCloseForUpdate = false;
    bool VersionChecked = false;
    bool m_shutDown = false;
    QByteArray OriginalLayout;
};
