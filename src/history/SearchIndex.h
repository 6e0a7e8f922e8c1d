#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SearchPattern;
struct ItemRecord;

// The searched fields of every row (Caption, ApplicationName, CopiedFrom, Notes), folded
// once (SearchFolding) and kept in step with the rows, so that a search is a byte search
// over a few large buffers instead of a case-insensitive comparison per field. Rows are
// kept in blocks, so that an insertion, change or removal rewrites one block only.
class SearchIndex
{
public:
    // One bit per row, 64 rows to a word.
    class RowSet
    {
    public:
        void reset(int rows)
        {
            m_words.assign(size_t(rows + 63) / 64, 0);
            m_rows = rows;
        }
        void set(int row) { m_words[size_t(row) >> 6] |= quint64(1) << (row & 63); }
        bool contains(int row) const
        {
            return row >= 0 && row < m_rows && (m_words[size_t(row) >> 6] >> (row & 63) & 1);
        }
        int size() const { return m_rows; }

    private:
        std::vector<quint64> m_words;
        int m_rows = 0;
    };

    int rowCount() const { return m_rows; }
    // Grows with every change, so that a result can tell it is out of date.
    quint64 version() const { return m_version; }

    void clear();
    // Indexes rows 0 to rows - 1 anew. recordAt is called from two threads at once for a
    // large index, so it must only read.
    void rebuild(int rows, const std::function<const ItemRecord &(int row)> &recordAt);
    void insert(int row, const ItemRecord &record);
    void replace(int row, const ItemRecord &record);
    void remove(int first, int last);

    // The rows of which a searched field matches.
    RowSet matchingRows(const SearchPattern &pattern) const;

    size_t memoryBytes() const;

private:
    struct Block
    {
        std::string text;               // every row's four folded fields, each ended by FieldEnd
        std::vector<quint32> starts{0}; // row i is text[starts[i], starts[i + 1])
        int rows() const { return int(starts.size()) - 1; }
    };

    // The block holding row (or the last block for the row after the last) and the row's
    // position in it.
    std::pair<size_t, int> locate(int row) const;
    // Runs work(firstBlock, endBlock) over all blocks, split over two threads when there are
    // enough of them to pay for the second thread.
    void forBlocks(const std::function<void(size_t firstBlock, size_t endBlock)> &work);
    void insertInto(Block &block, int at, const std::string &fields);
    void eraseFrom(Block &block, int first, int count);
    void splitIfFull(size_t blockIndex);
    void scanBlock(const Block &block, int firstRow, const SearchPattern &pattern, RowSet &result) const;

    std::vector<Block> m_blocks;
    int m_rows = 0;
    quint64 m_version = 0;
};
