#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

// Where contents kept out of memory are read back from: the container file they were
// loaded from, held open so that a later rewrite of the file cannot change what it reads.
class ContentSource
{
public:
    virtual ~ContentSource() = default;
    // The bytes at [offset, offset + size). Throws TuckloError when they cannot be read.
    virtual QByteArray read(qint64 offset, qint32 size) const = 0;
};

// TheContent of an item. A content typed or captured in this session is held in memory;
// one loaded from the container stays on the disk as UTF-8 and is read when it is asked
// for (preview, copy back, edit, a duplicate candidate), so that a large history does not
// hold every content twice in memory. Reads and copies like a QString.
class ItemContent
{
public:
    ItemContent() = default;
    ItemContent(const QString &text) : m_text(text) {}
    ItemContent(QString &&text) : m_text(std::move(text)) {}
    ItemContent(const char *utf8) : m_text(QString::fromUtf8(utf8)) {}

    // A content of `size` UTF-8 bytes at `offset` of a source; `hash` is utf8Hash() of them.
    static ItemContent kept(std::shared_ptr<const ContentSource> source, qint64 offset, qint32 size, size_t hash);

    // The text. A kept content that can no longer be read gives an empty text; the
    // failure is logged.
    QString toString() const;
    operator QString() const { return toString(); }
    // Like toString(), but a read failure throws TuckloError (for writers, which must not
    // store an empty text in its place).
    QString toStringOrThrow() const;
    // The UTF-8 form; raw bytes of a kept content are not decoded and encoded again.
    // Throws TuckloError when a kept content cannot be read.
    QByteArray toUtf8OrThrow() const;

    bool isEmpty() const { return !m_source && m_text.isEmpty(); }
    qsizetype size() const { return toString().size(); }
    // The size without reading from the disk: UTF-16 units in memory, UTF-8 bytes on disk.
    qsizetype approximateSize() const { return m_source ? m_size : m_text.size(); }
    bool isKept() const { return m_source != nullptr; }

    // The same stored text, without comparing it: copies of one another.
    bool sharesStorageWith(const ItemContent &other) const;
    // The hash of the UTF-8 form, the same for a kept content and its text in memory.
    size_t hash() const;
    static size_t utf8Hash(QByteArrayView utf8);

    friend bool operator==(const ItemContent &a, const ItemContent &b)
    {
        return a.sharesStorageWith(b) || a.toString() == b.toString();
    }
    friend bool operator==(const ItemContent &a, const QString &b) { return a.toString() == b; }
    friend bool operator==(const QString &a, const ItemContent &b) { return a == b.toString(); }
    friend bool operator==(const ItemContent &a, const char *b) { return a.toString() == QString::fromUtf8(b); }

private:
    // The hash of the UTF-8 form: given for a kept content; for a text in memory worked out
    // at the first look-up and kept, so that a large text is converted to UTF-8 once and not
    // at every change of the duplicate index (0: not known yet). Copies like a number.
    struct KnownHash
    {
        KnownHash(quint32 hash = 0) : value(hash) {}
        KnownHash(const KnownHash &other) : value(other.value.load(std::memory_order_relaxed)) {}
        KnownHash &operator=(const KnownHash &other)
        {
            value.store(other.value.load(std::memory_order_relaxed), std::memory_order_relaxed);
            return *this;
        }
        mutable std::atomic<quint32> value;
    };

    QByteArray readKept() const;
    quint32 keptHash() const { return m_hash.value.load(std::memory_order_relaxed); }

    QString m_text;
    std::shared_ptr<const ContentSource> m_source;
    qint64 m_offset = 0;
    qint32 m_size = 0;
    KnownHash m_hash;
};
