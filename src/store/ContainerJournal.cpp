/*
 * Keeps changes made since the last full container in an append-only file and replays them onto
 * the rows. The file is a chain of frames, each with its length, body and checksum: first a header
 * naming the generation and layout, then one frame per batch of changes. Decoding walks the chain
 * and tells an unfinished last frame from damage further up, and applyJournalOps() then brings the
 * rows up to date. ContainerJournal owns the descriptor and keeps m_size at the end of the last
 * batch known to be on disk, so a failed append can be cut off again.
 */
#include "ContainerJournal.h"

#include "RecordCodec.h"
#include "common/AtomicFile.h"
#include "common/Crypt.h"
#include "common/TuckloError.h"

#include <QFile>
#include <QSet>
#include <QtEndian>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace JournalCodec {

namespace {
constexpr char Magic[8] = {'T', 'K', 'L', 'O', 'J', 'R', 'N', 'L'};

[[noreturn]] void damaged(const QString &what)
{
    throw TuckloError(QStringLiteral("The item journal is damaged (%1).").arg(what));
}

quint32 crcOf(const QByteArray &bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// Adds 4 bytes of length before the body and 4 of checksum after it, so a body of 100 bytes makes
// a frame of 108. Each frame is scrambled on its own, as readFrame() starts a new stream for each.
QByteArray frame(const QByteArray &body)
{
    QByteArray plain;
    RecordCodec::PlainWriter out(plain);
    out.u32(quint32(body.size()));
    out.bytes(body.constData(), body.size());
    out.u32(crcOf(body));
    return scrambled(plain);
}

// Torn is what an append that was cut short can leave at the end of the file; Damaged means a
// wrong checksum with more bytes following.
enum class FrameResult { Complete, Torn, Damaged };

// Reads the frame at offset; body receives its unscrambled body.
FrameResult readFrame(const QByteArray &stored, qsizetype offset, QByteArray &body, qsizetype &end)
{
    const qsizetype remaining = stored.size() - offset;
    if (remaining < 4)
        return FrameResult::Torn;
    StreamScrambler scrambler(StreamScrambler::Direction::Unscramble);
    const auto *source = reinterpret_cast<const std::uint8_t *>(stored.constData() + offset);
    std::uint8_t lengthBytes[4];
    // The length is unscrambled alone to learn how much follows. The same scrambler then carries
    // on with the body and checksum, so the two calls must stay in this order.
    scrambler.process(source, lengthBytes, 4);
    // Held in 64 bits so that adding 8 to a length near the 32-bit limit cannot wrap round and
    // pass the test below.
    const quint64 length = qFromLittleEndian<quint32>(lengthBytes);
    if (length + 8 > quint64(remaining))
        return FrameResult::Torn;
    QByteArray rest(qsizetype(length) + 4, Qt::Uninitialized);
    scrambler.process(source + 4, reinterpret_cast<std::uint8_t *>(rest.data()), std::size_t(rest.size()));
    body = rest.left(qsizetype(length));
    end = offset + 8 + qsizetype(length);
    // A bad checksum in the very last frame counts as torn, since its length may have reached the
    // disk without all of its body.
    if (qFromLittleEndian<quint32>(rest.constData() + length) != crcOf(body))
        return end == stored.size() ? FrameResult::Torn : FrameResult::Damaged;
    return FrameResult::Complete;
}

QVector<JournalOp> readBatch(const QByteArray &body, const RecordCodec::Mapping &mapping, quint32 version)
{
    RecordCodec::PlainReader in(body.constData(), body.size());
    const quint32 count = in.u32();
    // The smallest change: a kind and an empty row's mask (version 2), a deletion (version 1).
    if (count > quint64(in.remaining() / (version == 1 ? 9 : 2)))
        damaged(QStringLiteral("more changes than bytes"));
    QVector<JournalOp> ops;
    ops.reserve(count);
    // A new reader for each batch, matching the new writer in encodeBatch(), so a batch can be
    // read without the ones before it.
    RecordCodec::CompactRowReader compact(mapping, false);
    for (quint32 i = 0; i < count; ++i) {
        JournalOp op;
        const quint8 kind = in.u8();
        if (kind == quint8(JournalOp::Kind::Put)) {
            // op.kind is left at its default here, which therefore has to be Put.
            op.record = version == 1 ? RecordCodec::readRow(in, mapping) : compact.read(in);
        } else if (kind == quint8(JournalOp::Kind::Delete)) {
            op.kind = JournalOp::Kind::Delete;
            op.record.id = in.i64();
        } else {
            damaged(QStringLiteral("unknown change"));
        }
        ops.append(std::move(op));
    }
    if (in.remaining() != 0)
        damaged(QStringLiteral("unexpected bytes in a batch"));
    return ops;
}
} // namespace

// The layout is stored with the journal so that decode() can read the batches by the fields they
// were written with.
QByteArray encodeHeader(quint64 generation, const QList<FieldDef> &layout)
{
    QByteArray body;
    RecordCodec::PlainWriter out(body);
    out.bytes(Magic, sizeof Magic);
    out.u32(FormatVersion);
    out.u64(generation);
    RecordCodec::writeLayout(out, layout);
    return frame(body);
}

// The layout must be the one given to encodeHeader() for the same file, because batches do not
// repeat it.
QByteArray encodeBatch(const QVector<JournalOp> &ops, const QList<FieldDef> &layout)
{
    const RecordCodec::Mapping mapping = RecordCodec::mappingFor(layout);
    RecordCodec::CompactRowWriter writer(mapping, false);
    QByteArray body;
    RecordCodec::PlainWriter out(body);
    out.u32(quint32(ops.size()));
    for (const JournalOp &op : ops) {
        out.u8(quint8(op.kind));
        if (op.kind == JournalOp::Kind::Put)
            writer.write(out, op.record);
        else
            out.i64(op.record.id);
    }
    return frame(body);
}

Contents decode(const QByteArray &stored)
{
    QByteArray body;
    qsizetype end = 0;
    // Without a whole header nothing after it can be interpreted, so even a torn one is an error
    // here.
    if (readFrame(stored, 0, body, end) != FrameResult::Complete)
        damaged(QStringLiteral("unreadable header"));
    RecordCodec::PlainReader header(body.constData(), body.size());
    if (std::memcmp(header.take(sizeof Magic), Magic, sizeof Magic) != 0)
        damaged(QStringLiteral("not a journal"));
    Contents contents;
    contents.version = header.u32();
    if (contents.version != FormatVersion && contents.version != 1)
        damaged(QStringLiteral("unknown format version"));
    contents.generation = header.u64();
    const RecordCodec::Mapping mapping = RecordCodec::mappingFor(RecordCodec::readLayout(header));

    // Moves forward only past complete frames. With a header of 60 bytes, a batch of 100 and 30
    // bytes of a cut-off batch, it ends at 160 with tornTail set, which is the length to give
    // openExisting().
    contents.validLength = end;
    while (contents.validLength < stored.size()) {
        const FrameResult result = readFrame(stored, contents.validLength, body, end);
        if (result == FrameResult::Torn) {
            contents.tornTail = true;
            break;
        }
        if (result == FrameResult::Damaged)
            damaged(QStringLiteral("a damaged batch before the last"));
        contents.ops += readBatch(body, mapping, contents.version);
        contents.validLength = end;
    }
    return contents;
}

} // namespace JournalCodec

// Expects rows in ascending order of ID and keeps them so. For rows 1, 2, 3 and nextId 4, the
// changes Delete 2, Put 5, Put 2 give rows 1, 2 (new), 3, 5 and nextId 6.
void applyJournalOps(QVector<ItemRecord> &rows, qint64 &nextId, const QVector<JournalOp> &ops)
{
    // Deleted rows stay in place until the end, so that a run of deletions costs one pass.
    QSet<qint64> deleted;
    const auto positionOf = [&rows](qint64 id) {
        return std::lower_bound(rows.begin(), rows.end(), id,
                                [](const ItemRecord &row, qint64 key) { return row.id < key; });
    };
    for (const JournalOp &op : ops) {
        const qint64 id = op.record.id;
        const auto it = positionOf(id);
        const bool present = it != rows.end() && it->id == id;
        if (op.kind == JournalOp::Kind::Delete) {
            // Deleting an ID that is not there is no error.
            if (present)
                deleted.insert(id);
            continue;
        }
        if (id <= 0)
            continue;
        // A Put after a Delete of the same ID brings the row back, so the mark must go or the
        // final pass would remove the new record.
        deleted.remove(id);
        if (present)
            *it = op.record;
        else
            rows.insert(it, op.record);
        // The counter is raised but not lowered, so deleting the highest row does not free its ID.
        nextId = std::max(nextId, id + 1);
    }
    if (!deleted.isEmpty())
        rows.removeIf([&deleted](const ItemRecord &row) { return deleted.contains(row.id); });
}

ContainerJournal::~ContainerJournal()
{
    close();
}

// Writes a journal holding just the header through an atomic file writer, then opens it for
// appending. On failure no journal is open and m_error holds the reason.
bool ContainerJournal::create(const QString &path, quint64 generation)
{
    close();
    const QByteArray header = JournalCodec::encodeHeader(generation);
    AtomicFileWriter writer(path);
    if (!writer.open() || !writer.write(header) || !writer.commit()) {
        m_error = writer.errorString();
        return false;
    }
    return openExisting(path, header.size());
}

bool ContainerJournal::openExisting(const QString &path, qint64 validLength)
{
    close();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return failed();
    // Cuts off whatever follows the last complete batch, places the write position there and
    // syncs, so that the cut is on disk before new batches are appended.
    if (::ftruncate(fd, validLength) != 0 || ::lseek(fd, validLength, SEEK_SET) != validLength
        || ::fdatasync(fd) != 0) {
        // Called before close(), which could overwrite errno.
        failed();
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = validLength;
    m_error.clear();
    return true;
}

bool ContainerJournal::append(const QByteArray &frame)
{
    // Covers a journal that was not opened, or that was closed after a failed clean-up below.
    if (m_fd < 0)
        return false;
    const char *data = frame.constData();
    qsizetype left = frame.size();
    // write() may take fewer bytes than asked for or be interrupted by a signal; the loop goes on
    // from where it stopped.
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        left -= written;
    }
    // m_size grows only once the batch has been synced, so it marks the point to return to if a
    // later append fails.
    if (left == 0 && ::fdatasync(m_fd) == 0) {
        m_size += frame.size();
        m_error.clear();
        return true;
    }
    // Records the error before the calls below can change errno. If the file cannot be cut back,
    // it is closed, and further appends return false.
    failed();
    // Leave no half batch behind for the next append to follow.
    if (::ftruncate(m_fd, m_size) != 0 || ::lseek(m_fd, m_size, SEEK_SET) != m_size)
        close();
    return false;
}

// Turns the current errno into m_error, so it must come directly after the failing call. The
// result is always false, which lets callers return it as their own.
bool ContainerJournal::failed()
{
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// May be called repeatedly. m_error is kept, so the reason for a failure can still be read after
// closing.
void ContainerJournal::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}
