#pragma once

#include <QString>
#include <QStringList>

#include "store/ItemContent.h"

#include <ostream>

// Readable failure output for Qt text: the characters in quotes instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &lines, std::ostream *out)
{
    *out << '{';
    for (const QString &line : lines)
        *out << " \"" << line.toStdString() << '"';
    *out << " }";
}

inline void PrintTo(const ItemContent &content, std::ostream *out)
{
    PrintTo(content.toString(), out);
}
