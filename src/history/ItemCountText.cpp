/*
 * Formats a count with the locale's separators, switching them on in a copy when the caller's
 * locale leaves them out.
 */
#include "ItemCountText.h"

#include "common/Translate.h"

QString itemCountText(qint64 count, const QLocale &locale)
{
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(count) + QLatin1Char(' ') + TranslateText(QStringLiteral("Items"));
}
