#pragma once

#include "ItemContent.h"

#include <QList>
#include <QString>
#include <QVariant>

// Content-type codes. 7 and above are file or picture items whose code is the index of
// their own icon in the icon list.
enum ContentType : qint32 {
    ctText = 0,
    ctFile = 1,
    ctFolder = 2,
    ctPicture = 3,
    ctLink = 4,
    ctHTML = 5,
    ctRichText = 6,
    ctFirstOwnIcon = 7,
};

// Codes 1, 3 and 7 and above: items that own a stored file.
bool isFileLike(qint32 contentType);
// True when the caption's extension (in lower case) marks a picture.
bool hasPictureExtension(const QString &caption);

// One row of the item table.
struct ItemRecord
{
    qint64 id = 0;
    QString caption;
    ItemContent theContent;
    double lastUsed = 0; // see DateTimeNumber
    QString copiedFrom;
    QString group;
    qint32 contentType = ctText;
    bool isProtected = false;
    bool favorite = false;
    qint64 timesUsed = 0;
    QString applicationName;
    double reminderDate = 0;
    double itemSize = 0;     // kilobytes
    qint32 withReminder = 0; // 0 none, 4 a reminder is set
    qint32 eventType = 0;
    QString notes;

    friend bool operator==(const ItemRecord &, const ItemRecord &) = default;
};
Q_DECLARE_TYPEINFO(ItemRecord, Q_RELOCATABLE_TYPE);

// The column layout of the table: names, types and sizes, in stored order.
enum class FieldType : quint8 {
    AutoInc = 1,    // qint64, assigned by the table
    WideString = 2, // QString with a size limit in UTF-16 code units
    WideMemo = 3,   // QString without a limit
    DateTime = 4,   // double, see DateTimeNumber
    Integer32 = 5,
    Boolean = 6,
    Integer64 = 7,
    Float = 8,
};

struct FieldDef
{
    QString name;
    FieldType type;
    int size = 0; // characters for WideString, 0 otherwise

    friend bool operator==(const FieldDef &, const FieldDef &) = default;
};

enum ItemColumn : int {
    colID,
    colCaption,
    colTheContent,
    colLastUsed,
    colCopiedFrom,
    colGroup,
    colContentType,
    colProtected,
    colFavorite,
    colTimesUsed,
    colApplicationName,
    colReminderDate,
    colItemSize,
    colWithReminder,
    colEventType,
    colNotes,
    ItemColumnCount
};

// The sixteen columns of the item table.
const QList<FieldDef> &itemTableFields();
// Column index by name, compared without regard to case; -1 when the table lacks it.
int itemColumnByName(const QString &name);

// Generic access by column, for serialisation, adoption and export. setFieldValue converts
// the value to the column's type and cuts strings to the column's size.
QVariant fieldValue(const ItemRecord &record, int column);
void setFieldValue(ItemRecord &record, int column, const QVariant &value);

// The text member behind a WideString column; nullptr for other columns (TheContent is an
// ItemContent, not a QString).
QString *textMember(ItemRecord &record, int column);

// Cuts a text to at most size UTF-16 code units (0: no limit); a surrogate pair that
// would be split is dropped whole.
void cutToSize(QString &text, int size);
// Cuts Caption, CopiedFrom, Group, ApplicationName and Notes to their column sizes.
void cutToColumnSizes(ItemRecord &record);
