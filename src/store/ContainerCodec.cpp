/*
 * Turns the item table into the scrambled container and back. Writing serialises rows into a
 * buffer that is checksummed, scrambled and handed to the sink in whole blocks, with the checksum
 * last. Reading unscrambles everything first, checks the checksum over the plain bytes and then
 * parses header, layout and rows. For a container read from a file, a shared object keeps the
 * descriptor open and fetches row contents block by block on request. Both directions depend on
 * the same block boundaries and on the same order of fields.
 */
#include "ContainerCodec.h"

#include "common/Crypt.h"
#include "common/TuckloError.h"

#include <QFile>
#include <QMutex>
#include <QtEndian>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ContainerCodec {

namespace {
// Eight single characters without a terminating zero, so sizeof Magic is the exact length in the
// file.
constexpr char Magic[8] = {'T', 'K', 'L', 'O', 'C', 'O', 'N', 'T'};
// 64 blocks of 16 KiB make 1 MiB. It must stay a multiple of BlockBytes so that a full buffer
// holds whole blocks.
constexpr qsizetype ChunkBytes = 64 * BlockBytes;
// Below this, a second thread costs more than it saves.
constexpr qsizetype ParallelBytes = 2 << 20;

[[noreturn]] void damaged(const QString &what)
{
    throw TuckloError(QStringLiteral("The item container is damaged (%1).").arg(what));
}

// Continues a running checksum over more bytes. zlib takes the length as a 32-bit uInt, so longer
// data goes through in pieces of at most 1 GiB.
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

// Scrambles or unscrambles whole blocks, each from the key's starting state; from may be
// to. The bytes must start at a block boundary of the file.
void processBlocks(StreamScrambler::Direction direction, const char *from, char *to, qsizetype size)
{
    // Handles the whole blocks together and a shorter last block with a new scrambler, since that
    // block too starts from the key's starting state. For 40,000 bytes that is 2 whole blocks
    // (32,768 bytes) and a tail of 7,232.
    const auto run = [direction](const char *source, char *destination, qsizetype bytes) {
        const qsizetype whole = bytes / BlockBytes;
        ProcessIndependentStreams(direction, reinterpret_cast<const std::uint8_t *>(source),
                                  reinterpret_cast<std::uint8_t *>(destination), std::size_t(BlockBytes),
                                  std::size_t(whole));
        const qsizetype tail = whole * BlockBytes;
        StreamScrambler(direction).process(reinterpret_cast<const std::uint8_t *>(source + tail),
                                           reinterpret_cast<std::uint8_t *>(destination + tail),
                                           std::size_t(bytes - tail));
    };
    if (size < ParallelBytes) {
        run(from, to, size);
        return;
    }
    // Rounded down to a block boundary, because the second thread restarts its scrambling at the
    // split. 3 MiB is split into 96 and 96 blocks; an odd remainder goes to the second half.
    const qsizetype half = (size / 2 / BlockBytes) * BlockBytes;
    // The two halves do not overlap, so the threads need no lock. The join keeps the buffers in
    // use until both are done.
    std::thread second(run, from + half, to + half, size - half);
    run(from, to, half);
    second.join();
}

void processBlocks(StreamScrambler::Direction direction, char *data, qsizetype size)
{
    processBlocks(direction, data, data, size);
}

// Checksums and scrambles plain bytes as they are produced, and hands whole blocks to the
// sink. positionOf() tells where a byte of the buffer lands in the file.
class ScramblingChunker
{
public:
    explicit ScramblingChunker(const Sink &sink) : m_sink(sink), m_out(m_plain)
    {
        // The fill level is checked after a row has been added, so the buffer can run past
        // ChunkBytes; the extra quarter spares most such rows a reallocation.
        m_plain.reserve(ChunkBytes + ChunkBytes / 4);
    }

    RecordCodec::PlainWriter &out() { return m_out; }
    // Bytes already handed to the sink, which is also the file position of the buffer's first
    // byte.
    qint64 passedBytes() const { return m_passed; }

    // Passes on whole blocks and keeps the rest, so the buffer's first byte stays on a block
    // boundary of the file. With 1,050,000 bytes buffered, 1,048,576 go out and 1,424 stay.
    // Returns false when the sink refuses.
    bool flushIfFull()
    {
        if (m_plain.size() < ChunkBytes)
            return true;
        const qsizetype whole = m_plain.size() / BlockBytes * BlockBytes;
        const bool ok = pass(whole);
        m_plain.remove(0, whole);
        return ok;
    }

    // Writes what is left, including a short last block, and ends the container; nothing may be
    // added afterwards.
    bool finish()
    {
        m_out.u32(0); // room for the checksum, filled in below
        const qsizetype body = m_plain.size() - 4;
        // The checksum covers the body without its own four bytes. It has to be stored before
        // pass() scrambles the buffer, and pass() is told not to count these bytes a second time.
        m_crc = crcOf(m_crc, m_plain.constData(), body);
        qToLittleEndian(m_crc, m_plain.data() + body);
        return pass(m_plain.size(), false);
    }

private:
    // Scrambles in place, so the checksum must be taken first; afterwards the first size bytes of
    // the buffer are no longer plain.
    bool pass(qsizetype size, bool checksum = true)
    {
        if (checksum)
            m_crc = crcOf(m_crc, m_plain.constData(), size);
        processBlocks(StreamScrambler::Direction::Scramble, m_plain.data(), size);
        m_passed += size;
        return m_sink(m_plain.constData(), size);
    }

    // Held by reference: the sink must outlive the chunker.
    const Sink &m_sink;
    // Must be declared before m_out, which is constructed on it.
    QByteArray m_plain;
    RecordCodec::PlainWriter m_out;
    qint64 m_passed = 0;
    quint32 m_crc = quint32(crc32(0, nullptr, 0));
};

// The open container file from which kept contents are read. The last block read is kept
// unscrambled, so that reading the contents one after the other (a rewrite) unscrambles
// each block once.
class FileContents : public ContentSource
{
public:
    // Takes over the descriptor and closes it in the destructor, so rows that share this object
    // can still read after the path names another file.
    FileContents(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    ~FileContents() override { ::close(m_fd); }

    int fd() const { return m_fd; }
    qint64 size() const { return m_size; }

    QByteArray read(qint64 offset, qint32 size) const override
    {
        if (offset < 0 || size < 0 || offset + size > m_size)
            throw TuckloError(QStringLiteral("A content lies outside the item container."));
        QByteArray result(size, Qt::Uninitialized);
        // The cached block changes even in this const method, so concurrent readers take turns.
        QMutexLocker lock(&m_lock);
        qint64 done = 0;
        // A content may cross block boundaries. For offset 16,000 and size 1,000, the first round
        // copies 384 bytes from block 0 and the second 616 from block 1.
        while (done < size) {
            const qint64 at = offset + done;
            const qint64 block = at / BlockBytes;
            loadBlock(block);
            const qint64 inBlock = at - block * BlockBytes;
            const qint64 piece = std::min<qint64>(size - done, m_block.size() - inBlock);
            std::memcpy(result.data() + done, m_block.constData() + inBlock, size_t(piece));
            done += piece;
        }
        return result;
    }

private:
    // Makes m_block hold the given block unscrambled. This relies on blocks that are scrambled
    // independently, as in version 2; parse() hands the source to the version 2 reader alone.
    void loadBlock(qint64 block) const
    {
        if (block == m_blockIndex)
            return;
        // Cleared before the buffer is overwritten: if the read throws, a half-filled buffer must
        // not pass for the old block.
        m_blockIndex = -1;
        const qint64 start = block * BlockBytes;
        // The last block of the file may be shorter than BlockBytes.
        m_block.resize(qsizetype(std::min<qint64>(BlockBytes, m_size - start)));
        qsizetype got = 0;
        while (got < m_block.size()) {
            const ssize_t n = ::pread(m_fd, m_block.data() + got, size_t(m_block.size() - got), start + got);
            // An interrupted call is repeated, and a short read just continues the loop. A result
            // of 0 means that the file ends before the size noted at opening.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw TuckloError(
                    QStringLiteral("Cannot read the item container: %1")
                        .arg(n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("it ends early")));
            got += n;
        }
        processBlocks(StreamScrambler::Direction::Unscramble, m_block.data(), m_block.size());
        m_blockIndex = block;
    }

    int m_fd;
    qint64 m_size;
    mutable QMutex m_lock;
    mutable qint64 m_blockIndex = -1;
    mutable QByteArray m_block;
};

// The container file at path, opened for reading contents back from it.
std::shared_ptr<FileContents> openFileContents(const QString &path)
{
    const auto failed = [&path](int error) {
        return TuckloError(
            QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw failed(errno);
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        // Saved first, because close() may change errno.
        const int error = errno;
        ::close(fd);
        throw failed(error);
    }
    return std::make_shared<FileContents>(fd, qint64(status.st_size));
}

// Unscrambles a stored container of either version into plain (which may be stored) and
// returns its version.
quint32 unscramble(const char *stored, char *plain, qsizetype size)
{
    const qsizetype first = std::min(size, BlockBytes);
    // This one stream covers the first block and, for version 1, goes on through the rest. It must
    // therefore not be used for anything in between.
    StreamScrambler stream(StreamScrambler::Direction::Unscramble);
    const auto *from = reinterpret_cast<const std::uint8_t *>(stored);
    auto *to = reinterpret_cast<std::uint8_t *>(plain);
    stream.process(from, to, std::size_t(first));
    // The length is tested first, so the magic and the version are looked at only when all 12
    // bytes are there.
    if (first < qsizetype(sizeof Magic) + 4 || std::memcmp(plain, Magic, sizeof Magic) != 0)
        damaged(QStringLiteral("not a container"));
    const quint32 version = qFromLittleEndian<quint32>(plain + sizeof Magic);
    if (version == 1)
        stream.process(from + first, to + first, std::size_t(size - first));
    else if (version == 2)
        processBlocks(StreamScrambler::Direction::Unscramble, stored + first, plain + first, size - first);
    else
        damaged(QStringLiteral("unknown format version %1").arg(version));
    return version;
}

// Memory for the plain form of a large container: asked of the system directly, in huge
// pages where it has them, so that filling it costs a few page faults instead of thousands,
// and given back whole afterwards.
class PlainBuffer
{
public:
    // mmap refuses a length of zero, so an empty container still gets one byte.
    explicit PlainBuffer(qsizetype size) : m_size(size_t(std::max<qsizetype>(size, 1)))
    {
        void *memory = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw TuckloError(QStringLiteral("Not enough memory to read the item container."));
        ::madvise(memory, m_size, MADV_HUGEPAGE);
        m_data = static_cast<char *>(memory);
    }
    ~PlainBuffer() { ::munmap(m_data, m_size); }
    PlainBuffer(const PlainBuffer &) = delete;
    PlainBuffer &operator=(const PlainBuffer &) = delete;

    char *data() const { return m_data; }

private:
    char *m_data = nullptr;
    size_t m_size;
};

// The stored file mapped for reading.
class MappedFile
{
public:
    MappedFile(int fd, qint64 size, const QString &path) : m_size(size_t(size))
    {
        // An empty file cannot be mapped; m_data stays null and the destructor has nothing to
        // unmap.
        if (size == 0)
            return;
        // MAP_POPULATE reads the file in up front instead of page by page while it is being
        // unscrambled.
        void *memory = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (memory == MAP_FAILED)
            throw TuckloError(
                QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        m_data = static_cast<const char *>(memory);
    }
    ~MappedFile()
    {
        if (m_data)
            ::munmap(const_cast<char *>(m_data), m_size);
    }
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    const char *data() const { return m_data ? m_data : ""; }

private:
    const char *m_data = nullptr;
    size_t m_size;
};

// Parses the plain form of a container of the given version.
Contents parse(const char *plain, qsizetype size, quint32 version, const std::shared_ptr<const ContentSource> &source)
{
    // The last four bytes are the checksum, and everything before them is the body. It is verified
    // before any field is parsed, so altered bytes are reported as a mismatch rather than as odd
    // rows.
    const qsizetype body = size - 4;
    if (body < 0)
        damaged(QStringLiteral("not a container"));
    const quint32 expected = qFromLittleEndian<quint32>(plain + body);
    if (crcOf(quint32(crc32(0, nullptr, 0)), plain, body) != expected)
        damaged(QStringLiteral("checksum mismatch"));

    RecordCodec::PlainReader in(plain, body);
    // Skips the magic and the version, 12 bytes that unscramble() has already checked.
    in.take(sizeof Magic + 4);
    Contents contents;
    contents.version = version;
    contents.generation = in.u64();
    contents.nextId = in.i64();
    const RecordCodec::Mapping mapping = RecordCodec::mappingFor(RecordCodec::readLayout(in));
    contents.layout = mapping.layout;
    contents.sameLayout = mapping.sameLayout;
    const quint64 rowCount = in.u64();
    // The least a row can take. In version 2 that is one bit per field, rounded up to whole bytes:
    // 10 fields need 2 bytes. The row count is held against it before memory is reserved, so a
    // wrong count cannot ask for far more rows than the bytes could contain.
    const qsizetype minRowBytes = version == 1 ? mapping.minRowBytes : (mapping.layout.size() + 7) / 8;
    if (rowCount > quint64(in.remaining() / minRowBytes))
        damaged(QStringLiteral("more rows than bytes"));
    contents.rows.reserve(qsizetype(rowCount));
    if (version == 1) {
        for (quint64 i = 0; i < rowCount; ++i)
            contents.rows.append(RecordCodec::readRow(in, mapping));
    } else {
        // One reader serves all rows, in file order, because its dictionaries build up from row to
        // row.
        RecordCodec::CompactRowReader reader(mapping, true, RecordCodec::CompactRowReader::TextBlocks::Shared);
        for (quint64 i = 0; i < rowCount; ++i)
            contents.rows.append(reader.read(in, source));
    }
    if (in.remaining() != 0)
        damaged(QStringLiteral("unexpected bytes after the rows"));

    // IDs must be positive and strictly ascending, which the binary search in applyJournalOps()
    // needs: 3, 5, 5 is refused. The counter must lie above the last ID, so after ID 8 it is at
    // least 9. With another layout the IDs are not kept, and the check is skipped.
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
} // namespace

// The order of the writes here is the order in which parse() reads. When the sink refuses a piece,
// writing stops and contentSpans covers just the rows written until then.
bool writeContainer(const Sink &sink, const QVector<ItemRecord> &rows, qint64 nextId, quint64 generation,
                    const QList<FieldDef> &layout, QVector<RecordCodec::ContentSpan> *contentSpans)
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
    RecordCodec::CompactRowWriter writer(mapping, true);
    if (contentSpans) {
        contentSpans->clear();
        contentSpans->reserve(rows.size());
    }
    for (const ItemRecord &row : rows) {
        RecordCodec::ContentSpan span = writer.write(out, row);
        if (contentSpans) {
            // The writer reports offsets within the buffer, so the bytes already passed on are
            // added: 500 in the buffer after 1,048,576 passed bytes is 1,049,076 in the file. This
            // must happen before flushIfFull() moves the buffer on.
            span.offset += chunker.passedBytes();
            contentSpans->append(span);
        }
        if (!chunker.flushIfFull())
            return false;
    }
    return chunker.finish();
}

QByteArray encodeContainer(const QVector<ItemRecord> &rows, qint64 nextId, quint64 generation,
                           const QList<FieldDef> &layout)
{
    QByteArray stored;
    // This sink accepts everything, so the returned success flag needs no check.
    writeContainer(
        [&stored](const char *data, qsizetype size) {
            stored.append(data, size);
            return true;
        },
        rows, nextId, generation, layout);
    return stored;
}

// Unscrambles its own copy of the bytes in place. Without a source to read from later, the
// contents are kept in memory.
Contents decodeContainer(QByteArray stored)
{
    const quint32 version = unscramble(stored.constData(), stored.data(), stored.size());
    return parse(stored.constData(), stored.size(), version, nullptr);
}

Contents readContainerFile(const QString &path, qint64 *storedBytes)
{
    // Contents are read back from this very file, never from whatever lies at path later.
    const std::shared_ptr<FileContents> source = openFileContents(path);
    const qint64 size = source->size();
    // Set before parsing, so the caller has the size even when the container turns out to be
    // damaged.
    if (storedBytes)
        *storedBytes = size;
    // The mapping and the plain buffer last for this call alone; later content reads go through
    // the descriptor in source.
    const MappedFile stored(source->fd(), size, path);
    const PlainBuffer plain(size);
    const quint32 version = unscramble(stored.data(), plain.data(), size);
    return parse(plain.data(), size, version, source);
}

std::shared_ptr<const ContentSource> openContentSource(const QString &path)
{
    return openFileContents(path);
}

// Checks magic and version but not the checksum, so a container with a wrong checksum can still be
// looked at.
QByteArray plainOf(const QByteArray &stored)
{
    QByteArray plain(stored.size(), Qt::Uninitialized);
    unscramble(stored.constData(), plain.data(), stored.size());
    return plain;
}

// Scrambles the bytes as they are; the checksum at their end is not recomputed, so changed plain
// bytes need a new one first.
QByteArray storedOf(QByteArray plain)
{
    processBlocks(StreamScrambler::Direction::Scramble, plain.data(), plain.size());
    return plain;
}

} // namespace ContainerCodec
