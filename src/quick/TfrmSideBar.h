#pragma once

#include "SidebarList.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class IconList;
class ItemTable;
class QPropertyAnimation;
class QPushButton;
class QTabWidget;
class SettingsStore;

// What the side bar asks of the rest of the program for an item.
struct SidebarActions
{
    // Puts the item back on the clipboard as the hot-key menu does.
    std::function<void(qint64 id)> copy;
    std::function<void(qint64 id)> open;
    // Opens a detached preview of the item and returns its window; null when none opened.
    std::function<QWidget *(qint64 id)> openPreview;
    // Before a double-click acts: the history shows every item again.
    std::function<void()> clearSearch;
};

// The side bar `TfrmSideBar`: a small always-on-top panel hanging from the top edge of the
// screen with three lists of items, favourites, last used and most used. Folded, only the tab
// with its button shows; the button slides the panel down and up. Dragging moves it sideways
// and the place is kept in `SidebarLocation`.
//
// The window always lies inside the screen, so that window managers which keep windows on
// the screen leave it where it is: folding shortens the window from the top and shifts the
// panel up inside it, and the window's shape follows, showing only the tab.
class TfrmSideBar : public QWidget
{
    Q_OBJECT
    // How far the panel is pushed up out of the screen: FoldedTop folded, 0 open.
    Q_PROPERTY(int panelTop READ panelTop WRITE setPanelTop)

public:
    struct Parts
    {
        const ItemTable &table;
        const IconList &icons;
        SettingsStore &settings;
        std::function<bool()> saveSettings;
        SidebarActions actions;
    };

    static constexpr int UnfoldMs = 240;
    static constexpr int FoldMs = 480;

    explicit TfrmSideBar(Parts parts, QWidget *parent = nullptr);
    ~TfrmSideBar() override;

    // Refills the three lists from the item table.
    void RefreshSidebarLists();

    int panelTop() const { return m_panelTop; }
    void setPanelTop(int top);
    bool isFolded() const;
    // `btnOpenClose`: slides the panel down when folded, up otherwise; a slide under way
    // turns back.
    void toggleOpen();

    SidebarList *favorites() const { return m_favorites; }
    SidebarList *lastUsed() const { return m_lastUsed; }
    SidebarList *mostUsed() const { return m_mostUsed; }
    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *openCloseButton() const { return m_button; }

protected:
    // Escape folds the open panel.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildPanel();
    void placeOnScreen();
    void slideTo(int top);
    void dragTo(int wantedLeft);
    void saveLocation();
    void chooseEntry(qint64 id);
    void showPreviewOf(qint64 id);
    QRect screenGeometry() const;

    Parts m_parts;
    ItemIconCache m_iconCache;
    QWidget *m_panel = nullptr;
    QTabWidget *m_tabs = nullptr;
    SidebarList *m_favorites = nullptr;
    SidebarList *m_lastUsed = nullptr;
    SidebarList *m_mostUsed = nullptr;
    QPushButton *m_button = nullptr;
    QPropertyAnimation *m_slide = nullptr;
    int m_panelTop = 0;
    bool m_opening = false; // the direction of the last slide asked for
    // The preview windows opened from here, by item: a second press raises the first.
    QHash<qint64, QPointer<QWidget>> m_previews;
};
