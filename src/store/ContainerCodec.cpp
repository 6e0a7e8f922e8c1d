#include "ContainerCodec.h"

#include "RecordCodec.h"
#include "common/Crypt.h"
#include "common/TuckloError.h"

#include <QtEndian>
#include <zlib.h>

#include <cstring>

namespace ContainerCodec {

namespace {
constexpr char Magic[8] = {'T', 'K', 'L', 'O', 'C', 'O', 'N', 'T'};
constexpr qsizetype ChunkBytes = 1 << 20;

[[noreturn]] void damaged(const QString &what)
{
    throw TuckloError(QStringLiteral("The item container is damaged (%1).").arg(what));
}

quint32 crcOf(quint32 crc, const char *data, qsizetype size)
{
    while (size > 0) {
        const uInt piece = uInt(std::min<qsizetype>(size, 1 << 30));
        crc = quint32(crc32(crc, reinterpret_cast<const Bytef *>(data), piece));
        data += piece;
        size -= piece;
    }
    return crc;
}

// Checksums and scrambles plain bytes as they are produced and hands them to the sink.
class ScramblingChunker
{
public:
    explicit ScramblingChunker(const Sink &sink) : m_sink(sink), m_out(m_plain)
    {
        m_plain.reserve(ChunkBytes + ChunkBytes / 4);
    }

    RecordCodec::PlainWriter &out() { return m_out; }

    bool flushIfFull() { return m_plain.size() < ChunkBytes || flush(); }

    bool finish()
    {
        m_out.u32(0); // room for the checksum, filled in below
        const qsizetype body = m_plain.size() - 4;
        m_crc = crcOf(m_crc, m_plain.constData(), body);
        qToLittleEndian(m_crc, m_plain.data() + body);
        return pass(m_plain.size());
    }

private:
    bool flush()
    {
        m_crc = crcOf(m_crc, m_plain.constData(), m_plain.size());
        return pass(m_plain.size());
    }

    bool pass(qsizetype size)
    {
        m_scrambler.process(reinterpret_cast<const std::uint8_t *>(m_plain.constData()),
                            reinterpret_cast<std::uint8_t *>(m_plain.data()), std::size_t(size));
        const bool ok = m_sink(m_plain.constData(), size);
        m_plain.resize(0);
        return ok;
    }

    const Sink &m_sink;
    QByteArray m_plain;
    RecordCodec::PlainWriter m_out;
    StreamScrambler m_scrambler{StreamScrambler::Direction::Scramble};
    quint32 m_crc = quint32(crc32(0, nullptr, 0));
};
} // namespace

bool writeContainer(const Sink &sink, const QVector<ItemRecord> &rows, qint64 nextId, quint64 generation,
                    const QList<FieldDef> &layout)
{
    const RecordCodec::Mapping mapping = RecordCodec::mappingFor(layout);
    ScramblingChunker chunker(sink);
    RecordCodec::PlainWriter &out = chunker.out();
    out.bytes(Magic, sizeof Magic);
    out.u32(FormatVersion);
    out.u64(generation);
    out.i64(nextId);
    RecordCodec::writeLayout(out, layout);
    out.u64(quint64(rows.size()));
    for (const ItemRecord &row : rows) {
        RecordCodec::writeRow(out, row, mapping);
        if (!chunker.flushIfFull())
            return false;
    }
    return chunker.finish();
}

QByteArray encodeContainer(const QVector<ItemRecord> &rows, qint64 nextId, quint64 generation,
                           const QList<FieldDef> &layout)
{
    QByteArray stored;
    writeContainer(
        [&stored](const char *data, qsizetype size) {
            stored.append(data, size);
            return true;
        },
        rows, nextId, generation, layout);
    return stored;
}

Contents decodeContainer(QByteArray stored)
{
    // Unscrambled in place: the scrambler reads each byte before it writes it.
    StreamScrambler(StreamScrambler::Direction::Unscramble)
        .process(reinterpret_cast<const std::uint8_t *>(stored.constData()),
                 reinterpret_cast<std::uint8_t *>(stored.data()), std::size_t(stored.size()));
    const QByteArray &plain = stored;
    if (plain.size() < qsizetype(sizeof Magic) + 4 || std::memcmp(plain.constData(), Magic, sizeof Magic) != 0)
        damaged(QStringLiteral("not a container"));
    const qsizetype body = plain.size() - 4;
    const quint32 expected = qFromLittleEndian<quint32>(plain.constData() + body);
    if (crcOf(quint32(crc32(0, nullptr, 0)), plain.constData(), body) != expected)
        damaged(QStringLiteral("checksum mismatch"));

    RecordCodec::PlainReader in(plain.constData(), body);
    in.take(sizeof Magic);
    const quint32 version = in.u32();
    if (version != FormatVersion)
        damaged(QStringLiteral("unknown format version %1").arg(version));
    Contents contents;
    contents.generation = in.u64();
    contents.nextId = in.i64();
    const RecordCodec::Mapping mapping = RecordCodec::mappingFor(RecordCodec::readLayout(in));
    contents.layout = mapping.layout;
    contents.sameLayout = mapping.sameLayout;
    const quint64 rowCount = in.u64();
    if (rowCount > quint64(in.remaining() / mapping.minRowBytes))
        damaged(QStringLiteral("more rows than bytes"));
    contents.rows.reserve(qsizetype(rowCount));
    for (quint64 i = 0; i < rowCount; ++i)
        contents.rows.append(RecordCodec::readRow(in, mapping));
    if (in.remaining() != 0)
        damaged(QStringLiteral("unexpected bytes after the rows"));

    if (contents.sameLayout) {
        qint64 previous = 0;
        for (const ItemRecord &row : std::as_const(contents.rows)) {
            if (row.id <= previous)
                damaged(QStringLiteral("IDs out of order"));
            previous = row.id;
        }
        if (contents.nextId <= previous)
            damaged(QStringLiteral("ID counter behind the rows"));
    }
    return contents;
}

} // namespace ContainerCodec
