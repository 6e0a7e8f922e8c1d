#pragma once

#include <QDateTime>

// Date-times as the item table and its filters hold them: local time as days since
// 30 December 1899 00:00, with the time of day as the fraction.
namespace DateTimeNumber {

double fromDateTime(const QDateTime &dateTime);
QDateTime toDateTime(double number);

// The number written as the filters and settings expect it ("45123.5").
QString toText(double number);

} // namespace DateTimeNumber
