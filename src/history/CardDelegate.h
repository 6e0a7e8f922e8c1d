#pragma once

#include <QStyledItemDelegate>

// Draws one item of the card view as a card: its icon and caption on the first line, then
// "When", "From", "Appl'", "Size (KB)", "Group" and "Notes" with bold captions. Empty rows
// are left out. Reads the other columns of the row from the item model.
class CardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int Indent = 3;
    static constexpr int Border = 2;

    explicit CardDelegate(QObject *parent = nullptr);

    // Cards are stretched to the view's width, never narrower than designed.
    void setCardWidth(int width) { m_cardWidth = std::max(width, 326); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The (caption, text) rows below the caption line, empty ones left out.
    static QList<QPair<QString, QString>> cardRows(const QModelIndex &index);
    static int cardRowCount(const QModelIndex &index);

    // The column of the card row under pos (colGroup, colNotes, ...), or -1; and where the
    // text of a column's row stands: empty when the row is not shown, except for a blank
    // Group or Notes, which stands under the last row. option.rect is the card's rectangle.
    static int columnAt(const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &pos);
    static QRect textRect(const QStyleOptionViewItem &option, const QModelIndex &index, int column);

private:
    int m_cardWidth = 326;
};
