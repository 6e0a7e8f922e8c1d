#include "TfrmMain.h"

#include "MessageBoxPrompter.h"
#include "StartupFolders.h"
#include "WindowPlacement.h"

#include "capture/CaptureContext.h"
#include "capture/CaptureDispatcher.h"
#include "capture/CaptureSound.h"
#include "capture/FileCapture.h"
#include "capture/ItemRecorder.h"
#include "capture/PictureCapture.h"
#include "common/Translate.h"
#include "window/ActiveSwitch.h"
#include "common/AppIcon.h"
#include "window/BusyNotice.h"
#include "window/CentrePane.h"
#include "preview/DetachedPreviews.h"
#include "actions/ExportToExcel.h"
#include "history/FlagIcons.h"
#include "actions/ItemMenu.h"
#include "actions/ItemActions.h"
#include "actions/DeleteSelected.h"
#include "actions/ImageItemAdding.h"
#include "actions/ItemDeletion.h"
#include "actions/TextItemAdding.h"
#include "history/ItemModel.h"
#include "history/ItemSearch.h"
#include "history/ItemViews.h"
#include "actions/TableLayoutCommands.h"
#include "quick/MainMenu.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"
#include "window/NoticePopup.h"
#include "preview/PreviewPane.h"
#include "window/SearchBox.h"
#include "window/TopStrip.h"
#include "quick/TrayIcon.h"
#include "quick/TrayResidence.h"
#include "online/VendorLinks.h"
#include "common/TuckloError.h"
#include "platform/linux/DesktopFileTypeIcons.h"
#include "platform/linux/KeyFileDataProtector.h"
#include "platform/Clipboard.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11SourceApplications.h"
#include "platform/linux/XdgDesktopLauncher.h"
#include "platform/linux/X11TaskbarEntry.h"
#include "platform/linux/X11WindowStacking.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settings/WorkingFolders.h"
#include "store/ContainerStore.h"
#include "store/GridLayoutFile.h"
#include "store/ItemFiles.h"
#include "store/ItemIcons.h"
#include "store/RetentionLimits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QAction>
#include <QLayout>
#include <QMenu>

namespace {
const char *const windowCaption = "Tucklo 2.4.0";

// Shows the wait cursor for as long as it lives, also when a step throws.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
} // namespace

TfrmMain::TfrmMain(const MainWindowServices &services, QWidget *parent)
    : QMainWindow(parent), m_services(services)
{
    setWindowTitle(QString::fromLatin1(windowCaption));
    setAccessibleName(windowTitle());
    setWindowIcon(AppIcon::icon());
    resize(871, 762 + 30);

    if (!m_services.prompter) {
        m_ownPrompter = std::make_unique<MessageBoxPrompter>(this);
        m_services.prompter = m_ownPrompter.get();
    }
    if (!m_services.dataProtector) {
        m_ownDataProtector = std::make_unique<KeyFileDataProtector>();
        m_services.dataProtector = m_ownDataProtector.get();
    }
    if (!m_services.fileTypeIcons) {
        m_ownFileTypeIcons = std::make_unique<DesktopFileTypeIcons>();
        m_services.fileTypeIcons = m_ownFileTypeIcons.get();
    }
    if (!m_services.clock)
        m_services.clock = &m_clock;
    if (!m_services.clipboard) {
        m_ownClipboard = std::make_unique<X11Clipboard>();
        m_services.clipboard = m_ownClipboard.get();
    }
    if (!m_services.sources) {
        m_ownSources = std::make_unique<X11SourceApplications>();
        m_services.sources = m_ownSources.get();
    }
    if (!m_services.launcher) {
        m_ownLauncher = std::make_unique<XdgDesktopLauncher>();
        m_services.launcher = m_ownLauncher.get();
    }
    if (!m_services.windowStacking) {
        m_ownWindowStacking = std::make_unique<X11WindowStacking>();
        m_services.windowStacking = m_ownWindowStacking.get();
    }
    if (!m_services.taskbarEntry) {
        m_ownTaskbarEntry = std::make_unique<X11TaskbarEntry>();
        m_services.taskbarEntry = m_ownTaskbarEntry.get();
    }
    m_notice = new NoticePopup(this);
    m_busy = std::make_unique<BusyNotice>(m_notice);

    createWindow();
}

TfrmMain::~TfrmMain()
{
    shutDown();
    // The views go before the models they show.
    delete m_frame;
    delete m_filter;
}

void TfrmMain::createWindow()
{
    firstTimeActivate = true;
    registerClipboardFormats();

    m_settings = std::make_unique<SettingsStore>();
    buildFrame();

    fCurrentDay = m_services.clock->now().date().day();
    // The last-used groups of the table view follow the day.
    auto *dayTimer = new QTimer(this);
    dayTimer->setObjectName(QStringLiteral("tmrDayChange"));
    dayTimer->setInterval(3600000);
    connect(dayTimer, &QTimer::timeout, this, &TfrmMain::onDayTimer);
    dayTimer->start();
    fCurrentSelectedRow = -1;
    fCloseForUpdate = false;

    setAcceptDrops(true);

    m_folders = DataFolders::local(m_services.programFolder);

    if (!prepareFolders())
        return;

    VersionChecked = false;
    removeUpdateLeftovers(m_folders);
    createCapture();
    createViews();

    keepDesignedGridLayout();
    LoadData(true);
    showActiveView();
    EmptyFolder(m_folders.tempFolder, false);
    purgeOldItems();
    applyLookAndSplitter();
    applyActiveSwitchAndTextSize();
    addTrayIcon();
    joinClipboardViewerChain();
    translateWindow();
    registerHotKey();
    collapseGroupsAndFocusFirstRow();
    if (m_settings->read(SettingKeys::ShellAsSource))
        startShellChangeMonitor();
    applyDateTimeFormats();
    installDownloadHandlerAndDock();
    if (m_settings->read(SettingKeys::StartWizard))
        openWizardIfWanted();

    m_created = true;
}

bool TfrmMain::prepareFolders()
{
    switch (prepareLocalFolders(m_folders)) {
    case FolderSetup::Ready:
        return true;
    case FolderSetup::CannotCreateFolders:
        m_services.prompter->inform(TranslateText(QStringLiteral("Error creating data folders, please run Tucklo \"as administrator\"")));
        return false;
    case FolderSetup::CannotDeleteLeftovers:
        m_services.prompter->inform(TranslateText(QStringLiteral("Please run Tucklo \"as administrator\"")));
        return false;
    }
    return false;
}

bool TfrmMain::startsMinimized() const
{
    return m_created && m_settings->read(SettingKeys::StartMinimize);
}

void TfrmMain::LoadData(bool reload)
{
    WaitCursor waitCursor;

    loadSettingsInto(*m_settings, m_folders.settingsFile(), *m_services.dataProtector);

    const QString workingFolder = GetCurrentWorkingFolder(m_folders.localDataFolder);
    if (workingFolder != m_folders.dataFolder && QFileInfo(workingFolder).isDir()
        && QFileInfo(workingFolder + DataFolders::settingsSubfolder()).isDir()) {
        m_folders = m_folders.switchedTo(workingFolder);
        loadSettingsInto(*m_settings, m_folders.settingsFile(), *m_services.dataProtector);
        reload = true;
    }

    if (reload)
        loadItems();
}

void TfrmMain::createCapture()
{
    m_icons = std::make_unique<ItemIcons>(m_folders.iconsFile(), *m_services.fileTypeIcons);
    m_captureContext.reset(new CaptureContext{m_table, *m_settings, m_folders, *m_icons, *m_services.clock,
                                              *m_services.prompter, *m_services.sources, *this});
    m_captureContext->saveSettings = [this] { return saveSettings(); };
    m_recorder = std::make_unique<ItemRecorder>(*m_captureContext);
    m_pictures = std::make_unique<PictureCapture>(*m_captureContext, *m_recorder);
    m_files = std::make_unique<FileCapture>(*m_captureContext, *m_recorder);
    m_sound = std::make_unique<MediaCaptureSound>();
    m_dispatcher = std::make_unique<CaptureDispatcher>(
        *m_captureContext,
        CaptureDispatcher::Parts{*m_services.clipboard, *m_recorder, *m_pictures, *m_files, *m_sound});
    m_files->setCopyFromWithin([this] { return m_dispatcher->CopyFromWithin; });
}

bool TfrmMain::saveSettings()
{
    return SaveSettings(m_folders.settingsFolder, *m_settings, *m_services.dataProtector, *m_services.prompter);
}

void TfrmMain::loadItems()
{
    m_captureContext->containerStore = nullptr;
    m_container.reset(); // the old folder's store lets go of the table first
    m_table.clear();
    m_container = std::make_unique<ContainerStore>(m_table, m_folders.settingsFolder);
    m_captureContext->containerStore = m_container.get();
    const ContainerLoadResult result = m_container->load();
    if (result.outcome == ContainerLoadResult::Outcome::Damaged)
        reportDamagedFile(QStringLiteral("Tucklo could not read its history and starts with an empty one."),
                          result.movedAsidePath);

    m_icons->setIconsFilePath(m_folders.iconsFile());
    if (const auto damage = m_icons->LoadItemIcons())
        reportDamagedFile(QStringLiteral("Tucklo could not read its icon list and starts with the built-in icons."),
                          damage->movedAsideTo);

    setGroupChoices();
    try {
        if (const auto layout = LoadGridLayout(m_folders.settingsFolder))
            applyGridLayout(*layout);
    } catch (const TuckloError &) {
        applyGridLayout({}); // an unreadable layout file counts as a damaged one
    }
    showSidebarIfWanted();
}

void TfrmMain::purgeOldItems()
{
    PurgeOldItems(m_table, m_container.get(), StoredCopies{m_folders.dataFolder, m_settings->read(SettingKeys::ZipFolder)},
                  m_settings->read(SettingKeys::OlderThanDays), m_services.clock->now());
}

void TfrmMain::buildFrame()
{
    m_frame = new MainWindowFrame(*m_settings, [this] { return saveSettings(); }, this);
    setCentralWidget(m_frame);
    MainMenu *menu = m_frame->mainMenu();
    m_activeSwitch = new ActiveSwitch(m_frame->topStrip()->activeBox(), menu->active(), *m_settings,
                                      [this] { return saveSettings(); }, this);
    connect(m_activeSwitch, &ActiveSwitch::changed, this, &TfrmMain::onActiveChanged);
    m_tray = new TrayIcon(menu->menu(), this);
    connect(m_tray, &TrayIcon::leftClicked, this, &TfrmMain::showOrMinimizeFromTray);
    m_residence = new TrayResidence(*this, *m_services.windowStacking, *m_services.taskbarEntry, *m_settings,
                                    [this] { return m_tray->isShown(); }, this);
    connectMainMenu();
}

void TfrmMain::createViews()
{
    m_model = std::make_unique<ItemModel>(m_table, *m_icons, *m_settings);
    m_model->setFlagIcons(FlagIcons::protectedIcon(), FlagIcons::favoriteIcon(), FlagIcons::reminderIcon());
    m_filter = new ItemFilterModel(this);
    m_filter->setSourceModel(m_model.get());
    m_views = new ItemViews(*m_model, *m_filter, *m_settings, [this] { return saveSettings(); },
                            m_frame->centre()->listPanel());
    m_frame->centre()->listPanel()->layout()->addWidget(m_views);
    m_preview = new PreviewPane(m_frame->centre()->previewPane());
    m_frame->centre()->previewPane()->layout()->addWidget(m_preview);
    m_model->setClock(*m_services.clock);
    m_views->setClock(*m_services.clock);
    // A data row previewed after a group row brings the item commands back; the preview
    // then narrows them down to what its item allows.
    connect(m_views, &ItemViews::previewRequested, m_frame->navigation(), [navigation = m_frame->navigation()](qint64 id) {
        if (id != 0)
            navigation->EnableActions(true);
    });
    connect(m_views, &ItemViews::previewRequested, this, &TfrmMain::showPreview);
    m_detached = std::make_unique<DetachedPreviews>(m_table, *m_preview, [this] { return previewContext(); });
    connect(m_preview, &PreviewPane::linkActivated, this, &TfrmMain::openPreviewLink);
    connect(m_detached.get(), &DetachedPreviews::linkActivated, this, &TfrmMain::openPreviewLink);
    connect(m_views, &ItemViews::pressed, this, [this] { m_frame->topStrip()->setStatus(QString()); });
    connectNavigation();
    m_itemActions = new ItemActions(
        ItemActions::Parts{ItemCopyBack::Context{m_table, *m_settings, m_folders, *m_services.clipboard, *m_dispatcher,
                                                 *m_services.prompter, *m_services.sources},
                           *m_frame->navigation(), *m_views, *m_preview, *m_frame->topStrip(), *m_services.launcher,
                           m_services.saveLocations},
        this);
    createItemMenu();
    connectAddingAndDeleting();
}

void TfrmMain::connectMainMenu()
{
    MainMenu *menu = m_frame->mainMenu();
    connect(menu->showWindow(), &QAction::triggered, this, &TfrmMain::bringToFront);
    connect(menu->site(), &QAction::triggered, this, [this] { VendorLinks::openSite(*m_services.launcher); });
    connect(menu->faq(), &QAction::triggered, this, [this] { VendorLinks::openFaq(*m_services.launcher); });
    connect(menu->comments(), &QAction::triggered, this,
            [this] { VendorLinks::writeComments(*m_services.launcher, *m_services.prompter, *m_services.clipboard); });
    connect(menu->exit(), &QAction::triggered, this, &QWidget::close);
    connect(menu->menu(), &QMenu::aboutToShow, this,
            [this, menu] { menu->showSidebar()->setChecked(m_settings->read(SettingKeys::ShowSidebar)); });
}

void TfrmMain::connectNavigation()
{
    NavigationPane *navigation = m_frame->navigation();
    for (const char *name : {"dxNavBar1Default", "dxNavBar1Research"})
        navigation->entry(QLatin1String(name))->setEnabled(true);
    connect(navigation->entry(QStringLiteral("dxNavBar1Default")), &QAction::triggered, this,
            [this] { m_views->ShowDefaultView(true); });
    connect(navigation->entry(QStringLiteral("dxNavBar1Research")), &QAction::triggered, this,
            [this] { m_views->ShowResearchView(true); });
    connect(m_views, &ItemViews::viewShown, navigation, [navigation] { navigation->EnableActions(true); });
    // A group row stands for no item: the commands on one item wait for a data row.
    connect(m_views, &ItemViews::groupRowFocused, navigation, [navigation] {
        for (const char *name : {"dxNavBar1Delete", "dxNavBar1CopyClipboard", "dxNavBar1OpenEdit", "dxNavBar1SaveItem",
                                 "dxNavBar1Detach"})
            navigation->entry(QLatin1String(name))->setEnabled(false);
    });
    m_layoutCommands = new TableLayoutCommands(
        TableLayoutCommands::Parts{*navigation, *m_views, *m_frame->topStrip(), *m_services.prompter,
                                   [this] { return m_folders.settingsFolder; }, OriginalLayout},
        this);
    navigation->markWorking(QStringLiteral("dxNavBar1Detach"));
    connect(navigation->entry(QStringLiteral("dxNavBar1Detach")), &QAction::triggered, this,
            [this] { m_detached->DetachPreview(); });

    // Either grid view can be exported; a view that covers the grid switches the entry off.
    QAction *exportEntry = navigation->entry(QStringLiteral("dxNavBar1ExporToExcel"));
    navigation->markWorking(exportEntry->objectName());
    connect(exportEntry, &QAction::triggered, new ExportToExcel(*m_views, *m_services.prompter, this, m_busy.get()), &ExportToExcel::run);
    connect(m_views, &ItemViews::viewShown, exportEntry, [exportEntry] { exportEntry->setEnabled(true); });

    SearchBox *search = navigation->searchBox();
    connect(search, &SearchBox::searchRequested, this, [this](const QString &text) {
        m_views->clearColumnFilters(); // a search replaces the filters of the column headers
        m_filter->RunSearch(text);
        m_views->FocusFirstRecord();
    });
    connect(search, &SearchBox::clearRequested, this, [this] {
        m_views->clearColumnFilters();
        m_filter->ClearSearch();
        m_views->FocusFirstRecord();
    });
}

void TfrmMain::createItemMenu()
{
    NavigationPane *navigation = m_frame->navigation();
    m_itemMenu = new ItemMenu(ItemMenu::Parts{*m_views, m_table, *m_settings, [this] { return saveSettings(); }, m_folders,
                                              navigation->entry(QStringLiteral("dxNavBar1CopyClipboard")),
                                              navigation->entry(QStringLiteral("dxNavBar1OpenEdit")),
                                              navigation->entry(QStringLiteral("dxNavBar1Delete")), {},
                                              [this](const QString &path) {
                                                  m_services.launcher->open(QUrl::fromLocalFile(path));
                                              }},
                              this);
    connect(m_views, &ItemViews::contextMenuRequested, m_itemMenu, &ItemMenu::popup);
    connect(m_views, &ItemViews::flagCellClicked, this, [this](qint64 id, int column) {
        const bool favorite = column == colFavorite;
        if (ToggleFlag(m_table, id, favorite ? ItemFlag::Favorite : ItemFlag::Protected) && favorite) {
            markHotKeyMenuStale();
            refreshSidebarLists();
        }
    });
}

void TfrmMain::connectAddingAndDeleting()
{
    NavigationPane *navigation = m_frame->navigation();
    m_deleter = new ItemDeleter(*m_captureContext, this);
    connect(m_deleter, &ItemDeleter::itemsDeleted, this, &TfrmMain::afterItemsDeleted);
    m_deleteSelected = new DeleteSelected(*m_views, *m_deleter, *m_settings, *m_services.prompter, this);
    m_textAdding = new TextItemAdding(*m_preview, *m_views, *m_services.clipboard, this);
    m_imageAdding = new ImageItemAdding(
        *this, *m_pictures, *m_services.prompter, [this](qint64 id) { m_itemActions->copyToClipboard(id, false); }, this);
    connect(m_imageAdding, &ImageItemAdding::pictureAdded, m_views, &ItemViews::RefreshPreview);
    // The key works while a group row is focused, which switches the entry off.
    connect(m_views, &ItemViews::deleteRequested, m_deleteSelected, &DeleteSelected::run);

    const std::pair<const char *, std::function<void()>> entries[] = {
        {"dxNavBar1Delete", [this] { m_deleteSelected->run(); }},
        {"dxNavBar1AddText", [this] { m_textAdding->AddTextItem(); }},
        {"dxNavBar1AddImage", [this] { m_imageAdding->AddImageItem(); }},
    };
    for (const auto &[name, handler] : entries) {
        navigation->markWorking(QLatin1String(name));
        connect(navigation->entry(QLatin1String(name)), &QAction::triggered, this, handler);
    }
}

void TfrmMain::afterItemsDeleted()
{
    if (m_table.count() > 0) {
        focusFirstRecord();
    } else {
        m_views->forgetPreviewedRow();
        m_preview->ClearPreview();
    }
    markHotKeyMenuStale();
    refreshSidebarLists();
}

void TfrmMain::showActiveView()
{
    if (m_settings->read(SettingKeys::ActiveLevel) == 1)
        m_views->ShowResearchView(false);
    else
        m_views->ShowDefaultView(false);
}

void TfrmMain::applyLookAndSplitter()
{
    m_frame->centre()->ArrangePanes();
}

void TfrmMain::applyActiveSwitchAndTextSize()
{
    m_activeSwitch->loadFromSettings();
}

void TfrmMain::onActiveChanged(bool active)
{
    m_dispatcher->setActive(active);
    m_tray->setActive(active);
}

void TfrmMain::addTrayIcon()
{
    m_tray->add(m_activeSwitch->isActive());
}

void TfrmMain::removeTrayIcon()
{
    m_tray->remove();
}

void TfrmMain::showOrMinimizeFromTray()
{
    m_residence->toggleFromTray();
}

void TfrmMain::applyTaskbarEntry()
{
    m_residence->applyTaskbarEntry();
}

void TfrmMain::keepDesignedGridLayout()
{
    OriginalLayout = m_views->tableLayout();
}

void TfrmMain::applyGridLayout(const QByteArray &layout)
{
    // The layout is only a view preference: a damaged one gives way to the designed one.
    if (!m_views->applyTableLayout(layout))
        m_views->applyTableLayout(OriginalLayout);
}

void TfrmMain::onDayTimer()
{
    const int day = m_services.clock->now().date().day();
    if (day == fCurrentDay)
        return;
    fCurrentDay = day;
    m_views->dayChanged();
}

void TfrmMain::collapseGroupsAndFocusFirstRow()
{
    m_views->collapseGroups();
    m_views->FocusFirstRecord();
}

void TfrmMain::showPreview(qint64 id)
{
    const ItemRecord *record = id != 0 ? m_table.findById(id) : nullptr;
    if (record)
        m_preview->BuildPreview(ItemRecord(*record), previewContext());
    else
        m_preview->ClearPreview();
    NavigationPane *navigation = m_frame->navigation();
    navigation->entry(QStringLiteral("dxNavBar1Detach"))->setEnabled(navigation->actionsMarker() && m_detached->canDetach());
}

PreviewContext TfrmMain::previewContext() const
{
    return MakePreviewContext(*m_settings, m_folders, m_busy.get());
}

void TfrmMain::openPreviewLink(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void TfrmMain::showLastCopied(qint64 id)
{
    const ItemRecord *record = id != 0 ? m_table.findById(id) : nullptr;
    if (!record) {
        m_frame->navigation()->showLastCopied(QString(), QIcon());
        return;
    }
    const int row = m_model->rowOfId(id);
    const QIcon icon = row >= 0 ? m_model->index(row, colContentType).data(Qt::DecorationRole).value<QIcon>() : QIcon();
    m_frame->navigation()->showLastCopied(record->caption, icon);
}

void TfrmMain::focusFirstRecord()
{
    m_views->forgetPreviewedRow();
    m_views->FocusFirstRecord();
}

void TfrmMain::joinClipboardViewerChain()
{
    connect(m_services.clipboard, &Clipboard::changed, m_dispatcher.get(), &CaptureDispatcher::HandleClipboardChange,
            Qt::UniqueConnection);
}

void TfrmMain::leaveClipboardViewerChain()
{
    disconnect(m_services.clipboard, &Clipboard::changed, m_dispatcher.get(), &CaptureDispatcher::HandleClipboardChange);
}

void TfrmMain::showNotice(const QString &text, int displayMs)
{
    m_notice->showNotice(text, displayMs);
}

void TfrmMain::closeNotice()
{
    m_notice->closeNotice();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << QDir::cleanPath(url.toLocalFile());
    }
    event->acceptProposedAction();
    try {
        m_dispatcher->HandleDroppedFiles(paths);
    } catch (const TuckloError &error) {
        m_services.prompter->inform(error.message());
    }
}

void TfrmMain::reportDamagedFile(const QString &explanation, const QString &movedAsidePath)
{
    m_services.prompter->inform(TranslateText(explanation) + QStringLiteral("\r\n")
                                + TranslateText(QStringLiteral("The damaged file was kept unchanged and now lies here:"))
                                + QStringLiteral("\r\n") + movedAsidePath);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    // The first show stands for the first activation: it runs before the window is
    // mapped, so the restored placement is applied without a visible jump.
    if (firstTimeActivate && m_created) {
        firstTimeActivate = false;
        onFirstActivation();
    }
    QMainWindow::showEvent(event);
}

bool TfrmMain::event(QEvent *event)
{
    // Qt gives the window a new native window when it first holds a web view; what the
    // window manager was told about the old one is told again.
    if (event->type() == QEvent::WinIdChange && m_residence)
        applyTaskbarEntry();
    return QMainWindow::event(event);
}

void TfrmMain::onFirstActivation()
{
    applyPlacement();
    if (!VersionChecked) {
        runStartupVersionCheck();
        VersionChecked = true;
        applyTaskbarEntry();
    }
}

void TfrmMain::applyPlacement()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1920, 1080);
    const WindowPlacement placement = RestoreWindowPlacement(*m_settings, screenSize);
    if (placement.maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    resize(placement.bounds.size());
    move(placement.bounds.topLeft());
}

void TfrmMain::closeForSessionEnd()
{
    fCloseForUpdate = true;
    close();
}

void TfrmMain::bringToFront()
{
    m_residence->showWindow();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The window manager's close button arrives as a spontaneous event; "Exit" and the
    // end of the session close the window from inside the program.
    if (event->spontaneous() && !fCloseForUpdate && m_created && m_settings->read(SettingKeys::MinimizeX)) {
        event->ignore();
        showMinimized();
        return;
    }
    if (!closeQuery()) {
        event->ignore();
        return;
    }
    shutDown();
    event->accept();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool TfrmMain::closeQuery()
{
    if (fCloseForUpdate || !m_created)
        return true;
    if (!m_settings->read(SettingKeys::ConfirmExit))
        return true;
    const QString question = TranslateText(QStringLiteral("Are you sure you want to exit")) + QLatin1Char('?');
    return m_services.prompter->ask(question, {Prompter::Button::Yes, Prompter::Button::No}) == Prompter::Button::Yes;
}

void TfrmMain::shutDown()
{
    if (m_shutDown || !m_created)
        return;
    m_shutDown = true;

    postOpenGridEdit();
    leaveClipboardViewerChain();
    removeTrayIcon();

    SaveWindowPlacement(*m_settings, QRect(pos(), size()), isMaximized());
    saveSettings();

    stopShellChangeMonitor();
    freeSidebar();
    m_detached->closeAll();
    if (m_container) {
        m_container->saveContainer(); // fold the journal in, so the next start reads one file
        m_container.reset();
    }
    unregisterHotKey();
    setAcceptDrops(false);
}
