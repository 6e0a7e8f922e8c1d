/*
 * Builds in memory the bytes of an old container or journal for tests. Both start with a magic,
 * the version 1 and a generation, then the field layout; the rows that follow use a mapping made
 * from the same itemTableFields(), so layout and rows agree. Checksums are taken over plain bytes,
 * before scrambling.
 */
#pragma once

#include "common/Crypt.h"
#include "store/ContainerJournal.h"
#include "store/RecordCodec.h"

#include <zlib.h>

// Files as the first format version wrote them: rows field by field at fixed widths; the
// container one scrambled stream.
namespace VersionOneFiles {

inline quint32 crcOf(const QByteArray &bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

inline void writeRows(RecordCodec::PlainWriter &out, const QVector<ItemRecord> &rows)
{
    const RecordCodec::Mapping mapping = RecordCodec::mappingFor(itemTableFields());
    for (const ItemRecord &row : rows)
        RecordCodec::writeRow(out, row, mapping);
}

inline QByteArray container(const QVector<ItemRecord> &rows, qint64 nextId, quint64 generation)
{
    QByteArray plain;
    RecordCodec::PlainWriter out(plain);
    out.bytes("TKLOCONT", 8);
    out.u32(1);
    out.u64(generation);
    out.i64(nextId);
    RecordCodec::writeLayout(out, itemTableFields());
    out.u64(quint64(rows.size()));
    writeRows(out, rows);
    // The argument is computed before u32() appends, so the checksum covers everything from the
    // magic to the last row but not itself.
    out.u32(crcOf(plain));
    return scrambled(plain);
}

// A body of 20 bytes becomes 4 + 20 + 4 = 28 plain bytes; the length is scrambled too, so a reader
// must unscramble before it can use it.
inline QByteArray frame(const QByteArray &body)
{
    QByteArray plain;
    RecordCodec::PlainWriter out(plain);
    out.u32(quint32(body.size()));
    out.bytes(body.constData(), body.size());
    out.u32(crcOf(body));
    return scrambled(plain);
}

// A journal with one batch putting the rows.
inline QByteArray journal(quint64 generation, const QVector<ItemRecord> &puts)
{
    QByteArray header;
    RecordCodec::PlainWriter headerOut(header);
    headerOut.bytes("TKLOJRNL", 8);
    headerOut.u32(1);
    headerOut.u64(generation);
    RecordCodec::writeLayout(headerOut, itemTableFields());
    QByteArray batch;
    RecordCodec::PlainWriter batchOut(batch);
    batchOut.u32(quint32(puts.size()));
    const RecordCodec::Mapping mapping = RecordCodec::mappingFor(itemTableFields());
    for (const ItemRecord &row : puts) {
        batchOut.u8(quint8(JournalOp::Kind::Put));
        RecordCodec::writeRow(batchOut, row, mapping);
    }
    // Each frame is scrambled on its own, unlike the container.
    return frame(header) + frame(batch);
}

} // namespace VersionOneFiles
