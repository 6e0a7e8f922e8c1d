/*
 * Writes a sheet as an .xlsx workbook through libxlsxwriter. XlsxWriter::write() lets the library
 * fill a temporary file beside the target, adds one worksheet per page from pagesOf(), closes the
 * book and only then commits the file. Workbook owns the library's handle and the three formats
 * its cells share; the library's error codes become exceptions, which get the target's name added
 * on the way out.
 */
#include "XlsxWriter.h"

#include "TemporaryBeside.h"
#include "common/TuckloError.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

namespace {

// The XML stores characters it cannot hold as "_xHHHH_" (the library writes control
// characters so); a text that has such a sequence of its own gets its "_" escaped, so
// that it reads back as written.
QByteArray xmlCellText(const QString &text)
{
    static const QRegularExpression escapeLike(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString cell = SheetLimits::workbookText(text);
    if (!cell.contains(QLatin1String("_x")))
        return cell.toUtf8();
    // "_x0041_" becomes "_x005F_x0041_": the reader turns the first seven characters back into "_"
    // and leaves the rest as text.
    QString escaped = QString(cell).replace(escapeLike, QStringLiteral("_x005F_\\1"));
    // The library counts the escaped text against the cell's limit.
    while (escaped.size() > SheetLimits::MaxCellText) {
        // Each escape adds six characters. A text of 32767 with one such sequence at its start
        // grows to 32773, loses 6 at its end and fits on the next try. Cutting can also break up a
        // sequence near the end, so the escapes are made anew from the shortened text, never cut
        // themselves.
        cell.chop(escaped.size() - SheetLimits::MaxCellText);
        if (!cell.isEmpty() && cell.back().isHighSurrogate())
            cell.chop(1);
        escaped = QString(cell).replace(escapeLike, QStringLiteral("_x005F_\\1"));
    }
    return escaped.toUtf8();
}

// One workbook of the library, written row by row so that memory stays flat.
class Workbook
{
public:
    explicit Workbook(const QString &path)
    {
        lxw_workbook_options options = {};
        // In this mode the library keeps only the current row in memory, so cells must be written
        // in ascending row order; a cell for an earlier row would be refused or lost.
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!m_book)
            throw TuckloError(QStringLiteral("the workbook could not be started"));
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
        m_dateTime = workbook_add_format(m_book);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
        m_twoDecimals = workbook_add_format(m_book);
        format_set_num_format(m_twoDecimals, "#,##0.00");
    }

    // Abandoned: nothing more is written.
    ~Workbook()
    {
        // Null after close(), so the book is freed here only when an exception ended the work
        // early.
        if (m_book)
            lxw_workbook_free(m_book);
    }

    void addPage(const Sheet &sheet, const SheetPage &page)
    {
        lxw_worksheet *worksheet = workbook_add_worksheet(m_book, page.name.toUtf8().constData());
        if (!worksheet)
            throw TuckloError(QStringLiteral("the worksheet %1 could not be added").arg(page.name));
        // The headers set the width of the worksheet; cells past the last one are not written.
        const auto columns = lxw_col_t(sheet.headers.size());
        for (lxw_col_t column = 0; column < columns; ++column) {
            worksheet_set_column(worksheet, column, column, SheetLimits::columnWidth(sheet, int(column)), nullptr);
            check(worksheet_write_string(worksheet, 0, column, xmlCellText(sheet.headers.at(column)).constData(),
                                         m_bold));
        }
        for (qsizetype i = 0; i < page.rowCount; ++i) {
            const SheetRow &row = sheet.rows.at(page.firstRow + i);
            const auto cells = std::min(lxw_col_t(row.cells.size()), columns);
            // Row 0 holds the headers, so the page's first data row, sheet.rows[firstRow], lands
            // in worksheet row 1.
            for (lxw_col_t column = 0; column < cells; ++column)
                write(worksheet, lxw_row_t(i + 1), column, row.cells.at(column), row.isGroupLabel);
        }
    }

    // Writes the file; the library's reason on failure.
    void close()
    {
        const lxw_error error = workbook_close(m_book);
        // workbook_close() frees the book even when it fails; clearing the pointer before the
        // throw keeps the destructor from freeing it again.
        m_book = nullptr;
        if (error != LXW_NO_ERROR)
            throw TuckloError(QString::fromUtf8(lxw_strerror(error)));
    }

private:
    void write(lxw_worksheet *worksheet, lxw_row_t row, lxw_col_t column, const SheetCell &cell, bool bold)
    {
        // Bold applies to texts only: a number or date in a group label row keeps its own format.
        // An empty cell takes up nothing in the file.
        switch (cell.kind) {
        case SheetCell::Kind::Empty:
            return;
        case SheetCell::Kind::Text:
            check(worksheet_write_string(worksheet, row, column, xmlCellText(cell.text).constData(),
                                         bold ? m_bold : nullptr));
            return;
        case SheetCell::Kind::Integer:
            check(worksheet_write_number(worksheet, row, column, cell.number, nullptr));
            return;
        case SheetCell::Kind::Decimal:
            check(worksheet_write_number(worksheet, row, column, cell.number, m_twoDecimals));
            return;
        case SheetCell::Kind::DateTime:
            check(worksheet_write_number(worksheet, row, column, cell.number, m_dateTime));
            return;
        case SheetCell::Kind::Boolean:
            check(worksheet_write_boolean(worksheet, row, column, cell.number != 0, nullptr));
            return;
        }
    }

    static void check(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            throw TuckloError(QString::fromUtf8(lxw_strerror(error)));
    }

    lxw_workbook *m_book = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_dateTime = nullptr;
    lxw_format *m_twoDecimals = nullptr;
};

} // namespace

void XlsxWriter::write(const Sheet &sheet, const QString &path)
{
    // Declared outside the try block, so the book inside it is gone before the file is removed or
    // renamed.
    TemporaryBeside temporary(path);
    try {
        Workbook book(temporary.path());
        for (const SheetPage &page : pagesOf(sheet, MaxRowsPerSheet))
            book.addPage(sheet, page);
        book.close();
    } catch (const TuckloError &error) {
        throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(path, error.message()));
    }
    // Outside the try block because commit() names the target in its own errors; inside, "Cannot
    // write" would appear twice.
    temporary.commit();
}
