/*
 * Cuts a text before its first CR or LF: "a\r\nb" gives "a".
 */
#include "FirstLine.h"

#include <algorithm>

QString FirstLine(const QString &text)
{
    const auto end = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    return end == text.cend() ? text : text.left(end - text.cbegin());
}
