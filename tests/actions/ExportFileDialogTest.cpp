#include "actions/ExportFileDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The dialog as a user fills it in: a kind of file picked, a name typed, Save pressed.
class ExportFileDialogTest : public ::testing::Test
{
protected:
    ExportFileDialogTest() { dialog.show(); }

    void pickKind(int index)
    {
        auto *kinds = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(kinds, nullptr);
        // What the box sends when the user picks an entry.
        kinds->setCurrentIndex(index);
        emit kinds->activated(index);
        emit kinds->textActivated(kinds->itemText(index));
    }

    // Presses Save with the name typed; a warning that comes up is answered with OK.
    void save(const QString &name)
    {
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        QTimer::singleShot(0, &dialog, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                warning = box->text();
                box->accept();
            }
        });
        dialog.accept();
    }

    std::string chosen() const { return dialog.selectedFiles().join(QLatin1Char('|')).toStdString(); }

    QTemporaryDir folder;
    ExportFileDialog dialog{nullptr, folder.path()};
    QString warning;
};

TEST_F(ExportFileDialogTest, OffersTheThreeKindsAndAddsTheExtensionOfTheChosenOne)
{
    EXPECT_EQ(dialog.nameFilters(),
              (QStringList{QStringLiteral("Excel (*.xlsx)"), QStringLiteral("Excel (*.xls)"),
                           QStringLiteral("Text (*.txt)")}));
    EXPECT_EQ(dialog.directory().absolutePath(), folder.path());

    save(QStringLiteral("plain"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(chosen(), folder.filePath(QStringLiteral("plain.xlsx")).toStdString());

    pickKind(1);
    save(QStringLiteral("older"));
    EXPECT_EQ(chosen(), folder.filePath(QStringLiteral("older.xls")).toStdString());

    pickKind(2);
    save(QStringLiteral("typed.csv")); // a typed extension stays
    EXPECT_EQ(chosen(), folder.filePath(QStringLiteral("typed.csv")).toStdString());
}

TEST_F(ExportFileDialogTest, ANameInAFolderThatDoesNotExistIsRefused)
{
    dialog.setResult(QDialog::Rejected);
    save(folder.filePath(QStringLiteral("missing/items.xlsx")));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(warning.contains(folder.filePath(QStringLiteral("missing")))) << warning.toStdString();
}

} // namespace
