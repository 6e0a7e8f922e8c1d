#pragma once

#include "Sheet.h"

#include <QByteArray>

// The "Workbook" stream of a binary spreadsheet (BIFF8): a globals part with fonts,
// number formats, cell formats, the sheet list and the shared-string table, then one
// worksheet per 65,536 rows. Strings are UTF-16 (compressed to one byte per character
// when every character fits); the code page is 1200. Numbers are stored as numbers,
// date-times as numbers with a date format, flags as booleans; the header row and group
// label rows are bold.
namespace Biff8Workbook {

constexpr qsizetype MaxRowsPerSheet = 65536;
constexpr int MaxColumns = 256;

// Throws TuckloError for a sheet wider than MaxColumns.
QByteArray stream(const Sheet &sheet);

} // namespace Biff8Workbook
