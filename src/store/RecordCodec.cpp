/*
 * Turns item records into bytes and back in two forms. The plain form writes every field of a
 * layout in turn, as fixed-width numbers or texts behind their length. The compact form writes a
 * bit mask of the fields that hold something, then short numbers, references to earlier texts and
 * differences to earlier rows. Both follow a Mapping from mappingFor, which joins stored fields to
 * table columns, so a layout unlike the table can still be read. Compact writer and reader carry
 * state between rows and must see the same rows in the same order.
 */
#include "RecordCodec.h"

#include "TextArena.h"
#include "common/TuckloError.h"

#include <QHash>
#include <QVarLengthArray>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace RecordCodec {

namespace {
// The top bit of a text's length in the plain form; the lower 31 bits are left for the byte count.
constexpr quint32 RawUtf16Flag = 0x80000000u;
constexpr quint32 MaxFields = 1024;
// readLayout compares this with the length of the name in UTF-16 units, after decoding.
constexpr quint32 MaxNameBytes = 1024;

// Marked as not returning, so that functions with a result may end in this call.
[[noreturn]] void damaged(const char *what)
{
    throw TuckloError(QStringLiteral("The stored item table is damaged (%1).").arg(QLatin1String(what)));
}

bool isKnownType(quint8 type)
{
    // Relies on the FieldType values being contiguous; a type added outside 1 to 8 would be
    // refused until this range is moved.
    return type >= quint8(FieldType::AutoInc) && type <= quint8(FieldType::Float);
}

bool isText(FieldType type)
{
    return type == FieldType::WideString || type == FieldType::WideMemo;
}

// The fewest bytes a field takes in the plain form. An empty text still has its 4-byte length.
qsizetype minBytes(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
        return 1;
    case FieldType::Integer32:
    case FieldType::WideString:
    case FieldType::WideMemo:
        return 4;
    default:
        return 8;
    }
}

QVariant readValue(PlainReader &in, FieldType type)
{
    // The type must have passed isKnownType or come from the table; any other value ends in the
    // exception below.
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer64:
        return QVariant::fromValue(in.i64());
    case FieldType::WideString:
    case FieldType::WideMemo:
        return in.text();
    case FieldType::DateTime:
    case FieldType::Float:
        return in.f64();
    case FieldType::Integer32:
        return in.i32();
    case FieldType::Boolean:
        return in.u8() != 0;
    }
    damaged("unknown field type");
}

// A stored number of the column's own type, straight into its member.
void readSameType(PlainReader &in, ItemRecord &record, int column)
{
    switch (column) {
    case colID:
        record.id = in.i64();
        return;
    case colLastUsed:
        record.lastUsed = in.f64();
        return;
    case colContentType:
        record.contentType = in.i32();
        return;
    case colProtected:
        record.isProtected = in.u8() != 0;
        return;
    case colFavorite:
        record.favorite = in.u8() != 0;
        return;
    case colTimesUsed:
        record.timesUsed = in.i64();
        return;
    case colReminderDate:
        record.reminderDate = in.f64();
        return;
    case colItemSize:
        record.itemSize = in.f64();
        return;
    case colWithReminder:
        record.withReminder = in.i32();
        return;
    case colEventType:
        record.eventType = in.i32();
        return;
    default:
        // The caller has checked that the stored type equals the table's, so the table's type
        // tells the right number of bytes to read.
        setFieldValue(record, column, readValue(in, itemTableFields()[column].type));
        return;
    }
}

void writeValue(PlainWriter &out, FieldType type, const QVariant &value)
{
    // Writes in the stored type, not the type of the value. An invalid QVariant becomes 0, false
    // or an empty text, which fills fields that the table has no column for.
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Integer64:
        out.i64(value.toLongLong());
        return;
    case FieldType::WideString:
    case FieldType::WideMemo:
        out.text(value.toString());
        return;
    case FieldType::DateTime:
    case FieldType::Float:
        out.f64(value.toDouble());
        return;
    case FieldType::Integer32:
        out.i32(value.toInt());
        return;
    case FieldType::Boolean:
        out.u8(value.toBool() ? 1 : 0);
        return;
    }
}
} // namespace

void PlainWriter::u32(quint32 value)
{
    char bytes[4];
    // Low byte first on every machine: 0x01020304 is written as 04 03 02 01.
    qToLittleEndian(value, bytes);
    m_buffer.append(bytes, 4);
}

void PlainWriter::u64(quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    m_buffer.append(bytes, 8);
}

void PlainWriter::f64(double value)
{
    quint64 bits;
    // The bits are copied, not converted, so that negative zero and every fraction come back
    // exactly.
    std::memcpy(&bits, &value, 8);
    u64(bits);
}

void PlainWriter::text(const QString &value)
{
    // Conversion to UTF-8 would replace a lone surrogate and so change the text; such a text goes
    // unit by unit further down. A valid "é" is written as 02 00 00 00 C3 A9.
    if (QStringView(value).isValidUtf16()) {
        const QByteArray utf8 = value.toUtf8();
        // A length of this size would run into the flag bit.
        if (quint64(utf8.size()) >= RawUtf16Flag)
            throw TuckloError(QStringLiteral("A text is too long to be stored."));
        u32(quint32(utf8.size()));
        m_buffer.append(utf8);
        return;
    }
    const quint64 byteCount = quint64(value.size()) * 2;
    if (byteCount >= RawUtf16Flag)
        throw TuckloError(QStringLiteral("A text is too long to be stored."));
    // One lone surrogate takes 2 bytes and gets the header 0x80000002.
    u32(quint32(byteCount) | RawUtf16Flag);
    for (QChar ch : value) {
        char unit[2];
        qToLittleEndian(ch.unicode(), unit);
        m_buffer.append(unit, 2);
    }
}

const char *PlainReader::take(qsizetype count)
{
    // The fixed-width numbers and the texts are all fetched through here, so this is the one check
    // against reading past the end. The pointer returned goes into the reader's data and is no
    // copy.
    if (count < 0 || count > remaining())
        damaged("it ends too early");
    const char *start = m_data + m_pos;
    m_pos += count;
    return start;
}

quint8 PlainReader::u8()
{
    return quint8(*take(1));
}

quint32 PlainReader::u32()
{
    return qFromLittleEndian<quint32>(take(4));
}

quint64 PlainReader::u64()
{
    return qFromLittleEndian<quint64>(take(8));
}

double PlainReader::f64()
{
    const quint64 bits = u64();
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

QString PlainReader::text()
{
    const quint32 header = u32();
    const qsizetype byteCount = qsizetype(header & ~RawUtf16Flag);
    const char *bytes = take(byteCount); // bounds-checked before anything is allocated
    if (!(header & RawUtf16Flag))
        return QString::fromUtf8(bytes, byteCount);
    // Raw texts consist of 2-byte units, so an odd count cannot come from PlainWriter::text.
    if (byteCount % 2 != 0)
        damaged("odd length of a text");
    QString value(byteCount / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < value.size(); ++i)
        value[i] = QChar(qFromLittleEndian<quint16>(bytes + 2 * i));
    return value;
}

void writeLayout(PlainWriter &out, const QList<FieldDef> &layout)
{
    // readLayout takes the parts in this same order: the count, then name, type and size of each
    // field.
    out.u32(quint32(layout.size()));
    for (const FieldDef &field : layout) {
        out.text(field.name);
        out.u8(quint8(field.type));
        out.i32(field.size);
    }
}

QList<FieldDef> readLayout(PlainReader &in)
{
    const quint32 count = in.u32();
    // Checked before the loop, so that a damaged count cannot make it run for billions of fields.
    if (count == 0 || count > MaxFields)
        damaged("impossible number of fields");
    QList<FieldDef> layout;
    for (quint32 i = 0; i < count; ++i) {
        FieldDef field;
        field.name = in.text();
        if (field.name.size() > qsizetype(MaxNameBytes))
            damaged("field name too long");
        const quint8 type = in.u8();
        // The check must precede the cast, since later switches rely on a valid FieldType.
        if (!isKnownType(type))
            damaged("unknown field type");
        field.type = FieldType(type);
        field.size = in.i32();
        if (field.size < 0)
            damaged("negative field size");
        layout.append(field);
    }
    return layout;
}

Mapping mappingFor(const QList<FieldDef> &layout)
{
    const QList<FieldDef> &tableFields = itemTableFields();
    Mapping mapping;
    mapping.layout = layout;
    // Starts from equal counts; the loop clears it for a field that is unknown, repeated, or of
    // another type or size. The order of the fields is not compared.
    mapping.sameLayout = layout.size() == tableFields.size();
    QList<bool> seen(tableFields.size(), false);
    for (const FieldDef &field : layout) {
        const int column = itemColumnByName(field.name);
        // Unknown fields are kept with column -1, because their bytes still have to be read to
        // reach the next field.
        mapping.columns.append(column);
        // The sixteen table columns add up to 78 bytes here: five of 8 bytes, nine of 4 and two of
        // 1.
        mapping.minRowBytes += minBytes(field.type);
        // The test for a negative column must come first, as the other parts use it as an index.
        if (column < 0 || seen[column] || tableFields[column].type != field.type
            || tableFields[column].size != field.size)
            mapping.sameLayout = false;
        else
            seen[column] = true;
    }
    return mapping;
}

void writeRow(PlainWriter &out, const ItemRecord &record, const Mapping &mapping)
{
    const QList<FieldDef> &tableFields = itemTableFields();
    for (qsizetype i = 0; i < mapping.layout.size(); ++i) {
        const FieldType type = mapping.layout[i].type;
        const int column = mapping.columns[i];
        // TheContent is an ItemContent, for which textMember gives no pointer, so it needs its own
        // path.
        if (column == colTheContent && isText(type)) {
            out.text(record.theContent.toStringOrThrow());
            continue;
        }
        if (column >= 0 && isText(type) && isText(tableFields[column].type)) {
            // The cast only satisfies the signature of textMember; the record is read, not
            // changed. The pointer cannot be null here, because the remaining text columns all
            // have a member.
            out.text(*textMember(const_cast<ItemRecord &>(record), column));
            continue;
        }
        // A field without a column is still written, as an empty value, so that the row matches
        // the layout.
        writeValue(out, type, column >= 0 ? fieldValue(record, column) : QVariant());
    }
}

ItemRecord readRow(PlainReader &in, const Mapping &mapping)
{
    const QList<FieldDef> &tableFields = itemTableFields();
    // Columns that the stored layout lacks keep the defaults of ItemRecord.
    ItemRecord record;
    for (qsizetype i = 0; i < mapping.layout.size(); ++i) {
        const FieldType type = mapping.layout[i].type;
        const int column = mapping.columns[i];
        if (isText(type)) {
            // Read before the column is checked, so that the position moves on even when the text
            // is dropped.
            QString value = in.text();
            if (column < 0)
                continue;
            if (QString *member = textMember(record, column)) {
                *member = std::move(value);
                // The table's own size counts here, not the one in the stored layout, which may be
                // larger.
                cutToSize(*member, tableFields[column].size);
            } else {
                setFieldValue(record, column, value);
            }
            continue;
        }
        if (column >= 0 && tableFields[column].type == type) {
            readSameType(in, record, column);
            continue;
        }
        // The stored type differs from the column's or the field is unknown: an Integer32 stored
        // for TimesUsed, say, is read with 4 bytes and then converted.
        const QVariant value = readValue(in, type);
        if (column >= 0)
            setFieldValue(record, column, value);
    }
    return record;
}

} // namespace RecordCodec

// The compact row form.
namespace RecordCodec {

namespace {
// The kind sits in the low two bits of a text's header, and the number above it means bytes,
// UTF-16 units, an entry's index or a length in units, in this order. A UTF-8 text of 5 bytes has
// the header 5 * 4 + 0 = 20.
enum TextKind : quint64 { Utf8Text = 0, RawUtf16Text = 1, DictionaryText = 2, ContentPrefixText = 3 };

constexpr double MsPerDay = 86400000.0;

// Maps small numbers of either sign to small unsigned ones, which varint stores in few bytes: 0,
// -1, 1, -2 become 0, 1, 2, 3. A plain cast would make -1 a ten-byte number.
quint64 zigzag(qint64 value)
{
    return (quint64(value) << 1) ^ quint64(value >> 63);
}

qint64 unzigzag(quint64 value)
{
    // The low bit is the sign: 3 gives 1 ^ -1 = -2.
    return qint64(value >> 1) ^ -qint64(value & 1);
}

qint64 wrappingAdd(qint64 a, qint64 b)
{
    // Unsigned addition wraps around, where a signed overflow, which damaged input could cause,
    // would be undefined.
    return qint64(quint64(a) + quint64(b));
}

bool isWholeNumber(FieldType type)
{
    return type == FieldType::AutoInc || type == FieldType::Integer64 || type == FieldType::Integer32;
}

bool isFraction(FieldType type)
{
    return type == FieldType::DateTime || type == FieldType::Float;
}

bool hasBits(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    // Compares bits, not the value: negative zero counts as present, so its sign is not lost when
    // zero fields are left out.
    return bits != 0;
}

double fromSteps(FieldType type, qint64 steps)
{
    // Sizes count in 1/1024 kilobyte, so 1536 steps give 1.5.
    if (type == FieldType::Float)
        return double(steps) / 1024;
    // As the program makes date-time numbers: whole days plus the milliseconds of the day.
    qint64 days = steps / qint64(MsPerDay);
    qint64 ms = steps % qint64(MsPerDay);
    // Division truncates towards zero, but the milliseconds must count forward from the start of a
    // day: -1 step becomes day -1 plus 86399999 ms.
    if (ms < 0) {
        ms += qint64(MsPerDay);
        --days;
    }
    // toSteps compares results bit by bit, so changing this order of operations could alter the
    // last bit and send more values to the raw form.
    return double(days) + double(ms) / MsPerDay;
}

// A date-time number of whole milliseconds, or a size of whole bytes in kilobytes, as a
// count of steps; false when the value is no such number (it is then stored raw).
bool toSteps(FieldType type, double value, qint64 &steps)
{
    if (!std::isfinite(value))
        return false;
    if (type == FieldType::DateTime) {
        // Keeps the product below in range: 1e7 days are 8.64e14 milliseconds, well within 64
        // bits. The limit for sizes serves the same purpose.
        if (std::abs(value) > 1e7)
            return false;
        const double days = std::floor(value);
        steps = qint64(days) * qint64(MsPerDay) + std::llround((value - days) * MsPerDay);
    } else {
        if (std::abs(value) > 1e12)
            return false;
        steps = std::llround(value * 1024);
    }
    // The count is accepted only if it leads back to the very same bits. A size of 0.1 gives 102
    // steps, which means 0.099609375, so it is stored raw.
    const double back = fromSteps(type, steps);
    return std::memcmp(&back, &value, 8) == 0;
}

qsizetype maskBytes(const Mapping &mapping)
{
    // One bit for each field, rounded up to whole bytes: 16 fields take 2 bytes, 17 take 3.
    return (mapping.layout.size() + 7) / 8;
}

// Writer and reader both find the content field with this function, so they agree on which field a
// prefix length refers to. A TheContent stored as a number does not count.
int contentFieldOf(const Mapping &mapping)
{
    for (qsizetype i = 0; i < mapping.layout.size(); ++i) {
        if (mapping.columns[i] == colTheContent && isText(mapping.layout[i].type))
            return int(i);
    }
    return -1;
}

bool hasDictionary(const FieldDef &field)
{
    // Decided by the stored type alone, which both sides know from the layout; WideMemo texts
    // never enter a dictionary.
    return field.type == FieldType::WideString;
}

qint64 wholeNumberOf(const ItemRecord &record, int column, FieldType columnType)
{
    switch (column) {
    case colID:
        return record.id;
    case colContentType:
        return record.contentType;
    case colTimesUsed:
        return record.timesUsed;
    case colWithReminder:
        return record.withReminder;
    case colEventType:
        return record.eventType;
    case colProtected:
        return record.isProtected ? 1 : 0;
    case colFavorite:
        return record.favorite ? 1 : 0;
    default:
        // Reached when a column of another kind is stored as a whole number; the fraction is cut
        // off, so an ItemSize of 2.7 becomes 2.
        return columnType == FieldType::Boolean ? (fieldValue(record, column).toBool() ? 1 : 0)
                                                : qint64(fieldValue(record, column).toDouble());
    }
}

double fractionOf(const ItemRecord &record, int column)
{
    switch (column) {
    case colLastUsed:
        return record.lastUsed;
    case colReminderDate:
        return record.reminderDate;
    case colItemSize:
        return record.itemSize;
    default:
        return fieldValue(record, column).toDouble();
    }
}

// A text that is not valid UTF-16, unit by unit.
void writeRawUtf16(PlainWriter &out, const QString &text)
{
    // The header counts UTF-16 units here, whereas the raw form of PlainWriter::text counts bytes.
    out.varint(quint64(text.size()) << 2 | RawUtf16Text);
    for (QChar ch : text) {
        char unit[2];
        qToLittleEndian(ch.unicode(), unit);
        out.bytes(unit, 2);
    }
}

// Stores a whole number read from the file, straight into the member when the column has one.
void setWholeNumber(ItemRecord &record, int column, qint64 value)
{
    // The 32-bit members take the value by a narrowing cast; columns not listed go through the
    // conversion of setFieldValue.
    switch (column) {
    case colID:
        record.id = value;
        return;
    case colContentType:
        record.contentType = qint32(value);
        return;
    case colTimesUsed:
        record.timesUsed = value;
        return;
    case colWithReminder:
        record.withReminder = qint32(value);
        return;
    case colEventType:
        record.eventType = qint32(value);
        return;
    default:
        setFieldValue(record, column, QVariant::fromValue(value));
        return;
    }
}

void setFraction(ItemRecord &record, int column, double value)
{
    switch (column) {
    case colLastUsed:
        record.lastUsed = value;
        return;
    case colReminderDate:
        record.reminderDate = value;
        return;
    case colItemSize:
        record.itemSize = value;
        return;
    default:
        setFieldValue(record, column, value);
        return;
    }
}

// The number of UTF-8 bytes that hold the first `units` UTF-16 units; -1 when the bytes
// end first or the count splits a character.
qsizetype utf8BytesOfUnits(const char *utf8, qsizetype size, qint64 units)
{
    qsizetype at = 0;
    while (units > 0) {
        if (at >= size)
            return -1;
        const auto lead = quint8(utf8[at]);
        // The lead byte alone tells how long a character is. One of 4 bytes takes a surrogate
        // pair, thus 2 units, and the shorter ones take 1.
        const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        units -= length == 4 ? 2 : 1;
        at += length;
    }
    // For "a" followed by a 4-byte character, 3 units give 5 bytes, while 2 units would end inside
    // the pair: the count drops to -1 and the call fails. The size test catches a last character
    // that runs past the end.
    return units == 0 && at <= size ? at : -1;
}
} // namespace

void PlainWriter::varint(quint64 value)
{
    // Seven bits go into each byte, lowest first, and the high bit says that more follow: 300
    // becomes AC 02.
    while (value >= 0x80) {
        m_buffer.append(char(quint8(value) | 0x80));
        value >>= 7;
    }
    m_buffer.append(char(value));
}

quint64 PlainReader::varint()
{
    quint64 value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        const quint8 byte = u8();
        // Nine bytes carry 63 bits, so the tenth may add only one; anything above 1 would not fit
        // into 64 bits.
        if (shift == 63 && byte > 1)
            damaged("a number too large");
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
    damaged("a number too large");
}

// What lasts from one row to the next. CompactRowReader keeps a matching state, and a change to
// how one side updates it must be made on the other too.
struct CompactRowWriter::State
{
    Mapping mapping;
    int contentField = -1;
    QVector<qint64> previous;                 // per field: the last AutoInc value or step count
    QVector<QHash<QString, quint64>> entries; // per field: its dictionary, when it has one
    bool dictionaries = false;
};

CompactRowWriter::CompactRowWriter(const Mapping &mapping, bool dictionaries) : d(std::make_unique<State>())
{
    d->mapping = mapping;
    d->contentField = contentFieldOf(mapping);
    // Differences start from 0, so the first row stores its full ID and step counts.
    d->previous.fill(0, mapping.layout.size());
    d->entries.resize(mapping.layout.size());
    d->dictionaries = dictionaries;
}

// Defined here because the unique_ptr can only delete State where the type is complete.
CompactRowWriter::~CompactRowWriter() = default;

ContentSpan CompactRowWriter::write(PlainWriter &out, const ItemRecord &record)
{
    const QList<FieldDef> &tableFields = itemTableFields();
    const qsizetype fieldCount = d->mapping.layout.size();

    // TheContent first: a caption that begins it is stored as a length.
    QByteArray contentUtf8;
    bool contentIsUtf8 = false;
    if (d->contentField >= 0) {
        // Kept content is held as UTF-8 already and goes out without being decoded; content in
        // memory is encoded here if it is valid.
        if (record.theContent.isKept()) {
            contentUtf8 = record.theContent.toUtf8OrThrow();
            contentIsUtf8 = true;
        } else {
            const QString text = record.theContent.toString();
            contentIsUtf8 = QStringView(text).isValidUtf16();
            if (contentIsUtf8)
                contentUtf8 = text.toUtf8();
        }
    }

    struct Value
    {
        QString text;
        qint64 number = 0;
        double fraction = 0;
    };
    // Sixteen entries, the number of table columns, fit without a heap allocation. The values are
    // collected first because the mask stands before them in the row.
    QVarLengthArray<Value, 16> values(fieldCount);
    QByteArray mask(maskBytes(d->mapping), '\0');
    for (qsizetype i = 0; i < fieldCount; ++i) {
        const int column = d->mapping.columns[i];
        // Fields without a column keep their bit clear and take no further bytes.
        if (column < 0)
            continue;
        const FieldType type = d->mapping.layout[i].type;
        Value &value = values[i];
        bool present = false;
        if (int(i) == d->contentField) {
            // Empty texts, zeros and false are left out altogether; the reader restores them as
            // the defaults of a new record.
            present = !record.theContent.isEmpty();
        } else if (isText(type)) {
            if (const QString *member = textMember(const_cast<ItemRecord &>(record), column))
                value.text = *member;
            else
                value.text = fieldValue(record, column).toString();
            present = !value.text.isEmpty();
        } else if (isFraction(type)) {
            value.fraction = fractionOf(record, column);
            present = hasBits(value.fraction);
        } else {
            value.number = wholeNumberOf(record, column, tableFields[column].type);
            present = value.number != 0;
        }
        if (present)
            mask[i / 8] = char(quint8(mask[i / 8]) | (1u << (i % 8)));
    }
    out.bytes(mask.constData(), mask.size());

    ContentSpan span;
    for (qsizetype i = 0; i < fieldCount; ++i) {
        if (!(quint8(mask[i / 8]) & (1u << (i % 8))))
            continue;
        const FieldType type = d->mapping.layout[i].type;
        const Value &value = values[i];
        if (int(i) == d->contentField) {
            if (contentIsUtf8) {
                out.varint(quint64(contentUtf8.size()) << 2 | Utf8Text);
                // Taken after the header, so the span starts at the first byte of the text itself,
                // counted from the start of the out buffer.
                span.offset = out.size();
                span.size = qint32(contentUtf8.size());
                // The span holds a 32-bit size; a longer content shows up as a changed number
                // after the cast.
                if (qint64(span.size) != contentUtf8.size())
                    throw TuckloError(QStringLiteral("A text is too long to be stored."));
                out.bytes(contentUtf8.constData(), contentUtf8.size());
            } else {
                writeRawUtf16(out, record.theContent.toString());
            }
        } else if (isText(type)) {
            QHash<QString, quint64> &entries = d->entries[i];
            const bool dictionary = d->dictionaries && hasDictionary(d->mapping.layout[i]);
            if (dictionary) {
                // A text met before in this field costs only its index: entry 2 is written as 2 *
                // 4 + 2 = 10, a single byte.
                const auto found = entries.constFind(value.text);
                if (found != entries.cend()) {
                    out.varint(found.value() << 2 | DictionaryText);
                    continue;
                }
            }
            const bool valid = QStringView(value.text).isValidUtf16();
            const QByteArray utf8 = valid ? value.text.toUtf8() : QByteArray();
            // The length is given in UTF-16 units, although the comparison runs over bytes. Such a
            // text is not entered in the dictionary, and the reader leaves it out as well, so the
            // indexes stay equal.
            if (valid && contentIsUtf8 && contentUtf8.startsWith(utf8)) {
                out.varint(quint64(value.text.size()) << 2 | ContentPrefixText);
                continue;
            }
            if (valid) {
                out.varint(quint64(utf8.size()) << 2 | Utf8Text);
                out.bytes(utf8.constData(), utf8.size());
            } else {
                writeRawUtf16(out, value.text);
            }
            // The new entry's index is the count before insertion, so the first text gets 0. Once
            // the dictionary is full, new texts are written out in full and known ones are still
            // found.
            if (dictionary && entries.size() < MaxDictionaryEntries)
                entries.insert(value.text, quint64(entries.size()));
        } else if (isFraction(type)) {
            qint64 steps = 0;
            if (toSteps(type, value.fraction, steps)) {
                // The shift leaves an even number, which keeps the odd 1 free as the mark of a raw
                // double. A time 1000 ms after the last one gives 1000, then 2000, then 4000,
                // which fits in two bytes.
                out.varint(zigzag(steps - d->previous[i]) << 1);
                d->previous[i] = steps;
            } else {
                // previous stays as it is after a raw value, and the reader does not change it
                // either.
                out.varint(1);
                out.f64(value.fraction);
            }
        } else if (type == FieldType::AutoInc) {
            // IDs that rise by one cost a single byte each: the difference 1 is written as 2.
            out.varint(zigzag(value.number - d->previous[i]));
            d->previous[i] = value.number;
        } else if (isWholeNumber(type)) {
            // Other whole numbers are stored by themselves, since they do not climb from row to
            // row as IDs do.
            out.varint(zigzag(value.number));
        }
        // Boolean: the bit says it all.
    }
    return span;
}

struct CompactRowReader::State
{
    Mapping mapping;
    int contentField = -1;
    QVector<qint64> previous;
    QVector<QList<QString>> entries;
    bool dictionaries = false;
    std::optional<TextArena> arena;

    QString fromUtf8(const char *bytes, qsizetype size)
    {
        // Texts come from the arena when TextBlocks::Shared was asked for, and otherwise each gets
        // its own QString.
        return arena ? arena->fromUtf8(bytes, size) : QString::fromUtf8(bytes, size);
    }
};

CompactRowReader::CompactRowReader(const Mapping &mapping, bool dictionaries, TextBlocks texts)
    : d(std::make_unique<State>())
{
    if (texts == TextBlocks::Shared)
        d->arena.emplace();
    d->mapping = mapping;
    d->contentField = contentFieldOf(mapping);
    d->previous.fill(0, mapping.layout.size());
    d->entries.resize(mapping.layout.size());
    // Must be the flag the rows were written with: without it, a dictionary reference is taken as
    // damage.
    d->dictionaries = dictionaries;
}

CompactRowReader::~CompactRowReader() = default;

ItemRecord CompactRowReader::read(PlainReader &in, const std::shared_ptr<const ContentSource> &source,
                                  qint64 sourceOffset)
{
    const QList<FieldDef> &tableFields = itemTableFields();
    const qsizetype fieldCount = d->mapping.layout.size();
    // Points into the reader's data and stays usable while later fields are read.
    const char *mask = in.take(maskBytes(d->mapping));
    ItemRecord record;
    const char *contentUtf8 = nullptr;
    qsizetype contentUtf8Size = 0;
    int prefixColumn = -1;
    qint64 prefixUnits = 0;

    for (qsizetype i = 0; i < fieldCount; ++i) {
        if (!(quint8(mask[i / 8]) & (1u << (i % 8))))
            continue;
        const FieldType type = d->mapping.layout[i].type;
        const int column = d->mapping.columns[i];
        if (isText(type)) {
            const quint64 header = in.varint();
            const quint64 n = header >> 2;
            QString text;
            switch (header & 3) {
            case Utf8Text: {
                // Compared as an unsigned 64-bit number before the cast, so a huge length from
                // damaged data is refused here.
                if (n > quint64(in.remaining()))
                    damaged("it ends too early");
                const qint64 at = in.position();
                const char *bytes = in.take(qsizetype(n));
                if (int(i) == d->contentField) {
                    // Remembered even if the content stays in the source, so that a prefix can be
                    // resolved without reading the source again.
                    contentUtf8 = bytes;
                    contentUtf8Size = qsizetype(n);
                    // With a source, only place, size and hash are recorded and no string is
                    // built. The size must fit the 32-bit parameter; larger content is loaded into
                    // memory.
                    if (source && n > 0 && n <= quint64(std::numeric_limits<qint32>::max())) {
                        record.theContent =
                            ItemContent::kept(source, sourceOffset + at, qint32(n),
                                              ItemContent::utf8Hash(QByteArrayView(bytes, qsizetype(n))));
                        continue;
                    }
                }
                text = d->fromUtf8(bytes, qsizetype(n));
                break;
            }
            case RawUtf16Text: {
                // n counts units of 2 bytes, so it is compared with half of what remains.
                if (n > quint64(in.remaining() / 2))
                    damaged("it ends too early");
                const char *bytes = in.take(qsizetype(n * 2));
                text = QString(qsizetype(n), Qt::Uninitialized);
                for (qsizetype unit = 0; unit < text.size(); ++unit)
                    text[unit] = QChar(qFromLittleEndian<quint16>(bytes + 2 * unit));
                break;
            }
            case DictionaryText:
                // An index can only name a text that this reader has already met in the same
                // field.
                if (!d->dictionaries || n >= quint64(d->entries[i].size()))
                    damaged("a text refers to nothing");
                text = d->entries[i][qsizetype(n)];
                break;
            case ContentPrefixText:
                if (int(i) == d->contentField || d->contentField < 0 || prefixColumn != -1 || n == 0)
                    damaged("a text refers to nothing");
                // -2 marks a prefix for a field without a column: its length is still checked
                // against the content, but nothing is stored. -1 means that the row has no prefix.
                prefixColumn = column < 0 ? -2 : column;
                prefixUnits = qint64(n);
                // Resolved after the loop, because Caption stands before TheContent in the table's
                // layout and the content is not known yet.
                continue;
            }
            // Runs before unknown columns are skipped and before the text is cut; otherwise later
            // references would count differently from the writer or yield shortened texts.
            if ((header & 3) <= RawUtf16Text && d->dictionaries && hasDictionary(d->mapping.layout[i])
                && d->entries[i].size() < MaxDictionaryEntries)
                d->entries[i].append(text);
            if (column < 0)
                continue;
            if (int(i) == d->contentField)
                record.theContent = std::move(text);
            else if (QString *member = textMember(record, column)) {
                *member = std::move(text);
                cutToSize(*member, tableFields[column].size);
            } else
                setFieldValue(record, column, text);
        } else if (isFraction(type)) {
            const quint64 v = in.varint();
            double value = 0;
            // 1 announces a raw double, an even number is a difference in steps, and other odd
            // numbers are never written.
            if (v == 1) {
                value = in.f64();
            } else if (v % 2 == 0) {
                // The running count is updated even for a field without a column, since the next
                // row builds on it.
                d->previous[i] = wrappingAdd(d->previous[i], unzigzag(v >> 1));
                value = fromSteps(type, d->previous[i]);
            } else {
                damaged("an unknown number form");
            }
            if (column >= 0)
                setFraction(record, column, value);
        } else if (type == FieldType::Boolean) {
            // The set bit in the mask means true, and no byte follows it in the row.
            if (column == colProtected)
                record.isProtected = true;
            else if (column == colFavorite)
                record.favorite = true;
            else if (column >= 0)
                setFieldValue(record, column, true);
        } else {
            qint64 value = unzigzag(in.varint());
            // Only AutoInc values are differences; the others are complete as read.
            if (type == FieldType::AutoInc) {
                value = wrappingAdd(d->previous[i], value);
                d->previous[i] = value;
            }
            if (column >= 0)
                setWholeNumber(record, column, value);
        }
    }

    if (prefixColumn != -1) {
        QString prefix;
        // The UTF-8 bytes are at hand, so only the beginning is decoded and not the whole content.
        if (contentUtf8) {
            const qsizetype bytes = utf8BytesOfUnits(contentUtf8, contentUtf8Size, prefixUnits);
            if (bytes < 0)
                damaged("a text refers past its content");
            prefix = d->fromUtf8(contentUtf8, bytes);
        } else {
            // Reached when the content was raw UTF-16 or is missing. A missing content is empty,
            // and as the prefix has at least one unit, it ends as damage.
            const QString content = record.theContent.toString();
            if (prefixUnits > content.size())
                damaged("a text refers past its content");
            prefix = content.left(qsizetype(prefixUnits));
        }
        if (prefixColumn >= 0) {
            if (QString *member = textMember(record, prefixColumn)) {
                *member = std::move(prefix);
                // A long beginning of the content is cut to the column's size just like a text
                // stored in full.
                cutToSize(*member, tableFields[prefixColumn].size);
            } else {
                setFieldValue(record, prefixColumn, prefix);
            }
        }
    }
    return record;
}

} // namespace RecordCodec
