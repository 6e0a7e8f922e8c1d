/*
 * Lets tests read spreadsheets and compound files by running an embedded Python script in a child
 * process. runReader passes the script a mode word, the path and, for streams, a stream name, and
 * returns what it wrote to standard output: JSON for a workbook, base64 for a stream. readBook and
 * readCompoundStream turn that answer into Qt types. When the run fails, the current test gets a
 * failure and the answer is empty, which both functions turn into an empty result.
 */
#include "XlrdReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Standard output carries only the answer, so messages and the compound reader's log go to
// standard error. Base64 keeps a stream's raw bytes intact on a text channel. Any exit code but 0
// makes runReader fail the test: 3 means xlrd is missing, 4 that the stream was not found.
const char *const Script = R"PY(
import base64, json, sys
try:
    import xlrd
    import xlrd.compdoc
except ImportError:
    sys.stderr.write("python3-xlrd is not installed for /usr/bin/python3 (scripts/install-deps installs it)\n")
    sys.exit(3)

mode, path = sys.argv[1], sys.argv[2]
if mode == "stream":
    with open(path, "rb") as f:
        doc = xlrd.compdoc.CompDoc(f.read(), logfile=sys.stderr)
    data = doc.get_named_stream(sys.argv[3])
    if data is None:
        sys.stderr.write("no stream named %s\n" % sys.argv[3])
        sys.exit(4)
    sys.stdout.write(base64.b64encode(data).decode("ascii"))
    sys.exit(0)

book = xlrd.open_workbook(path)
sheets = []
for sheet in book.sheets():
    rows = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                value = "%04d-%02d-%02d %02d:%02d:%02d" % xlrd.xldate_as_tuple(value, book.datemode)
            row.append([cell.ctype, value])
        rows.append(row)
    sheets.append({"name": sheet.name, "rows": rows})
json.dump(sheets, sys.stdout)
)PY";

QByteArray runReader(const QStringList &arguments)
{
    // The system's Python: python3-xlrd is a Debian package, and a python3 found first on
    // the PATH (a virtual environment, pyenv) would not see it.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromLatin1(Script)} + arguments);
    if (!python.waitForStarted()) {
        ADD_FAILURE() << "python3 cannot be started: " << python.errorString().toStdString();
        return {};
    }
    // The script takes no input; closing the channel gives it end of file instead of a pipe left
    // open.
    python.closeWriteChannel();
    python.waitForFinished(300000);
    const QByteArray output = python.readAllStandardOutput();
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        // Argument 1 is the path in both modes.
        ADD_FAILURE() << "xlrd could not read " << arguments.value(1).toStdString() << ":\n"
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return output;
}

} // namespace

QVector<Xlrd::ReadSheet> Xlrd::readBook(const QString &path)
{
    const QByteArray output = runReader({QStringLiteral("book"), path});
    QVector<ReadSheet> sheets;
    // An empty answer parses to a null document, whose array is empty, so the loop does not run.
    for (const QJsonValue &sheetValue : QJsonDocument::fromJson(output).array()) {
        const QJsonObject object = sheetValue.toObject();
        ReadSheet sheet;
        sheet.name = object.value(QLatin1String("name")).toString();
        for (const QJsonValue &rowValue : object.value(QLatin1String("rows")).toArray()) {
            QVector<Cell> row;
            for (const QJsonValue &cellValue : rowValue.toArray()) {
                const QJsonArray pair = cellValue.toArray();
                Cell cell;
                cell.type = pair.at(0).toInt();
                // The JSON type decides, not the cell type: a text cell holding "12" arrives as a
                // string and stays text, while dates were already formatted by the script.
                if (pair.at(1).isString())
                    cell.text = pair.at(1).toString();
                else
                    cell.number = pair.at(1).toDouble();
                row.append(cell);
            }
            sheet.rows.append(row);
        }
        sheets.append(sheet);
    }
    return sheets;
}

QByteArray Xlrd::readCompoundStream(const QString &path, const QString &streamName)
{
    return QByteArray::fromBase64(runReader({QStringLiteral("stream"), path, streamName}));
}
