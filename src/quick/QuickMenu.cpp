/*
 * Shows items in three submenus that are filled lazily. Table signals only set a stale flag; the
 * next opening rebuilds the entries from the table if the flag is set, then shows or hides each
 * submenu by its setting. Each entry carries its item's ID as data, and choosing it emits that ID
 * instead of acting on the item. The icon cache outlives the rebuilds, so unchanged pictures are
 * not converted again.
 */
#include "QuickMenu.h"

#include "QuickEntries.h"
#include "QuickMenuContents.h"

#include "common/Translate.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ItemTable.h"

#include <QAction>
#include <QMenu>

namespace {

// An entry's text is shown as written: "&" is no mnemonic and a tab no shortcut column.
QString menuText(const QString &caption)
{
    // The text is cut before "&" is doubled, so the cut cannot split a pair and the added
    // characters do not count towards the 50.
    QString text = QuickEntries::entryText(caption);
    for (QChar &character : text) {
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char(' ');
    }
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void fill(QMenu *submenu, const QList<qint64> &ids, const ItemTable &table, ItemIconCache &icons)
{
    // Clearing also deletes the old entries, as the submenu owns them.
    submenu->clear();
    for (const qint64 id : ids) {
        const ItemRecord *item = table.findById(id);
        if (!item)
            continue;
        QAction *entry = submenu->addAction(icons.icon(item->contentType), menuText(item->caption));
        // The ID is stored rather than the record or its row, so an entry stays meaningful when
        // the table changes while the menu is open.
        entry->setData(id);
        entry->setToolTip(item->caption);
        entry->setStatusTip(item->caption);
    }
    // An empty submenu would not open at all; this says why.
    if (submenu->isEmpty())
        submenu->addAction(TranslateText(QStringLiteral("No items")))->setEnabled(false);
}

} // namespace

// The submenus stay empty until the first prepare; starting out stale makes that call fill them.
QuickMenu::QuickMenu(const ItemTable &table, const IconList &icons, SettingsStore &settings, QWidget *parent)
    : QObject(parent), m_table(table), m_iconCache(icons), m_settings(settings), m_menu(new QMenu(parent))
{
    m_menu->setObjectName(QStringLiteral("pmHK"));
    m_menu->setAccessibleName(TranslateText(QStringLiteral("Quick menu")));
    m_lastUsed = addSubmenu("LastUsed1", QStringLiteral("Last Used"));
    m_mostUsed = addSubmenu("MostUsed1", QStringLiteral("Most Used"));
    m_favorites = addSubmenu("Favorites1", QStringLiteral("Favorites"));
    m_menu->addSeparator();
    QAction *cancel = m_menu->addAction(TranslateText(QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("Cancel1"));
    m_stale = true;
    // Every change of a row may change what the menu lists: a capture, a copy back, a
    // delete, a flag; whoever made it need not remember to say so.
    for (const auto signal : {&ItemTable::rowAppended, &ItemTable::rowChanged, &ItemTable::rowDeleted})
        connect(&m_table, signal, this, [this] { m_stale = true; });
    connect(&m_table, &ItemTable::tableReset, this, [this] { m_stale = true; });
}

QuickMenu::~QuickMenu()
{
    // The menu is a child of the parent widget, not of this object, so it would otherwise stay
    // behind when only this object is deleted.
    delete m_menu;
}

QMenu *QuickMenu::addSubmenu(const char *objectName, const QString &caption)
{
    QMenu *submenu = m_menu->addMenu(TranslateText(caption));
    submenu->setObjectName(QLatin1String(objectName));
    submenu->menuAction()->setObjectName(QLatin1String(objectName));
    submenu->setAccessibleName(TranslateText(caption));
    // QMenu hides the tool tips of its actions by default; without this the full caption of a
    // shortened entry would not appear.
    submenu->setToolTipsVisible(true);
    // Connected on the submenu, so "Cancel" in the main menu never gets here. The "No items" line
    // has no data and is passed over by the check.
    connect(submenu, &QMenu::triggered, this, [this](QAction *entry) {
        if (entry->data().isValid())
            emit itemChosen(entry->data().toLongLong());
    });
    return submenu;
}

void QuickMenu::prepare()
{
    if (m_stale) {
        rebuild();
        m_stale = false;
    }
    // Visibility is read at each opening, stale or not, so switching a submenu on or off needs no
    // rebuild.
    m_lastUsed->menuAction()->setVisible(m_settings.read(SettingKeys::LastUsed));
    m_mostUsed->menuAction()->setVisible(m_settings.read(SettingKeys::MostUsed));
    m_favorites->menuAction()->setVisible(m_settings.read(SettingKeys::Favorites));
}

void QuickMenu::popup(const QPoint &at)
{
    prepare();
    m_menu->popup(at);
}

// The two counts are read only here. A changed count therefore shows after the menu has been
// marked stale, not merely at the next opening.
void QuickMenu::rebuild()
{
    const QuickMenuContents contents = QuickMenuContentsOf(m_table, m_settings.read(SettingKeys::LastUsedCount),
                                                           m_settings.read(SettingKeys::MostUsedCount));
    fill(m_lastUsed, contents.lastUsed, m_table, m_iconCache);
    fill(m_mostUsed, contents.mostUsed, m_table, m_iconCache);
    fill(m_favorites, contents.favorites, m_table, m_iconCache);
}
