#pragma once

#include <QListWidget>

// A sorted list of texts, each with a tick box (Space ticks the current one).
class CheckList : public QListWidget
{
    Q_OBJECT

public:
    explicit CheckList(QWidget *parent = nullptr);

    // Replaces the items; every new item is ticked or not as given.
    void setItems(const QStringList &texts, bool ticked);
    // Ticks the named items that are listed.
    void tick(const QStringList &texts);
    void setAllTicked(bool ticked);
    bool contains(const QString &text) const;
    // Adds an item, ticked, at its sorted place.
    void addTicked(const QString &text);

    QStringList texts() const;       // in list order
    QStringList tickedTexts() const; // in list order
};
