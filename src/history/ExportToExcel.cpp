/*
 * Runs one export from the file dialog to the closing message. The path comes from a replaceable
 * function, by default ExportFileDialog on the parent widget, and a TuckloError thrown while the
 * sheet is built or written becomes the failure message.
 */
#include "ExportToExcel.h"

#include "ExportFileDialog.h"
#include "GridExport.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "export/SheetFile.h"
#include "platform/Prompter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

ExportToExcel::ExportToExcel(const ItemViews &views, Prompter &prompter, QWidget *dialogParent)
    : QObject(dialogParent), m_views(views), m_prompter(prompter),
      m_chooseFile([dialogParent](const QString &folder) { return ExportFileDialog::choose(dialogParent, folder); })
{
}

void ExportToExcel::run()
{
    const QString path = m_chooseFile(m_lastFolder);
    if (path.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        writeSheetFile(GridExport::sheetOfShownView(m_views), path);
    } catch (const TuckloError &error) {
        // The wait cursor goes before the message on both paths, so that it doesn't stay while the
        // user reads.
        QGuiApplication::restoreOverrideCursor();
        m_prompter.inform(TranslateText(QStringLiteral("The export failed.")) + QLatin1Char('\n') + error.message());
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    // Reached only after a successful write; a failed or cancelled export keeps the earlier
    // folder.
    m_lastFolder = QFileInfo(path).absolutePath();
    // The one message that is not translated.
    m_prompter.inform(QStringLiteral("Export succeeded"));
}
