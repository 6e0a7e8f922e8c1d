#pragma once

#include "Sheet.h"

#include <QString>

// Writes a sheet as an Office Open XML workbook (.xlsx). Numbers stay numbers (sizes with
// two decimals), date-times are dates with a date format, flags are booleans; the header
// row and group label rows are bold. Rows beyond one worksheet's 1,048,576 continue on
// further worksheets. Throws TuckloError naming the file and the reason; on failure no
// file is left behind and an existing file is untouched.
namespace XlsxWriter {

constexpr qsizetype MaxRowsPerSheet = 1048576;

void write(const Sheet &sheet, const QString &path);

} // namespace XlsxWriter
