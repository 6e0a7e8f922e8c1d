#pragma once

#include "Sheet.h"

#include <QString>

// Writes a sheet as a binary workbook (.xls): the BIFF8 "Workbook" stream in a compound
// file. Rows beyond one worksheet's 65,536 continue on further worksheets, each with the
// header row. Throws TuckloError naming the file and the reason; on failure no file is
// left behind and an existing file is untouched.
namespace XlsWriter {
void write(const Sheet &sheet, const QString &path);
}
