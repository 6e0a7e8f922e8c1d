#include "CardListView.h"

#include "EmptyListText.h"

#include "CardAccessibility.h"
#include "CardDelegate.h"
#include "store/ItemRecord.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>

namespace {
bool isEditableRow(int column)
{
    return column == colGroup || column == colNotes;
}
} // namespace

CardListView::CardListView(CardDelegate *delegate, QWidget *parent) : QListView(parent), m_delegate(delegate)
{
    CardListAccessible::install();
    // Cards differ in height, so every inserted row makes the list lay all cards out again.
    // Laid out a batch at a time, the first cards show at once and a new item does not hold
    // the window (or a script adding items) for a pass over the whole history.
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
    m_editDelay.setSingleShot(true);
    connect(&m_editDelay, &QTimer::timeout, this, [this] {
        if (m_toEdit.isValid())
            edit(m_toEdit);
    });
}

QRect CardListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() == modelColumn() || !isEditableRow(index.column()))
        return QListView::visualRect(index);
    const QModelIndex card = index.siblingAtColumn(modelColumn());
    return CardDelegate::textRect(cardOption(card), card, index.column());
}

QStyleOptionViewItem CardListView::cardOption(const QModelIndex &card) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QListView::visualRect(card);
    return option;
}

void CardListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The list view's own announcement names a cell of the first card, and comes also
    // when the program moves the current card while the user types elsewhere.
    QAbstractItemView::currentChanged(current, previous);
    announceCurrentCard();
}

void CardListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // After the view's own focus announcement, which names only the view.
    QTimer::singleShot(0, this, &CardListView::announceCurrentCard);
}

void CardListView::announceCurrentCard()
{
    const QModelIndex current = currentIndex();
    if (!QAccessible::isActive() || !hasFocus() || !current.isValid())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(current.row());
    QAccessible::updateAccessibility(&event);
}

void CardListView::resizeEvent(QResizeEvent *event)
{
    m_delegate->setCardWidth(viewport()->width() - 2 * spacing());
    QListView::resizeEvent(event);
    scheduleDelayedItemsLayout();
}

void CardListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex pressed = indexAt(event->position().toPoint());
    m_pressedCurrent = pressed.isValid() && pressed == currentIndex() && event->modifiers() == Qt::NoModifier
        ? QPersistentModelIndex(pressed)
        : QPersistentModelIndex();
    QListView::mousePressEvent(event);
}

void CardListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex card = indexAt(at);
    if (event->button() != Qt::LeftButton || !card.isValid() || card != m_pressedCurrent)
        return;
    const int column = CardDelegate::columnAt(cardOption(card), card, at);
    if (!isEditableRow(column))
        return;
    m_toEdit = card.siblingAtColumn(column);
    m_editDelay.start(QApplication::doubleClickInterval());
}

void CardListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_editDelay.stop(); // the double click acts on the item instead
    m_toEdit = QPersistentModelIndex();
    QListView::mouseDoubleClickEvent(event);
}

void CardListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (m_emptyText && model() && model()->rowCount() == 0)
        EmptyListText::paint(viewport(), m_emptyText());
}
