#include "ReminderHint.h"

#include "ItemModel.h"
#include "common/DateTimeNumber.h"
#include "common/Translate.h"
#include "store/ItemRecord.h"

#include <cmath>

namespace ReminderHint {

QString text(const ItemRecord &record, const QDateTime &now, const QLocale &locale)
{
    if (record.reminderDate == 0 || record.withReminder == 0 || !std::isfinite(record.reminderDate))
        return TranslateText(QStringLiteral("No reminder for this item"));
    const QDateTime reminder = DateTimeNumber::toDateTime(record.reminderDate);
    // A reminder already past counts its minutes the same way; the amount is never negative.
    const double minutes = std::abs(double(now.msecsTo(reminder))) / 60000.0;
    return locale.toString(reminder, QLocale::ShortFormat) + QStringLiteral(" (") + ItemModel::sizeText(minutes, locale)
        + QLatin1Char(' ') + TranslateText(QStringLiteral("minute(s) remaining")) + QLatin1Char(')');
}

} // namespace ReminderHint
