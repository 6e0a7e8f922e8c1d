#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QVector>

// Reads workbooks back with a real reader: python3-xlrd, which opens both the binary
// (.xls, through its own compound-file reader) and the XML (.xlsx) format.
namespace Xlrd {

// xlrd's cell types.
enum CellType { Empty = 0, Text = 1, Number = 2, Date = 3, Boolean = 4, Error = 5, Blank = 6 };

struct Cell
{
    int type = Empty;
    QString text;      // Text; Date as "yyyy-MM-dd HH:mm:ss"
    double number = 0; // Number; Boolean as 0 or 1
};

struct ReadSheet
{
    QString name;
    QVector<QVector<Cell>> rows;
};

// Every sheet of the workbook. On a reader failure (xlrd missing, or refusing the file)
// the test fails with the reader's message and the result is empty.
QVector<ReadSheet> readBook(const QString &path);

// The named stream of a compound file as xlrd's compound-file reader finds it.
QByteArray readCompoundStream(const QString &path, const QString &streamName);

} // namespace Xlrd
