#pragma once

#include "SearchIndex.h"

#include <QSortFilterProxyModel>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ItemModel;
struct ItemRecord;

// A search text as the search box means it: an item matches when its Caption,
// ApplicationName, CopiedFrom or Notes contains the text, without regard to case, where
// "%" stands for any run of characters and "_" for any one character. Every other
// character stands for itself.
//
// The text is compiled once into folded literals (see SearchFolding): the runs between
// "%" are found left to right, each as early as it can stand, which is all a "contains"
// with "%" needs.
class SearchPattern
{
public:
    explicit SearchPattern(const QString &text);

    bool matches(const ItemRecord &record) const;
    bool matches(const QString &field) const;
    // On one field in folded form.
    bool matchesFolded(std::string_view field) const;

    // A folded run that every matching field contains; empty when the text has none.
    const std::string &anchor() const { return m_anchor; }
    // True when containing the anchor is the whole test.
    bool isPlain() const { return m_plain; }

private:
    struct Literal
    {
        int charactersBefore = 0; // "_" in front of it
        std::string text;
    };
    // A run between "%": literals with "_" between them and after them.
    struct Run
    {
        std::vector<Literal> literals;
        int charactersAfter = 0;

        // The end of the earliest match at or after from, nullptr when none.
        const char *findIn(const char *from, const char *end) const;
    };

    std::vector<Run> m_runs;
    std::string m_anchor;
    bool m_plain = false;
};

// The search filter of both grid views, over the item model. The pattern is compiled
// once per search and tried on the search index in one pass; the test of a row is then a
// bit lookup. Rows the model adds or changes during a search are tested on their record.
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

    // Bytes held by the search index (built at the first search).
    size_t searchIndexBytes() const { return m_index.memoryBytes(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void followItems();
    void ensureIndex();
    void findMatches();
    void indexRows(int first, int last);
    static bool changesSearchedText(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                    const QList<int> &roles);
    const ItemRecord &recordForIndex(int row) const;

    ItemModel *m_items = nullptr;
    QList<QMetaObject::Connection> m_itemConnections;
    QString m_text;
    std::optional<SearchPattern> m_pattern;
    SearchIndex m_index;
    bool m_indexBuilt = false;
    // The rows matching m_pattern, valid while the index is at m_matchesVersion.
    SearchIndex::RowSet m_matches;
    quint64 m_matchesVersion = 0;
};
