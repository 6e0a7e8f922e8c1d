/*
 * Compiles a search text into a pattern and filters the rows of an ItemModel by it. RunSearch
 * builds a SearchPattern, has findMatches collect the matching rows from the search index, and
 * only then invalidates the filter, upon which the proxy asks filterAcceptsRow about its rows. The
 * index is built at the first search and then follows the model's signals. The matches are a
 * snapshot tied to the index version; once the versions differ, rows are tested on their records
 * instead.
 */
#include "ItemSearch.h"

#include "ItemModel.h"
#include "SearchFolding.h"
#include "store/ItemRecord.h"

#include <QDebug>

#include <cstring>

// Cuts the text at "%" into runs and each run at "_" into literals. "ab_c%d" gives one run with
// "ab" and, one character later, "c", then a second run with "d"; the anchor is "ab" and the
// pattern is not plain.
SearchPattern::SearchPattern(const QString &text)
{
    Run run;
    int pendingCharacters = 0; // "_" not yet placed
    qsizetype i = 0;
    // Leftover "_" belong to the end of the run. A run with neither literals nor "_" is dropped,
    // so "%abc%" keeps a single run and "%" alone keeps none.
    const auto endRun = [&] {
        run.charactersAfter = pendingCharacters;
        pendingCharacters = 0;
        if (!run.literals.empty() || run.charactersAfter > 0)
            m_runs.push_back(std::move(run));
        run = {};
    };
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('%')) {
            endRun();
            ++i;
        } else if (c == QLatin1Char('_')) {
            ++pendingCharacters;
            ++i;
        } else {
            qsizetype literalEnd = i;
            while (literalEnd < text.size() && text[literalEnd] != QLatin1Char('%')
                   && text[literalEnd] != QLatin1Char('_'))
                ++literalEnd;
            Literal literal{pendingCharacters, SearchFolding::folded(QStringView(text).sliced(i, literalEnd - i))};
            pendingCharacters = 0;
            // The longest literal becomes the anchor, the first one on a tie. It is copied here
            // because the literal is moved away right after.
            if (literal.text.size() > m_anchor.size())
                m_anchor = literal.text;
            run.literals.push_back(std::move(literal));
            i = literalEnd;
        }
    }
    endRun();
    m_plain = m_runs.size() == 1 && m_runs[0].literals.size() == 1 && m_runs[0].literals[0].charactersBefore == 0
        && m_runs[0].charactersAfter == 0;
}

const char *SearchPattern::Run::findIn(const char *from, const char *end) const
{
    if (literals.empty())
        return SearchFolding::skipCharacters(from, end, charactersAfter);
    const Literal &first = literals.front();
    // The characters in front of the first literal are skipped once: a hit further on has even
    // more of them before it.
    const char *search = SearchFolding::skipCharacters(from, end, first.charactersBefore);
    while (search && search < end) {
        const char *hit =
            static_cast<const char *>(memmem(search, size_t(end - search), first.text.data(), first.text.size()));
        if (!hit)
            return nullptr;
        const char *at = hit + first.text.size();
        // The other literals must follow at their exact distance, or the search goes on one byte
        // after the hit. For "a_c" in "aabc" the hit at 0 fails on "b", the hit at 1 finds "c" at
        // 3, and the end 4 is returned.
        for (size_t n = 1; at && n < literals.size(); ++n) {
            const Literal &next = literals[n];
            at = SearchFolding::skipCharacters(at, end, next.charactersBefore);
            if (at && size_t(end - at) >= next.text.size() && std::memcmp(at, next.text.data(), next.text.size()) == 0)
                at += next.text.size();
            else
                at = nullptr;
        }
        if (at)
            at = SearchFolding::skipCharacters(at, end, charactersAfter);
        if (at)
            return at;
        search = hit + 1;
    }
    return nullptr;
}

// Each run is sought from where the one before it ended, so "a%b" does not match "ba". A pattern
// without runs matches everything.
bool SearchPattern::matchesFolded(std::string_view field) const
{
    const char *at = field.data();
    const char *const end = field.data() + field.size();
    for (const Run &run : m_runs) {
        at = run.findIn(at, end);
        if (!at)
            return false;
    }
    return true;
}

bool SearchPattern::matches(const QString &field) const
{
    return matchesFolded(SearchFolding::folded(field));
}

// Fields are tested one at a time, so a pattern with "%" cannot begin in one field and end in
// another.
bool SearchPattern::matches(const ItemRecord &record) const
{
    return matches(record.caption) || matches(record.applicationName) || matches(record.copiedFrom)
        || matches(record.notes);
}

ItemFilterModel::ItemFilterModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void ItemFilterModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    // Null for another kind of model, whose rows a search then accepts.
    m_items = qobject_cast<ItemModel *>(sourceModel);
    // Connected before the proxy's own handlers, so that the index has followed a change
    // by the time the proxy tests the rows it touched.
    followItems();
    QSortFilterProxyModel::setSourceModel(sourceModel);
}

void ItemFilterModel::followItems()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_itemConnections))
        disconnect(connection);
    m_itemConnections.clear();
    m_index.clear();
    m_indexBuilt = false;
    if (!m_items)
        return;
    // A reset while searching is followed by the proxy testing every row again: the
    // matches are found anew at once.
    const auto rebuild = [this] {
        // Clearing the flag makes ensureIndex read the model again, now or at the next search.
        m_indexBuilt = false;
        m_index.clear();
        if (m_pattern)
            findMatches();
    };
    m_itemConnections << connect(m_items, &QAbstractItemModel::rowsInserted, this,
                                 [this](const QModelIndex &, int first, int last) {
                                     if (!m_indexBuilt)
                                         return;
                                     // Ascending order puts each new row at its final number.
                                     for (int row = first; row <= last; ++row)
                                         m_index.insert(row, recordForIndex(row));
                                 })
                      << connect(m_items, &QAbstractItemModel::rowsRemoved, this,
                                 [this](const QModelIndex &, int first, int last) {
                                     if (m_indexBuilt)
                                         m_index.remove(first, last);
                                 })
                      << connect(m_items, &QAbstractItemModel::dataChanged, this,
                                 [this, rebuild](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                                 const QList<int> &roles) {
                                     if (!m_indexBuilt || !changesSearchedText(topLeft, bottomRight, roles))
                                         return;
                                     // Rewriting a row costs a block's bytes: many rows are
                                     // cheaper to index anew.
                                     constexpr int ManyRows = 256;
                                     // Rows 0 to 255 are rewritten one by one, rows 0 to 256 are
                                     // indexed anew.
                                     if (bottomRight.row() - topLeft.row() >= ManyRows)
                                         rebuild();
                                     else
                                         indexRows(topLeft.row(), bottomRight.row());
                                 })
                      << connect(m_items, &QAbstractItemModel::modelReset, this, rebuild)
                      << connect(m_items, &QAbstractItemModel::layoutChanged, this, rebuild)
                      << connect(m_items, &QAbstractItemModel::rowsMoved, this, rebuild);
}

// An empty role list means that any role may have changed, so the columns alone decide.
bool ItemFilterModel::changesSearchedText(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                          const QList<int> &roles)
{
    // Icons and number formats change for all rows at once and never touch a text.
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole))
        return false;
    for (int column : {colCaption, colApplicationName, colCopiedFrom, colNotes}) {
        if (column >= topLeft.column() && column <= bottomRight.column())
            return true;
    }
    return false;
}

void ItemFilterModel::indexRows(int first, int last)
{
    for (int row = first; row <= last; ++row)
        m_index.replace(row, recordForIndex(row));
}

// Gives an empty record in place of a missing one, so that the index keeps one entry per model
// row.
const ItemRecord &ItemFilterModel::recordForIndex(int row) const
{
    if (const ItemRecord *record = m_items->recordAt(row))
        return *record;
    qWarning() << "ItemFilterModel: the item model has no record at row" << row;
    static const ItemRecord none;
    return none;
}

void ItemFilterModel::ensureIndex()
{
    if (m_indexBuilt || !m_items)
        return;
    m_index.rebuild(m_items->rowCount(), [this](int row) -> const ItemRecord & { return recordForIndex(row); });
    m_indexBuilt = true;
}

// Needs a pattern to be set. The version is stored with the rows so that filterAcceptsRow can tell
// when they are out of date.
void ItemFilterModel::findMatches()
{
    ensureIndex();
    m_matches = m_index.matchingRows(*m_pattern);
    m_matchesVersion = m_index.version();
}

void ItemFilterModel::RunSearch(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        ClearSearch();
        return;
    }
    m_text = text;
    m_pattern.emplace(text);
    findMatches();
    invalidateFilter();
}

void ItemFilterModel::ClearSearch()
{
    m_text.clear();
    if (!m_pattern)
        return;
    m_pattern.reset();
    // The index stays for the next search.
    m_matches = {};
    invalidateFilter();
}

bool ItemFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_pattern)
        return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    if (!m_items)
        return true;
    // Row numbers in m_matches hold only for the index state they were found in.
    if (m_indexBuilt && m_matchesVersion == m_index.version())
        return m_matches.contains(sourceRow);
    const ItemRecord *record = m_items->recordAt(sourceRow);
    return record && m_pattern->matches(*record);
}
