/*
 * Checks that a stored file and a stored folder preview the same whether their copies are plain or
 * zipped, and whatever the zip setting is. Each parameter set writes plain copies, packs them if
 * asked, sets zipFolder and then builds both previews in one pane, one after the other.
 */
#include "PreviewFixture.h"

#include "capture/ZipFolder.h"
#include "store/ItemFiles.h"

#include <QPlainTextEdit>
#include <QTreeWidget>

// A conversion between plain and zipped storage that stopped half-way leaves items of
// both forms; each previews whatever the zip setting says.
namespace {

struct FormCase
{
    const char *name;
    bool zipSetting;
    // The form the copies really have on disk, independent of zipSetting.
    bool packed;
};

class StoredCopyFormTest : public PreviewDataTest, public ::testing::WithParamInterface<FormCase>
{
protected:
    PreviewPane m_pane;
};

TEST_P(StoredCopyFormTest, FileAndFolderPreviewInEitherForm)
{
    const FormCase c = GetParam();
    const QString data = m_context.folders.dataFolder;
    write(QStringLiteral("data/notes.txt"), "remembered");
    write(QStringLiteral("data/Project/README"), "x");
    if (c.packed) {
        ZipStoredFile(data, data + QStringLiteral("notes.txt"));
        // The archive is made from the folder's contents, so the folder may be emptied only after
        // this call.
        ZipFolderContents(data + QStringLiteral("Project"), data + zippedFolderName(QStringLiteral("Project")),
                          ArchiveWrite::Replace);
        EmptyFolder(data + QStringLiteral("Project"), true);
    }
    m_context.zipFolder = c.zipSetting;

    m_pane.BuildPreview(item(QStringLiteral("notes.txt"), ctFile), m_context);
    // The preview may still be under construction when BuildPreview returns, so its widgets are
    // read only after this wait.
    ASSERT_TRUE(waitUntilBuilt(m_pane));
    EXPECT_EQ(m_pane.findChild<QPlainTextEdit *>(QStringLiteral("mClipboardItemContent"))->toPlainText(),
              QStringLiteral("File Content:\nremembered"));

    m_pane.BuildPreview(item(QStringLiteral("Project"), ctFolder), m_context);
    ASSERT_TRUE(waitUntilBuilt(m_pane));
    ASSERT_EQ(m_pane.visibleViewer(), PreviewPane::Viewer::FolderTree);
    const QTreeWidgetItem *root = m_pane.findChild<QTreeWidget *>(QStringLiteral("tvItem"))->topLevelItem(0);
    // Stops the test before child(0) is used on an empty tree.
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("README"));
}

// Covers three of the four combinations; the one left out is plain copies with the setting off,
// where form and setting agree on plain storage.
INSTANTIATE_TEST_SUITE_P(Forms, StoredCopyFormTest,
                         ::testing::Values(FormCase{"plainUnderZippedStorage", true, false},
                                           FormCase{"zippedUnderPlainStorage", false, true},
                                           FormCase{"zippedUnderZippedStorage", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
