/*
 * Builds the main window around a history session and connects its parts: item views, preview,
 * navigation, tray, side bar and dialogs. createWindow() runs the start-up in a fixed order and
 * sets m_created at its end; later code tests that flag, and m_shutDown, before it uses parts that
 * may not exist or are already closed. A focused row travels from ItemViews through showPreview()
 * to the preview and the navigation entries. Setting changes, captures and deletions come in
 * through signals and the capture-view calls. Closing passes through closeEvent() and shutDown(),
 * and the destructor cuts the remaining ties to the session.
 */
#include "TfrmMain.h"

#include "DataMaintenance.h"

#include "DialogParent.h"
#include "QtDialogLanguage.h"
#include "HistorySession.h"
#include "LogbookHost.h"
#include "UpdateHost.h"
#include "MailFormHost.h"
#include "SharingHost.h"
#include "WizardHost.h"
#include "WindowPlacement.h"

#include "BuildConfig.h"
#include "actions/DeleteSelected.h"
#include "actions/ExportToExcel.h"
#include "actions/ImageItemAdding.h"
#include "actions/ItemActions.h"
#include "actions/ItemDeleter.h"
#include "actions/ItemMenu.h"
#include "actions/TableLayoutCommands.h"
#include "actions/TextItemAdding.h"
#include "capture/CaptureDispatcher.h"
#include "common/AppIcon.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "common/TuckloError.h"
#include "history/FlagIcons.h"
#include "history/ItemGroups.h"
#include "history/ItemModel.h"
#include "history/ItemSearch.h"
#include "history/ItemViews.h"
#include "history/ToolkitTexts.h"
#include "history/TranslateForm.h"
#include "online/TlsSupport.h"
#include "online/VendorLinks.h"
#include "online/mail/SmtpMailSender.h"
#include "platform/Clock.h"
#include "platform/GlobalHotKey.h"
#include "platform/DesktopLauncher.h"
#include "platform/Prompter.h"
#include "platform/WindowGlass.h"
#include "preview/DetachedPreviews.h"
#include "preview/PreviewPane.h"
#include "preview/TfrmPreview.h"
#include "preview/WorkerStepRunner.h"
#include "quick/MainMenu.h"
#include "quick/QuickHotKeyRegistration.h"
#include "quick/QuickMenu.h"
#include "quick/QuickPaste.h"
#include "quick/Reminders.h"
#include "quick/SidebarHost.h"
#include "quick/TfrmImageSlider.h"
#include "quick/TrayIcon.h"
#include "quick/TrayResidence.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settingsdialog/TfrmSettings.h"
#include "store/GridLayoutFile.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"
#include "window/ActiveSwitch.h"
#include "window/BusyNotice.h"
#include "window/FocusOutline.h"
#include "window/CentrePane.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationController.h"
#include "window/NavigationPane.h"
#include "window/NoticePopup.h"
#include "window/SearchBox.h"
#include "window/TopStrip.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeySequence>
#include <QShortcut>
#include <QDate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

// The order matters. The window joins the session's capture views before createWindow(), so calls
// such as batchStarted() can arrive while the model is still missing. The notice popup comes
// before the busy notice that uses it, and that one before the step runner built on it.
TfrmMain::TfrmMain(HistorySession &session, const DesktopServices &services, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_services(services)
{
    setWindowTitle(
        QStringLiteral("%1 %2").arg(QLatin1String(BuildConfig::ProgramName), QLatin1String(BuildConfig::Version)));
    setAccessibleName(windowTitle());
    setWindowIcon(AppIcon::icon());
    resize(871, 762 + 30);
    setMinimumSize(MinimumSize);
    // Only a window made see-through before it is first shown can show glass.
    m_seeThrough = m_services.windowGlass.compositing();
    if (m_seeThrough)
        setAttribute(Qt::WA_TranslucentBackground);

    m_services.dialogParent.setParentWindow(this);
    m_session.captureViews().attach(*this);
    m_notice = new NoticePopup(this);
    m_busy = std::make_unique<BusyNotice>(m_notice);
    m_longSteps = std::make_unique<WorkerStepRunner>(m_busy.get());

    createWindow();
}

TfrmMain::~TfrmMain()
{
    // Does nothing for a window whose start-up stopped early, so the lines below also undo the
    // ties such a window already has.
    shutDown();
    if (m_views) { // the session was opened and holds the runner
        // The deleter and the copy-back belong to the session and stay after this window, while
        // the runner dies with it. Their pointers to the runner have to go first.
        m_session.itemDeleter().setLongSteps(nullptr);
        m_session.copyBack().setLongSteps(nullptr);
    }
    m_session.notices().detach();
    if (m_quickMenu)
        m_session.captureViews().detach(*m_quickMenu);
    if (m_sidebar)
        m_session.captureViews().detach(*m_sidebar);
    m_session.captureViews().detach(*this);
    m_services.dialogParent.setParentWindow(nullptr);
    // The views go before the models they show.
    delete m_frame;
    // The filter is a child of the window. Left alone, it would be deleted by QObject after the
    // members, when the model it filters is already gone.
    delete m_filter;
}

// The start-up order. Steps of features still to come take their places here:
//   frame, day timer, drops; the session's folders and capture chain (the program ends
//   when the folders cannot be made); views and item commands; the designed table layout;
//   settings and items (the group choices, the saved table layout and the side bar follow
//   each load); the active view; the temporary folder emptied; old items purged; panes
//   arranged; the active switch; the tray icon; the clipboard joined; the window
//   translated and the hot key registered; groups collapsed and the first row focused;
//   the shell change monitor (when the shell is a source), date formats, the download
//   handler and the wizard (when wanted).
// The first activation restores the placement, runs the version check and sets the
// taskbar entry; the shutdown undoes the start-up in reverse (see shutDown).
void TfrmMain::createWindow()
{
    // Comes before the session is opened, so that notices from the opening have a status line to
    // go to.
    buildFrame();

    m_currentDay = m_services.clock.now().date().day();
    // The last-used groups of the table view follow the day.
    auto *dayTimer = new QTimer(this);
    dayTimer->setObjectName(QStringLiteral("tmrDayChange"));
    dayTimer->setInterval(3600000);
    connect(dayTimer, &QTimer::timeout, this, &TfrmMain::onDayTimer);
    dayTimer->start();

    setAcceptDrops(true);

    // An early return from here on leaves m_created false: such a window asks nothing on closing,
    // and shutDown() saves and closes nothing.
    if (!m_session.open())
        return;
    m_session.itemDeleter().setLongSteps(m_longSteps.get());
    m_session.copyBack().setLongSteps(m_longSteps.get());
    createViews();
    createSidebar();
    new FocusOutline(this);
    // Taken before the connection below and the first load, because applySavedGridLayout() falls
    // back on it when a saved layout is no good.
    m_designedLayout = m_views->tableLayout();
    connect(&m_session, &HistorySession::itemsLoaded, this, &TfrmMain::applySavedGridLayout);
    {
        WaitCursor waitCursor;
        if (!m_session.LoadData(true))
            return;
    }
    SetAero(m_session.settings().read(SettingKeys::Aero));
    showActiveView();
    m_session.emptyTempFolder();
    m_session.purgeOldItems();
    m_frame->centre()->ArrangePanes();
    // The viewShown handler does the same, but the first view was shown before the panes were
    // arranged, so the share is given again here.
    if (m_views->shownView() == ItemViews::View::Table)
        m_frame->centre()->giveTheTableItsShare();
    // Loaded before the tray icon is added, so that the icon starts with the right state.
    m_activeSwitch->loadFromSettings();
    m_tray->add(m_activeSwitch->isActive());
    m_session.joinClipboardViewerChain();
    translateWindow();
    RegisterQuickHotKey();
    collapseGroupsAndFocusFirstRow();
    m_session.restartShellMonitor();
    m_sidebar->ShowSidebarIfWanted();

    m_created = true;
}

// A window whose start-up did not finish is not started minimized, whatever the setting says.
bool TfrmMain::startsMinimized() const
{
    return m_created && m_session.settings().read(SettingKeys::StartMinimize);
}

void TfrmMain::buildFrame()
{
    SettingsStore &settings = m_session.settings();
    const auto saveSettings = [this] { return m_session.saveSettings(); };
    m_frame = new MainWindowFrame(settings, saveSettings, this);
    setCentralWidget(m_frame);
    MainMenu *menu = m_frame->mainMenu();
    m_activeSwitch = new ActiveSwitch(m_frame->topStrip()->activeBox(), menu->active(), settings, saveSettings, this);
    connect(m_activeSwitch, &ActiveSwitch::changed, this, &TfrmMain::onActiveChanged);
    m_tray = new TrayIcon(menu->menu(), this);
    // The tray state is asked for through a function, since the icon is added later in the
    // start-up and removed again by shutDown().
    m_residence = new TrayResidence(
        *this, m_services.windowStacking, m_services.taskbarEntry, settings, [this] { return m_tray->isShown(); },
        this);
    connect(m_tray, &TrayIcon::leftClicked, m_residence, &TrayResidence::toggleFromTray);
    connectMainMenu();
    QLabel *status = m_frame->topStrip()->statusLabel();
    // attach() shows the waiting notices at once, so the label and m_tray must exist by now. The
    // lambdas use parts of this window, which is why shutDown() and the destructor detach them.
    m_session.notices().attach([status](const QString &text) { status->setText(text); },
                               [this](const QString &text) { return m_tray->showMessage(text); });
}

// Builds the chain from item table to ItemModel, ItemFilterModel and ItemViews, so rows pass the
// filter before they are shown. Later objects take references to earlier ones: the detached
// previews need the preview, and the item actions need the views and the preview. The session must
// be open, as its table and icons are used here.
void TfrmMain::createViews()
{
    SettingsStore &settings = m_session.settings();
    m_model = std::make_unique<ItemModel>(m_session.itemTable(), m_session.itemIcons(), settings);
    m_model->setFlagIcons(FlagIcons::protectedIcon(), FlagIcons::favoriteIcon(), FlagIcons::reminderIcon());
    m_filter = new ItemFilterModel(this);
    m_filter->setSourceModel(m_model.get());
    m_views = new ItemViews(
        *m_model, *m_filter, settings, [this] { return m_session.saveSettings(); }, m_frame->centre()->listPanel());
    m_frame->centre()->listPanel()->layout()->addWidget(m_views);
    m_preview = new PreviewPane(m_frame->centre()->previewPane());
    m_frame->centre()->previewPane()->layout()->addWidget(m_preview);
    m_model->setClock(m_services.clock);
    m_views->setClock(m_services.clock);
    connect(m_views, &ItemViews::previewRequested, this, &TfrmMain::showPreview);
    m_detached =
        std::make_unique<DetachedPreviews>(m_session.itemTable(), *m_preview, [this] { return previewContext(); });
    connect(m_preview, &PreviewPane::linkActivated, this, &TfrmMain::openPreviewLink);
    connect(m_preview, &PreviewPane::cleared, this, &TfrmMain::closeImageSlider);
    connect(m_detached.get(), &DetachedPreviews::linkActivated, this, &TfrmMain::openPreviewLink);
    connect(m_views, &ItemViews::pressed, this, [this] { m_frame->topStrip()->setStatus(QString()); });
    connectNavigation();
    m_itemActions = new ItemActions(ItemActions::Parts{m_session.copyBackContext(), m_frame->navigation()->actions(),
                                                       *m_views, *m_preview, *m_frame->topStrip(), m_services.launcher,
                                                       &m_services.saveLocations, m_longSteps.get()},
                                    this);
    createItemMenu();
    createQuickMenu();
    connectAddingAndDeleting();
}

void TfrmMain::connectMainMenu()
{
    // Runs from buildFrame(), before the session is open and the views exist. The handlers
    // therefore look things up when they are triggered, and runSettingsDialog() refuses while
    // there are no views.
    MainMenu *menu = m_frame->mainMenu();
    connect(menu->showWindow(), &QAction::triggered, this, &TfrmMain::bringToFront);
    connect(menu->site(), &QAction::triggered, this,
            [this] { VendorLinks::openSite(m_services.launcher, m_session.notices()); });
    connect(menu->faq(), &QAction::triggered, this,
            [this] { VendorLinks::openFaq(m_services.launcher, m_session.notices()); });
    connect(menu->comments(), &QAction::triggered, this,
            [this] { VendorLinks::writeComments(m_services.launcher, m_services.prompter, m_services.clipboard); });
    m_updates = new UpdateHost(*this, m_services.prompter);
    connect(menu->settings(), &QAction::triggered, this, &TfrmMain::openSettings);
    // A close from inside the program is not a spontaneous event, so closeEvent() passes over the
    // minimize setting and goes on to the exit question.
    connect(menu->exit(), &QAction::triggered, this, &QWidget::close);
    // The check mark is read from the setting at each opening, because the settings dialog and
    // tucklo-cli can change it too. setChecked() does not emit triggered, so this does not toggle
    // the side bar.
    connect(menu->menu(), &QMenu::aboutToShow, this,
            [this, menu] { menu->showSidebar()->setChecked(m_session.settings().read(SettingKeys::ShowSidebar)); });
}

void TfrmMain::connectNavigation()
{
    // The two item views, the logbook, the wizard and the image slider replace one another. The
    // handlers below therefore close whichever of the slider, logbook and wizard may be open
    // before they show their own part.
    NavigationPane *navigation = m_frame->navigation();
    const NavigationActions &actions = navigation->actions();
    m_logbook = new LogbookHost(LogbookHost::Parts{m_session, m_services, *m_frame, *m_views, m_longSteps.get()}, this);
    // The return type of the mail lambda is spelled out because a lambda would otherwise return by
    // value. The sender has to be the shared one, and it is not made until somebody asks for it.
    m_wizard =
        new WizardHost(WizardHost::Parts{m_session, m_services, *m_frame, *m_views,
                                         [this](TfrmWizard::SettingsPage page) { return openSettingsPageAlone(page); },
                                         [this]() -> MailSender & { return mailSender(); }},
                       this);
    connect(actions.defaultView, &QAction::triggered, this, [this] {
        closeImageSlider();
        m_logbook->close();
        m_wizard->close();
        m_views->ShowDefaultView(true);
    });
    connect(actions.researchView, &QAction::triggered, this, [this] {
        closeImageSlider();
        m_logbook->close();
        m_wizard->close();
        m_views->ShowResearchView(true);
    });
    connect(actions.logbook, &QAction::triggered, this, [this] {
        closeImageSlider();
        m_wizard->close();
        m_logbook->show();
    });
    connect(actions.wizard, &QAction::triggered, this, [this] {
        closeImageSlider();
        m_logbook->close();
        m_wizard->show();
    });
    connect(actions.images, &QAction::triggered, this, &TfrmMain::showImageSlider);
    // The entries follow what the views show and focus; the preview reports the focused item.
    NavigationController *enabling = navigation->controller();
    connect(m_views, &ItemViews::viewShown, this, [this](ItemViews::View view) {
        if (view == ItemViews::View::Table)
            m_frame->centre()->giveTheTableItsShare();
    });
    connect(m_views, &ItemViews::viewShown, enabling, [enabling](ItemViews::View view) {
        enabling->viewShown(view == ItemViews::View::Table ? NavigationState::View::Table
                                                           : NavigationState::View::Cards);
    });
    connect(m_views, &ItemViews::groupRowFocused, enabling, &NavigationController::groupRowFocused);
    new TableLayoutCommands(TableLayoutCommands::Parts{actions, *m_views, *m_frame->topStrip(), m_services.prompter,
                                                       [this] { return m_session.folders().settingsFolder; },
                                                       m_designedLayout},
                            this);
    connect(actions.detach, &QAction::triggered, this, [this] { m_detached->DetachPreview(); });
    connect(actions.exportToExcel, &QAction::triggered,
            new ExportToExcel(*m_views, m_services.prompter, this, m_busy.get()), &ExportToExcel::run);

    SearchBox *search = navigation->searchBox();
    connect(search, &SearchBox::searchRequested, this, [this](const QString &text) {
        m_views->clearColumnFilters(); // a search replaces the filters of the column headers
        m_filter->RunSearch(text);
        // Comes after the filter has changed, since the row focused before may no longer be among
        // those shown.
        m_views->FocusFirstRecord();
    });
    connect(search, &SearchBox::clearRequested, this, [this] {
        m_views->clearColumnFilters();
        m_filter->ClearSearch();
        m_views->FocusFirstRecord();
    });
    connect(search, &SearchBox::listRequested, this, &TfrmMain::focusItemList);
    // A QShortcut works in the whole window by default, so both keys reach the box from wherever
    // the focus is. The old text is selected so that typing replaces it.
    for (const QKeySequence &keys : {QKeySequence(QKeySequence::Find), QKeySequence(Qt::Key_F3)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, search, [search] {
            search->setFocus(Qt::ShortcutFocusReason);
            search->selectAll();
        });
    }
}

// Does nothing while the view is hidden, as it is behind the image slider. A current row is kept;
// the first record is chosen when there is none, so that the arrow keys have a place to start
// from.
void TfrmMain::focusItemList()
{
    QAbstractItemView *view = m_views->shownItemView();
    if (!view->isVisible())
        return;
    if (!view->currentIndex().isValid())
        m_views->FocusFirstRecord();
    view->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::createItemMenu()
{
    const NavigationActions &navigation = m_frame->navigation()->actions();
    m_itemMenu =
        new ItemMenu(ItemMenu::Parts{*m_views,
                                     m_session.itemTable(),
                                     m_session.settings(),
                                     [this] { return m_session.saveSettings(); },
                                     m_session.folders(),
                                     navigation.copyToClipboard,
                                     navigation.openEdit,
                                     navigation.deleteSelected,
                                     {},
                                     [this](const QString &path) { openWithDesktop(QUrl::fromLocalFile(path)); },
                                     [] { return EnableSSL(); }},
                     this);
    connect(m_views, &ItemViews::contextMenuRequested, m_itemMenu, &ItemMenu::popup);
    // The two hosts are not kept in members: as children of the window they live as long as it
    // does, and their connections with them.
    new SharingHost(SharingHost::Parts{m_session, m_services, *m_itemMenu, *m_preview, *m_views}, this);
    new MailFormHost(MailFormHost::Parts{m_session, m_services, *m_preview,
                                         [this]() -> MailSender & { return mailSender(); },
                                         [this] { openSettingsPageAlone(TfrmWizard::SettingsPage::Email); }},
                     this);
    connect(m_views, &ItemViews::flagCellClicked, this, [this](qint64 id, int column) {
        const bool favorite = column == colFavorite;
        // ToggleFlag() has to stand first in the condition: it does the toggling for both columns,
        // and the test for the favorite column then decides whether the hot-key menu and the side
        // bar lists are refreshed. With the operands swapped, a click in the protected column
        // would change nothing.
        if (ToggleFlag(m_session.itemTable(), id, favorite ? ItemFlag::Favorite : ItemFlag::Protected) && favorite) {
            m_session.captureViews().markHotKeyMenuStale();
            m_session.captureViews().refreshSidebarLists();
        }
    });
    createReminders();
}

void TfrmMain::createReminders()
{
    m_reminders = new Reminders(Reminders::Parts{m_session.itemTable(), m_session.itemIcons().iconList(),
                                                 m_services.clock, m_services.notifier, this,
                                                 [this](qint64 id) {
                                                     // The steps depend on their order: the window is
                                                     // raised, the default view is brought back if
                                                     // something covers it, and then the item is focused.
                                                     // Focused earlier, the row would be picked in a view
                                                     // that is about to be replaced.
                                                     bringToFront();
                                                     // The logbook or the slider covers the
                                                     // item views: the default view shows it.
                                                     if (calendar() || (m_imageSlider && m_imageSlider->isVisible()))
                                                         m_frame->navigation()->actions().defaultView->trigger();
                                                     focusCapturedItem(id);
                                                     m_views->shownItemView()->setFocus();
                                                 }},
                                this);
    // The table view's "Reminder" cell; the card view has none.
    connect(m_views, &ItemViews::reminderCellClicked, m_reminders, &Reminders::toggle);
    connect(m_itemMenu, &ItemMenu::reminderToggleRequested, m_reminders, &Reminders::toggle);
}

void TfrmMain::createQuickMenu()
{
    m_quickMenu = new QuickMenu(m_session.itemTable(), m_session.itemIcons().iconList(), m_session.settings(), this);
    m_session.captureViews().attach(*m_quickMenu);
    // The steps are functions that read the members when they run. The second one returns whether
    // the copy worked, so QuickPaste can tell a copied item from a failed one.
    m_quickPaste = new QuickPaste(m_services.keyboardPaste,
                                  QuickPaste::Steps{[this] { m_frame->navigation()->searchBox()->ClearSearch(); },
                                                    [this](qint64 id) { return copyForQuickAccess(id); },
                                                    [this] { m_views->RefreshPreview(); }},
                                  this);
    connect(m_quickMenu, &QuickMenu::itemChosen, m_quickPaste, &QuickPaste::QuickMenuItemClick);
    connect(&m_services.hotKey, &GlobalHotKey::pressed, this, &TfrmMain::showQuickMenu);
    connect(&m_session, &HistorySession::settingChanged, this, &TfrmMain::onSettingChanged);
}

void TfrmMain::showQuickMenu()
{
    if (m_shutDown || !m_quickMenu)
        return;
    // Must come before popup(), because the menu takes the focus, and the place that had it would
    // no longer be known.
    m_quickPaste->rememberFocus();
    m_quickMenu->popup(QCursor::pos());
}

// False means that a readable hot key could not be taken. A setting that does not parse gives
// true, since there was nothing to take: held is empty and so is parse(), which makes the result
// false || true. The views get the text of the key held, or an empty text when there is none.
bool TfrmMain::RegisterQuickHotKey()
{
    const QString setting = m_session.settings().read(SettingKeys::HotKey);
    // The leading :: calls the free function. Without it the name would find this member, which
    // takes no arguments.
    const std::optional<QuickHotKey> held = ::RegisterQuickHotKey(m_services.hotKey, setting);
    m_views->setHotKeyText(
        held ? QKeySequence(QtModifiersOf(*held) | Qt::Key(QtKeyOf(*held))).toString(QKeySequence::NativeText)
             : QString());
    m_quickMenu->markHotKeyMenuStale();
    return held.has_value() || !QuickHotKey::parse(setting).has_value();
}

void TfrmMain::openSettings()
{
    runSettingsDialog({});
}

bool TfrmMain::openSettingsPageAlone(TfrmWizard::SettingsPage page)
{
    // Email opens the e-mail page; another value of SettingsPage opens the sources page.
    return runSettingsDialog([page](TfrmSettings &dialog) {
        dialog.showPageAlone(page == TfrmWizard::SettingsPage::Email ? TfrmSettings::Page::Email
                                                                     : TfrmSettings::Page::Sources);
    });
}

// True when the dialog was accepted; false after Cancel, and when it was not opened because it is
// already open, the window is shutting down or there are no views. An empty prepare function is
// skipped. The follow-up runs after Cancel as well, because applySettingsAfterDialog() has steps
// for both cases.
bool TfrmMain::runSettingsDialog(const std::function<void(TfrmSettings &)> &prepare)
{
    if (m_shutDown || !m_views)
        return false;
    if (m_settingsDialog) { // chosen again from the tray while it is open
        m_settingsDialog->raise();
        m_settingsDialog->activateWindow();
        return false;
    }
    SettingsDialogContext context{m_session.settings(),
                                  [this] { return m_session.saveSettings(); },
                                  m_session.folders(),
                                  QCoreApplication::applicationFilePath(),
                                  m_services.prompter,
                                  m_session.captureSound(),
                                  [this](bool enable) { SetAero(enable); }};
    context.dataCheck = &DataMaintenance::of(m_session).dataCheck();
    context.dataImport = &DataMaintenance::of(m_session).dataImport();
    context.convertStoredCopies = [this](StorageForm form, ZipConversionRunner &runner) {
        return m_session.convertStoredCopies(form, runner);
    };
    bool accepted = false;
    bool hotKeyChanged = false;
    bool workingFolderChanged = false;
    {
        // exec() runs an event loop of its own, so the tray menu can call this method again while
        // the dialog is up. The test of m_settingsDialog above catches that.
        TfrmSettings dialog(context, this);
        m_updates->attachTo(dialog);
        if (prepare)
            prepare(dialog);
        m_settingsDialog = &dialog;
        accepted = dialog.exec() == QDialog::Accepted;
        // The dialog is asked before the block ends and destroys it. After Cancel it is not asked,
        // and both answers stay false.
        hotKeyChanged = accepted && dialog.changeHotKey();
        workingFolderChanged = accepted && dialog.changedWorkingFolder();
    }
    applySettingsAfterDialog(accepted, hotKeyChanged, workingFolderChanged);
    return accepted;
}

// Made at first use and then shared, so the wizard and the mail form send through the same object.
MailSender &TfrmMain::mailSender()
{
    if (!m_mailSender)
        m_mailSender = std::make_unique<SmtpMailSender>();
    return *m_mailSender;
}

// Goes through the navigation entry, so the wizard opens as if the user had picked it, with the
// slider and the logbook closed first.
void TfrmMain::openWizardIfWanted()
{
    if (m_created && m_session.settings().read(SettingKeys::StartWizard))
        m_frame->navigation()->actions().wizard->trigger();
}

// Null until connectNavigation() has made the host, so callers must test the result.
TfrmWizard *TfrmMain::wizard() const
{
    return m_wizard ? m_wizard->wizard() : nullptr;
}

// An accepted dialog first brings new texts and panes, then another working folder brings a
// reload. The hot key follows after that, so that RegisterQuickHotKey() reads the key from the
// settings now loaded. The last steps do not depend on the three flags.
void TfrmMain::applySettingsAfterDialog(bool accepted, bool hotKeyChanged, bool workingFolderChanged)
{
    SettingsStore &settings = m_session.settings();
    if (accepted) {
        translateWindow();
        // The time columns read the formats as they paint.
        m_views->shownItemView()->viewport()->update();
        m_residence->applyTaskbarEntry();
        m_frame->centre()->ArrangePanes();
    }
    if (workingFolderChanged) {
        // The settings, and the items when the data folder is another now.
        WaitCursor waitCursor;
        m_session.LoadData(false);
        collapseGroupsAndFocusFirstRow();
    }
    // The key is registered here just when the dialog reports a change. A false result, a readable
    // key that could not be taken, becomes the message.
    if (hotKeyChanged && !RegisterQuickHotKey())
        m_frame->topStrip()->setStatus(
            TranslateText(QStringLiteral("The hot key %1 could not be taken; another program may hold it"))
                .arg(settings.read(SettingKeys::HotKey)));
    // Also after Cancel: the side bar as the settings now ask, the shell change monitor on
    // the folders now ticked, and the preview's text size.
    m_sidebar->ShowSidebarIfWanted();
    m_session.restartShellMonitor();
    m_quickMenu->markHotKeyMenuStale();
    m_preview->setTextSize(settings.read(SettingKeys::ClippedTextSize));
}

// Changes three kinds of text together: the window's own, the toolkit's and those of Qt's dialogs.
// It needs the views, so the start-up calls it after createViews().
void TfrmMain::translateWindow()
{
    TranslateForm(this);
    TranslateToolkitTexts();
    followLanguageInQtDialogs(m_session.settings().read(SettingKeys::Language));
    // Group rows and filter lists take the grid's texts as they are drawn.
    m_views->shownItemView()->viewport()->update();
}

// Glass needs both the wish and a window that was made see-through in the constructor. With enable
// true and m_seeThrough false, glass is false, and a strip that is not glass ends the method at
// the comparison. Asking for the state the strip already has costs nothing.
void TfrmMain::SetAero(bool enable)
{
    const bool glass = enable && m_seeThrough;
    TopStrip *strip = m_frame->topStrip();
    if (strip->isGlass() == glass)
        return;
    strip->setGlass(glass);
    if (m_seeThrough && testAttribute(Qt::WA_WState_Created))
        m_services.windowGlass.setBlurBehind(winId(), glass ? stripRect() : QRect());
    update();
}

// Given in the window's coordinates, however many widgets lie between strip and window. SetAero()
// and paintEvent() both use it, so the blurred and the transparent area are worked out alike.
QRect TfrmMain::stripRect() const
{
    const TopStrip *strip = m_frame->topStrip();
    return QRect(strip->mapTo(this, QPoint()), strip->size());
}

void TfrmMain::paintEvent(QPaintEvent *event)
{
    if (!m_seeThrough)
        return QMainWindow::paintEvent(event);
    // The window's background is see-through so that the strip can be glass; everything
    // else stands on the usual opaque background.
    QPainter painter(this);
    // Source mode replaces the pixels, alpha included. With the default blending, a transparent
    // fill would change nothing and leave old pixels under the strip.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QRegion opaque(rect());
    if (m_frame->topStrip()->isGlass())
        opaque -= stripRect();
    // Both loops keep to the region that needs repainting. In a window 792 high with a glass strip
    // on rows 0 to 29, rows 30 to 791 get the window colour here and the strip is cleared below.
    // Without glass the second loop has nothing to fill.
    for (const QRect &part : opaque & event->region())
        painter.fillRect(part, palette().window());
    for (const QRect &part : (QRegion(rect()) - opaque) & event->region())
        painter.fillRect(part, Qt::transparent);
}

void TfrmMain::onSettingChanged(const QString &section, const QString &key)
{
    // A setting changed through tucklo-cli is followed as the settings dialog's are.
    const auto names = [&](const auto &setting) { return NamesSetting(setting, section, key); };
    if (names(SettingKeys::HotKey)) {
        RegisterQuickHotKey();
    } else if (names(SettingKeys::Aero)) {
        SetAero(m_session.settings().read(SettingKeys::Aero));
    } else if (names(SettingKeys::LastUsedCount) || names(SettingKeys::MostUsedCount)) {
        m_quickMenu->markHotKeyMenuStale();
        m_sidebar->RefreshSidebarLists();
    } else if (names(SettingKeys::ShowSidebar) || names(SettingKeys::SidebarLocation)
               || names(SettingKeys::SidebarTransparency) || names(SettingKeys::SidebarShowIcons)) {
        m_sidebar->ShowSidebarIfWanted();
    }
}

// True when the item was copied, which is the answer QuickPaste gets. A missing stored copy is
// told in the status line, a TuckloError in a prompt. The error is caught here because the callers
// are menu and side bar actions, which have no handler of their own for it.
bool TfrmMain::copyForQuickAccess(qint64 id)
{
    try {
        const CopyBackResult result = m_itemActions->copyToClipboard(id, true);
        if (result.outcome == CopyBackResult::Outcome::NoStoredCopy)
            m_frame->topStrip()->setStatus(
                TranslateText(QStringLiteral("The item's stored copy is missing; nothing was copied")));
        return result.outcome == CopyBackResult::Outcome::Copied;
    } catch (const TuckloError &error) {
        m_services.prompter.inform(error.message());
        return false;
    }
}

void TfrmMain::connectAddingAndDeleting()
{
    // The deleter belongs to the session. With this window as the receiver, the connection ends
    // when the window is destroyed.
    connect(&m_session.itemDeleter(), &ItemDeleter::itemsDeleted, this, &TfrmMain::afterItemsDeleted);
    m_deleteSelected =
        new DeleteSelected(*m_views, m_session.itemDeleter(), m_session.settings(), m_services.prompter, this);
    m_textAdding = new TextItemAdding(*m_preview, *m_views, m_services.clipboard, this);
    m_imageAdding = new ImageItemAdding(
        *this, m_session.pictureCapture(), m_services.prompter,
        [this](qint64 id) { m_itemActions->copyToClipboard(id, false); }, this);
    connect(m_imageAdding, &ImageItemAdding::pictureAdded, m_views, &ItemViews::RefreshPreview);
    // The key works while a group row is focused, which switches the entry off.
    connect(m_views, &ItemViews::deleteRequested, m_deleteSelected, &DeleteSelected::run);

    const NavigationActions &navigation = m_frame->navigation()->actions();
    const std::pair<QAction *, std::function<void()>> entries[] = {
        {navigation.deleteSelected, [this] { m_deleteSelected->run(); }},
        {navigation.addText, [this] { m_textAdding->AddTextItem(); }},
        {navigation.addImage, [this] { m_imageAdding->AddImageItem(); }},
    };
    // connect() copies the handler, so the local table may go when the method returns.
    for (const auto &[action, handler] : entries)
        connect(action, &QAction::triggered, this, handler);
}

// After a deletion a row number can stand for another item, so the previewed row is forgotten
// before a row is focused again. The test counts the whole table, not the rows that pass the
// filter. With an empty table there is nothing to focus, and the preview is cleared directly.
void TfrmMain::afterItemsDeleted()
{
    m_logbook->afterItemsDeleted();
    if (m_session.itemTable().count() > 0) {
        m_views->forgetPreviewedRow();
        m_views->FocusFirstRecord();
    } else {
        m_views->forgetPreviewedRow();
        m_preview->ClearPreview();
    }
}

// "Images": the slider covers the item views until another view or an emptied preview
// closes it; the preview and the layout commands stay as they are.
void TfrmMain::showImageSlider()
{
    m_logbook->close();
    m_wizard->close();
    // closeImageSlider() deletes the slider, so after a close it is built anew, with the data
    // folder in use at that time.
    if (!m_imageSlider) {
        QWidget *listPanel = m_frame->centre()->listPanel();
        m_imageSlider = CreateImageSlider(m_session.folders().dataFolder, listPanel);
        listPanel->layout()->addWidget(m_imageSlider);
    }
    m_views->setVisible(false);
    m_imageSlider->show();
    m_imageSlider->setFocus();
}

TfrmImageSlider *TfrmMain::imageSlider() const
{
    return m_imageSlider;
}

// Null before connectNavigation() has made the logbook host. The reminder handler takes a calendar
// as the sign that the logbook covers the item views.
TfrmCalendar *TfrmMain::calendar() const
{
    return m_logbook ? m_logbook->calendar() : nullptr;
}

// Also called when the preview is cleared with no slider open, and then returns at once. Otherwise
// it deletes the slider and brings the views back with the entry that fits the view last shown.
void TfrmMain::closeImageSlider()
{
    if (!m_imageSlider)
        return;
    // Read before the delete, because the focus leaves with the slider. Without a focus widget the
    // answer is false, and the focus is left alone.
    const bool hadFocus = m_imageSlider->isAncestorOf(QApplication::focusWidget());
    delete m_imageSlider;
    m_views->setVisible(true);
    // setChecked() marks the entry without emitting triggered, so the entry's own handler does not
    // run and the view is not switched again.
    const NavigationActions &entries = m_frame->navigation()->actions();
    (m_views->shownView() == ItemViews::View::Table ? entries.researchView : entries.defaultView)->setChecked(true);
    if (hadFocus && m_views->shownItemView())
        m_views->shownItemView()->setFocus();
}

void TfrmMain::showActiveView()
{
    // Level 1 is the research view. Other values, unexpected ones included, give the default view.
    if (m_session.settings().read(SettingKeys::ActiveLevel) == 1)
        m_views->ShowResearchView(false);
    else
        m_views->ShowDefaultView(false);
}

void TfrmMain::createSidebar()
{
    SidebarActions actions{[this](qint64 id) { copyForQuickAccess(id); }, [this](qint64 id) { openFromSidebar(id); },
                           [this](qint64 id) -> QWidget * {
                               // A preview that cannot be opened gives a status text and a null
                               // widget, so the side bar's call ends with an answer instead of an
                               // exception.
                               try {
                                   return m_detached->OpenPreview(id);
                               } catch (const TuckloError &error) {
                                   m_frame->topStrip()->setStatus(error.message());
                                   return nullptr;
                               }
                           },
                           [this] {
                               m_frame->navigation()->searchBox()->ClearSearch();
                               m_preview->EndEditMode();
                           }};
    m_sidebar = std::make_unique<SidebarHost>(
        TfrmSideBar::Parts{m_session.itemTable(), m_session.itemIcons().iconList(), m_session.settings(),
                           [this] { return m_session.saveSettings(); }, std::move(actions)},
        m_services.taskbarEntry);
    m_session.captureViews().attach(*m_sidebar);

    connect(m_frame->mainMenu()->showSidebar(), &QAction::triggered, this, [this] {
        SettingsStore &settings = m_session.settings();
        // The stored setting is turned round, not the check mark, which is a copy that
        // connectMainMenu() refreshes when the menu opens.
        settings.write(SettingKeys::ShowSidebar, !settings.read(SettingKeys::ShowSidebar));
        m_session.saveSettings();
        m_sidebar->ShowSidebarIfWanted();
    });
}

// Text and rich text items are shown in the preview first, so that it holds the right item if
// opening starts an edit there. The edit mode is read after openItem() for the same reason:
// Editing means that the work goes on in this window, so it is raised.
void TfrmMain::openFromSidebar(qint64 id)
{
    const ItemRecord *record = m_session.itemTable().findById(id);
    if (record && (record->contentType == ctText || record->contentType == ctRichText))
        showPreview(id);
    m_itemActions->openItem(id);
    if (m_preview->editMode() == PreviewPane::EditMode::Editing)
        bringToFront();
}

// Keeps the capture and the tray icon in step with the switch, wherever it was changed.
void TfrmMain::onActiveChanged(bool active)
{
    m_session.dispatcher().setActive(active);
    m_tray->setActive(active);
}

// There are three cases. With no saved layout the present one stays. A layout that
// applyTableLayout() refuses gives way to the designed one. A file that cannot be read raises a
// TuckloError, which ends here so that the load is not stopped by it.
void TfrmMain::applySavedGridLayout()
{
    // The layout is only a view preference: a damaged one gives way to the designed one.
    const auto apply = [this](const QByteArray &layout) {
        if (!m_views->applyTableLayout(layout))
            m_views->applyTableLayout(m_designedLayout);
    };
    try {
        if (const auto layout = LoadGridLayout(m_session.folders().settingsFolder))
            apply(*layout);
    } catch (const TuckloError &) {
        qCWarning(lcApp) << "The saved table layout cannot be read; the designed one is used";
        apply({}); // an unreadable layout file counts as a damaged one
    }
}

// The timer ticks once an hour, so a new day is noticed up to about an hour after midnight. The
// day of the month is compared: from the 31st to the 1st, 31 and 1 differ and dayChanged() runs,
// and the later ticks of that day find 1 and 1 and return.
void TfrmMain::onDayTimer()
{
    const int day = m_services.clock.now().date().day();
    if (day == m_currentDay)
        return;
    m_currentDay = day;
    m_views->dayChanged();
}

void TfrmMain::collapseGroupsAndFocusFirstRow()
{
    m_views->collapseGroups();
    m_views->FocusFirstRecord();
}

// Can arrive before createViews() has made the model, since the window joins the capture views in
// its constructor. The call is one half of a pair: batchEnded() has to follow, or the held rows
// stay held.
void TfrmMain::batchStarted()
{
    if (m_model)
        m_model->holdAppends();
}

void TfrmMain::batchEnded()
{
    if (m_model)
        m_model->releaseAppends();
}

// An id of 0 means that no item has the focus. The preview is cleared for it, and also for an id
// that the table does not have. The navigation entries are updated last, when the preview has
// already changed.
void TfrmMain::showPreview(qint64 id)
{
    const ItemRecord *record = id != 0 ? m_session.itemTable().findById(id) : nullptr;
    if (record) {
        PreviewContext context = previewContext();
        // Set here and not in previewContext(), because the detached previews use that one too and
        // do not come from a focused row.
        context.userFocused = m_views->previewFollowsUser();
        // A copy of the record goes in: the pointer comes from the table, whose rows can change
        // while a preview is being built.
        m_preview->BuildPreview(ItemRecord(*record), context);
    } else {
        m_preview->ClearPreview();
    }
    NavigationController *enabling = m_frame->navigation()->controller();
    if (id == 0)
        enabling->nothingFocused();
    else
        enabling->itemFocused(m_itemActions->canOpen(id), m_detached->canDetach());
}

PreviewContext TfrmMain::previewContext() const
{
    return MakePreviewContext(m_session.settings(), m_session.folders(), m_busy.get());
}

void TfrmMain::openPreviewLink(const QUrl &url)
{
    openWithDesktop(url);
}

void TfrmMain::openWithDesktop(const QUrl &url)
{
    // The session's notices outlive the window, which the desktop's late answer may not find.
    UserNotices &notices = m_session.notices();
    // The url is captured by value because the answer can come after this call has returned. Once
    // the window has detached, the notice board keeps the text waiting instead of using a label
    // that is gone.
    m_services.launcher.open(url, [&notices, url](bool opened) {
        if (!opened)
            notices.tellStatus(TranslateText(QStringLiteral("No application could be started to open"))
                               + QLatin1Char(' ') + url.toDisplayString(QUrl::PreferLocalFile));
    });
}

void TfrmMain::showLastCopied(qint64 id)
{
    const ItemRecord *record = id != 0 ? m_session.itemTable().findById(id) : nullptr;
    if (!record) {
        m_frame->navigation()->showLastCopied(QString(), QIcon());
        return;
    }
    // A negative row means that the model does not hold the item; its caption is then shown
    // without an icon.
    const int row = m_model->rowOfId(id);
    const QIcon icon = row >= 0 ? m_model->index(row, colContentType).data(Qt::DecorationRole).value<QIcon>() : QIcon();
    m_frame->navigation()->showLastCopied(record->caption, icon);
}

// Does nothing while the preview is in an edit mode or a cell editor is open, because a new
// current row would take the user away from the text being typed.
void TfrmMain::focusCapturedItem(qint64 id)
{
    if (m_preview->editMode() != PreviewPane::EditMode::None || m_views->cellEditorOpen())
        return;
    QAbstractItemView *view = m_views->shownItemView();
    QAbstractItemModel *shown = view->model();
    // The search goes down into child rows, since items can lie below group rows, and stops at the
    // first match. An item that the filter leaves out is not found; the row that was current then
    // stays so and is selected below.
    const QModelIndexList found =
        shown->match(shown->index(0, 0), ItemModel::IdRole, id, 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty())
        view->setCurrentIndex(found.first());
    const QModelIndex focused = view->currentIndex();
    // ClearAndSelect drops an earlier selection of several rows, so that the selection is exactly
    // the focused row.
    if (focused.isValid())
        view->selectionModel()->select(focused, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_views->RefreshPreview();
}

void TfrmMain::focusFirstRecord()
{
    // A capture never ends an edit: the preview keeps the item and the text being typed.
    if (m_preview->editMode() != PreviewPane::EditMode::None)
        return;
    m_views->followCapture();
}

void TfrmMain::bringWindowUp()
{
    bringToFront();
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
    // One local file is enough to accept the drag; dropEvent() leaves the other addresses out.
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        // cleanPath() removes detours and a trailing slash, so "/tmp/a/../b/" is handed on as
        // "/tmp/b".
        if (url.isLocalFile())
            paths << QDir::cleanPath(url.toLocalFile());
    }
    event->acceptProposedAction();
    // Qt does not support exceptions that leave an event handler, so the error is shown here.
    try {
        m_session.dispatcher().HandleDroppedFiles(paths);
    } catch (const TuckloError &error) {
        m_services.prompter.inform(error.message());
    }
}

void TfrmMain::showEvent(QShowEvent *event)
{
    // The first show stands for the first activation: it runs before the window is
    // mapped, so the restored placement is applied without a visible jump.
    if (m_firstActivation && m_created) {
        // Lowered before the call, so that a show event raised while the placement is applied does
        // not start it again.
        m_firstActivation = false;
        onFirstActivation();
    }
    QMainWindow::showEvent(event);
}

bool TfrmMain::event(QEvent *event)
{
    // Qt gives the window a new native window when it first holds a web view; what the
    // window manager was told about the old one is told again.
    if (event->type() == QEvent::WinIdChange && m_residence)
        m_residence->applyTaskbarEntry();
    return QMainWindow::event(event);
}

void TfrmMain::onFirstActivation()
{
    applyPlacement();
    m_residence->applyTaskbarEntry();
    m_updates->checkAtStartup();
}

void TfrmMain::applyPlacement()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 1920 by 1080 is assumed, so that RestoreWindowPlacement() has a
    // size to work with.
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1920, 1080);
    const WindowPlacement placement = RestoreWindowPlacement(m_session.settings(), screenSize);
    // The stored bounds are not applied to a maximized window. It keeps the size from the
    // constructor as the one it returns to when restored.
    if (placement.maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    resize(placement.bounds.size());
    move(placement.bounds.topLeft());
}

void TfrmMain::closeForSessionEnd()
{
    // Set before close(), because closeEvent() runs inside that call; it then passes over the
    // minimize setting and the exit question. After an ordinary exit aboutToQuit leads here once
    // more, and shutDown() finds its work done and returns.
    m_closeWithoutAsking = true;
    close();
}

// Saves without closing: nothing is detached or released, so work can go on if the logout is
// cancelled. Open edits are committed first, or they would be missing from the saved history.
// After a shutdown or an unfinished start-up there is nothing to save here.
void TfrmMain::commitSessionData()
{
    if (m_shutDown || !m_created)
        return;
    commitOpenEdits();
    // pos() and size() are the counterparts of move() and resize() in applyPlacement(). The corner
    // of geometry() leaves out the window frame, so saving that one would shift the window by the
    // frame at each start.
    SaveWindowPlacement(m_session.settings(), QRect(pos(), size()), isMaximized());
    m_session.saveSettings();
    m_session.saveHistory();
}

void TfrmMain::bringToFront()
{
    m_residence->showWindow();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The window manager's close button arrives as a spontaneous event; "Exit" and the
    // end of the session close the window from inside the program.
    if (event->spontaneous() && !m_closeWithoutAsking && m_created
        && m_session.settings().read(SettingKeys::MinimizeX)) {
        event->ignore();
        showMinimized();
        return;
    }
    // Asked before shutDown(), which cannot be taken back: it releases the hot key, removes the
    // tray icon and closes the session.
    if (!closeQuery()) {
        event->ignore();
        return;
    }
    shutDown();
    event->accept();
    // Queued with a zero delay, so that this close event is finished before the application quits.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool TfrmMain::closeQuery()
{
    // An unfinished start-up closes without a question, whatever the setting says.
    if (m_closeWithoutAsking || !m_created)
        return true;
    if (!m_session.settings().read(SettingKeys::ConfirmExit))
        return true;
    const QString question = TranslateText(QStringLiteral("Are you sure you want to exit")) + QLatin1Char('?');
    // An answer other than Yes keeps the window open.
    return m_services.prompter.ask(question, {Prompter::Button::Yes, Prompter::Button::No}) == Prompter::Button::Yes;
}

// An open Group or Notes editor and a text edited or typed in the preview are kept as
// Enter and "Save changes" would keep them; a typed new text goes to the clipboard, where
// the capture, still listening, keeps it.
void TfrmMain::commitOpenEdits()
{
    m_views->commitCellEditor();
    m_preview->CommitEdit();
}

// The start-up in reverse; the shell change monitor, the side bar and the
// hot key take their places here as they arrive.
void TfrmMain::shutDown()
{
    // Runs once, and just for a finished start-up. The side bar, the detached previews and the
    // tray are used below without a test, which is right because m_created is set after they have
    // been made.
    if (m_shutDown || !m_created)
        return;
    commitOpenEdits();
    m_shutDown = true;

    // What is told from here on waits in the notice board, as the tray icon is about to go.
    m_session.notices().detach();
    m_session.leaveClipboardViewerChain();
    m_session.stopShellMonitor();
    m_services.hotKey.release();
    m_tray->remove();

    // The placement is written into the settings, so it has to come before they are saved.
    SaveWindowPlacement(m_session.settings(), QRect(pos(), size()), isMaximized());
    m_session.saveSettings();

    // The side bar and the detached previews work on the session's item table, so they are closed
    // before the session is.
    m_sidebar->close();
    m_detached->closeAll();
    m_session.close();
    setAcceptDrops(false);
}
