#pragma once

#include "history/ItemGroups.h"
#include "ItemMenuRules.h"

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <optional>

class ItemTable;
class ItemViews;
class QAction;
class QWidget;
class SettingsStore;
struct DataFolders;

// The item menu `pmItem`, opened by a right click on the item views. It gathers the item
// commands, lists the version files of a file item and the recent group names, and
// enables each entry from the selection just before it opens.
class ItemMenu : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        ItemViews &views;
        ItemTable &table;
        SettingsStore &settings;
        std::function<bool()> saveSettings;
        const DataFolders &folders;
        // The navigation entries "Copy To Clipboard", "Open/Edit" and "Delete Selected":
        // the menu's entries follow their enabled state and trigger them.
        QAction *copyToClipboard;
        QAction *openEdit;
        QAction *deleteSelected;
        // The name for "New Group"; nothing when the user cancels. Null: an input dialog.
        std::function<std::optional<QString>()> askGroupName;
        // Opens a version file. Null: the desktop's program for it.
        std::function<void(const QString &path)> openFile;
        // Whether TLS connections can be made, asked as the menu opens; sharing needs them.
        // Null: never.
        std::function<bool()> tlsAvailable;
    };

    // The menu belongs to the owner; without one, to this object.
    ItemMenu(Parts parts, QWidget *owner);
    ~ItemMenu() override;

    QMenu *menu() const { return m_menu; }
    // An entry by its component name ("Protect1"), also inside the submenus.
    QAction *entry(const QString &name) const;

    // Enables the entries and builds the version and group entries; runs before every opening.
    void prepare();
    void popup(const QPoint &globalPos);

    // What the opening handler found; also what the menu's rules read.
    ItemMenuSelection currentSelection() const;

signals:
    // Items were made favourites or stopped being ones.
    void favoritesChanged();
    // "Set/Cancel A Reminder" on the one selected item: as a click on its "Reminder" cell.
    void reminderToggleRequested(qint64 id);
    // "Share on Facebook" on the one selected item.
    void shareRequested(qint64 id);

private:
    QAction *addEntry(QMenu *menu, const char *name, const QString &caption, const QIcon &icon);
    void buildVersions(const ItemMenuSelection &selection, bool allowed);
    void buildGroupEntries();
    void setGroup(const QString &name, bool newGroup);
    void setFlag(ItemFlag flag, bool value);

    Parts m_parts;
    QPointer<QMenu> m_menu;
    QMenu *m_versions;
    QMenu *m_groups;
    QAction *m_copy;
    QAction *m_open;
    QAction *m_delete;
    QAction *m_reminder;
    QAction *m_share;
    QAction *m_setGroup;
    QAction *m_protect;
    QAction *m_unprotect;
    QAction *m_favorite;
    QAction *m_unfavorite;
    QList<QAction *> m_groupEntries;
};
