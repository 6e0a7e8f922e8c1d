#pragma once

#include <functional>

#include <QListView>
#include <QTimer>

class CardDelegate;

// The list of cards. It tells its delegate how wide the cards may be, and edits the Group
// and Notes rows of a card in place: a click on such a row of the card that is already
// current opens the editor there, unless the click becomes a double click.
class CardListView : public QListView
{
    Q_OBJECT

public:
    CardListView(CardDelegate *delegate, QWidget *parent);

    // The card's own rectangle for the shown column; the text of the card row for an
    // editable column, so that its editor stands where the value is drawn.
    QRect visualRect(const QModelIndex &index) const override;

    // What the view says in its middle while it has no rows.
    void setEmptyText(std::function<QString()> text) { m_emptyText = std::move(text); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Tells assistive tools which card has the focus, only while the view has it.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::function<QString()> m_emptyText;
    void announceCurrentCard();
    QStyleOptionViewItem cardOption(const QModelIndex &index) const;

    CardDelegate *m_delegate;
    QPersistentModelIndex m_pressedCurrent; // the pressed card, when it was current already
    QPersistentModelIndex m_toEdit;
    QTimer m_editDelay;
};
