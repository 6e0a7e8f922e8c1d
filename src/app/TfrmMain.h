#pragma once

#include "DesktopServices.h"

#include "capture/CaptureViews.h"
#include "online/wizard/TfrmWizard.h"

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class ActiveSwitch;
class BusyNotice;
class DeleteSelected;
class DetachedPreviews;
class HistorySession;
class ImageItemAdding;
class ItemActions;
class ItemFilterModel;
class ItemMenu;
class ItemModel;
class ItemViews;
class LogbookHost;
class MailSender;
class MainWindowFrame;
class NoticePopup;
class PreviewPane;
class SidebarHost;
class QuickMenu;
class QuickPaste;
class Reminders;
class WorkerStepRunner;
class TextItemAdding;
class TfrmCalendar;
class TfrmImageSlider;
class TfrmSettings;
class TrayIcon;
class TrayResidence;
class UpdateHost;
class WizardHost;
struct PreviewContext;

// The main window: shows the history session it is given and wires the controls of its
// frame, views, preview and tray to it. It runs the program's start-up and shutdown in
// their fixed order; the session does the work on folders, settings and items.
class TfrmMain : public QMainWindow, public CaptureViews
{
    Q_OBJECT

public:
    // Every control stays usable down to this size.
    static constexpr QSize MinimumSize{720, 520};

    TfrmMain(HistorySession &session, const DesktopServices &services, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // False when creation stopped early (folders could not be made); the program must end.
    bool createdSuccessfully() const { return m_created; }
    bool startsMinimized() const;

    // Closing without the exit question: end of the session, a termination signal, an update.
    void closeForSessionEnd();
    // The session manager's request to save (a checkpoint, or a logout that may still be
    // cancelled): open edits are committed and settings and history written; the window
    // stays and the capture goes on.
    void commitSessionData();
    void bringToFront();
    // The hot key's menu at the mouse pointer; tucklo-cli popup opens it too.
    void showQuickMenu();
    // Takes the hot key the settings name now, in place of the one held; false when the
    // setting names a key that could not be taken.
    bool RegisterQuickHotKey();
    // The settings dialog, and afterwards what it may have changed.
    void openSettings();
    // At the start, the welcome page while the settings still ask for it.
    void openWizardIfWanted();
    // The top strip drawn as glass where the desktop composites windows.
    void SetAero(bool enable);

    HistorySession &session() { return m_session; }

    // What the capture asks of the window.
    void showNotice(const QString &text, int displayMs) override;
    void closeNotice() override;
    void showLastCopied(qint64 id) override;
    void focusFirstRecord() override;
    void focusCapturedItem(qint64 id) override;
    void batchStarted() override;
    void batchEnded() override;
    void bringWindowUp() override;

    MainWindowFrame &frame() { return *m_frame; }
    ItemViews &views() { return *m_views; }
    TrayIcon &trayIcon() { return *m_tray; }
    PreviewPane &preview() { return *m_preview; }
    ImageItemAdding &imageItemAdding() { return *m_imageAdding; }
    // The slider the "Images" entry shows over the item views; null while none is shown.
    TfrmImageSlider *imageSlider() const;
    // The logbook the "Logbook" entry shows over the item views; null while none is shown.
    TfrmCalendar *calendar() const;
    // The welcome page the "Wizard" entry shows over the item views; null while none is shown.
    TfrmWizard *wizard() const;
    DetachedPreviews &detachedPreviews() { return *m_detached; }
    QuickMenu &quickMenu() { return *m_quickMenu; }
    UpdateHost &updates() { return *m_updates; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The focus into the shown item view, on its first item when none is focused.
    void focusItemList();
    void createWindow();
    void buildFrame();
    void createViews();
    void connectMainMenu();
    void connectNavigation();
    void showImageSlider();
    void closeImageSlider();
    void createItemMenu();
    void createReminders();
    void createSidebar();
    // The side bar's double-click when it opens: a text is edited in the main preview.
    void openFromSidebar(qint64 id);
    void createQuickMenu();
    void onSettingChanged(const QString &section, const QString &key);
    // The top strip's place in the window.
    QRect stripRect() const;
    // The settings dialog, prepared before it shows, and afterwards what it may have
    // changed; true when it closed with OK.
    bool runSettingsDialog(const std::function<void(TfrmSettings &)> &prepare);
    bool openSettingsPageAlone(TfrmWizard::SettingsPage page);
    MailSender &mailSender();
    // What the main window re-applies after the settings dialog closed.
    void applySettingsAfterDialog(bool accepted, bool hotKeyChanged, bool workingFolderChanged);
    // Into the language now chosen: the window's texts and the grid's own.
    void translateWindow();
    // Copies an item back as the hot-key menu and the side bar do; false, after telling the
    // user, when nothing was copied.
    bool copyForQuickAccess(qint64 id);
    void connectAddingAndDeleting();
    void showActiveView();
    void applySavedGridLayout();
    void collapseGroupsAndFocusFirstRow();
    void onFirstActivation();
    void applyPlacement();
    bool closeQuery();
    void commitOpenEdits();
    void shutDown();

    void afterItemsDeleted();
    void onActiveChanged(bool active);
    void onDayTimer();
    void showPreview(qint64 id);
    PreviewContext previewContext() const;
    void openPreviewLink(const QUrl &url);
    // Opens through the desktop; what it cannot open is told on the status line.
    void openWithDesktop(const QUrl &url);

    HistorySession &m_session;
    DesktopServices m_services;

    NoticePopup *m_notice = nullptr;
    std::unique_ptr<BusyNotice> m_busy;
    std::unique_ptr<WorkerStepRunner> m_longSteps; // unpacking, copying and deleting, off this thread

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
    DeleteSelected *m_deleteSelected = nullptr;
    TextItemAdding *m_textAdding = nullptr;
    ImageItemAdding *m_imageAdding = nullptr;
    QPointer<TfrmImageSlider> m_imageSlider;
    QPointer<TfrmSettings> m_settingsDialog; // while the settings dialog is open
    QuickMenu *m_quickMenu = nullptr;
    QuickPaste *m_quickPaste = nullptr;
    std::unique_ptr<SidebarHost> m_sidebar;
    LogbookHost *m_logbook = nullptr;
    UpdateHost *m_updates = nullptr;
    WizardHost *m_wizard = nullptr;
    std::unique_ptr<MailSender> m_mailSender; // made when first asked for
    Reminders *m_reminders = nullptr;         // the schedule lives as long as the window

    QByteArray m_designedLayout; // the table layout as built, before a saved one is applied
    int m_currentDay = 0;
    bool m_created = false;
    bool m_firstActivation = true;
    bool m_closeWithoutAsking = false; // the end of the desktop session or an update closes the window
    bool m_shutDown = false;
    bool m_seeThrough = false; // a compositing desktop: the window's background can be see-through
};
