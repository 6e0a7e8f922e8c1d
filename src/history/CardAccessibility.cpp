/*
 * Presents a card view to assistive tools as a list whose children are the cards. install()
 * registers a factory through which Qt obtains a CardListAccessible for a view; that object makes
 * a CardAccessible for a row when first asked and keeps its id by row. Screen positions, focus and
 * plain child numbers all lead through child(), so they share the same card objects. Each card
 * reads its texts, place and state from the view and model at the time of the call.
 */
#include "CardAccessibility.h"

#include "CardDelegate.h"
#include "CardListView.h"
#include "ItemSpeech.h"
#include "common/FirstLine.h"
#include "common/SpokenText.h"
#include "store/ItemRecord.h"

#include <QItemSelectionModel>
#include <QWidget>

namespace {

QAccessibleInterface *cardViewFactory(const QString &className, QObject *object)
{
    // Qt asks with the object's class name and then those of its base classes, so classes derived
    // from CardListView match too. Null lets Qt go on to other factories.
    if (className == QLatin1String("CardListView") && object && object->isWidgetType())
        return new CardListAccessible(static_cast<CardListView *>(object));
    return nullptr;
}

QString cardName(const QModelIndex &card)
{
    const QString caption = card.siblingAtColumn(colCaption).data(Qt::DisplayRole).toString();
    // Only as much of the caption is read as can be kept.
    return SpokenText(FirstLine(caption.left(2 * MaxSpokenLength + 1)));
}

// "When: ..., Appl': ..., Size (KB): ..., Favorite, Picture": the card's rows, its set
// flags and its kind, as the card shows them.
QString cardDescription(const QModelIndex &card)
{
    QStringList parts;
    for (const auto &[caption, text] : CardDelegate::cardRows(card))
        parts << caption + QLatin1Char(' ') + SpokenText(text);
    for (int flag : {colFavorite, colProtected, colWithReminder}) {
        const QString word = card.siblingAtColumn(flag).data(Qt::AccessibleTextRole).toString();
        // A flag that gives no text adds no part, so no stray comma appears.
        if (!word.isEmpty())
            parts << word;
    }
    parts << card.siblingAtColumn(colContentType).data(Qt::AccessibleTextRole).toString();
    return parts.join(QStringLiteral(", "));
}

} // namespace

CardListAccessible::CardListAccessible(CardListView *view) : QAccessibleWidget(view, QAccessible::List) {}

CardListAccessible::~CardListAccessible()
{
    // A card has no QObject whose destruction would make Qt drop its interface, so the list
    // deletes them by id.
    for (const QAccessible::Id id : std::as_const(m_cards))
        QAccessible::deleteAccessibleInterface(id);
}

void CardListAccessible::install()
{
    // The initializer of a static local runs once, so repeated calls do not add the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(cardViewFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

CardListView *CardListAccessible::view() const
{
    // The cast holds because the constructor accepts nothing but a CardListView.
    return static_cast<CardListView *>(widget());
}

QAccessible::State CardListAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiSelectable = view()->selectionMode() == QAbstractItemView::ExtendedSelection
        || view()->selectionMode() == QAbstractItemView::MultiSelection;
    return state;
}

int CardListAccessible::childCount() const
{
    const QAbstractItemModel *model = view()->model();
    // Counts rows under the view's root; without a model the list is empty, and child() then
    // refuses every index.
    return model ? model->rowCount(view()->rootIndex()) : 0;
}

QAccessibleInterface *CardListAccessible::child(int index) const
{
    const QAbstractItemModel *model = view()->model();
    if (!model || index < 0 || index >= childCount())
        return nullptr;
    const QModelIndex card = model->index(index, view()->modelColumn(), view()->rootIndex());
    const auto known = m_cards.constFind(index);
    if (known != m_cards.cend()) {
        auto *cached = static_cast<CardAccessible *>(QAccessible::accessibleInterface(*known));
        // The cached card holds a persistent index, which moves with its row. After an insertion
        // at row 0, the card kept under 0 points to row 1, no longer equals the index asked for
        // and is replaced.
        if (cached && cached->card() == card)
            return cached;
        // The rows moved since: the card that stood here is another one now.
        QAccessible::deleteAccessibleInterface(*known);
        m_cards.remove(index);
    }
    auto *made = new CardAccessible(view(), card);
    // Registering hands the object to Qt's cache, which owns it from then on; only the id is kept
    // here.
    m_cards.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

int CardListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *card = dynamic_cast<const CardAccessible *>(child);
    // Rejects interfaces that are not cards, cards whose row has gone, and cards left from a model
    // the view no longer shows.
    if (!card || !card->isValid() || card->card().model() != view()->model())
        return -1;
    return card->card().row();
}

QAccessibleInterface *CardListAccessible::childAt(int x, int y) const
{
    // Tools give screen coordinates, while indexAt() expects those of the viewport. A point beside
    // the cards yields no child.
    const QModelIndex card = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return card.isValid() ? child(card.row()) : nullptr;
}

QAccessibleInterface *CardListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    // The current card counts as focused only while the view itself has the keyboard focus.
    return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}

// Both members notice when their subject goes away, since a tool may hold a card longer than the
// view or the row exists. Methods that use them check first.
CardAccessible::CardAccessible(CardListView *view, const QModelIndex &card) : m_view(view), m_card(card) {}

bool CardAccessible::isValid() const
{
    return m_view && m_card.isValid();
}

QWindow *CardAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *CardAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString CardAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    switch (t) {
    case QAccessible::Name:
        return cardName(m_card);
    case QAccessible::Description:
        return cardDescription(m_card);
    default:
        return {};
    }
}

QRect CardAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect inView = m_view->visualRect(m_card);
    // visualRect() is relative to the viewport, so the corner is mapped to the screen and the size
    // stays as it is.
    return {m_view->viewport()->mapToGlobal(inView.topLeft()), inView.size()};
}

QAccessible::State CardAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        // A card without a view or row reports just this flag; the lines below would otherwise use
        // a null view.
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.multiSelectable = m_view->selectionMode() != QAbstractItemView::SingleSelection;
    state.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(m_card);
    state.focused = m_view->hasFocus() && m_view->currentIndex() == m_card;
    if (!m_view->isVisible())
        state.invisible = true;
    // A card scrolled out of the viewport still exists as a child, only marked as off screen.
    if (!m_view->viewport()->rect().intersects(m_view->visualRect(m_card)))
        state.offscreen = true;
    return state;
}
