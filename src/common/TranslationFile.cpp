/*
 * Turns the bytes of a translation file into a table with case-folded keys and keeps the finished
 * tables by path. A look-up takes the file's signature first; then, under one lock, it either
 * hands back the cached table or reads, decodes and parses the file again. Tables are shared as
 * pointers to const, so a caller can go on using one after the cache has replaced or dropped it.
 */
#include "TranslationFile.h"

#include "Logging.h"
#include "Windows1252.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>

#include <atomic>
#include <sys/stat.h>

namespace {

// Atomic because readsFromDisk() reads it without taking g_cacheLock.
std::atomic<quint64> g_readsFromDisk{0};

QString decodedText(const QByteArray &bytes)
{
    const auto startsWith = [&](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < qsizetype(mark.size()))
            return false;
        qsizetype at = 0;
        for (const unsigned char byte : mark) {
            if (static_cast<unsigned char>(bytes[at++]) != byte)
                return false;
        }
        return true;
    };
    if (startsWith({0xFF, 0xFE}))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (startsWith({0xFE, 0xFF}))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return QString::fromUtf8(bytes.mid(3));
    return decodeWindows1252(bytes);
}

// Only one matching pair goes: ""a"" becomes "a" with its inner quotes kept. A lone quote
// character, or two different ones at the ends, stays as it is.
QString withoutOnePairOfQuotes(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

TranslationTable TranslationTable::fromBytes(const QByteArray &bytes)
{
    TranslationTable table;
    const QString text = decodedText(bytes);
    bool inStrings = false;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
            ++lineEnd;
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart).trimmed();
        // CR LF counts as one line break; a CR or LF alone ends a line too.
        if (lineEnd < text.size() && text[lineEnd] == u'\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == u'\n')
            ++lineEnd;
        lineStart = lineEnd + 1;

        // Tested before the search for "=", so a key can't begin with "[". A heading without its
        // "]" still names a section.
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QStringView name = close < 0 ? line.mid(1) : line.mid(1, close - 1);
            inStrings = name.trimmed().compare(u"Strings", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inStrings)
            continue;
        // The first "=" splits the line: "a=b=c" gives the key "a" and the value "b=c".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        // Must fold the same way as find(), or entries could not be found.
        const QString key = line.left(equals).trimmed().toString().toCaseFolded();
        if (table.m_texts.contains(key))
            continue;
        // Blanks go before the quotes do, so blanks inside quotes survive, and the length limit
        // counts the text without its quotes.
        QString value = withoutOnePairOfQuotes(line.mid(equals + 1).trimmed().toString());
        value.truncate(MaximumValueLength);
        table.m_texts.insert(key, value);
    }
    return table;
}

std::optional<QString> TranslationTable::find(const QString &english) const
{
    const auto found = m_texts.constFind(english.toCaseFolded());
    if (found == m_texts.cend())
        return std::nullopt;
    return *found;
}

namespace {

// What tells one version of a file from the next without reading it.
struct FileSignature
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modifiedNs = 0;

    bool operator==(const FileSignature &) const = default;
};

std::optional<FileSignature> signatureOf(const QString &path)
{
    struct stat status;
    // A directory or a device counts as no file, just like a path that doesn't exist.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileSignature{status.st_dev, status.st_ino, status.st_size,
                         qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

struct CachedFile
{
    FileSignature signature;
    std::shared_ptr<const TranslationTable> table;
};

// Guards g_cache. It stays locked while a file is read, so two threads asking at once don't both
// read it.
QMutex g_cacheLock;
QHash<QString, CachedFile> g_cache;

} // namespace

std::shared_ptr<const TranslationTable> TranslationFileCache::table(const QString &path)
{
    // Taken before the read: if the file changes in between, the older signature is stored with
    // the table and the next look-up reads the file again.
    const std::optional<FileSignature> signature = signatureOf(path);
    QMutexLocker locker(&g_cacheLock);
    if (!signature) {
        g_cache.remove(path);
        return nullptr;
    }
    const auto cached = g_cache.constFind(path);
    if (cached != g_cache.cend() && cached->signature == *signature)
        return cached->table;

    QFile file(path);
    // A failure leaves no entry behind, so the next look-up tries to open the file again.
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCommon) << "A translation file could not be read:" << file.errorString();
        g_cache.remove(path);
        return nullptr;
    }
    ++g_readsFromDisk;
    auto table = std::make_shared<const TranslationTable>(TranslationTable::fromBytes(file.readAll()));
    g_cache.insert(path, CachedFile{*signature, table});
    return table;
}

quint64 TranslationFileCache::readsFromDisk()
{
    return g_readsFromDisk.load();
}
