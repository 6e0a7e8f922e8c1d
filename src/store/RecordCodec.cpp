#include "RecordCodec.h"

#include "common/TuckloError.h"

#include <QtEndian>
#include <cstring>

namespace RecordCodec {

namespace {
constexpr quint32 RawUtf16Flag = 0x80000000u;
constexpr quint32 MaxFields = 1024;
constexpr quint32 MaxNameBytes = 1024;

[[noreturn]] void damaged(const char *what)
{
    throw TuckloError(QStringLiteral("The stored item table is damaged (%1).").arg(QLatin1String(what)));
}

bool isKnownType(quint8 type)
{
    return type >= quint8(FieldType::AutoInc) && type <= quint8(FieldType::Float);
}

bool isText(FieldType type)
{
    return type == FieldType::WideString || type == FieldType::WideMemo;
}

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
        setFieldValue(record, column, readValue(in, itemTableFields()[column].type));
        return;
    }
}

void writeValue(PlainWriter &out, FieldType type, const QVariant &value)
{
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
    std::memcpy(&bits, &value, 8);
    u64(bits);
}

void PlainWriter::text(const QString &value)
{
    if (QStringView(value).isValidUtf16()) {
        const QByteArray utf8 = value.toUtf8();
        if (quint64(utf8.size()) >= RawUtf16Flag)
            throw TuckloError(QStringLiteral("A text is too long to be stored."));
        u32(quint32(utf8.size()));
        m_buffer.append(utf8);
        return;
    }
    const quint64 byteCount = quint64(value.size()) * 2;
    if (byteCount >= RawUtf16Flag)
        throw TuckloError(QStringLiteral("A text is too long to be stored."));
    u32(quint32(byteCount) | RawUtf16Flag);
    for (QChar ch : value) {
        char unit[2];
        qToLittleEndian(ch.unicode(), unit);
        m_buffer.append(unit, 2);
    }
}

const char *PlainReader::take(qsizetype count)
{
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
    if (byteCount % 2 != 0)
        damaged("odd length of a text");
    QString value(byteCount / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < value.size(); ++i)
        value[i] = QChar(qFromLittleEndian<quint16>(bytes + 2 * i));
    return value;
}

void writeLayout(PlainWriter &out, const QList<FieldDef> &layout)
{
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
    if (count == 0 || count > MaxFields)
        damaged("impossible number of fields");
    QList<FieldDef> layout;
    for (quint32 i = 0; i < count; ++i) {
        FieldDef field;
        field.name = in.text();
        if (field.name.size() > qsizetype(MaxNameBytes))
            damaged("field name too long");
        const quint8 type = in.u8();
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
    mapping.sameLayout = layout.size() == tableFields.size();
    QList<bool> seen(tableFields.size(), false);
    for (const FieldDef &field : layout) {
        const int column = itemColumnByName(field.name);
        mapping.columns.append(column);
        mapping.minRowBytes += minBytes(field.type);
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
        if (column >= 0 && isText(type) && isText(tableFields[column].type)) {
            out.text(*textMember(const_cast<ItemRecord &>(record), column));
            continue;
        }
        writeValue(out, type, column >= 0 ? fieldValue(record, column) : QVariant());
    }
}

ItemRecord readRow(PlainReader &in, const Mapping &mapping)
{
    const QList<FieldDef> &tableFields = itemTableFields();
    ItemRecord record;
    for (qsizetype i = 0; i < mapping.layout.size(); ++i) {
        const FieldType type = mapping.layout[i].type;
        const int column = mapping.columns[i];
        if (isText(type)) {
            QString value = in.text();
            if (column < 0)
                continue;
            if (QString *member = textMember(record, column)) {
                *member = std::move(value);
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
        const QVariant value = readValue(in, type);
        if (column >= 0)
            setFieldValue(record, column, value);
    }
    return record;
}

} // namespace RecordCodec
