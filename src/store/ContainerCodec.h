#pragma once

#include "ItemRecord.h"
#include "RecordCodec.h"

#include <QByteArray>
#include <QVector>
#include <functional>
#include <memory>

// The stored form of "ClipboardContainer.stm". The plain bytes:
//   "TKLOCONT"  magic, 8 bytes
//   u32         format version (2; 1 is still read)
//   u64         generation: raised by every full rewrite; the journal names the one it extends
//   i64         the ID the next appended row gets
//   layout      u32 field count, then per field: text name, u8 type, i32 size
//   u64         row count, then the rows: version 2 in the compact form with dictionaries
//               (RecordCodec::CompactRowWriter), version 1 field by field at fixed widths
//   u32         CRC-32 of every plain byte before it
// Stored scrambled, with the same length. Version 2 scrambles every block of BlockBytes on
// its own from the key's starting state, so that any item's content can be read back
// without the bytes before it, and blocks unscramble side by side; version 1 is one stream.
// The first block is the same either way, which is where the version is read from.
namespace ContainerCodec {

constexpr quint32 FormatVersion = 2;
constexpr qsizetype BlockBytes = 16 * 1024;

struct Contents
{
    quint32 version = FormatVersion;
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
// contentSpans, when given, receives per row where its TheContent lies in the file.
// Throws TuckloError when a kept content cannot be read.
bool writeContainer(const Sink &sink, const QVector<ItemRecord> &rows, qint64 nextId, quint64 generation,
                    const QList<FieldDef> &layout = itemTableFields(),
                    QVector<RecordCodec::ContentSpan> *contentSpans = nullptr);
// The whole stored (scrambled) form in one buffer.
QByteArray encodeContainer(const QVector<ItemRecord> &rows, qint64 nextId, quint64 generation,
                           const QList<FieldDef> &layout = itemTableFields());

// Parses a stored (scrambled) container; every content is held in memory. Throws
// TuckloError for anything that is not a complete container with a matching checksum.
Contents decodeContainer(QByteArray stored);

// Reads and parses the container file at path. The file stays open, and the contents of
// rows stay in it, read back when asked for, even after the file is replaced. The bytes
// read go to storedBytes when given. Throws TuckloError as decodeContainer does, or when the
// file cannot be read.
Contents readContainerFile(const QString &path, qint64 *storedBytes = nullptr);

// A source for contents written at the given spans of a container file just written.
std::shared_ptr<const ContentSource> openContentSource(const QString &path);

// The plain bytes of a stored container of either version, and the stored form of plain
// bytes in the current version (for tests and tools that look inside).
QByteArray plainOf(const QByteArray &stored);
QByteArray storedOf(QByteArray plain);

} // namespace ContainerCodec
