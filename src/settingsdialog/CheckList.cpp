/*
 * Wraps a list widget so that callers deal in plain texts and never handle its items. Rows are
 * kept sorted, are found again by their text, and their check state is the only record of what is
 * ticked.
 */
#include "CheckList.h"

#include <QSet>

CheckList::CheckList(QWidget *parent) : QListWidget(parent)
{
    setSortingEnabled(true);
    setUniformItemSizes(true);
}

void CheckList::setItems(const QStringList &texts, bool ticked)
{
    // Sorting is off while the rows go in, so the list is put in order once at the end instead of
    // at each insertion.
    setSortingEnabled(false);
    clear();
    for (const QString &text : texts) {
        auto *item = new QListWidgetItem(text);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        addItem(item);
    }
    setSortingEnabled(true);
    sortItems();
}

void CheckList::tick(const QStringList &texts)
{
    // Only adds ticks: with a and b listed and a ticked, tick({b, c}) leaves a and b ticked and
    // passes over c.
    const QSet<QString> wanted(texts.cbegin(), texts.cend());
    for (int row = 0; row < count(); ++row) {
        if (wanted.contains(item(row)->text()))
            item(row)->setCheckState(Qt::Checked);
    }
}

void CheckList::setAllTicked(bool ticked)
{
    for (int row = 0; row < count(); ++row)
        item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool CheckList::contains(const QString &text) const
{
    return !findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty();
}

void CheckList::addTicked(const QString &text)
{
    // Equal texts are not looked for here; a caller that wants no duplicates asks contains()
    // first.
    auto *item = new QListWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    addItem(item); // sorting is on: the item lands at its place
    setCurrentItem(item);
}

QStringList CheckList::texts() const
{
    QStringList list;
    list.reserve(count());
    for (int row = 0; row < count(); ++row)
        list << item(row)->text();
    return list;
}

QStringList CheckList::tickedTexts() const
{
    QStringList list;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->checkState() == Qt::Checked)
            list << item(row)->text();
    }
    return list;
}
