#include "XlrdReader.h"
#include "common/AtomicFile.h"
#include "export/CompoundFile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The container is checked by a real reader: xlrd's compound-file reader walks the
// header, the DIFAT, the FAT and the directory and must hand the stream back unchanged.
TEST(CompoundFileTest, ARealReaderFindsTheStreamAtEverySizeOfTheAllocationTable)
{
    const struct
    {
        const char *what;
        qsizetype size;
    } cases[] = {
        {"the smallest stream kept out of the mini stream", 4096},
        {"a stream ending inside a sector", 4096 + 1},
        // 109 FAT sectors fit in the header; they cover 13,952 sectors, the stream, the
        // directory and the FAT itself included.
        {"the largest stream the header's FAT list reaches", 13842 * 512},
        {"one sector more: one DIFAT sector", 13843 * 512},
        {"more than one DIFAT sector", 30500 * 512 + 17},
    };
    QTemporaryDir folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray stream(c.size, Qt::Uninitialized);
        QRandomGenerator generator(quint32(c.size));
        for (char &byte : stream)
            byte = char(generator.generate());
        const QString path = folder.filePath(QStringLiteral("%1.bin").arg(c.size));
        writeFileAtomically(path, CompoundFile::withStream(QStringLiteral("Workbook"), stream));
        const QByteArray read = Xlrd::readCompoundStream(path, QStringLiteral("Workbook"));
        ASSERT_EQ(read.size(), stream.size());
        EXPECT_TRUE(read == stream);
    }
}

TEST(CompoundFileTest, RefusesStreamsThatWouldBelongInTheMiniStream)
{
    EXPECT_THROW(CompoundFile::withStream(QStringLiteral("Workbook"), QByteArray(4095, 'x')), std::invalid_argument);
}

} // namespace
