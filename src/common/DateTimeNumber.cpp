/*
 * Converts between date-times and day numbers, with the whole days and the time of day handled
 * separately.
 */
#include "DateTimeNumber.h"

#include <cmath>

namespace {
const QDate epoch(1899, 12, 30);
constexpr double msPerDay = 86400000.0;
} // namespace

namespace DateTimeNumber {

double fromDateTime(const QDateTime &dateTime)
{
    const QDateTime local = dateTime.toLocalTime();
    const double days = double(epoch.daysTo(local.date()));
    return days + local.time().msecsSinceStartOfDay() / msPerDay;
}

QDateTime toDateTime(double number)
{
    if (!std::isfinite(number))
        return QDateTime(epoch, QTime(0, 0));
    // floor keeps the fraction positive before the epoch: -0.25 is day -1 plus 0.75, 18:00 on 29
    // December 1899.
    const double wholeDays = std::floor(number);
    qint64 ms = qint64(std::llround((number - wholeDays) * msPerDay));
    qint64 days = qint64(wholeDays);
    // Rounding can reach a full 86400000 ms, which QTime cannot hold; it becomes midnight of the
    // next day.
    if (ms >= qint64(msPerDay)) {
        ms -= qint64(msPerDay);
        ++days;
    }
    return QDateTime(epoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString toText(double number)
{
    return QString::number(number, 'g', 17);
}

} // namespace DateTimeNumber
