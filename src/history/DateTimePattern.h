#pragma once

#include <QString>

// The user's date and time display formats (settings DateFormat and TimeFormat, written
// as "dd/mm/yyyy" and "hh:nn") turned into Qt date-time patterns.
//
// Specifiers: d dd ddd dddd, m mm mmm mmmm (minutes right after an hour specifier),
// yy yyyy, h hh, n nn, s ss, z zzz, am/pm, a/p and ampm; text in single or double quotes
// is taken literally, as is every character that is not a specifier. Letters are
// compared without regard to case.
namespace DateTimePattern {

QString fromDisplayFormat(const QString &format);

} // namespace DateTimePattern
