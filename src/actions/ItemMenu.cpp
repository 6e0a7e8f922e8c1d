/*
 * Builds the item menu once, with fixed entries, and refreshes it each time it is about to show.
 * The opening runs prepare, which gathers the selection, has ItemMenuEnablingFor judge it, and
 * rebuilds the version and group entries. Copy, open and delete pass the click on to the
 * navigation actions, while group and flag entries change the table for the selected items.
 * Reminder and share only emit signals with the item's ID. Handlers read the selected IDs again
 * when they are triggered and do not reuse what prepare found.
 */
#include "ItemMenu.h"

#include "history/FlagIcons.h"
#include "history/ItemViews.h"
#include "common/Translate.h"
#include "settings/SettingsStore.h"
#include "store/DataFolders.h"
#include "store/ItemTable.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QUrl>

namespace {

constexpr int newGroupMark = -1;
constexpr int clearGroupMark = -2;
// Limits typing in the built-in name dialog only; a name from a supplied askGroupName does not
// pass through it.
constexpr int groupNameLength = 50;

// The desktop theme's icon is preferred; the style's standard icon stands in when the theme has
// none of that name.
QIcon themed(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}

// The "off" entries show their flag's icon greyed out.
QIcon greyed(const QIcon &icon)
{
    // The disabled look is stored as the new icon's normal pixmaps, so the entry appears grey
    // while it can still be clicked.
    QIcon result;
    for (int size : {16, 24, 32})
        result.addPixmap(icon.pixmap(size, QIcon::Disabled));
    return result;
}

// Group names and file names are shown as they are, "&" included.
QString literalCaption(QString text)
{
    // Qt takes a single "&" in a caption as the mark of a shortcut letter: "R&D" becomes "R&&D"
    // here and is shown as "R&D". Only the caption is changed; the entry's data and handler keep
    // the plain name.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QIcon groupIcon()
{
    return themed("folder", QStyle::SP_DirIcon);
}

QIcon versionIcon()
{
    return themed("document-open-recent", QStyle::SP_FileDialogDetailedView);
}

// Cancelling gives nullopt, which differs from accepting an empty field: that gives an empty
// string.
std::optional<QString> askGroupNameInDialog(QWidget *owner)
{
    QInputDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Tucklo"));
    dialog.setLabelText(TranslateText(QStringLiteral("Group name")) + QLatin1Char(':'));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(QString());
    // QInputDialog offers no length limit for text, so it is set on the line edit inside the
    // dialog.
    if (QLineEdit *field = dialog.findChild<QLineEdit *>())
        field->setMaxLength(groupNameLength);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

ItemMenu::ItemMenu(Parts parts, QWidget *owner) : QObject(owner), m_parts(std::move(parts)), m_menu(new QMenu(owner))
{
    m_menu->setObjectName(QStringLiteral("pmItem"));
    m_menu->setAccessibleName(TranslateText(QStringLiteral("Item menu")));
    // Filling in the two defaults here lets the handlers call them without a null check.
    // saveSettings and tlsAvailable may stay null and are tested where they are used.
    if (!m_parts.askGroupName)
        m_parts.askGroupName = [owner] { return askGroupNameInDialog(owner); };
    if (!m_parts.openFile)
        m_parts.openFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    m_copy = addEntry(m_menu, "Copytoclipboard1", QStringLiteral("Copy to clipboard"),
                      QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_open = addEntry(m_menu, "Opencontent1", QStringLiteral("Open/Edit content"),
                      QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_delete = addEntry(m_menu, "DeleteSelected1", QStringLiteral("Delete Selected"),
                        QApplication::style()->standardIcon(QStyle::SP_TrashIcon));
    m_reminder = addEntry(m_menu, "SetAsReminder1", QStringLiteral("Set/Cancel A Reminder"), FlagIcons::reminderIcon());
    m_share = addEntry(m_menu, "ShareonFacebook1", QStringLiteral("Share on Facebook"),
                       themed("emblem-shared", QStyle::SP_DriveNetIcon));
    m_versions = new QMenu(TranslateText(QStringLiteral("Versions")), m_menu);
    m_versions->menuAction()->setObjectName(QStringLiteral("Versions1"));
    m_menu->addMenu(m_versions);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N2"));

    m_groups = new QMenu(TranslateText(QStringLiteral("Set Group Name")), m_menu);
    m_setGroup = m_groups->menuAction();
    m_setGroup->setObjectName(QStringLiteral("SetGroupName1"));
    m_setGroup->setIcon(groupIcon());
    m_menu->addMenu(m_groups);
    QAction *newGroup = addEntry(m_groups, "NewGroup1", QStringLiteral("New Group"),
                                 QApplication::style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    newGroup->setData(newGroupMark);
    QAction *clearGroup = addEntry(m_groups, "ClearGroup1", QStringLiteral("Clear Group"),
                                   themed("edit-clear", QStyle::SP_DialogResetButton));
    clearGroup->setData(clearGroupMark);
    // The group names are appended below this separator at each opening; what stands above it
    // stays.
    m_groups->addSeparator()->setObjectName(QStringLiteral("N3"));

    m_protect = addEntry(m_menu, "Protect1", QStringLiteral("Protect"), FlagIcons::protectedIcon());
    m_unprotect = addEntry(m_menu, "Unprotect1", QStringLiteral("Unprotect"), greyed(FlagIcons::protectedIcon()));
    m_favorite = addEntry(m_menu, "Favorite1", QStringLiteral("Favorite"), FlagIcons::favoriteIcon());
    m_unfavorite = addEntry(m_menu, "Unfavorite1", QStringLiteral("Unfavorite"), greyed(FlagIcons::favoriteIcon()));

    // Triggering the navigation action keeps the command itself in one place, whichever way the
    // user starts it.
    connect(m_copy, &QAction::triggered, m_parts.copyToClipboard, &QAction::trigger);
    connect(m_open, &QAction::triggered, m_parts.openEdit, &QAction::trigger);
    connect(m_delete, &QAction::triggered, m_parts.deleteSelected, &QAction::trigger);
    // A cancelled name question changes neither the group list nor the items.
    connect(newGroup, &QAction::triggered, this, [this] {
        if (const std::optional<QString> name = m_parts.askGroupName())
            setGroup(*name, true);
    });
    connect(clearGroup, &QAction::triggered, this, [this] { setGroup(QString(), false); });
    connect(m_protect, &QAction::triggered, this, [this] { setFlag(ItemFlag::Protected, true); });
    connect(m_unprotect, &QAction::triggered, this, [this] { setFlag(ItemFlag::Protected, false); });
    connect(m_favorite, &QAction::triggered, this, [this] { setFlag(ItemFlag::Favorite, true); });
    connect(m_unfavorite, &QAction::triggered, this, [this] { setFlag(ItemFlag::Favorite, false); });
    // The table's selection may hold none or several items here, and the signal carries one ID, so
    // it is sent for exactly one.
    connect(m_reminder, &QAction::triggered, this, [this] {
        const QList<qint64> ids = m_parts.views.selectedIds();
        if (ids.size() == 1)
            emit reminderToggleRequested(ids.first());
    });
    connect(m_share, &QAction::triggered, this, [this] {
        const QList<qint64> ids = m_parts.views.selectedIds();
        if (ids.size() == 1)
            emit shareRequested(ids.first());
    });
    // Tied to the menu's own signal, so the entries are fresh however the menu is opened, not just
    // through popup.
    connect(m_menu, &QMenu::aboutToShow, this, &ItemMenu::prepare);
}

// An owner deletes the menu as its child, and the QPointer is then null if that happened first.
// Only a menu without a parent is deleted here, and its submenus go with it as its children.
ItemMenu::~ItemMenu()
{
    if (m_menu && !m_menu->parent())
        delete m_menu;
}

QAction *ItemMenu::addEntry(QMenu *menu, const char *name, const QString &caption, const QIcon &icon)
{
    QAction *action = menu->addAction(icon, TranslateText(caption));
    action->setObjectName(QLatin1String(name));
    return action;
}

// Finds entries by object name, not by the translated caption. Version files and group names get
// no object name, so look for those through their submenu's actions. The result is null when no
// entry has the name.
QAction *ItemMenu::entry(const QString &name) const
{
    for (QMenu *menu : {m_menu.data(), m_versions, m_groups}) {
        for (QAction *action : menu->actions()) {
            if (action->objectName() == name)
                return action;
        }
    }
    return nullptr;
}

ItemMenuSelection ItemMenu::currentSelection() const
{
    ItemMenuSelection selection;
    selection.tableShown = m_parts.views.shownView() == ItemViews::View::Table;
    selection.groupRowSelected = m_parts.views.groupRowSelected();
    const QList<qint64> ids = m_parts.views.selectedIds();
    selection.selectedItems = int(ids.size());
    if (ids.size() == 1) {
        // The item stays empty when the table no longer has the ID; oneItemSelected is then false
        // although one ID is selected.
        if (const ItemRecord *record = m_parts.table.findById(ids.first()))
            selection.item = ItemMenuSelection::Item{record->contentType, record->caption};
    }
    selection.tlsAvailable = m_parts.tlsAvailable && m_parts.tlsAvailable();
    return selection;
}

void ItemMenu::prepare()
{
    const ItemMenuSelection selection = currentSelection();
    const ItemMenuEnabling enabling = ItemMenuEnablingFor(selection);

    buildVersions(selection, enabling.versions);
    // These three follow the navigation actions, not the rules, so menu and navigation agree on
    // what is possible.
    m_copy->setEnabled(m_parts.copyToClipboard->isEnabled());
    m_open->setEnabled(m_parts.openEdit->isEnabled());
    m_delete->setEnabled(m_parts.deleteSelected->isEnabled());
    m_reminder->setEnabled(enabling.reminder);
    m_share->setEnabled(enabling.share);
    m_setGroup->setEnabled(enabling.groupAndProtection);
    m_protect->setEnabled(enabling.groupAndProtection);
    m_unprotect->setEnabled(enabling.groupAndProtection);
    m_favorite->setEnabled(true);
    m_unfavorite->setEnabled(true);
    buildGroupEntries();
}

void ItemMenu::buildVersions(const ItemMenuSelection &selection, bool allowed)
{
    m_versions->clear();
    QAction *versions = m_versions->menuAction();
    versions->setIcon(QIcon());
    versions->setEnabled(allowed);
    if (!allowed)
        return;
    versions->setIcon(versionIcon());
    const QString folder = m_parts.folders.versionsFolder;
    for (const QString &name : VersionFileNames(folder, selection.item->caption)) {
        QAction *entry = m_versions->addAction(versionIcon(), literalCaption(name));
        // Folder and name are joined without a separator, so versionsFolder has to end with "/".
        // The handler captures the path by value, since the loop's variables are gone when it
        // runs.
        const QString path = folder + name;
        entry->setData(path);
        connect(entry, &QAction::triggered, this, [this, path] { m_parts.openFile(path); });
    }
    // A file item without version files ends up with a disabled submenu, although the rules
    // allowed it.
    versions->setEnabled(!m_versions->isEmpty());
}

void ItemMenu::buildGroupEntries()
{
    // Deleting an action also takes it out of its menu. Clearing the whole submenu instead would
    // remove "New Group", "Clear Group" and the separator as well.
    qDeleteAll(m_groupEntries);
    m_groupEntries.clear();
    for (const QString &name : GroupList(m_parts.settings).names()) {
        QAction *entry = m_groups->addAction(groupIcon(), literalCaption(name));
        entry->setData(name);
        connect(entry, &QAction::triggered, this, [this, name] { setGroup(name, false); });
        m_groupEntries.append(entry);
    }
}

// An empty name with newGroup false is how "Clear Group" takes the items out of their group. A new
// name joins the group list only when something is selected, so a name given for no item is not
// remembered.
void ItemMenu::setGroup(const QString &name, bool newGroup)
{
    const QList<qint64> ids = m_parts.views.selectedIds();
    if (newGroup && !ids.isEmpty())
        GroupList(m_parts.settings).add(name);
    SetGroupOnSelection(m_parts.table, ids, name);
    if (m_parts.saveSettings)
        m_parts.saveSettings();
}

void ItemMenu::setFlag(ItemFlag flag, bool value)
{
    SetFlagOnSelection(m_parts.table, m_parts.views.selectedIds(), flag, value);
    // Sent after the table has changed, so receivers read the new flags; a change of protection
    // sends nothing.
    if (flag == ItemFlag::Favorite)
        emit favoritesChanged();
}

void ItemMenu::popup(const QPoint &globalPos)
{
    // Returns without waiting for a choice; the menu's aboutToShow signal runs prepare before it
    // appears.
    m_menu->popup(globalPos);
}
