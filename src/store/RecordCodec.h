#pragma once

#include "ItemRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The plain (unscrambled) binary form shared by the container and its journal: little-endian
// numbers, texts as a 32-bit header (byte length, top bit set for raw UTF-16) and their bytes,
// a field layout, and rows written field by field in a given layout.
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

} // namespace RecordCodec
