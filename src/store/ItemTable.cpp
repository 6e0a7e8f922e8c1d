/*
 * Holds the item rows in ascending ID order and announces changes by signals. That order lets
 * rowOfId use a binary search, and append keeps it by handing out growing IDs, while adopt refuses
 * rows that break it. A hash index from content to ID runs beside the rows: a method that adds,
 * replaces or removes a row must update both, and the signal comes after both agree, so that a
 * receiver can query the table at once.
 */
#include "ItemTable.h"

#include "ItemFilter.h"
#include "common/TuckloError.h"

#include <QSet>
#include <algorithm>
#include <numeric>

ItemTable::ItemTable(QObject *parent) : QObject(parent) {}

int ItemTable::rowOfId(qint64 id) const
{
    // Finds the first row whose ID is not below the wanted one, which may be a larger ID or the
    // end, hence the check that follows.
    const auto it = std::lower_bound(m_rows.cbegin(), m_rows.cend(), id,
                                     [](const ItemRecord &row, qint64 key) { return row.id < key; });
    if (it == m_rows.cend() || it->id != id)
        return -1;
    return int(it - m_rows.cbegin());
}

const ItemRecord *ItemTable::findById(qint64 id) const
{
    // The pointer goes into the row storage and holds only until the table is next changed.
    const int row = rowOfId(id);
    return row < 0 ? nullptr : &m_rows[row];
}

qint64 ItemTable::append(ItemRecord record)
{
    // The counter only grows here and remove never lowers it, so the ID of a deleted row is not
    // handed out again before clear.
    record.id = m_nextId++;
    cutToColumnSizes(record);
    m_rows.append(std::move(record));
    indexContent(m_rows.constLast());
    // Read before the signal, since a receiver may change the table and the last row may then be
    // another.
    const qint64 id = m_rows.constLast().id;
    emit rowAppended(id);
    return id;
}

bool ItemTable::post(const ItemRecord &record)
{
    const int row = rowOfId(record.id);
    if (row < 0)
        return false;
    ItemRecord &target = m_rows[row];
    if (target.theContent != record.theContent) {
        // The index entry is found by the hash of the old content, so it must go before the row is
        // overwritten.
        unindexContent(target);
        target = record;
        indexContent(target);
    } else {
        target = record;
    }
    // The cut leaves TheContent alone, so the index entry made above still fits.
    cutToColumnSizes(target);
    emit rowChanged(record.id);
    return true;
}

bool ItemTable::remove(qint64 id)
{
    const int row = rowOfId(id);
    if (row < 0)
        return false;
    // Must come before the removal, because the hash is taken from the row.
    unindexContent(m_rows[row]);
    m_rows.remove(row);
    emit rowDeleted(id);
    return true;
}

int ItemTable::removeMany(const QList<qint64> &ids)
{
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    QList<qint64> removed;
    // Kept rows move forward over the gaps: with rows 1, 2, 3, 4 and the IDs 2 and 4 to remove,
    // row 3 moves to the second place and the erase drops the last two places.
    auto kept = m_rows.begin();
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        if (wanted.contains(it->id)) {
            unindexContent(*it);
            removed.append(it->id);
        } else {
            if (kept != it)
                *kept = std::move(*it);
            ++kept;
        }
    }
    m_rows.erase(kept, m_rows.end());
    // Announced only after the erase, because the rows are half moved during the pass.
    for (qint64 id : std::as_const(removed))
        emit rowDeleted(id);
    return int(removed.size());
}

void ItemTable::clear()
{
    m_rows.clear();
    m_contentIndex.clear();
    m_nextId = 1;
    emit tableReset();
}

void ItemTable::adopt(QVector<ItemRecord> rows, qint64 nextId)
{
    // Checked before anything is taken over, so an exception leaves the table as it was; equal IDs
    // are refused too.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        if (rows[i - 1].id >= rows[i].id)
            throw TuckloError(QStringLiteral("The stored items are not in ascending ID order."));
    }
    for (ItemRecord &row : rows)
        cutToColumnSizes(row);
    m_rows = std::move(rows);
    // A counter that lags behind the rows is raised: a last ID of 40 with nextId 12 gives 41.
    m_nextId = std::max(nextId, m_rows.isEmpty() ? qint64(1) : m_rows.constLast().id + 1);
    rebuildContentIndex();
    emit tableReset();
}

void ItemTable::keepContentsIn(const std::shared_ptr<const ContentSource> &source,
                               const QVector<RecordCodec::ContentSpan> &spans)
{
    // Spans that do not pair up with the rows one by one cannot be assigned, so everything stays
    // in memory.
    if (spans.size() != m_rows.size())
        return;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        if (spans[i].size <= 0)
            continue;
        ItemContent &content = m_rows[i].theContent;
        // The known hash is handed on, so the content index stays valid and needs no rebuild.
        content = ItemContent::kept(source, spans[i].offset, spans[i].size, content.hash());
    }
}

QList<qint64> ItemTable::idsInIndexOrder(const QString &indexName) const
{
    QList<int> positions(m_rows.size());
    // Sorting starts from the append order, and a stable sort keeps it among equal keys: LastUsed
    // values 5, 9, 5 give the positions 1, 0, 2 for "lastused".
    std::iota(positions.begin(), positions.end(), 0);
    const QString name = indexName.toLower();
    if (name == QLatin1String("checklimits")) {
        std::stable_sort(positions.begin(), positions.end(),
                         [this](int a, int b) { return m_rows[a].lastUsed < m_rows[b].lastUsed; });
    } else if (name == QLatin1String("lastused")) {
        std::stable_sort(positions.begin(), positions.end(),
                         [this](int a, int b) { return m_rows[a].lastUsed > m_rows[b].lastUsed; });
    } else if (name == QLatin1String("mostused")) {
        std::stable_sort(positions.begin(), positions.end(),
                         [this](int a, int b) { return m_rows[a].timesUsed > m_rows[b].timesUsed; });
    } else if (!name.isEmpty()) {
        throw TuckloError(QStringLiteral("The item table has no index \"%1\".").arg(indexName));
    }
    QList<qint64> ids;
    ids.reserve(positions.size());
    for (int position : std::as_const(positions))
        ids.append(m_rows[position].id);
    return ids;
}

QList<qint64> ItemTable::idsMatchingFilter(const QString &expression) const
{
    // Parsed once before the scan, so an unreadable expression throws before a row is looked at.
    const ItemFilter filter(expression);
    QList<qint64> ids;
    for (const ItemRecord &row : m_rows) {
        if (filter.matches(row))
            ids.append(row.id);
    }
    return ids;
}

QList<qint64> ItemTable::findByContent(const QString &content) const
{
    QList<qint64> ids;
    const size_t hash = ItemContent::utf8Hash(content.toUtf8());
    // Entries with an equal key lie next to each other. Different texts can share a hash, so the
    // content itself is compared as well.
    for (auto it = m_contentIndex.constFind(hash); it != m_contentIndex.cend() && it.key() == hash; ++it) {
        const ItemRecord *row = findById(it.value());
        if (row && row->theContent == content)
            ids.append(row->id);
    }
    // The hash keeps no useful order among equal keys; sorting gives append order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

qint64 ItemTable::findByCaption(const QString &caption, Qt::CaseSensitivity sensitivity) const
{
    for (const ItemRecord &row : m_rows) {
        if (row.caption.compare(caption, sensitivity) == 0)
            return row.id;
    }
    // 0 can stand for "none" because the IDs that append assigns start at 1.
    return 0;
}

qint64 ItemTable::findByCaptionAndCopiedFrom(const QString &caption, const QString &copiedFrom) const
{
    for (const ItemRecord &row : m_rows) {
        if (row.caption.compare(caption, Qt::CaseInsensitive) == 0
            && row.copiedFrom.compare(copiedFrom, Qt::CaseInsensitive) == 0)
            return row.id;
    }
    return 0;
}

QList<qint64> ItemTable::findByContentType(qint32 contentType) const
{
    QList<qint64> ids;
    for (const ItemRecord &row : m_rows) {
        if (row.contentType == contentType)
            ids.append(row.id);
    }
    return ids;
}

void ItemTable::indexContent(const ItemRecord &record)
{
    m_contentIndex.insert(record.theContent.hash(), record.id);
}

void ItemTable::unindexContent(const ItemRecord &record)
{
    // Removes just this pair of hash and ID; other rows with the same content keep their entries.
    m_contentIndex.remove(record.theContent.hash(), record.id);
}

void ItemTable::rebuildContentIndex()
{
    m_contentIndex.clear();
    m_contentIndex.reserve(m_rows.size());
    for (const ItemRecord &row : std::as_const(m_rows))
        indexContent(row);
}
