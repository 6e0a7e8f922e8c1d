/*
 * Saves grid layouts into a temporary settings folder and loads them back, comparing the stored
 * bytes with the scrambled form as well. A missing file is an ordinary answer, while a file that
 * cannot be written or read throws.
 */
#include "store/GridLayoutFile.h"
#include "common/Crypt.h"
#include "common/TuckloError.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class GridLayoutFileTest : public ::testing::Test
{
protected:
    QString settingsFolder() const { return folder.path() + QLatin1Char('/'); }
    QTemporaryDir folder;
};

} // namespace

TEST_F(GridLayoutFileTest, SavedLayoutIsStoredScrambledAndLoadsBack)
{
    // An empty layout must come back as an empty value, not as "no layout". The long one exceeds
    // 65536 bytes.
    const QByteArray layouts[] = {QByteArray(), QByteArray("columns=ID,Caption;widths=40,300"),
                                  QByteArray(70000, '\x5a')};
    for (const QByteArray &layout : layouts) {
        SCOPED_TRACE(layout.size());
        SaveGridLayout(settingsFolder(), layout);

        const QByteArray stored = TestEnvironment::readFile(settingsFolder() + QStringLiteral("DataLayout.stm"));
        EXPECT_EQ(stored, scrambled(layout));
        const std::optional<QByteArray> loaded = LoadGridLayout(settingsFolder());
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, layout);
    }
}

TEST_F(GridLayoutFileTest, NoFileMeansNoLayout)
{
    EXPECT_EQ(LoadGridLayout(settingsFolder()), std::nullopt);
}

TEST_F(GridLayoutFileTest, FailuresReachTheCallerAndLeaveNoTemporaryFiles)
{
    EXPECT_THROW(SaveGridLayout(settingsFolder() + QStringLiteral("missing/"), "x"), TuckloError);

    // With a folder under the file's name, loading has to throw too: answering "no layout" would
    // hide the obstacle. The final listing asks for files only, so the folder itself does not
    // appear in it.
    QDir().mkpath(settingsFolder() + QStringLiteral("DataLayout.stm")); // a folder in its place
    EXPECT_THROW(SaveGridLayout(settingsFolder(), "x"), TuckloError);
    EXPECT_THROW(LoadGridLayout(settingsFolder()), TuckloError);
    EXPECT_EQ(QDir(settingsFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
