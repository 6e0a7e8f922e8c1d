#pragma once

#include "QuickEntries.h"

#include <QList>
#include <QListWidget>

class IconList;
class ItemTable;

// One of the side bar's lists: an entry per item, showing the first characters of the
// item's caption (QuickEntries::entryText) and the icon of its content type, the whole caption as
// its tool tip. Large icons in rows, or a one-column text list.
class SidebarList : public QListWidget
{
    Q_OBJECT

public:
    static constexpr int IdRole = Qt::UserRole;

    SidebarList(const QString &objectName, const QString &accessibleName, QWidget *parent = nullptr);

    void setLargeIcons(bool largeIcons);
    bool largeIcons() const { return viewMode() == QListView::IconMode; }

    // Replaces the entries by the items with these IDs, in this order; IDs no longer in the
    // table are left out. The entry that was current stays current when its item is still
    // listed.
    void fill(const QList<qint64> &ids, const ItemTable &table, ItemIconCache &icons);

    qint64 idOf(const QListWidgetItem *entry) const;
    // The entry that shows this item, or null.
    QListWidgetItem *entryOf(qint64 id) const;

signals:
    // A double-click on an entry, or Enter on the current one.
    void entryChosen(qint64 id);
    // Any mouse button went down on an entry.
    void entryPressed(qint64 id);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
