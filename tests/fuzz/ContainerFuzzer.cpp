#include "common/TuckloError.h"
#include "store/ContainerCodec.h"
#include "store/ContainerJournal.h"
#include "common/Crypt.h"

#include <QtEndian>
#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace {
void decodeContainer(const QByteArray &stored)
{
    try {
        const ContainerCodec::Contents contents = ContainerCodec::decodeContainer(stored);
        QVector<ItemRecord> rows = contents.rows;
        qint64 nextId = contents.nextId;
        applyJournalOps(rows, nextId, {});
    } catch (const TuckloError &) {
    }
}

// The bytes as the plain body of a container, with a matching checksum, so that the
// parser behind the checksum is reached as well.
QByteArray withChecksum(QByteArray plain)
{
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(plain.constData()), uInt(plain.size())));
    char tail[4];
    qToLittleEndian(crc, tail);
    plain.append(tail, 4);
    return ContainerCodec::storedOf(plain);
}
} // namespace

// Any bytes, read as a stored container and as a journal: a clean TuckloError or a table,
// never a crash, a hang or a huge allocation.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    decodeContainer(bytes);
    // Twice more as the plain body, so that mutations reach the compact rows and the old
    // fixed-width ones alike.
    QByteArray body = bytes;
    decodeContainer(withChecksum(body));
    if (body.size() >= 12) {
        body[8] = 1; // format version 1, little-endian
        body[9] = body[10] = body[11] = 0;
        decodeContainer(withChecksum(body));
    }
    try {
        const JournalCodec::Contents journal = JournalCodec::decode(bytes);
        QVector<ItemRecord> rows;
        qint64 nextId = 1;
        applyJournalOps(rows, nextId, journal.ops);
    } catch (const TuckloError &) {
    }
    return 0;
}
