/*
 * Keeps the folded text of all rows in blocks and answers which rows match a pattern. rebuild
 * fills the blocks; insert, replace and remove then find a block by walking the row counts and
 * edit its text and offsets together. For a search, scanBlock goes through the bytes of a block
 * and sets bits in a shared RowSet. Row numbers are not stored but follow from the order of the
 * blocks, so changes have to be reported in the order in which they happen.
 */
#include "SearchIndex.h"

#include "ItemSearch.h"
#include "SearchFolding.h"
#include "store/ItemRecord.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// Small enough that rewriting a block for one change costs little, large enough that a
// search spends its time in the byte search.
constexpr int BlockRows = 1024;
// Below this many blocks one thread is done before a second would have started.
constexpr size_t BlocksForTwoThreads = 16;

void appendFoldedFields(const ItemRecord &record, std::string &out)
{
    // The end byte follows even an empty field, so each row has exactly four of them and scanBlock
    // can tell the fields apart.
    for (const QString *field : {&record.caption, &record.applicationName, &record.copiedFrom, &record.notes}) {
        SearchFolding::appendFolded(*field, out);
        out += SearchFolding::FieldEnd;
    }
}

std::string foldedFields(const ItemRecord &record)
{
    std::string fields;
    appendFoldedFields(record, fields);
    return fields;
}

} // namespace

void SearchIndex::clear()
{
    m_blocks.clear();
    m_rows = 0;
    ++m_version;
}

void SearchIndex::forBlocks(const std::function<void(size_t, size_t)> &work)
{
    const size_t count = m_blocks.size();
    if (count < BlocksForTwoThreads) {
        work(0, count);
        return;
    }
    const size_t half = count / 2;
    std::thread second([&] { work(half, count); });
    work(0, half);
    // Both halves must be done before returning, since the second thread uses work and count by
    // reference.
    second.join();
}

void SearchIndex::rebuild(int rows, const std::function<const ItemRecord &(int)> &recordAt)
{
    ++m_version;
    m_rows = rows;
    m_blocks.clear();
    // Rounds up: 2500 rows give 3 blocks, the last with 452. The vector gets its full size before
    // a thread starts, so each thread writes to its own blocks and none is moved meanwhile.
    m_blocks.resize(size_t(rows + BlockRows - 1) / BlockRows);
    forBlocks([&](size_t firstBlock, size_t endBlock) {
        for (size_t b = firstBlock; b < endBlock; ++b) {
            Block &block = m_blocks[b];
            const int endRow = std::min(rows, int(b + 1) * BlockRows);
            for (int row = int(b) * BlockRows; row < endRow; ++row) {
                appendFoldedFields(recordAt(row), block.text);
                block.starts.push_back(quint32(block.text.size()));
            }
        }
    });
}

std::pair<size_t, int> SearchIndex::locate(int row) const
{
    // With two blocks of 1024 rows, row 1030 is row 6 of block 1. A row just past a block is row 0
    // of the next one, except after the last block, where it means the end.
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        const int rows = m_blocks[b].rows();
        if (row < rows || (row == rows && b + 1 == m_blocks.size()))
            return {b, row};
        row -= rows;
    }
    return {m_blocks.size(), 0};
}

void SearchIndex::insert(int row, const ItemRecord &record)
{
    Q_ASSERT(row >= 0 && row <= m_rows);
    ++m_version;
    ++m_rows;
    // Appending, the usual case, fills the last block and then starts a new one.
    if (row == m_rows - 1) {
        if (m_blocks.empty() || m_blocks.back().rows() >= BlockRows)
            m_blocks.emplace_back();
        Block &last = m_blocks.back();
        appendFoldedFields(record, last.text);
        last.starts.push_back(quint32(last.text.size()));
        return;
    }
    const auto [b, at] = locate(row);
    insertInto(m_blocks[b], at, foldedFields(record));
    splitIfFull(b);
}

void SearchIndex::replace(int row, const ItemRecord &record)
{
    Q_ASSERT(row >= 0 && row < m_rows);
    ++m_version;
    const auto [b, at] = locate(row);
    // If this was the block's only row, the block is empty for a moment; starts still holds its
    // first 0, from which insertInto takes the offset.
    eraseFrom(m_blocks[b], at, 1);
    insertInto(m_blocks[b], at, foldedFields(record));
}

void SearchIndex::remove(int first, int last)
{
    Q_ASSERT(first >= 0 && first <= last && last < m_rows);
    ++m_version;
    int count = last - first + 1;
    m_rows -= count;
    auto [b, at] = locate(first);
    while (count > 0) {
        // The range may span several blocks. Once a block is erased, the next one has moved to
        // index b, so b advances only when the block stays; later blocks are cut from their first
        // row on.
        Block &block = m_blocks[b];
        const int here = std::min(count, block.rows() - at);
        eraseFrom(block, at, here);
        count -= here;
        if (block.rows() == 0)
            m_blocks.erase(m_blocks.begin() + qsizetype(b));
        else
            ++b;
        at = 0;
    }
}

void SearchIndex::insertInto(Block &block, int at, const std::string &fields)
{
    // Starts 0, 10, 25 with 7 bytes inserted at row 1 become 0, 10, 17, 32: the new row begins
    // where the old one did, and the later offsets move up by its length.
    const quint32 offset = block.starts[size_t(at)];
    block.text.insert(offset, fields);
    block.starts.insert(block.starts.begin() + at + 1, offset + quint32(fields.size()));
    for (size_t i = size_t(at) + 2; i < block.starts.size(); ++i)
        block.starts[i] += quint32(fields.size());
}

void SearchIndex::eraseFrom(Block &block, int first, int count)
{
    // Starts 0, 10, 25, 40 without row 1 become 0, 10, 25: the entry 25 goes, and 40 moves down by
    // the 15 bytes erased.
    const quint32 from = block.starts[size_t(first)];
    const quint32 length = block.starts[size_t(first + count)] - from;
    block.text.erase(from, length);
    block.starts.erase(block.starts.begin() + first + 1, block.starts.begin() + first + count + 1);
    for (size_t i = size_t(first) + 1; i < block.starts.size(); ++i)
        block.starts[i] -= length;
}

void SearchIndex::splitIfFull(size_t blockIndex)
{
    Block &full = m_blocks[blockIndex];
    if (full.rows() <= 2 * BlockRows)
        return;
    const int half = full.rows() / 2;
    // This offset ends the first part and begins the second, so both keep it, as cut and as 0. A
    // block of 2049 rows splits into 1024 and 1025.
    const quint32 cut = full.starts[size_t(half)];
    Block second;
    second.text = full.text.substr(cut);
    second.starts.clear();
    for (size_t i = size_t(half); i < full.starts.size(); ++i)
        second.starts.push_back(full.starts[i] - cut);
    full.text.resize(cut);
    full.text.shrink_to_fit();
    full.starts.resize(size_t(half) + 1);
    m_blocks.insert(m_blocks.begin() + qsizetype(blockIndex) + 1, std::move(second));
}

SearchIndex::RowSet SearchIndex::matchingRows(const SearchPattern &pattern) const
{
    // One thread: the pass takes a few milliseconds, and a second thread gained nothing
    // measurable while the other core had work of its own.
    RowSet result;
    result.reset(m_rows);
    int firstRow = 0;
    for (const Block &block : m_blocks) {
        scanBlock(block, firstRow, pattern, result);
        firstRow += block.rows();
    }
    return result;
}

void SearchIndex::scanBlock(const Block &block, int firstRow, const SearchPattern &pattern, RowSet &result) const
{
    const char *const text = block.text.data();
    const char *const end = text + block.text.size();
    const auto rowOf = [&](const char *at) {
        // The last start not beyond the hit marks its row: with starts 0, 10, 25, offset 12 gives
        // row 1.
        return int(std::upper_bound(block.starts.cbegin(), block.starts.cend(), quint32(at - text))
                   - block.starts.cbegin())
            - 1;
    };
    const std::string &anchor = pattern.anchor();
    if (anchor.empty()) {
        // Nothing to search for first ("_", "%"): every field is tried.
        int row = 0;
        for (const char *field = text; field < end;) {
            const char *fieldEnd =
                static_cast<const char *>(std::memchr(field, SearchFolding::FieldEnd, size_t(end - field)));
            while (text + block.starts[size_t(row) + 1] <= field)
                ++row;
            // Once one field has matched, the row's other fields are not compared.
            if (!result.contains(firstRow + row) && pattern.matchesFolded({field, size_t(fieldEnd - field)}))
                result.set(firstRow + row);
            field = fieldEnd + 1;
        }
        return;
    }
    // Only the fields containing the anchor can match; the search skips to the next row
    // once a row is known to match.
    for (const char *from = text; from < end;) {
        const char *hit = static_cast<const char *>(memmem(from, size_t(end - from), anchor.data(), anchor.size()));
        if (!hit)
            return;
        const int row = rowOf(hit);
        const char *const rowStart = text + block.starts[size_t(row)];
        const char *const nextRow = text + block.starts[size_t(row) + 1];
        if (pattern.isPlain()) {
            result.set(firstRow + row);
            from = nextRow;
            continue;
        }
        // Looks backwards for the end byte of the field before; the row's first field has none and
        // begins at the row's start.
        const char *fieldStart =
            static_cast<const char *>(memrchr(rowStart, SearchFolding::FieldEnd, size_t(hit - rowStart)));
        fieldStart = fieldStart ? fieldStart + 1 : rowStart;
        const char *fieldEnd =
            static_cast<const char *>(std::memchr(hit, SearchFolding::FieldEnd, size_t(nextRow - hit)));
        if (pattern.matchesFolded({fieldStart, size_t(fieldEnd - fieldStart)})) {
            result.set(firstRow + row);
            from = nextRow;
        } else {
            // The whole field has been judged, so a second anchor inside it could not change the
            // result.
            from = fieldEnd + 1;
        }
    }
}

size_t SearchIndex::memoryBytes() const
{
    // Counts the space reserved, not only the part filled.
    size_t bytes = m_blocks.capacity() * sizeof(Block);
    for (const Block &block : m_blocks)
        bytes += block.text.capacity() + block.starts.capacity() * sizeof(quint32);
    return bytes;
}
