/*
 * Edits a group name in a combo box inside the cell. The view calls createEditor, then
 * setEditorData to fill in the present name, and setModelData once the edit is committed. The
 * group list is built from the settings for each use, so a new editor offers names added by
 * earlier edits.
 */
#include "GroupCellDelegate.h"

#include "ItemGroups.h"
#include "store/ItemTable.h"

#include <QComboBox>
#include <QLineEdit>

GroupCellDelegate::GroupCellDelegate(SettingsStore &settings, std::function<bool()> saveSettings, QObject *parent)
    : QStyledItemDelegate(parent), m_settings(settings), m_saveSettings(std::move(saveSettings))
{
}

QWidget *GroupCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert); // the list is the group list, kept elsewhere
    box->setFrame(false);
    box->addItems(GroupList(m_settings).names());
    box->lineEdit()->setMaxLength(itemTableFields()[colGroup].size);
    // A name picked from the list is taken at once, as a typed one is with Enter.
    auto *self = const_cast<GroupCellDelegate *>(this);
    connect(box, &QComboBox::activated, self, [self, box] {
        // The commit must come before the close, which would otherwise drop the chosen name.
        emit self->commitData(box);
        emit self->closeEditor(box);
    });
    return box;
}

void GroupCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = static_cast<QComboBox *>(editor);
    // Dropping the current entry clears the edit text, so this has to come before the name is set.
    box->setCurrentIndex(-1);
    box->setEditText(index.data(Qt::EditRole).toString());
}

void GroupCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString name = static_cast<QComboBox *>(editor)->currentText();
    // An empty name still clears the item's group but isn't a name to remember; a value the model
    // refuses isn't remembered either.
    if (!model->setData(index, name, Qt::EditRole) || name.isEmpty())
        return;
    GroupList(m_settings).add(name);
    if (m_saveSettings)
        m_saveSettings();
}
