#pragma once

#include <QList>
#include <QStringList>

class ItemTable;
class SettingsStore;

// The recent group names offered by the group drop-downs, most recent first, kept in
// setting Groups. The list is read from the settings at every use; writing it changes
// the store in memory only, and the caller saves the settings.
class GroupList
{
public:
    explicit GroupList(SettingsStore &settings);

    QStringList names() const;
    // Puts the name (cut to the column size of Group) at the head of the list, moving an
    // equal entry there instead of adding it twice, and writes Groups. An empty name is
    // an item without group, not a group, and leaves the list as it is.
    void add(const QString &name);

private:
    SettingsStore &m_settings;
};

enum class ItemFlag { Protected, Favorite };

// Sets the Group of every listed item to the name (cut to 50 characters; empty clears
// it) and posts each changed row. Absent IDs are skipped. Returns how many changed.
int SetGroupOnSelection(ItemTable &table, const QList<qint64> &ids, const QString &name);
// Sets the flag of every listed item to value and posts each changed row. Returns how
// many changed; a caller that changed favourites refreshes the hot-key menu and side bar.
int SetFlagOnSelection(ItemTable &table, const QList<qint64> &ids, ItemFlag flag, bool value);
// A click on a flag cell: the item's flag becomes the negation of its value. False when
// the item is absent.
bool ToggleFlag(ItemTable &table, qint64 id, ItemFlag flag);
