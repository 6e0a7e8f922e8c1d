/*
 * Draws an item as a card, with a caption line of icon, text and flags above a list of labelled
 * rows, and answers how large a card is and what lies where on it. paint(), columnAt() and
 * textRect() walk the rows from shownRows() with the same rectangles and line height, so clicks
 * and editors land on what was drawn. sizeHint() relies on cardRowCount(), a cheaper count that
 * must agree with shownRows(). A change to the layout has to keep these in step.
 */
#include "CardDelegate.h"
#include "common/FirstLine.h"

#include "common/Translate.h"
#include "ItemModel.h"
#include "store/ItemRecord.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <algorithm>
#include <QPainter>

namespace {
constexpr int IconSize = 24;
constexpr int Padding = 6;
// Pixels kept for a row's label; the row's text starts 6 pixels further right.
constexpr int CaptionWidth = 80;

QString cell(const QModelIndex &index, int column)
{
    // Any column of the card's row will do as the index, since the sibling in the wanted column is
    // read.
    return index.siblingAtColumn(column).data(Qt::DisplayRole).toString();
}

QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}

int lineHeight(const QFont &font)
{
    // The two extra pixels keep rows apart; drawing, hit testing and size all take the line height
    // from here.
    return QFontMetrics(font).height() + 2;
}
} // namespace

CardDelegate::CardDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

namespace {
// The rows under a card's caption. Dates and sizes always have a text; the others show
// only when they are not blank.
struct CardRow
{
    const char *caption;
    int column;
    // Lets cardRowCount() count the row without reading it. shownRows() goes by the text alone, so
    // a column marked here must not give a blank text, or the card would be one line too high.
    bool alwaysShown;
};
// The order here is the order on the card from top to bottom.
const CardRow cardLayout[] = {
    {"When", colLastUsed, true},      {"From", colCopiedFrom, false}, {"Appl'", colApplicationName, false},
    {"Size (KB)", colItemSize, true}, {"Group", colGroup, false},     {"Notes", colNotes, false},
};

bool isBlank(const QString &text)
{
    // True for an empty text as well, which matches the test in shownRows(), where simplified()
    // leaves nothing of a text made of white space.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}
} // namespace

namespace {
struct ShownRow
{
    QString caption;
    QString text;
    // Tells callers which column a drawn line belongs to, since skipped rows make its position
    // differ from that in cardLayout.
    int column;
};

QList<ShownRow> shownRows(const QModelIndex &index)
{
    QList<ShownRow> rows;
    for (const CardRow &row : cardLayout) {
        // Line breaks and runs of spaces become single spaces, so "a\n  b" shows as "a b" on the
        // one line a row has.
        const QString text = cell(index, row.column).simplified();
        if (!text.isEmpty())
            rows.append({TranslateText(QLatin1String(row.caption)) + QLatin1Char(':'), text, row.column});
    }
    return rows;
}

// The inner rectangle of a card and the top of its first row below the caption line.
QRect innerRect(const QRect &cardRect)
{
    // The outer margin comes off first, then border and padding; sizeHint() adds the same amounts
    // on both sides.
    const QRect card =
        cardRect.adjusted(CardDelegate::Indent, CardDelegate::Indent, -CardDelegate::Indent, -CardDelegate::Indent);
    return card.adjusted(CardDelegate::Border + Padding, CardDelegate::Border + Padding,
                         -CardDelegate::Border - Padding, -CardDelegate::Border - Padding);
}

int firstRowTop(const QRect &inner, int line)
{
    // The head is as high as the icon or the text line, whichever is larger. With a line of 20,
    // the first row starts 24 + 4 = 28 pixels below the inner top; the separator is drawn in that
    // gap of 4.
    return inner.top() + std::max(IconSize, line) + 4;
}

QRect rowTextRect(const QRect &inner, int top, int line)
{
    return {inner.left() + CaptionWidth + 6, top, inner.width() - CaptionWidth - 6, line};
}
} // namespace

QList<QPair<QString, QString>> CardDelegate::cardRows(const QModelIndex &index)
{
    QList<QPair<QString, QString>> rows;
    for (const ShownRow &row : shownRows(index))
        rows.append({row.caption, row.text});
    return rows;
}

int CardDelegate::columnAt(const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &pos)
{
    const QRect inner = innerRect(option.rect);
    const int line = lineHeight(option.font);
    int top = firstRowTop(inner, line);
    for (const ShownRow &row : shownRows(index)) {
        // The whole width of the row counts, label included. A point on the caption line or below
        // the last row matches nothing and gives -1.
        if (QRect(inner.left(), top, inner.width(), line).contains(pos))
            return row.column;
        top += line;
    }
    return -1;
}

QRect CardDelegate::textRect(const QStyleOptionViewItem &option, const QModelIndex &index, int column)
{
    const QRect inner = innerRect(option.rect);
    const int line = lineHeight(option.font);
    int top = firstRowTop(inner, line);
    for (const ShownRow &row : shownRows(index)) {
        if (row.column == column)
            return rowTextRect(inner, top, line);
        top += line;
    }
    // A blank Group or Notes is edited where its row will show, under the last one.
    const bool editable = column == colGroup || column == colNotes;
    // The loop has left top one line below the last shown row. Any other column that is not shown
    // gets a null rectangle.
    return editable ? rowTextRect(inner, top, line) : QRect();
}

namespace {
// The item behind a card, read straight from the item model under the view's proxies;
// null when the view shows another model.
const ItemRecord *recordBehind(QModelIndex index)
{
    // Each step goes one model down, through as many proxies as are stacked. An invalid index has
    // no model, so it ends the loop and gives null below.
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        index = proxy->mapToSource(index);
    const auto *items = qobject_cast<const ItemModel *>(index.model());
    return items ? items->recordAt(index.row()) : nullptr;
}

// The text a card row shows for a column whose shown text is the stored one.
const QString *storedText(const ItemRecord &record, int column)
{
    // The pointers lead into the record and are good only as long as it is. Null sends the caller
    // to the model's displayed text.
    switch (column) {
    case colCopiedFrom:
        return &record.copiedFrom;
    case colApplicationName:
        return &record.applicationName;
    case colGroup:
        return &record.group;
    case colNotes:
        return &record.notes;
    default:
        return nullptr;
    }
}
} // namespace

int CardDelegate::cardRowCount(const QModelIndex &index)
{
    // Called for every card whenever the view lays itself out, which a new item makes it
    // do: the record is read once rather than each row through the proxies, and no date
    // is formatted.
    const ItemRecord *record = recordBehind(index);
    return int(std::count_if(std::begin(cardLayout), std::end(cardLayout), [&](const CardRow &row) {
        if (row.alwaysShown)
            return true;
        const QString *stored = record ? storedText(*record, row.column) : nullptr;
        // Must call a row blank exactly when shownRows() skips it; otherwise the card has a gap at
        // its foot or its last row does not fit. Testing the stored text in place avoids a copy
        // for each row.
        return !isBlank(stored ? *stored : cell(index, row.column));
    }));
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int line = lineHeight(option.font);
    // With a line of 20 and three rows, the content takes 24 + 4 + 60 = 88 pixels, and the
    // margins, borders and padding above and below come on top.
    const int height =
        2 * Indent + 2 * Border + 2 * Padding + std::max(IconSize, line) + 4 + cardRowCount(index) * line;
    // The width does not depend on the item, so long texts are shortened in paint() and do not
    // widen the card.
    return {m_cardWidth, height};
}

void CardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view uses one painter for many items; the matching restore() keeps this card's font, pen
    // and brush from reaching the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(Indent, Indent, -Indent, -Indent);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = option.palette;

    painter->setPen(QPen(selected ? palette.color(QPalette::Highlight) : QColor(0xc5, 0xcf, 0xdd), Border));
    // The texts keep the normal text colour on a selected card, so the highlight colour is
    // lightened behind them.
    painter->setBrush(selected ? palette.color(QPalette::Highlight).lighter(185) : palette.color(QPalette::Base));
    // A pen is centred on its path, so half the border falls outside it; the inset makes room for
    // that half.
    painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 3, 3);

    const QRect inner = innerRect(option.rect);
    const int line = lineHeight(option.font);
    const int headHeight = std::max(IconSize, line);

    const QIcon icon = index.siblingAtColumn(colContentType).data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull())
        icon.paint(painter, QRect(inner.left(), inner.top() + (headHeight - IconSize) / 2, IconSize, IconSize));
    const QIcon favorite = index.siblingAtColumn(colFavorite).data(Qt::DecorationRole).value<QIcon>();
    const QIcon protectedIcon = index.siblingAtColumn(colProtected).data(Qt::DecorationRole).value<QIcon>();
    // QRect::right() is the last pixel inside, hence the 1. From here the flags are placed from
    // right to left.
    int flagsLeft = inner.right() + 1;
    for (const QIcon &flag : {favorite, protectedIcon}) {
        if (flag.isNull())
            continue;
        // 16 pixels of icon and 2 of gap. A flag without an icon takes no space, so the protected
        // icon moves to the edge when the card is no favorite.
        flagsLeft -= 18;
        flag.paint(painter, QRect(flagsLeft, inner.top() + (headHeight - 16) / 2, 16, 16));
    }

    const QFont bold = boldFont(option.font);
    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::Text));
    // Starts 8 pixels after the icon and ends 4 before the leftmost flag: 32 pixels are skipped on
    // the left, and 24 + 12 = 36 come off the width.
    const QRect captionRect(inner.left() + IconSize + 8, inner.top(), flagsLeft - inner.left() - IconSize - 12,
                            headHeight);
    // The first line is taken before simplified(), which would join all lines into one and leave
    // nothing to cut.
    const QString caption = FirstLine(cell(index, colCaption)).simplified();
    painter->drawText(captionRect, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(bold).elidedText(caption, Qt::ElideRight, captionRect.width()));

    int top = firstRowTop(inner, line);
    painter->setPen(QPen(QColor(0xe3, 0xe8, 0xef), 1));
    // Runs in the middle of the 4 pixels that firstRowTop() leaves between head and rows.
    painter->drawLine(inner.left(), top - 2, inner.right(), top - 2);
    const QFontMetrics plain(option.font);
    for (const ShownRow &row : shownRows(index)) {
        painter->setFont(bold);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(QRect(inner.left() + 2, top, CaptionWidth, line), Qt::AlignVCenter | Qt::AlignLeft,
                          row.caption);
        painter->setFont(option.font);
        // The same rectangle that textRect() returns for this column, so an editor placed there
        // covers the text exactly.
        const QRect text = rowTextRect(inner, top, line);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          plain.elidedText(row.text, Qt::ElideRight, text.width()));
        top += line;
    }
    painter->restore();
}
