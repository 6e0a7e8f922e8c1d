/*
 * Runs a bar at the top of the screen that slides open to show three item lists. The panel inside
 * keeps its full size; setPanelTop moves it up or down and cuts the window to the part that shows,
 * and an animation drives that position between folded and open. Drags change the horizontal
 * place, which is stored on release. Items picked in a list go by ID to the callbacks in Parts,
 * many of them optional, after a fresh look-up in the table. The constructor leaves the lists
 * unfilled until RefreshSidebarLists is called.
 */
#include "TfrmSideBar.h"

#include "QuickMenuContents.h"
#include "SidebarDrag.h"
#include "SidebarGeometry.h"

#include "capture/Recognition.h"
#include "common/AppIcon.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "history/TranslateForm.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ItemTable.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {
using namespace SidebarGeometry;

// The panel's face: the window colour with a thin edge along the outline, so the bar reads
// as one shape against whatever lies behind it.
class SidebarPanel : public QWidget
{
public:
    explicit SidebarPanel(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pnlSideBar"));
        setGeometry(0, 0, Width, Height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().color(QPalette::Dark));
        // The outline is drawn on the last pixel inside each edge, hence the - 1. It forms an L
        // turned upside down: the lists across the full width, and below them at the left a tab of
        // TabWidth.
        const int right = Width - 1;
        const int bottom = Height - 1;
        const int listsBottom = ListsHeight - 1;
        painter.drawPolyline(QPolygon({{0, 0},
                                       {0, bottom},
                                       {TabWidth - 1, bottom},
                                       {TabWidth - 1, listsBottom},
                                       {right, listsBottom},
                                       {right, 0},
                                       {0, 0}}));
    }
};

} // namespace

TfrmSideBar::TfrmSideBar(Parts parts, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_parts(std::move(parts)),
      m_iconCache(m_parts.icons)
{
    setObjectName(QStringLiteral("TfrmSideBar"));
    setWindowTitle(TranslateText(QStringLiteral("Sidebar")));
    setAccessibleName(windowTitle());
    // Shown at start-up beside the main window, it takes the focus from nobody.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);

    buildPanel();
    const SettingsStore &settings = m_parts.settings;
    // The stored number acts as opacity: 255 is solid, 128 about half, 0 invisible. Values outside
    // 0 to 255 are pulled to the nearer end.
    setWindowOpacity(std::clamp(settings.read(SettingKeys::SidebarTransparency), 0, 255) / 255.0);
    const bool largeIcons = settings.read(SettingKeys::SidebarShowIcons);
    for (SidebarList *list : {m_favorites, m_lastUsed, m_mostUsed})
        list->setLargeIcons(largeIcons);

    // The property is found by its name at run time, so renaming it without changing this string
    // would stop the slide and still compile.
    m_slide = new QPropertyAnimation(this, "panelTop", this);
    setPanelTop(FoldedTop);
    placeOnScreen();

    auto *drag = new SidebarDrag(*this);
    // The tab bar and the button cover much of the bar and take the mouse themselves, so they are
    // handles as well as the window.
    for (QWidget *handle : std::initializer_list<QWidget *>{this, m_tabs->tabBar(), m_button})
        drag->addHandle(handle);
    connect(drag, &SidebarDrag::moved, this, &TfrmSideBar::dragTo);
    connect(drag, &SidebarDrag::dropped, this, &TfrmSideBar::saveLocation);
    TranslateForm(this);
}

TfrmSideBar::~TfrmSideBar() = default;

void TfrmSideBar::buildPanel()
{
    m_panel = new SidebarPanel(this);

    m_tabs = new QTabWidget(m_panel);
    m_tabs->setObjectName(QStringLiteral("pcLists"));
    m_tabs->setAccessibleName(TranslateText(QStringLiteral("Item lists")));
    m_tabs->setGeometry(0, 0, Width, ListsHeight);
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setAccessibleName(m_tabs->accessibleName());
    // Creates one list page and wires it to the shared handlers, so all three lists react alike to
    // a choice and a press.
    const auto addList = [this](const char *objectName, const QString &caption) {
        auto *list = new SidebarList(QLatin1String(objectName), TranslateText(caption), m_tabs);
        m_tabs->addTab(list, TranslateText(caption));
        connect(list, &SidebarList::entryChosen, this, &TfrmSideBar::chooseEntry);
        connect(list, &SidebarList::entryPressed, this, &TfrmSideBar::showPreviewOf);
        return list;
    };
    m_favorites = addList("lvFavs", QStringLiteral("Favorites"));
    m_lastUsed = addList("lvLastUsed", QStringLiteral("Last Used"));
    m_mostUsed = addList("lvMostUsed", QStringLiteral("Most Used"));

    m_button = new QPushButton(m_panel);
    m_button->setObjectName(QStringLiteral("btnOpenClose"));
    m_button->setGeometry(2, ListsHeight + 3, ButtonSize, ButtonSize);
    m_button->setIcon(AppIcon::icon());
    m_button->setIconSize(QSize(ButtonSize - 7, ButtonSize - 7));
    m_button->setFlat(true);
    m_button->setFocusPolicy(Qt::StrongFocus);
    m_button->setAccessibleName(TranslateText(QStringLiteral("Open or close the side bar")));
    m_button->setToolTip(m_button->accessibleName());
    connect(m_button, &QPushButton::clicked, this, &TfrmSideBar::toggleOpen);
    setTabOrder(m_button, m_tabs->tabBar());
    setFocusProxy(m_button);
}

QRect TfrmSideBar::screenGeometry() const
{
    const QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    // The fixed rectangle keeps the placing arithmetic working when there is no screen.
    return shownOn ? shownOn->geometry() : QRect(0, 0, 1920, 1080);
}

void TfrmSideBar::placeOnScreen()
{
    const QRect screen = screenGeometry();
    const int stored = m_parts.settings.read(SettingKeys::SidebarLocation, defaultLeft(screen));
    move(placedLeft(stored, screen), screen.top());
}

// The window shrinks with the panel instead of leaving an empty area: if Height were 400 and top
// -300, it would be 100 high and show the panel's lowest 100 pixels. The mask moves by the same
// offset as the panel and must stay in step with it.
void TfrmSideBar::setPanelTop(int top)
{
    m_panelTop = std::clamp(top, FoldedTop, OpenTop);
    const QRect shown(0, 0, Width, Height + m_panelTop);
    setFixedSize(shown.size());
    m_panel->move(0, m_panelTop);
    setMask(QRegion(shape().translated(0, m_panelTop)) & QRegion(shown));
}

bool TfrmSideBar::isFolded() const
{
    // True only at the very end of the way up; during a slide the bar counts as not folded.
    return m_panelTop == FoldedTop;
}

void TfrmSideBar::toggleOpen()
{
    // Goes by the direction of the last slide, not by the position, so a click in mid-slide turns
    // the bar back.
    const bool open = !m_opening;
    if (open)
        activateWindow(); // the keyboard then works in the lists, with or without a window manager
    slideTo(open ? OpenTop : FoldedTop);
}

// Down quickly, up at half the pace; a slide that turns back takes its share of the time.
void TfrmSideBar::slideTo(int top)
{
    m_slide->stop();
    m_opening = top == OpenTop;
    const int fullMs = m_opening ? UnfoldMs : FoldMs;
    const int distance = std::abs(top - m_panelTop);
    // The time is in proportion to the way left: with 50 of 200 pixels to go and 300 ms for the
    // full way, it takes 75 ms. When the panel is already there, the minimum of 1 ms applies.
    m_slide->setDuration(std::max(1, fullMs * distance / (OpenTop - FoldedTop)));
    m_slide->setEasingCurve(m_opening ? QEasingCurve::OutCubic : QEasingCurve::InOutQuad);
    m_slide->setStartValue(m_panelTop);
    m_slide->setEndValue(top);
    m_slide->start();
}

void TfrmSideBar::dragTo(int wantedLeft)
{
    const int left = draggedLeft(wantedLeft, screenGeometry());
    if (left != x())
        move(left, y());
}

void TfrmSideBar::saveLocation()
{
    // Written when the drag ends rather than at each move. If saving fails, the bar stays where it
    // is and the new place remains in the settings object.
    m_parts.settings.write(SettingKeys::SidebarLocation, x());
    if (m_parts.saveSettings && !m_parts.saveSettings())
        qCWarning(lcQuick) << "The side bar's new place could not be saved";
}

void TfrmSideBar::RefreshSidebarLists()
{
    const SettingsStore &settings = m_parts.settings;
    const QuickMenuContents contents = QuickMenuContentsOf(m_parts.table, settings.read(SettingKeys::LastUsedCount),
                                                           settings.read(SettingKeys::MostUsedCount));
    m_favorites->fill(contents.favorites, m_parts.table, m_iconCache);
    m_lastUsed->fill(contents.lastUsed, m_parts.table, m_iconCache);
    m_mostUsed->fill(contents.mostUsed, m_parts.table, m_iconCache);
}

void TfrmSideBar::chooseEntry(qint64 id)
{
    const SidebarActions &actions = m_parts.actions;
    // The search is cleared even if the item turns out to be gone.
    if (actions.clearSearch)
        actions.clearSearch();
    // The lists are filled at a refresh, so an entry may name an item that has since left the
    // table.
    if (!m_parts.table.findById(id))
        return;
    // Read at each choice, so a changed setting counts from the next one: 0 copies, 1 opens, other
    // values do nothing.
    switch (m_parts.settings.read(SettingKeys::DoubleClickOption)) {
    case 0:
        if (actions.copy)
            actions.copy(id);
        break;
    case 1:
        if (actions.open)
            actions.open(id);
        break;
    default:
        break;
    }
}

void TfrmSideBar::showPreviewOf(qint64 id)
{
    const ItemRecord *record = m_parts.table.findById(id);
    if (!record || IsEmailAddress(record->caption))
        return;
    // An item has at most one preview through this map; pressing it again brings that window back.
    // Only the minimized flag is removed, so a maximized window stays maximized.
    if (QWidget *shown = m_previews.value(id)) {
        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
        shown->show();
        shown->raise();
        shown->activateWindow();
        return;
    }
    // Entries whose window is gone read as null; dropping them here keeps the map from growing
    // with each preview closed.
    m_previews.removeIf([](const auto &entry) { return entry.value().isNull(); });
    if (QWidget *opened = m_parts.actions.openPreview ? m_parts.actions.openPreview(id) : nullptr)
        m_previews.insert(id, opened);
    raise(); // the bar stays above the new window, also where no window manager keeps it there
}

void TfrmSideBar::keyPressEvent(QKeyEvent *event)
{
    // Escape folds a bar that is open or opening; otherwise the key takes its normal way.
    if (event->key() == Qt::Key_Escape && m_opening) {
        toggleOpen();
        return;
    }
    QWidget::keyPressEvent(event);
}
