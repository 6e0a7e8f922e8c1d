#pragma once

#include <QStyledItemDelegate>

#include <functional>

class SettingsStore;

// The editor of the Group cells: a drop-down of the recent group names that also takes a
// new name of at most 50 characters. The name is posted to the item at once, and a name
// entered goes to the head of the group list, which is saved with the settings.
class GroupCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    GroupCellDelegate(SettingsStore &settings, std::function<bool()> saveSettings, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    SettingsStore &m_settings;
    std::function<bool()> m_saveSettings;
};
