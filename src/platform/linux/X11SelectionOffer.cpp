/*
 * Turns the clipboard owner's target list into MIME formats and fetches a format's bytes only when
 * they are asked for. The constructor sorts the targets into two tables: types that are read as
 * they are, and text targets in order of preference. A request then goes through retrieveData(),
 * which answers from its cache or calls readText() or readTarget(); both pass the same bound to
 * the reader. The reader is held by reference, so it must outlive the offer.
 */
#include "X11SelectionOffer.h"

#include "common/Logging.h"

namespace {

const QString PlainText = QStringLiteral("text/plain");
const QString PlainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");

// Text targets, best first, and whether their bytes are Latin-1.
struct TextTarget
{
    const char *name;
    bool latin1;
};
constexpr TextTarget TextTargets[] = {
    {"text/plain;charset=utf-8", false},
    {"UTF8_STRING", false},
    {"text/plain", false},
    {"STRING", true},
    {"TEXT", false},
};

bool isLatin1Target(const QByteArray &name)
{
    for (const TextTarget &target : TextTargets) {
        if (name == target.name)
            return target.latin1;
    }
    return false;
}

// The end of a text cut inside a character is dropped.
QByteArray withoutBrokenLastCharacter(QByteArray utf8)
{
    // Steps back over up to three continuation bytes (10xxxxxx), so that start - 1 is the index of
    // the last lead byte. For E2 82, two bytes of a three-byte character, start goes from 2 to 1;
    // the lead E2 needs 3 bytes, 2 are there, and the text is truncated to 0.
    qsizetype start = utf8.size();
    while (start > 0 && (uchar(utf8[start - 1]) & 0xC0) == 0x80 && utf8.size() - start < 3)
        --start;
    if (start > 0) {
        const uchar lead = uchar(utf8[start - 1]);
        const qsizetype needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (utf8.size() - (start - 1) < needed)
            utf8.truncate(start - 1);
    }
    return utf8;
}

} // namespace

X11SelectionOffer::X11SelectionOffer(X11SelectionReader &reader, const QList<xcb_atom_t> &targets, qint64 maxBytes)
    : m_reader(reader), m_maxBytes(maxBytes)
{
    QHash<QByteArray, xcb_atom_t> offered;
    for (const xcb_atom_t target : targets) {
        const QByteArray name = reader.atomName(target);
        offered.insert(name, target);
        // MIME types, and the hint of password managers; the X names of text are text/plain.
        if (name.contains('/') || name == "x-kde-passwordManagerHint") {
            const QString type = QString::fromLatin1(name);
            if (!m_formats.contains(type))
                m_formats.append(type);
            m_targetOfType.insert(type, target);
        }
    }
    // Walks TextTargets and not the owner's list, so the order of preference holds whatever order
    // the owner gave.
    for (const TextTarget &text : TextTargets) {
        if (const auto found = offered.constFind(text.name); found != offered.cend())
            m_textTargets.append(*found);
    }
    // An owner that offers just UTF8_STRING has no MIME type for its text, so text/plain is added
    // in front.
    if (!m_textTargets.isEmpty() && !m_formats.contains(PlainText))
        m_formats.prepend(PlainText);
}

QStringList X11SelectionOffer::formats() const
{
    return m_formats;
}

QVariant X11SelectionOffer::retrieveData(const QString &mimeType, QMetaType) const
{
    if (const auto known = m_read.constFind(mimeType); known != m_read.cend())
        return *known;
    QByteArray bytes;
    if (mimeType == PlainText || mimeType == PlainTextUtf8)
        bytes = readText();
    else if (const auto target = m_targetOfType.constFind(mimeType); target != m_targetOfType.cend())
        bytes = readTarget(*target);
    else
        return {};
    // Empty answers are kept too: a target that was refused or timed out is not asked for again
    // through this offer.
    m_read.insert(mimeType, bytes);
    return bytes;
}

QByteArray X11SelectionOffer::readText() const
{
    for (const xcb_atom_t target : m_textTargets) {
        const X11SelectionReader::Transfer transfer = m_reader.read(target, m_maxBytes);
        if (transfer.status != X11SelectionReader::Status::Read && transfer.status != X11SelectionReader::Status::Cut)
            continue;
        // The bound counts the bytes as read. Latin-1 text may grow to twice that size here, since
        // each character from 0x80 up takes two bytes in UTF-8.
        QByteArray utf8 =
            isLatin1Target(m_reader.atomName(target)) ? QString::fromLatin1(transfer.bytes).toUtf8() : transfer.bytes;
        if (transfer.status == X11SelectionReader::Status::Cut) {
            m_textCut = true;
            qCWarning(lcPlatform) << "The clipboard's text is longer than" << m_maxBytes
                                  << "bytes; its first part is read.";
            utf8 = withoutBrokenLastCharacter(utf8);
        }
        return utf8;
    }
    return {};
}

QByteArray X11SelectionOffer::readTarget(xcb_atom_t target) const
{
    const X11SelectionReader::Transfer transfer = m_reader.read(target, m_maxBytes);
    if (transfer.status == X11SelectionReader::Status::Cut)
        qCWarning(lcPlatform) << "A clipboard type longer than" << m_maxBytes << "bytes is passed over.";
    return transfer.status == X11SelectionReader::Status::Read ? transfer.bytes : QByteArray();
}
