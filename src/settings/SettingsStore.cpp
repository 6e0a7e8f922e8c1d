/*
 * Holds INI text in memory as ordered sections of ordered lines, with indexes from case-folded
 * names to positions in those lists. Loading fills the lists line by line, reads look a line up
 * through the indexes and convert its text, and dumping walks the lists, so order and lines
 * without "=" survive a round trip. Typed reads and writes all come down to the text of one line,
 * and every write passes through writeString, which checks names and value first. Sealed secrets
 * lie in a separate map beside the lines; loading clears it and writing a setting drops its entry.
 */
#include "SettingsStore.h"

#include "common/CommaText.h"
#include "common/TuckloError.h"

#include <algorithm>
#include <limits>

namespace {

constexpr QChar Equals = u'=';

// Blanks in the INI text are every character up to U+0020, control characters included.
QString trimmedOfBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// Gives -1 for anything that is no digit in this base: "a" has the value 10, which passes in base
// 16 but not in base 10. The starting 99 is above every base used here, so other characters fail
// the same test.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = 99;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

// Decimal, or hexadecimal behind "0x", "0X" or "$", with an optional sign. Nothing when
// the text has another form or the number lies outside the 32-bit signed range.
std::optional<qint32> parseInteger(QStringView text)
{
    // The sign comes before the base prefix: "-$10" gives -16, while "$-10" is refused because "-"
    // is no digit.
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    } else if (text.startsWith(u'$')) {
        base = 16;
        text = text.mid(1);
    }
    // A sign or prefix with no digits behind it, such as "-", "$" or "0x", is no number.
    if (text.isEmpty())
        return std::nullopt;
    // One more than the largest qint32, 2147483648, so that the magnitude of the smallest value,
    // -2147483648, still gets through the loop.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 magnitude = 0;
    for (const QChar c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the magnitude before a step is at most 2147483648 and the
        // multiplication cannot overflow 64 bits, however long the text is.
        if (magnitude > limit)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    // Refuses +2147483648, which the loop lets pass. No lower check is needed, since a negated
    // magnitude is never below -2147483648.
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Control characters (C0, DEL, C1) and the Unicode line and paragraph separators.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Returns a phrase that completes writeString's error message, or nothing when the name is fit.
// The refused characters are those that give a line its structure: a key "a=b" would be read back
// as key "a" with "b" at the front of its value.
std::optional<QString> nameRefusal(const QString &name, const QString &what)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("the %1 is empty").arg(what);
    for (const QChar c : name) {
        if (isControl(c))
            return QStringLiteral("the %1 holds a line break or another control character").arg(what);
        if (c == u'=' || c == u'[' || c == u']')
            return QStringLiteral("the %1 holds \"%2\"").arg(what, c);
    }
    return std::nullopt;
}

// The line break keeps the two parts apart: names that entryRefusal accepts hold none, so the
// pairs "ab", "c" and "a", "bc" get different keys.
QString sealedSecretKey(const QString &section, const QString &key)
{
    return section.toCaseFolded() + u'\n' + key.toCaseFolded();
}

} // namespace

std::optional<QString> SettingsStore::entryRefusal(const QString &section, const QString &key, const QString &value)
{
    if (auto refusal = nameRefusal(section, QStringLiteral("section name")))
        return refusal;
    if (auto refusal = nameRefusal(key, QStringLiteral("key")))
        return refusal;
    // Trimmed first because replaceContents trims a line before it looks for ";": a key "  ;x"
    // would otherwise vanish on the next load.
    if (key.trimmed().startsWith(u';'))
        return QStringLiteral("the key starts with \";\", which marks a comment");
    // A break would split the entry into two lines in the file. Other control characters, tabs for
    // instance, are let through in values.
    if (std::any_of(value.begin(), value.end(), isLineBreak))
        return QStringLiteral("the value holds a line break");
    return std::nullopt;
}

// Every index insertion and look-up must use this form, otherwise "Email" and "EMAIL" would become
// two sections.
QString SettingsStore::folded(const QString &name)
{
    return name.toCaseFolded();
}

// Null when the section or the key is missing. Lines without "=" are not in keyIndex and so are
// never found. The pointer leads into the store's own lists, so use it before anything is added to
// them.
const SettingsStore::Line *SettingsStore::findEntry(const QString &section, const QString &key) const
{
    const auto sectionAt = m_sectionIndex.constFind(folded(section));
    if (sectionAt == m_sectionIndex.cend())
        return nullptr;
    const Section &found = m_sections[*sectionAt];
    const auto lineAt = found.keyIndex.constFind(folded(key));
    return lineAt == found.keyIndex.cend() ? nullptr : &found.lines[*lineAt];
}

// Finds the section in any letter case, or appends it; an existing one keeps its first spelling.
// Appending can move the other sections in memory, so references from earlier calls must not be
// used after this one.
SettingsStore::Section &SettingsStore::sectionForWriting(const QString &name)
{
    const QString foldedName = folded(name);
    const auto at = m_sectionIndex.constFind(foldedName);
    if (at != m_sectionIndex.cend())
        return m_sections[*at];
    // The size before the append is the position the new section is about to take, so this has to
    // come first.
    m_sectionIndex.insert(foldedName, m_sections.size());
    m_sections.append(Section{name, {}, {}});
    return m_sections.last();
}

void SettingsStore::appendEntry(Section &section, const QString &key, const QString &value)
{
    // A key that appears twice answers with its first line, as look-ups always did.
    const QString foldedKey = folded(key);
    // Only the first line of a key is indexed, at the position it is about to take. With "Port=25"
    // and then "port=587" both lines are kept, but reads give 25.
    if (!section.keyIndex.contains(foldedKey))
        section.keyIndex.insert(foldedKey, section.lines.size());
    section.lines.append(Line{key, value, true});
}

QString SettingsStore::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Line *line = findEntry(section, key);
    return line ? line->value : defaultValue;
}

// Text that parseInteger refuses gives the default, just as a missing key does.
qint32 SettingsStore::readInteger(const QString &section, const QString &key, qint32 defaultValue) const
{
    const Line *line = findEntry(section, key);
    if (!line)
        return defaultValue;
    return parseInteger(line->value).value_or(defaultValue);
}

// Goes through the integer form: any number but 0 is true, and a word such as "true" is no number,
// so it gives the default.
bool SettingsStore::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void SettingsStore::writeString(const QString &section, const QString &key, const QString &value)
{
    // Checked before anything changes, so a refused write leaves the store as it was.
    if (const auto refusal = entryRefusal(section, key, value))
        throw TuckloError(QStringLiteral("The setting cannot be written: %1.").arg(*refusal));
    // The new value takes the place of the secret held sealed; were the entry kept, saving would
    // put the old sealed text back in the file.
    m_sealedSecrets.remove(sealedSecretKey(section, key));
    Section &target = sectionForWriting(section);
    const auto at = target.keyIndex.constFind(folded(key));
    if (at == target.keyIndex.cend()) {
        appendEntry(target, key, value);
        return;
    }
    // The entry stays where it is in the section but takes the spelling of the key just written.
    // Later duplicates of the key are left untouched.
    Line &line = target.lines[*at];
    line.key = key;
    line.value = value;
}

void SettingsStore::writeInteger(const QString &section, const QString &key, qint32 value)
{
    writeString(section, key, QString::number(value));
}

void SettingsStore::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool SettingsStore::read(const BoolSetting &setting) const
{
    return readBool(setting.section, setting.key, setting.defaultValue);
}

qint32 SettingsStore::read(const IntegerSetting &setting) const
{
    return readInteger(setting.section, setting.key, setting.defaultValue);
}

QString SettingsStore::read(const StringSetting &setting) const
{
    return readString(setting.section, setting.key, setting.defaultValue);
}

QStringList SettingsStore::read(const ListSetting &setting) const
{
    return CommaText::split(readString(setting.section, setting.key, QString()));
}

QStringList SettingsStore::read(const TickedSetting &setting) const
{
    return TickedCaptions::tickedItems(readString(setting.section, setting.key, QString()));
}

qint32 SettingsStore::read(const CallerIntegerSetting &setting, qint32 defaultValue) const
{
    return readInteger(setting.section, setting.key, defaultValue);
}

QString SettingsStore::read(const CallerStringSetting &setting, const QString &defaultValue) const
{
    return readString(setting.section, setting.key, defaultValue);
}

QStringList SettingsStore::read(const CallerListSetting &setting, const QStringList &defaultValue) const
{
    // Looks for the line itself because an empty value counts as present: the default is for a
    // missing key only.
    const Line *line = findEntry(setting.section, setting.key);
    return line ? CommaText::split(line->value) : defaultValue;
}

void SettingsStore::write(const BoolSetting &setting, bool value)
{
    writeBool(setting.section, setting.key, value);
}

void SettingsStore::write(const IntegerSetting &setting, qint32 value)
{
    writeInteger(setting.section, setting.key, value);
}

void SettingsStore::write(const StringSetting &setting, const QString &value)
{
    writeString(setting.section, setting.key, value);
}

void SettingsStore::write(const ListSetting &setting, const QStringList &items)
{
    writeString(setting.section, setting.key, CommaText::join(items));
}

void SettingsStore::write(const TickedSetting &setting, const QStringList &tickedItems)
{
    writeString(setting.section, setting.key, TickedCaptions::text(tickedItems));
}

void SettingsStore::write(const CallerIntegerSetting &setting, qint32 value)
{
    writeInteger(setting.section, setting.key, value);
}

void SettingsStore::write(const CallerStringSetting &setting, const QString &value)
{
    writeString(setting.section, setting.key, value);
}

void SettingsStore::write(const CallerListSetting &setting, const QStringList &items)
{
    writeString(setting.section, setting.key, CommaText::join(items));
}

// Comments and blank lines are dropped here and so do not come back from dumpContents. All earlier
// contents go, sealed secrets included, so holdSealedSecret has to come after loading.
void SettingsStore::replaceContents(const QStringList &lines)
{
    m_sections.clear();
    m_sectionIndex.clear();
    m_sealedSecrets.clear();
    // Points into m_sections, which can move when a section is added. That happens only at a
    // header, where the pointer is set anew from the result.
    Section *current = nullptr;
    for (const QString &rawLine : lines) {
        const QString line = trimmedOfBlanks(rawLine);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']')) {
            // A repeated header continues the section of that name rather than hiding
            // its lines behind the first one.
            current = &sectionForWriting(trimmedOfBlanks(line.mid(1, line.size() - 2)));
            continue;
        }
        if (!current)
            continue; // lines before the first section header are dropped
        // The first "=" divides the line, so "Name=a=b" gives the value "a=b". Blanks around it
        // are trimmed: "Port = 25" is later dumped as "Port=25".
        const qsizetype equals = line.indexOf(Equals);
        // A line without "=" is kept whole in the value field and left out of keyIndex, so that it
        // is written back in its place but never answers a look-up.
        if (equals < 0)
            current->lines.append(Line{QString(), line, false});
        else
            appendEntry(*current, trimmedOfBlanks(line.left(equals)), trimmedOfBlanks(line.mid(equals + 1)));
    }
}

// Gives the lines in the form replaceContents takes, duplicates included, with an empty line after
// each section. Secrets appear as the store holds them; protecting them is left to the caller.
QStringList SettingsStore::dumpContents() const
{
    QStringList result;
    for (const Section &section : m_sections) {
        result << u'[' + section.name + u']';
        for (const Line &line : section.lines)
            result << (line.isEntry ? line.key + Equals + line.value : line.value);
        result << QString();
    }
    return result;
}

QStringList SettingsStore::sectionNames() const
{
    QStringList names;
    names.reserve(m_sections.size());
    for (const Section &section : m_sections)
        names << section.name;
    return names;
}

// Lists duplicates of a key too, in line order, whereas readString answers with the first only. An
// unknown section gives an empty list.
QList<QPair<QString, QString>> SettingsStore::entries(const QString &section) const
{
    QList<QPair<QString, QString>> result;
    const auto at = m_sectionIndex.constFind(folded(section));
    if (at == m_sectionIndex.cend())
        return result;
    for (const Line &line : m_sections[*at].lines) {
        if (line.isEntry)
            result.append({line.key, line.value});
    }
    return result;
}

// Gives the key as it is spelled in the store, which can differ in letter case from the one asked
// for.
std::optional<QString> SettingsStore::storedKey(const QString &section, const QString &key) const
{
    const Line *line = findEntry(section, key);
    return line ? std::optional<QString>(line->key) : std::nullopt;
}

// Leaves the readable entry alone and replaces a sealed text already held for it. Since
// writeString drops the sealed text, call this after writing the setting, not before.
void SettingsStore::holdSealedSecret(const QString &section, const QString &key, const QString &sealed)
{
    m_sealedSecrets.insert(sealedSecretKey(section, key), sealed);
}

std::optional<QString> SettingsStore::sealedSecret(const QString &section, const QString &key) const
{
    const auto at = m_sealedSecrets.constFind(sealedSecretKey(section, key));
    return at == m_sealedSecrets.cend() ? std::nullopt : std::optional<QString>(*at);
}
