#pragma once

#include "QuickEntries.h"

#include "capture/CaptureViews.h"

#include <QObject>
#include <QPoint>

class IconList;
class ItemTable;
class QAction;
class QMenu;
class QWidget;
class SettingsStore;

// The hot-key menu `pmHK`: "Last Used", "Most Used" and "Favorites" with an entry per item,
// a separator and "Cancel". Changes to the history only mark it stale; it is rebuilt when it
// next opens. Choosing an entry reports its item; the window does the rest.
class QuickMenu : public QObject, public CaptureViews
{
    Q_OBJECT

public:
    QuickMenu(const ItemTable &table, const IconList &icons, SettingsStore &settings, QWidget *parent = nullptr);
    ~QuickMenu() override;

    QMenu *menu() const { return m_menu; }
    QMenu *lastUsed() const { return m_lastUsed; }
    QMenu *mostUsed() const { return m_mostUsed; }
    QMenu *favorites() const { return m_favorites; }

    // UpdateHKMenu: the entries are rebuilt before the menu next opens.
    void markHotKeyMenuStale() override { m_stale = true; }
    bool isStale() const { return m_stale; }

    // Rebuilds the submenus when stale (pmHKPopup) and opens the menu at the point.
    void popup(const QPoint &at);
    // pmHKPopup alone: rebuilds when stale, and shows the submenus the settings ask for.
    void prepare();

signals:
    // An item's entry was chosen (QuickMenuItemClick); the item may be gone by now.
    void itemChosen(qint64 id);

private:
    QMenu *addSubmenu(const char *objectName, const QString &caption);
    void rebuild();

    const ItemTable &m_table;
    ItemIconCache m_iconCache;
    SettingsStore &m_settings;
    QMenu *m_menu;
    QMenu *m_lastUsed;
    QMenu *m_mostUsed;
    QMenu *m_favorites;
    bool m_stale = false;
};
