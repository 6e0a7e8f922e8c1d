#include "ItemContent.h"

#include "common/Logging.h"
#include "common/TuckloError.h"

#include <QHash>

ItemContent ItemContent::kept(std::shared_ptr<const ContentSource> source, qint64 offset, qint32 size, size_t hash)
{
    ItemContent content;
    content.m_source = std::move(source);
    content.m_offset = offset;
    content.m_size = size;
    content.m_hash = KnownHash(quint32(hash));
    return content;
}

QString ItemContent::toString() const
{
    if (!m_source)
        return m_text;
    try {
        return toStringOrThrow();
    } catch (const TuckloError &failure) {
        qCWarning(lcStore).noquote() << "Cannot read an item's content back from the container:" << failure.message();
        return {};
    }
}

QString ItemContent::toStringOrThrow() const
{
    return m_source ? QString::fromUtf8(readKept()) : m_text;
}

QByteArray ItemContent::toUtf8OrThrow() const
{
    return m_source ? readKept() : m_text.toUtf8();
}

QByteArray ItemContent::readKept() const
{
    QByteArray bytes = m_source->read(m_offset, m_size);
    // The program only ever replaces the file as a whole; other bytes here mean another
    // program wrote into it, and they are not this item's content.
    if (quint32(utf8Hash(bytes)) != keptHash())
        throw TuckloError(QStringLiteral("The item container was changed by another program."));
    return bytes;
}

bool ItemContent::sharesStorageWith(const ItemContent &other) const
{
    if (m_source || other.m_source)
        return m_source == other.m_source && m_offset == other.m_offset && m_size == other.m_size;
    return m_text.isSharedWith(other.m_text) || (m_text.isEmpty() && other.m_text.isEmpty());
}

size_t ItemContent::hash() const
{
    quint32 known = keptHash();
    if (m_source || known != 0)
        return known;
    known = quint32(utf8Hash(m_text.toUtf8()));
    m_hash.value.store(known, std::memory_order_relaxed);
    return known;
}

size_t ItemContent::utf8Hash(QByteArrayView utf8)
{
    // Kept to 32 bits, as a kept content stores it; the table compares candidates anyway.
    return size_t(quint32(qHash(utf8)));
}
