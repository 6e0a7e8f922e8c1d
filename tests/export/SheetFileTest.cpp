/*
 * Checks writeSheetFile from the outside: which format a path selects, how the written file
 * begins, and what is left on disk when writing fails. The failure tests run once per extension;
 * each builds a path that cannot be written, passes it to expectRefused for the error itself, and
 * then looks at the folder.
 */
#include "SheetFixtures.h"
#include "common/AtomicFile.h"
#include "common/TuckloError.h"
#include "export/SheetFile.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace SheetFixtures;

namespace {

TEST(SheetFileTest, TheFormatFollowsTheExtensionInLowerCase)
{
    // Only the last extension of the file name counts: "a.xlsx.txt" is text, and so is "b.xlsx/a",
    // where the dot belongs to the folder. Unknown or absent extensions fall back to text as well.
    const struct
    {
        const char *path;
        SheetFormat format;
    } cases[] = {
        {"/tmp/a.xlsx", SheetFormat::Xlsx},   {"/tmp/a.XLSX", SheetFormat::Xlsx},
        {"/tmp/a.Xls", SheetFormat::Xls},     {"/tmp/a.xls", SheetFormat::Xls},
        {"/tmp/a.csv", SheetFormat::Text},    {"/tmp/a.txt", SheetFormat::Text},
        {"/tmp/a", SheetFormat::Text},        {"/tmp/a.xlsx.txt", SheetFormat::Text},
        {"/tmp/b.xlsx/a", SheetFormat::Text}, {"/tmp/a.xlsm", SheetFormat::Text},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sheetFormatFor(QString::fromLatin1(c.path)), c.format) << c.path;
}

TEST(SheetFileTest, EachFormatWritesWhatItsNameSays)
{
    QTemporaryDir folder;
    const struct
    {
        const char *name;
        QByteArray start;
    } cases[] = {
        {"upper.XLSX", QByteArrayLiteral("PK\x03\x04")},
        {"binary.xls", QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")},
        {"values.csv", QByteArrayLiteral("Caption\t")},
    };
    // Comparing from the very first byte also rules out a byte order mark before "Caption" in the
    // text file.
    for (const auto &c : cases) {
        const QString path = folder.filePath(QLatin1String(c.name));
        writeSheetFile(everyKind(), path);
        EXPECT_TRUE(readWholeFile(path).startsWith(c.start)) << c.name;
    }
}

// A write that cannot succeed names the file and the reason, and leaves no file behind,
// temporary ones included; a folder in the way stays as it was.
class SheetFileFailureTest : public ::testing::TestWithParam<const char *>
{
protected:
    // Another exception type is not caught here and fails the test by itself.
    void expectRefused(const QString &path)
    {
        try {
            writeSheetFile(everyKind(), path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const TuckloError &error) {
            EXPECT_TRUE(error.message().contains(path)) << error.message().toStdString();
            // The path alone does not count as a message: at least 13 more characters must stand
            // beside it.
            EXPECT_GT(error.message().size(), path.size() + 12) << "no reason given: " << error.message().toStdString();
        }
    }

    QString name() const { return QStringLiteral("items") + QLatin1String(GetParam()); }

    // GoogleTest builds a new fixture for each test, so the folder starts out empty.
    QTemporaryDir folder;
};

TEST_P(SheetFileFailureTest, AFolderThatDoesNotExist)
{
    const QString path = folder.filePath(QStringLiteral("missing/") + name());
    expectRefused(path);
    // The writer must not create the missing parent folder on its way to failing.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).path()));
    EXPECT_TRUE(namesIn(folder.path()).isEmpty());
}

TEST_P(SheetFileFailureTest, AFolderNoOneMayWriteTo)
{
    // /proc refuses new files even to root, who may write anywhere else.
    const QString path = QStringLiteral("/proc/") + name();
    expectRefused(path);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_P(SheetFileFailureTest, AFolderWhereTheFileShouldGo)
{
    const QString path = folder.filePath(name());
    ASSERT_TRUE(QDir(folder.path()).mkdir(name()));
    expectRefused(path);
    EXPECT_TRUE(QFileInfo(path).isDir());
    // The listing includes hidden names, so a forgotten temporary file would appear as a second
    // entry.
    EXPECT_EQ(namesIn(folder.path()), QStringList{name()});
}

// Test names may not contain a dot, so the first character is skipped: ".xls" becomes "xls".
INSTANTIATE_TEST_SUITE_P(Formats, SheetFileFailureTest, ::testing::Values(".xlsx", ".xls", ".txt"),
                         [](const auto &info) { return std::string(info.param + 1); });

} // namespace
