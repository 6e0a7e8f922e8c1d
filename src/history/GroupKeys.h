#pragma once

#include "RelativeDays.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

class QAbstractItemModel;

// What decides an item row's group in the table view: a rank (flag, content type,
// last-used period) or, for columns of free text, the value folded to lower case, so
// that values differing only in case share a group.
struct GroupKey
{
    qint64 rank = 0;
    QString text;

    // Ranks in ascending order, then texts: negative, 0 or positive.
    static int compare(const GroupKey &a, const GroupKey &b);

    friend bool operator==(const GroupKey &a, const GroupKey &b) { return a.rank == b.rank && a.text == b.text; }
    friend size_t qHash(const GroupKey &key, size_t seed = 0) { return qHashMulti(seed, key.rank, key.text); }
};

// Columns that form groups: every shown column but the size and the times copied.
bool columnFormsGroups(int column);

// Reads the group keys of rows of the item list (ItemModel::RawValueRole) in one column.
// Made once per pass over the rows, so that the day boundaries of the last-used groups
// are worked out once.
class GroupKeyReader
{
public:
    // `today` and the first day of the week place the last-used days in their periods.
    GroupKeyReader(const QAbstractItemModel &source, int column, QDate today, Qt::DayOfWeek firstDayOfWeek);

    GroupKey key(int row) const;

private:
    const QAbstractItemModel &m_source;
    int m_column;
    std::optional<RelativeDays> m_days;
};

// A group's text without its count: the column's caption and the group's value, such
// as "Protected: Yes", "Last Used: Today" or "Group: work". A group of texts shows the
// spelling of its first row, `firstRow` of the source, or "(Blanks)".
QString groupTextOf(const QAbstractItemModel &source, int column, const GroupKey &key, int firstRow);
