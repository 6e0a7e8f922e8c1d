/*
 * Sums up the items of a flat list and paints their number and total size under the matching
 * columns of a tree view. FooterTotals listens to the list's signals and remembers each item's
 * size by its id, so that it can later take off exactly what it added. After a reset it only marks
 * itself stale, and the next request for a total reads the rows. TableFooter repaints when the
 * totals or the header change and takes the column positions from the header at each paint.
 */
#include "TableFooter.h"

#include "ItemCountText.h"
#include "ItemModel.h"
#include "store/ItemRecord.h"

#include <QAccessible>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

FooterTotals::FooterTotals(QAbstractItemModel &rows, QObject *parent) : QObject(parent), m_rows(rows)
{
    connect(&m_rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid())
            add(first, last);
    });
    // Listens before the removal, because the ids of the rows can no longer be read afterwards.
    connect(&m_rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    subtract(first, last);
            });
    connect(&m_rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // A change whose columns do not include the size cannot alter the sum.
                if (!topLeft.parent().isValid() && topLeft.column() <= colItemSize
                    && colItemSize <= bottomRight.column())
                    update(topLeft.row(), bottomRight.row());
            });
    // A new order changes no total; a filter renewed as a whole may.
    connect(&m_rows, &QAbstractItemModel::layoutChanged, this, [this] {
        if (m_rows.rowCount() != m_sizeOfId.size())
            rebuild();
    });
    connect(&m_rows, &QAbstractItemModel::modelReset, this, &FooterTotals::rebuild);
    connect(&m_rows, &QAbstractItemModel::rowsMoved, this, &FooterTotals::rebuild);
    rebuild();
}

qint64 FooterTotals::idAt(int row) const
{
    return m_rows.index(row, colID).data(ItemModel::IdRole).toLongLong();
}

double FooterTotals::sizeAt(int row) const
{
    return m_rows.index(row, colItemSize).data(ItemModel::RawValueRole).toDouble();
}

void FooterTotals::rebuild()
{
    // Forgets all sizes without reading a row; a listener that asks for a total in response to the
    // signal starts the count.
    m_stale = true;
    m_sizeOfId.clear();
    m_sum = 0;
    emit changed();
}

void FooterTotals::countIfStale() const
{
    // The totals are mutable because a const getter may be the one that fills them.
    if (!m_stale)
        return;
    m_stale = false;
    const int rows = m_rows.rowCount();
    m_sizeOfId.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const double size = sizeAt(row);
        m_sizeOfId.insert(idAt(row), size);
        m_sum += size;
    }
}

void FooterTotals::add(int first, int last)
{
    // While stale, nothing is added: countIfStale reads these rows later and would add them to the
    // sum a second time.
    if (m_stale) {
        emit changed();
        return;
    }
    for (int row = first; row <= last; ++row) {
        const double size = sizeAt(row);
        // Taking off the size already held for the id keeps a repeated item from counting twice:
        // with 100 held and 120 read, the sum grows by 20.
        m_sum += size - m_sizeOfId.value(idAt(row), 0.0);
        m_sizeOfId.insert(idAt(row), size);
    }
    emit changed();
}

void FooterTotals::subtract(int first, int last)
{
    if (m_stale) {
        emit changed();
        return;
    }
    // take gives 0 for an id that was not counted, so such a row leaves the sum alone.
    for (int row = first; row <= last; ++row)
        m_sum -= m_sizeOfId.take(idAt(row));
    if (m_sizeOfId.isEmpty())
        m_sum = 0; // no rounding remainder stands under an empty table
    emit changed();
}

void FooterTotals::update(int first, int last)
{
    if (m_stale)
        return;
    bool any = false;
    for (int row = first; row <= last; ++row) {
        const auto found = m_sizeOfId.find(idAt(row));
        if (found == m_sizeOfId.end())
            continue;
        const double size = sizeAt(row);
        // An unchanged size emits nothing, so a change elsewhere in the row causes no repaint
        // here.
        if (size == *found)
            continue;
        m_sum += size - *found;
        *found = size;
        any = true;
    }
    if (any)
        emit changed();
}

const int TableFooter::CountColumn = colCaption;
const int TableFooter::SizeColumn = colItemSize;

TableFooter::TableFooter(QTreeView &view, QAbstractItemModel &rows, QWidget *parent)
    : QWidget(parent), m_view(view), m_totals(rows, this)
{
    setObjectName(QStringLiteral("TableFooter"));
    setAccessibleName(QStringLiteral("Footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const auto repaint = [this] { QWidget::update(); };
    connect(&m_totals, &FooterTotals::changed, this, [this] {
        // A hidden footer only notes that its description is out of date, and showEvent renews it;
        // while accessibility is active it is renewed at once.
        m_descriptionStale = true;
        if (isVisible() || QAccessible::isActive())
            describeTotals();
        QWidget::update();
    });
    QHeaderView *header = m_view.header();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    connect(m_view.horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    // The first signal of the totals came from their constructor, before the connection above, so
    // the first description is made here.
    describeTotals();
}

void TableFooter::describeTotals()
{
    m_descriptionStale = false;
    setAccessibleDescription(countText() + QStringLiteral(", ") + sizeText());
}

void TableFooter::showEvent(QShowEvent *event)
{
    if (m_descriptionStale)
        describeTotals();
    QWidget::showEvent(event);
}

void TableFooter::setLocale(const QLocale &locale)
{
    m_locale = locale;
    QWidget::update();
}

QString TableFooter::countText() const
{
    return itemCountText(m_totals.count(), m_locale);
}

QString TableFooter::sizeText() const
{
    return ItemModel::sizeText(m_totals.sizeSum(), m_locale);
}

QSize TableFooter::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 10);
}

QRect TableFooter::cellRect(int column) const
{
    const QHeaderView *header = m_view.header();
    // The null rectangle tells paintEvent to leave the text out.
    if (column >= header->count() || header->isSectionHidden(column))
        return {};
    const int left = header->sectionViewportPosition(column);
    // The section's position counts from the view's viewport, so it goes through screen
    // coordinates to reach the footer's own. A column scrolled out to the left gives an x before
    // the viewport's edge.
    const QPoint origin = mapFromGlobal(m_view.viewport()->mapToGlobal(QPoint(left, 0)));
    return QRect(origin.x(), 0, header->sectionSize(column), height());
}

void TableFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().topLeft(), rect().topRight());
    // Only the columns' part of the footer shows totals, not the view's frame.
    const QPoint viewportLeft = mapFromGlobal(m_view.viewport()->mapToGlobal(QPoint(0, 0)));
    painter.setClipRect(QRect(viewportLeft.x(), 0, m_view.viewport()->width(), height()));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::WindowText));
    // A total wider than its column reaches out of it: to the right under the caption,
    // to the left under the (right-aligned) sizes.
    const QFontMetrics metrics(bold);
    if (QRect count = countRect(); !count.isNull()) {
        // The 8 pixels make up for the 4 cut from each side when drawing: a text of 60 pixels in a
        // column of 40 gets 68.
        count.setWidth(std::max(count.width(), metrics.horizontalAdvance(countText()) + 8));
        painter.drawText(count.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         countText());
    }
    if (QRect size = sizeRect(); !size.isNull()) {
        // Only the left edge moves, so the text stays aligned with the column's right edge.
        size.setLeft(std::min(size.left(), size.right() - metrics.horizontalAdvance(sizeText()) - 8));
        painter.drawText(size.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         sizeText());
    }
}
