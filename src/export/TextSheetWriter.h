#pragma once

#include "Sheet.h"

#include <QString>

// Writes a sheet as UTF-8 text: the header line, then one line per row, fields separated
// by tabs. Tabs and line breaks inside a value become spaces. Numbers use a dot and no
// grouping, date-times "yyyy-MM-dd HH:mm:ss", flags TRUE or FALSE. Throws TuckloError
// naming the file and the reason; on failure no file is left behind.
namespace TextSheetWriter {
void write(const Sheet &sheet, const QString &path);
// One field as it appears in the file.
QString fieldText(const SheetCell &cell);
} // namespace TextSheetWriter
