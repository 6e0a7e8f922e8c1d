#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// The texts of one ".clf" translation file: the entries of its section "Strings", English
// text = translated text. Section and keys are matched without regard to letter case and
// blanks around keys and values are dropped; a value in one pair of double or single quotes
// loses them, and at most MaximumValueLength characters of a value are kept. Other sections
// and lines without "=" are ignored; of two entries with the same key the first counts.
//
// The bytes are UTF-16 little-endian behind FF FE; like the settings file, big-endian
// behind FE FF and UTF-8 behind EF BB BF are read too, and bytes without a mark are
// Windows-1252 text.
class TranslationTable
{
public:
    static constexpr qsizetype MaximumValueLength = 2047;

    static TranslationTable fromBytes(const QByteArray &bytes);

    // The translation of an English text, or nothing when the file has none.
    std::optional<QString> find(const QString &english) const;
    qsizetype size() const { return m_texts.size(); }

private:
    QHash<QString, QString> m_texts; // folded key -> value
};

// The translation files read so far, each kept until the file on disk changes: a look-up
// costs one status query of the file, and a file replaced (another size, modification time
// or file) is read again at the next look-up.
class TranslationFileCache
{
public:
    // The table of the file at path, or nullptr when it cannot be read.
    static std::shared_ptr<const TranslationTable> table(const QString &path);

    // How often a file was read from disk since the program started.
    static quint64 readsFromDisk();
};
