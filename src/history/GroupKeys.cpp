/*
 * Turns a row's raw value into a comparable key and a key back into the text of a group row.
 * GroupKeyReader fills only one half of the key: the rank for flags, content types and periods,
 * the text for the other columns. Because the unused half is the same for every row of a column,
 * one comparison and one hash serve all columns. groupTextOf has to undo what the reader's key()
 * did, so a change to one branch needs a look at the other.
 */
#include "GroupKeys.h"

#include "ItemModel.h"

#include "common/FirstLine.h"
#include "ToolkitTexts.h"
#include "common/Translate.h"
#include "store/ItemRecord.h"

#include <QAbstractItemModel>

namespace {

// The only raw value that counts as a set reminder; all others fall into the "No" group.
constexpr int ReminderIsSet = 4;

QString yesNo(bool yes)
{
    return TranslateText(yes ? QStringLiteral("Yes") : QStringLiteral("No"));
}

QString contentTypeName(qint64 code)
{
    switch (code) {
    case ctText:
        return QStringLiteral("Text");
    case ctFile:
        return QStringLiteral("File");
    case ctFolder:
        return QStringLiteral("Folder");
    case ctPicture:
        return QStringLiteral("Picture");
    case ctLink:
        return QStringLiteral("Link");
    case ctHTML:
        return QStringLiteral("HTML");
    case ctRichText:
        return QStringLiteral("Rich Text");
    default:
        // Codes without a name of their own are shown as files.
        return QStringLiteral("File");
    }
}

QString captioned(const QString &caption, const QString &value)
{
    return TranslateText(caption) + QStringLiteral(": ") + value;
}

} // namespace

int GroupKey::compare(const GroupKey &a, const GroupKey &b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    // Compares by character code, not by the rules of a language. The empty text of blank values
    // comes first.
    return a.text.compare(b.text);
}

bool columnFormsGroups(int column)
{
    switch (column) {
    case colCaption:
    case colLastUsed:
    case colCopiedFrom:
    case colGroup:
    case colContentType:
    case colProtected:
    case colFavorite:
    case colApplicationName:
    case colWithReminder:
    case colNotes:
        return true;
    default: // size and times copied form no groups; the others are never shown
        return false;
    }
}

GroupKeyReader::GroupKeyReader(const QAbstractItemModel &source, int column, QDate today, Qt::DayOfWeek firstDayOfWeek)
    : m_source(source), m_column(column)
{
    // key() reads m_days only for this same column, so it is set whenever it is needed.
    if (column == colLastUsed)
        m_days.emplace(today, firstDayOfWeek);
}

GroupKey GroupKeyReader::key(int row) const
{
    const QVariant raw = m_source.index(row, m_column).data(ItemModel::RawValueRole);
    switch (m_column) {
    case colLastUsed:
        return {qint64(m_days->groupOf(raw.toDouble())), {}};
    case colProtected:
    case colFavorite:
        return {raw.toBool() ? 1 : 0, {}};
    case colWithReminder:
        return {raw.toInt() == ReminderIsSet ? 1 : 0, {}};
    case colContentType: {
        const qint64 code = raw.toLongLong();
        // The codes are merged in the key itself, because giving them only the same name would
        // leave several groups called "File".
        return {code >= ctFirstOwnIcon ? qint64(ctFile) : code, {}}; // own icons are files
    }
    default:
        // "Work" and "work" both give the key "work" and share a group.
        return {0, raw.toString().toCaseFolded()};
    }
}

QString groupTextOf(const QAbstractItemModel &source, int column, const GroupKey &key, int firstRow)
{
    switch (column) {
    case colProtected:
        return captioned(QStringLiteral("Protected"), yesNo(key.rank != 0));
    case colFavorite:
        return captioned(QStringLiteral("Favorite"), yesNo(key.rank != 0));
    case colWithReminder:
        return captioned(QStringLiteral("Reminder"), yesNo(key.rank != 0));
    case colContentType:
        return captioned(QStringLiteral("Type"), TranslateText(contentTypeName(key.rank)));
    case colLastUsed:
        return captioned(QStringLiteral("Last Used"),
                         ToolkitTexts::text(RelativeDays::groupName(RelativeDays::Group(key.rank))));
    // The key holds folded text, so the spelling to show is read from a row instead.
    default:
        break;
    }
    QString value;
    // A value of several lines would not fit a group row. If its first line is empty, or there is
    // no row, the group reads "(Blanks)".
    if (firstRow >= 0)
        value = FirstLine(source.index(firstRow, column).data(ItemModel::RawValueRole).toString());
    if (value.isEmpty())
        value = ToolkitTexts::text(QStringLiteral("(Blanks)"));
    return source.headerData(column, Qt::Horizontal).toString() + QStringLiteral(": ") + value;
}
