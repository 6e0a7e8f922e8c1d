#include "TextArena.h"

#include <algorithm>

#include <sys/mman.h>

namespace {

// Blocks double from the first to the largest: a small history takes little, a large one
// gets blocks that hold whole huge pages and whose unused end is a small part of it.
constexpr qsizetype FirstBlockUnits = 64 * 1024;         // 128 KiB
constexpr qsizetype LargestBlockUnits = 4 * 1024 * 1024; // 8 MiB
// Longer texts are allocated on their own.
constexpr qsizetype LongestSharedText = FirstBlockUnits / 4;
constexpr quintptr HugePage = 2 * 1024 * 1024;

// The blocks are filled once from end to end: huge pages save most of their page faults.
void adviseHugePages(void *begin, qsizetype bytes)
{
    const quintptr first = (quintptr(begin) + HugePage - 1) & ~(HugePage - 1);
    const quintptr last = (quintptr(begin) + quintptr(bytes)) & ~(HugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE); // a hint only
}

} // namespace

TextArena::TextArena() : m_nextBlockUnits(FirstBlockUnits / 2) {}

TextArena::~TextArena()
{
    releaseBlock();
}

void TextArena::releaseBlock()
{
    if (m_block && !m_block->deref())
        Block::deallocate(m_block);
    m_block = nullptr;
    m_free = m_end = nullptr;
}

bool TextArena::startBlock(qsizetype units)
{
    releaseBlock();
    m_nextBlockUnits = std::min(m_nextBlockUnits * 2, LargestBlockUnits);
    auto [block, data] = Block::allocate(std::max(units, m_nextBlockUnits));
    if (!block)
        return false;
    m_block = block;
    m_free = data;
    m_end = data + block->allocatedCapacity();
    adviseHugePages(data, (m_end - m_free) * qsizetype(sizeof(char16_t)));
    return true;
}

QString TextArena::fromUtf8(const char *utf8, qsizetype size)
{
    if (size <= 0)
        return {};
    // A text has at most as many UTF-16 units as UTF-8 bytes, and a terminating zero.
    const qsizetype room = size + 1;
    if (room > LongestSharedText)
        return QString::fromUtf8(utf8, size);
    if (m_end - m_free < room && !startBlock(room))
        return QString::fromUtf8(utf8, size);
    char16_t *begin = m_free;
    char16_t *end = reinterpret_cast<char16_t *>(
        m_decoder.appendToBuffer(reinterpret_cast<QChar *>(begin), QByteArrayView(utf8, size)));
    *end = 0; // QString's data ends with a zero
    m_free = end + 1;
    m_block->ref();
    return QString(QString::DataPointer(m_block, begin, end - begin));
}
