#pragma once

#include "ItemRecord.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// One change of the item table as the journal keeps it.
struct JournalOp
{
    enum class Kind : quint8 { Put = 1, Delete = 2 };
    Kind kind = Kind::Put;
    ItemRecord record; // the whole row for Put; only the ID counts for Delete

    friend bool operator==(const JournalOp &, const JournalOp &) = default;
};

// "ClipboardContainer.journal": a sequence of frames, each scrambled on its own from the
// key's starting state so that one can be appended without reading the others:
//   u32 body length, body, u32 CRC-32 of the body
// The first frame's body is the header: "TKLOJRNL", u32 version, u64 generation (that of
// the container it extends), field layout. Every further body is one batch of changes:
// u32 count, then per change u8 kind and either a row in the header's layout (Put) or an
// i64 ID (Delete). A batch is applied whole or not at all. Rows are in the compact form
// without dictionaries (RecordCodec::CompactRowWriter), each batch on its own; version 1,
// still read, had them field by field at fixed widths.
namespace JournalCodec {

constexpr quint32 FormatVersion = 2;

QByteArray encodeHeader(quint64 generation, const QList<FieldDef> &layout = itemTableFields());
QByteArray encodeBatch(const QVector<JournalOp> &ops, const QList<FieldDef> &layout = itemTableFields());

struct Contents
{
    quint32 version = FormatVersion;
    quint64 generation = 0;
    QVector<JournalOp> ops; // of every complete batch, in order
    qint64 validLength = 0; // bytes up to the end of the last complete batch
    bool tornTail = false;  // an incomplete last batch (a write cut short) follows
};

// Throws TuckloError when the header is unreadable or a batch before the last is damaged;
// an incomplete or damaged last batch only sets tornTail.
Contents decode(const QByteArray &stored);

} // namespace JournalCodec

// Replays changes on rows kept in ascending ID order; the ID counter never goes back.
void applyJournalOps(QVector<ItemRecord> &rows, qint64 &nextId, const QVector<JournalOp> &ops);

// The writer's open journal file: each append reaches the disk (fdatasync) before it returns.
class ContainerJournal
{
public:
    ContainerJournal() = default;
    ~ContainerJournal();
    ContainerJournal(const ContainerJournal &) = delete;
    ContainerJournal &operator=(const ContainerJournal &) = delete;

    // Replaces the file at path, atomically, by a journal holding only a header.
    bool create(const QString &path, quint64 generation);
    // Opens an existing journal, first cutting it to validLength (drops a torn tail).
    bool openExisting(const QString &path, qint64 validLength);
    // Writes the bytes and syncs them. On failure the file is cut back to its former length.
    bool append(const QByteArray &frame);
    void close();

    bool isOpen() const { return m_fd >= 0; }
    qint64 size() const { return m_size; }
    // The system's reason for the last failure; empty after a success.
    QString errorString() const { return m_error; }

private:
    bool failed();

    int m_fd = -1;
    qint64 m_size = 0;
    QString m_error;
};
