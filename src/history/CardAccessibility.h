#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

class CardListView;

// The card view as assistive tools see it: a list with one list item per card, whatever
// columns the model has. A card's name is its caption's first line; its description
// reads the rows the card shows, then its flags and its kind. Every text is cut to a
// length that can be spoken (SpokenText), so a huge item never becomes a huge name.
//
// A child's number is the card's row, which is also what the view's focus and
// selection events name.
class CardListAccessible : public QAccessibleWidget
{
public:
    explicit CardListAccessible(CardListView *view);
    ~CardListAccessible() override;

    // Makes every card view answer with this interface; installed once.
    static void install();

    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    CardListView *view() const;

    mutable QHash<int, QAccessible::Id> m_cards; // by row
};

// One card of the card view.
class CardAccessible : public QAccessibleInterface
{
public:
    CardAccessible(CardListView *view, const QModelIndex &card);

    QModelIndex card() const { return m_card; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

private:
    QPointer<CardListView> m_view;
    QPersistentModelIndex m_card;
};
