/*
 * Shows items as list entries and reports presses and choices by item ID. fill() rebuilds all
 * entries from the table, and the mouse and key handlers translate an entry back to the ID stored
 * in it. The view mode set by setLargeIcons() also decides how fill() sizes the entries.
 */
#include "SidebarList.h"

#include "history/TranslateForm.h"
#include "store/IconList.h"
#include "store/ItemTable.h"

#include <QKeyEvent>
#include <QMouseEvent>

SidebarList::SidebarList(const QString &objectName, const QString &accessibleName, QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    keepTextsUntranslated(this); // its entries are items' texts
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(IconList::IconSize, IconList::IconSize));
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLargeIcons(true);
}

// Both branches set the same properties, so that nothing of the other mode, such as its grid or
// word wrap, stays behind.
void SidebarList::setLargeIcons(bool largeIcons)
{
    if (largeIcons) {
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setWordWrap(true);
        // Three entries a row in the panel's width, each with two lines of caption.
        setGridSize(QSize(80, IconList::IconSize + 2 * fontMetrics().height() + 12));
        setSpacing(0);
    } else {
        setViewMode(QListView::ListMode);
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        setWordWrap(false);
        setGridSize(QSize());
        setSpacing(1);
    }
}

void SidebarList::fill(const QList<qint64> &ids, const ItemTable &table, ItemIconCache &icons)
{
    // Read before clear() deletes the entries; 0 when there was no current one.
    const qint64 currentId = idOf(currentItem());
    // Painting is held back until the list is complete, so the emptied list does not flash up.
    setUpdatesEnabled(false);
    clear();
    QListWidgetItem *current = nullptr;
    for (const qint64 id : ids) {
        const ItemRecord *record = table.findById(id);
        if (!record)
            continue;
        auto *entry =
            new QListWidgetItem(icons.icon(record->contentType), QuickEntries::entryText(record->caption), this);
        entry->setData(IdRole, id);
        entry->setToolTip(record->caption);
        // Without a fixed size a long caption's third line spills into the next row.
        if (viewMode() == QListView::IconMode)
            entry->setSizeHint(gridSize() - QSize(2, 6));
        if (id == currentId)
            current = entry;
    }
    // Set only after the loop, when all entries are in. If the item is no longer listed, no entry
    // is made current here.
    if (current)
        setCurrentItem(current);
    setUpdatesEnabled(true);
}

// An ID of 0 stands for no entry.
qint64 SidebarList::idOf(const QListWidgetItem *entry) const
{
    return entry ? entry->data(IdRole).toLongLong() : 0;
}

QListWidgetItem *SidebarList::entryOf(qint64 id) const
{
    for (int row = 0; row < count(); ++row) {
        if (idOf(item(row)) == id)
            return item(row);
    }
    return nullptr;
}

void SidebarList::mousePressEvent(QMouseEvent *event)
{
    // The list handles the press first, so a listener of entryPressed already finds the new
    // selection. The entry is looked up afterwards, at the place of the press.
    QListWidget::mousePressEvent(event);
    if (const QListWidgetItem *entry = itemAt(event->position().toPoint()))
        emit entryPressed(idOf(entry));
}

void SidebarList::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A double-click on empty space, or one that leaves the entry unselected, chooses nothing.
    if (const QListWidgetItem *entry = itemAt(event->position().toPoint()); entry && entry->isSelected())
        emit entryChosen(idOf(entry));
}

void SidebarList::keyPressEvent(QKeyEvent *event)
{
    // The key ends here, so the base class does not act on the same Enter as well. Without a
    // current entry it is passed on.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        emit entryChosen(idOf(currentItem()));
        return;
    }
    QListWidget::keyPressEvent(event);
}
