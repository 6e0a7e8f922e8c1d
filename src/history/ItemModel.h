#pragma once

#include "store/ItemRecord.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QLocale>
#include <QVector>

class Clock;
class ItemIcons;
class ItemTable;
class SettingsStore;

// The one item model behind both grid views: one row per item of the item table, in the
// table's order (ascending ID), and one column per table column (ItemColumn). It follows
// the table's signals row by row, so a capture inserts one row and never resets the views.
//
// Display texts follow the views' formats: sizes with grouping and two decimals, the
// last-used time in the user's DateFormat + " " + TimeFormat (read at the moment of use),
// flags and the reminder as icons. Only Group and Notes are editable; an edit is posted
// to the item table at once.
class ItemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // qint64
        ContentTypeRole,           // qint32, the stored code
        LastUsedRole,              // QDateTime
        RawValueRole,              // the field's stored value (fieldValue), for sorting and export
        GroupRowRole,              // bool, true on the table view's group rows (whose IdRole is 0)
    };

    ItemModel(ItemTable &table, const ItemIcons &icons, const SettingsStore &settings, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    qint64 idAt(int row) const;   // 0 for a row outside the model
    int rowOfId(qint64 id) const; // -1 when absent
    // The record of a row; nullptr outside the model or while the row is being removed.
    const ItemRecord *recordAt(int row) const;

    // The icons shown for true flags and a set reminder (the views' small image list).
    void setFlagIcons(const QIcon &protectedIcon, const QIcon &favoriteIcon, const QIcon &reminderIcon);
    // The locale of the number formats; the default locale unless set.
    void setLocale(const QLocale &locale);
    // "Now" of the reminder cells' hints; the system clock unless set.
    void setClock(const Clock &clock) { m_clock = &clock; }
    // After the icon list changed as a whole (a load): drops the cached icons and
    // redraws the content-type column.
    void refreshIcons();

    // While appends are held, rows appended to the table wait and are announced together
    // when the last hold ends: the sorting and filtering views above then place many rows
    // in one pass instead of one pass over all rows each. Holds nest.
    void holdAppends() { ++m_appendHolds; }
    void releaseAppends();

    // The views' display texts, also used for export and group rows.
    static QString sizeText(double kilobytes, const QLocale &locale);

private:
    void onRowAppended(qint64 id);
    void onRowChanged(qint64 id);
    void onRowDeleted(qint64 id);
    void removeVanishedRows();
    void onTableReset();
    void announceHeldRows();
    QVariant displayValue(const ItemRecord &record, int column) const;
    QVariant decorationValue(const ItemRecord &record, int column) const;
    QIcon contentTypeIcon(qint32 contentType) const;

    ItemTable &m_table;
    const ItemIcons &m_icons;
    const SettingsStore &m_settings;
    const Clock *m_clock = nullptr;
    QVector<qint64> m_ids; // in step with the views, ascending
    int m_appendHolds = 0;
    QVector<qint64> m_heldIds; // appended while held, ascending, all above m_ids
    QLocale m_locale;
    QIcon m_protectedIcon, m_favoriteIcon, m_reminderIcon;
    mutable QVector<QIcon> m_iconCache; // by content-type code
};
