#pragma once

#include "ItemRecord.h"

#include <QByteArray>
#include <QVector>
#include <functional>

// The stored form of "ClipboardContainer.stm". Plain bytes, all scrambled as one stream
// (the file has the same length as the plain bytes):
//   "TKLOCONT"  magic, 8 bytes
//   u32         format version (1)
//   u64         generation: raised by every full rewrite; the journal names the one it extends
//   i64         the ID the next appended row gets
//   layout      u32 field count, then per field: text name, u8 type, i32 size
//   u64         row count, then the rows, field by field in the layout's order
//   u32         CRC-32 of every plain byte before it
namespace ContainerCodec {

constexpr quint32 FormatVersion = 1;

struct Contents
{
    quint64 generation = 0;
    qint64 nextId = 1;
    QList<FieldDef> layout;
    bool sameLayout = true; // the layout agrees with the item table's: IDs are kept
    QVector<ItemRecord> rows;
};

// Receives the scrambled bytes piece by piece; returning false stops the writing.
using Sink = std::function<bool(const char *data, qsizetype size)>;

// Serialises, scrambles and hands over the container in pieces of about a megabyte, so
// that a large table is never held twice in memory. False when the sink refused a piece.
bool writeContainer(const Sink &sink, const QVector<ItemRecord> &rows, qint64 nextId, quint64 generation,
                    const QList<FieldDef> &layout = itemTableFields());
// The whole stored (scrambled) form in one buffer.
QByteArray encodeContainer(const QVector<ItemRecord> &rows, qint64 nextId, quint64 generation,
                           const QList<FieldDef> &layout = itemTableFields());

// Parses a stored (scrambled) container. Throws TuckloError for anything that is not a
// complete container with a matching checksum.
Contents decodeContainer(QByteArray stored);

} // namespace ContainerCodec
