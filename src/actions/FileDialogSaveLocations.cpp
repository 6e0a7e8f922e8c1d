/*
 * Asks for a folder or a file name with Qt's file dialogs and remembers where the user went. Both
 * questions share m_lastFolder, so a folder picked in one is where the other starts. An empty
 * string tells the caller that the user cancelled.
 */
#include "FileDialogSaveLocations.h"

#include "common/Translate.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

FileDialogSaveLocations::FileDialogSaveLocations(QWidget *parent) : m_parent(parent)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    m_lastFolder = QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString FileDialogSaveLocations::chooseFolder()
{
    const QString folder =
        QFileDialog::getExistingDirectory(m_parent, TranslateText(QStringLiteral("Save Item As...")), m_lastFolder);
    // A cancelled dialog gives an empty string, which must not replace the remembered folder.
    if (!folder.isEmpty())
        m_lastFolder = folder;
    return folder;
}

QString FileDialogSaveLocations::chooseFile(const QString &proposedName, const QString &defaultExtension)
{
    QFileDialog dialog(m_parent, TranslateText(QStringLiteral("Save Item As...")), m_lastFolder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    if (!defaultExtension.isEmpty()) {
        dialog.setDefaultSuffix(defaultExtension);
        filters << QStringLiteral("*.") + defaultExtension;
    }
    // The general filter comes last, so the item's own kind is preselected: "png" gives "*.png"
    // and then the entry for all files.
    filters << TranslateText(QStringLiteral("All files")) + QStringLiteral(" (*)");
    dialog.setNameFilters(filters);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    // Reached only after a choice, so cancelling keeps the earlier folder.
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}
