#pragma once

#include <QString>
#include <QStringDecoder>

// Makes the many short texts of a history (captions above all) as QStrings that share a
// few large blocks instead of one allocation each: 100,000 captions cost a few dozen
// allocations and page faults instead of 100,000 and more. Each text holds a reference to
// its block, so a block lives while any of its texts does; a text that is changed copies
// itself out as any shared QString does.
class TextArena
{
public:
    TextArena();
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;
    ~TextArena();

    // As QString::fromUtf8 (malformed bytes become replacement characters).
    QString fromUtf8(const char *utf8, qsizetype size);

private:
    using Block = QTypedArrayData<char16_t>;
    bool startBlock(qsizetype units);
    void releaseBlock();

    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    Block *m_block = nullptr;
    char16_t *m_free = nullptr;
    char16_t *m_end = nullptr;
    qsizetype m_nextBlockUnits;
};
