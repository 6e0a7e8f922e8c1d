#pragma once

#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringMatcher>

#include <optional>

class ItemModel;
struct ItemRecord;

// A search text as the search box means it: an item matches when its Caption,
// ApplicationName, CopiedFrom or Notes contains the text, without regard to case, where
// "%" stands for any run of characters and "_" for any one character. Every other
// character stands for itself.
class SearchPattern
{
public:
    explicit SearchPattern(const QString &text);

    bool matches(const ItemRecord &record) const;
    bool matches(const QString &field) const;

private:
    bool m_hasWildcards = false;
    QStringMatcher m_plain;     // a text without wildcards
    QRegularExpression m_regex; // a text with wildcards
};

// The search filter of both grid views, over the item model. The pattern is compiled
// once per search; the test of a row reads the item table directly.
class ItemFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ItemFilterModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *sourceModel) override;

    // Filters by the text, untrimmed; a blank text clears the search instead.
    void RunSearch(const QString &text);
    void ClearSearch();

    bool isSearching() const { return m_pattern.has_value(); }
    QString searchText() const { return m_text; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    ItemModel *m_items = nullptr;
    QString m_text;
    std::optional<SearchPattern> m_pattern;
};
