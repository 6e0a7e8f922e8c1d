/*
 * Keeps the list of recent group names in the settings and changes the group and flags of stored
 * items. Item edits share one path: the record is looked up by ID, a copy is altered, and the copy
 * goes to ItemTable::post. Setting a group on items does not touch the list of names, so a caller
 * that wants both makes both calls.
 */
#include "ItemGroups.h"

#include "settings/SettingsStore.h"
#include "store/ItemTable.h"

GroupList::GroupList(SettingsStore &settings) : m_settings(settings) {}

QStringList GroupList::names() const
{
    return m_settings.read(SettingKeys::Groups);
}

void GroupList::add(const QString &name)
{
    QString cut = name;
    cutToSize(cut, itemTableFields()[colGroup].size);
    // A name the settings file cannot hold (a line break) stays on its items but is not listed.
    if (cut.isEmpty() || SettingsStore::entryRefusal(SettingKeys::Groups.section, SettingKeys::Groups.key, cut))
        return;
    QStringList list = names();
    if (!list.isEmpty() && list.first() == cut)
        return;
    // Adding "home" to work, home, misc gives home, work, misc.
    list.removeAll(cut);
    list.prepend(cut);
    m_settings.write(SettingKeys::Groups, list);
}

namespace {

bool &flagMember(ItemRecord &record, ItemFlag flag)
{
    // Every flag other than Protected lands on favorite, so a further ItemFlag value needs its own
    // case here.
    return flag == ItemFlag::Protected ? record.isProtected : record.favorite;
}

// Applies change to a copy of each listed row and posts the rows it altered.
template <typename Change>
int changeRows(ItemTable &table, const QList<qint64> &ids, Change change)
{
    int changed = 0;
    for (qint64 id : ids) {
        const ItemRecord *current = table.findById(id);
        if (!current)
            continue;
        ItemRecord record = *current;
        change(record);
        // Cut before comparing: a long name whose cut form equals the stored one then counts as
        // unchanged and is not posted.
        cutToColumnSizes(record);
        if (record == *current)
            continue;
        if (table.post(record))
            ++changed;
    }
    return changed;
}

} // namespace

int SetGroupOnSelection(ItemTable &table, const QList<qint64> &ids, const QString &name)
{
    return changeRows(table, ids, [&name](ItemRecord &record) { record.group = name; });
}

int SetFlagOnSelection(ItemTable &table, const QList<qint64> &ids, ItemFlag flag, bool value)
{
    return changeRows(table, ids, [flag, value](ItemRecord &record) { flagMember(record, flag) = value; });
}

bool ToggleFlag(ItemTable &table, qint64 id, ItemFlag flag)
{
    const ItemRecord *current = table.findById(id);
    if (!current)
        return false;
    ItemRecord record = *current;
    flagMember(record, flag) = !flagMember(record, flag);
    return table.post(record);
}
