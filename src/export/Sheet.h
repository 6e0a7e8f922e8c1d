#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One cell of an exported sheet, in its native form: workbooks keep numbers as numbers,
// date-times as dates and flags as booleans; the text file writes them as plain text.
struct SheetCell
{
    enum class Kind : quint8 {
        Empty,
        Text,
        Integer, // a whole number
        Decimal, // a number shown with two decimals
        Boolean,
        DateTime, // number = days since 30 December 1899, the time of day as the fraction
    };

    Kind kind = Kind::Empty;
    double number = 0; // Integer, Decimal, DateTime; Boolean as 0 or 1
    QString text;      // Text

    static SheetCell textCell(const QString &text);
    static SheetCell integerCell(qint64 value);
    static SheetCell decimalCell(double value);
    static SheetCell booleanCell(bool value);
    static SheetCell dateTimeCell(double daysSince1899);
};

// A data row, or the label row of a group (its label in the first cell).
struct SheetRow
{
    QVector<SheetCell> cells;
    bool isGroupLabel = false;
};

// What an export writes: a name, the column captions and the rows in order.
struct Sheet
{
    QString name;
    QStringList headers;
    QVector<SheetRow> rows;
};

namespace SheetLimits {
// Workbooks hold at most this many UTF-16 code units in one cell.
constexpr int MaxCellText = 32767;
// A text as a workbook cell holds it: line breaks as single line feeds, half surrogate
// pairs and the non-characters U+FFFE and U+FFFF as U+FFFD, cut to MaxCellText, never
// in the middle of a surrogate pair.
QString workbookText(const QString &text);
// A column's width in characters for the workbooks, from its caption and first rows.
double columnWidth(const Sheet &sheet, int column);
} // namespace SheetLimits

// How the rows of a sheet are spread over worksheets of a format that holds at most
// maxRowsPerSheet rows, each worksheet repeating the header row. An empty sheet still
// makes one worksheet.
struct SheetPage
{
    QString name;
    qsizetype firstRow = 0; // index into Sheet::rows
    qsizetype rowCount = 0;
};
QVector<SheetPage> pagesOf(const Sheet &sheet, qsizetype maxRowsPerSheet);
