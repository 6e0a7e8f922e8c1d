/*
 * Describes the columns of the item table and gives access to a record by column number.
 * itemTableFields holds name, type and size at the position that ItemColumn numbers, and the other
 * functions build on that match. fieldValue hands a member out as a QVariant; setFieldValue
 * converts back, and text columns pass through textMember and cutToSize so that they keep their
 * size limit. A new column has to be added to the enum, the layout and the switches together.
 */
#include "ItemRecord.h"

#include "common/DateTimeNumber.h"

#include <QDateTime>
#include <QFileInfo>

bool isFileLike(qint32 contentType)
{
    // Codes 2 and 4 to 6 are left out, and so are negative ones.
    return contentType == ctFile || contentType == ctPicture || contentType >= ctFirstOwnIcon;
}

bool hasPictureExtension(const QString &caption)
{
    static const QStringList pictureExtensions = {
        QStringLiteral(".jpg"), QStringLiteral(".bmp"), QStringLiteral(".gif"), QStringLiteral(".jpeg"),
        QStringLiteral(".png"), QStringLiteral(".ico"), QStringLiteral(".wmf"), QStringLiteral(".emf"),
    };
    const qsizetype dot = caption.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // Lower case makes "Trip.JPG" match; the extension runs to the end of the caption, so "a.png "
    // with a trailing space does not.
    const QString extension = caption.mid(dot).toLower();
    return pictureExtensions.contains(extension);
}

const QList<FieldDef> &itemTableFields()
{
    // The order must equal ItemColumn, since this list is indexed with colCaption and its like;
    // swapping two lines would give columns the type and size of others.
    static const QList<FieldDef> fields = {
        {QStringLiteral("ID"), FieldType::AutoInc, 0},
        {QStringLiteral("Caption"), FieldType::WideString, 255},
        {QStringLiteral("TheContent"), FieldType::WideMemo, 0},
        {QStringLiteral("LastUsed"), FieldType::DateTime, 0},
        {QStringLiteral("CopiedFrom"), FieldType::WideString, 255},
        {QStringLiteral("Group"), FieldType::WideString, 50},
        {QStringLiteral("ContentType"), FieldType::Integer32, 0},
        {QStringLiteral("Protected"), FieldType::Boolean, 0},
        {QStringLiteral("Favorite"), FieldType::Boolean, 0},
        {QStringLiteral("TimesUsed"), FieldType::Integer64, 0},
        {QStringLiteral("ApplicationName"), FieldType::WideString, 100},
        {QStringLiteral("ReminderDate"), FieldType::DateTime, 0},
        {QStringLiteral("ItemSize"), FieldType::Float, 0},
        {QStringLiteral("WithReminder"), FieldType::Integer32, 0},
        {QStringLiteral("EventType"), FieldType::Integer32, 0},
        {QStringLiteral("Notes"), FieldType::WideString, 1000},
    };
    return fields;
}

int itemColumnByName(const QString &name)
{
    const QList<FieldDef> &fields = itemTableFields();
    for (int column = 0; column < fields.size(); ++column) {
        if (fields[column].name.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

// Callers that write through the pointer must cut the text themselves, as setFieldValue does.
QString *textMember(ItemRecord &record, int column)
{
    switch (column) {
    case colCaption:
        return &record.caption;
    case colCopiedFrom:
        return &record.copiedFrom;
    case colGroup:
        return &record.group;
    case colApplicationName:
        return &record.applicationName;
    case colNotes:
        return &record.notes;
    default:
        return nullptr;
    }
}

QVariant fieldValue(const ItemRecord &record, int column)
{
    // Date columns come out as plain double numbers, not as QDateTime, and an unknown column gives
    // an invalid QVariant.
    switch (column) {
    case colID:
        return QVariant::fromValue(record.id);
    case colCaption:
        return record.caption;
    case colTheContent:
        return record.theContent.toString();
    case colLastUsed:
        return record.lastUsed;
    case colCopiedFrom:
        return record.copiedFrom;
    case colGroup:
        return record.group;
    case colContentType:
        return record.contentType;
    case colProtected:
        return record.isProtected;
    case colFavorite:
        return record.favorite;
    case colTimesUsed:
        return QVariant::fromValue(record.timesUsed);
    case colApplicationName:
        return record.applicationName;
    case colReminderDate:
        return record.reminderDate;
    case colItemSize:
        return record.itemSize;
    case colWithReminder:
        return record.withReminder;
    case colEventType:
        return record.eventType;
    case colNotes:
        return record.notes;
    default:
        return {};
    }
}

namespace {
double toDateTimeNumber(const QVariant &value)
{
    // A date may come in two forms: a QDateTime is converted, anything else is read as a number
    // already in the stored form, and a text that is no number gives 0.
    if (value.metaType().id() == QMetaType::QDateTime)
        return DateTimeNumber::fromDateTime(value.toDateTime());
    return value.toDouble();
}

qint64 toInteger(const QVariant &value)
{
    // Cuts the fraction towards zero, so 2.7 becomes 2 and -2.7 becomes -2; the QVariant
    // conversion to an integer would round to 3 and -3.
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return qint64(value.toDouble());
    return value.toLongLong();
}
} // namespace

void setFieldValue(ItemRecord &record, int column, const QVariant &value)
{
    switch (column) {
    case colID:
        record.id = toInteger(value);
        return;
    case colLastUsed:
        record.lastUsed = toDateTimeNumber(value);
        return;
    case colContentType:
        record.contentType = qint32(toInteger(value));
        return;
    case colProtected:
        record.isProtected = value.toBool();
        return;
    case colFavorite:
        record.favorite = value.toBool();
        return;
    case colTimesUsed:
        record.timesUsed = toInteger(value);
        return;
    case colReminderDate:
        record.reminderDate = toDateTimeNumber(value);
        return;
    case colItemSize:
        record.itemSize = value.toDouble();
        return;
    case colWithReminder:
        record.withReminder = qint32(toInteger(value));
        return;
    case colEventType:
        record.eventType = qint32(toInteger(value));
        return;
    case colTheContent:
        record.theContent = value.toString();
        return;
    default:
        break;
    }
    // Reached by the five text columns; a column number outside the table finds no member and
    // changes nothing.
    if (QString *text = textMember(record, column)) {
        *text = value.toString();
        cutToSize(*text, itemTableFields()[column].size);
    }
}

void cutToSize(QString &text, int size)
{
    // Past this return the text is longer than size, so text.at(length) below stays in range.
    if (size <= 0 || text.size() <= size)
        return;
    // Never leave half of a surrogate pair at the end.
    qsizetype length = size;
    // With a size of 255 and a pair at positions 254 and 255, 254 units are kept.
    if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    text.truncate(length);
}

void cutToColumnSizes(ItemRecord &record)
{
    // TheContent has no size limit and is not touched, so a hash taken of it stays right after the
    // cut.
    const QList<FieldDef> &fields = itemTableFields();
    cutToSize(record.caption, fields[colCaption].size);
    cutToSize(record.copiedFrom, fields[colCopiedFrom].size);
    cutToSize(record.group, fields[colGroup].size);
    cutToSize(record.applicationName, fields[colApplicationName].size);
    cutToSize(record.notes, fields[colNotes].size);
}
