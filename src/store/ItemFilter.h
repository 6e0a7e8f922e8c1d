#pragma once

#include "ItemRecord.h"

#include <QString>
#include <QVariant>

// A filter expression of the item table: one comparison "<field> <op> <value>", where
// field is a column name (any case), op one of = <> < <= > >=, and value a number,
// true/false, or a text in single quotes ('' stands for one quote).
// Examples: "favorite=true", "lastused < 45123.5".
class ItemFilter
{
public:
    // Throws TuckloError when the expression cannot be read.
    explicit ItemFilter(const QString &expression);

    bool matches(const ItemRecord &record) const;

private:
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

    int m_column = -1;
    Op m_op = Op::Equal;
    QVariant m_value; // bool, double or QString, fitting the column's type
};
