#pragma once

#include "ItemRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The plain (unscrambled) binary form shared by the container and its journal: little-endian
// numbers, texts as a 32-bit header (byte length, top bit set for raw UTF-16) and their bytes,
// a field layout, and rows in one of two forms: field by field at fixed widths (version 1),
// or compact (version 2, see CompactRowWriter).
namespace RecordCodec {

class PlainWriter
{
public:
    explicit PlainWriter(QByteArray &buffer) : m_buffer(buffer) {}

    void u8(quint8 value) { m_buffer.append(char(value)); }
    void u32(quint32 value);
    void u64(quint64 value);
    void i32(qint32 value) { u32(quint32(value)); }
    void i64(qint64 value) { u64(quint64(value)); }
    void f64(double value);
    void bytes(const char *data, qsizetype size) { m_buffer.append(data, size); }
    // LEB128: seven bits a byte, low bits first.
    void varint(quint64 value);
    qsizetype size() const { return m_buffer.size(); }
    // UTF-8 when the text is valid UTF-16, else its raw UTF-16 code units, so that any
    // QString comes back exactly.
    void text(const QString &value);

private:
    QByteArray &m_buffer;
};

// Reads within [data, data + size); every read past the end throws TuckloError.
class PlainReader
{
public:
    PlainReader(const char *data, qsizetype size) : m_data(data), m_size(size) {}

    quint8 u8();
    quint32 u32();
    quint64 u64();
    qint32 i32() { return qint32(u32()); }
    qint64 i64() { return qint64(u64()); }
    double f64();
    QString text();
    quint64 varint();
    const char *take(qsizetype count);

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_size - m_pos; }

private:
    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

void writeLayout(PlainWriter &out, const QList<FieldDef> &layout);
QList<FieldDef> readLayout(PlainReader &in);

// How the fields of a stored layout land in the item table's columns.
struct Mapping
{
    QList<FieldDef> layout;  // the stored fields, in stored order
    QList<int> columns;      // table column per stored field, -1 when the table lacks it
    bool sameLayout = false; // same fields by name, type and size: rows keep their IDs
    qsizetype minRowBytes = 0;
};
Mapping mappingFor(const QList<FieldDef> &layout);

// Writes a record's values in the order and types of a layout; a field the table lacks
// gets an empty value of its type.
void writeRow(PlainWriter &out, const ItemRecord &record, const Mapping &mapping);
ItemRecord readRow(PlainReader &in, const Mapping &mapping);

// Where a row's TheContent went as UTF-8, relative to the writer's buffer.
struct ContentSpan
{
    qint64 offset = 0;
    qint32 size = 0; // 0: not written as UTF-8 (empty, or text that is not valid UTF-16)
};

// The compact row form. Per row: a bit mask of the stored fields that hold something other
// than 0, false or an empty text (one bit per field, ceil(fields / 8) bytes), then each of
// those fields:
//   whole numbers   zigzag varint; an AutoInc the difference to the previous row's
//   Boolean         nothing (the bit says true)
//   DateTime        varint v: v even - zigzag(v / 2) whole milliseconds after the previous
//                   row's (as the program's date-time numbers are); v = 1 - a raw f64 follows
//   Float           likewise in 1/1024 steps (kilobytes of whole bytes)
//   texts           varint (n << 2 | kind): kind 0 - n UTF-8 bytes; 1 - n raw UTF-16 units
//                   (a text that is not valid UTF-16); 2 - entry n of the field's dictionary;
//                   3 - the first n UTF-16 units of the row's TheContent.
// With dictionaries on, every text of a size-limited field written in kind 0 or 1 becomes
// the field's next dictionary entry, up to MaxDictionaryEntries, so that a repeated program
// or window name costs a byte or two. Writer and reader keep the same state, row by row.
constexpr int MaxDictionaryEntries = 4096;

class CompactRowWriter
{
public:
    CompactRowWriter(const Mapping &mapping, bool dictionaries);
    ~CompactRowWriter();
    // Throws TuckloError when a kept content cannot be read.
    ContentSpan write(PlainWriter &out, const ItemRecord &record);

private:
    struct State;
    std::unique_ptr<State> d;
};

class CompactRowReader
{
public:
    // Shared: the texts of all rows read share large blocks (see TextArena), for a whole
    // container; not for a few rows, whose texts would each keep a block alive.
    enum class TextBlocks { Own, Shared };
    CompactRowReader(const Mapping &mapping, bool dictionaries, TextBlocks texts = TextBlocks::Own);
    ~CompactRowReader();
    // With a source, a TheContent stored as UTF-8 stays where it is: sourceOffset is the
    // position of the reader's first byte in the source.
    ItemRecord read(PlainReader &in, const std::shared_ptr<const ContentSource> &source = {}, qint64 sourceOffset = 0);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace RecordCodec
