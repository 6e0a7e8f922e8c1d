#pragma once

#include <QLocale>
#include <QString>

// A number of items as the grid shows it under the caption column and in group rows:
// with thousands separators and the translated word, "1,234 Items".
QString itemCountText(qint64 count, const QLocale &locale);
