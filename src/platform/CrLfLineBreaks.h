#pragma once

#include <QString>

// Line breaks of any kind (CR LF, LF, lone CR) written as CR LF, as the clipboard
// formats of the capture have them.
inline QString withCrLfLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}
