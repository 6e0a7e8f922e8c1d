#pragma once

#include "Sheet.h"

#include <QString>

// The format of an export file, chosen by the extension of its name in lower case:
// ".xlsx" an XML workbook, ".xls" a binary workbook, anything else tab-separated text.
enum class SheetFormat { Xlsx, Xls, Text };

SheetFormat sheetFormatFor(const QString &path);

// Writes the sheet in the format its file name asks for. Throws TuckloError naming the
// file and the reason; on failure no file is left behind.
void writeSheetFile(const Sheet &sheet, const QString &path);
