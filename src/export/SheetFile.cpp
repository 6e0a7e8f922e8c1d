/*
 * Picks the output format from the end of the file name and hands the sheet to the writer of that
 * format.
 */
#include "SheetFile.h"

#include "TextSheetWriter.h"
#include "XlsWriter.h"
#include "XlsxWriter.h"

#include <QFileInfo>

SheetFormat sheetFormatFor(const QString &path)
{
    // Only the file name counts, not its folders, and lower case makes "Report.XLSX" match as
    // well.
    const QString name = QFileInfo(path).fileName().toLower();
    if (name.endsWith(QLatin1String(".xlsx")))
        return SheetFormat::Xlsx;
    if (name.endsWith(QLatin1String(".xls")))
        return SheetFormat::Xls;
    return SheetFormat::Text;
}

void writeSheetFile(const Sheet &sheet, const QString &path)
{
    switch (sheetFormatFor(path)) {
    case SheetFormat::Xlsx:
        XlsxWriter::write(sheet, path);
        return;
    case SheetFormat::Xls:
        XlsWriter::write(sheet, path);
        return;
    case SheetFormat::Text:
        TextSheetWriter::write(sheet, path);
        return;
    }
}
