#include "XlsWriter.h"

#include "Biff8Workbook.h"
#include "CompoundFile.h"
#include "common/AtomicFile.h"

void XlsWriter::write(const Sheet &sheet, const QString &path)
{
    QByteArray stream = Biff8Workbook::stream(sheet);
    // Readers look for the workbook in the regular sectors, never in the mini stream.
    if (stream.size() < CompoundFile::MiniStreamCutoff)
        stream.append(QByteArray(CompoundFile::MiniStreamCutoff - stream.size(), '\0'));
    writeFileAtomically(path, CompoundFile::withStream(QStringLiteral("Workbook"), stream), FileAccess::AsUsual);
}
