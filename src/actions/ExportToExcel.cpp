#include "ExportToExcel.h"

#include "ExportFileDialog.h"
#include "GridExport.h"
#include "preview/PreviewLongStep.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "export/SheetFile.h"
#include "platform/Prompter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

namespace {
constexpr int ProgressDelayMs = 400;
} // namespace

ExportToExcel::ExportToExcel(const ItemViews &views, Prompter &prompter, QWidget *dialogParent,
                             ProgressNotice *progress)
    : QObject(dialogParent), m_views(views), m_prompter(prompter), m_progress(progress),
      m_chooseFile([dialogParent](const QString &folder) { return ExportFileDialog::choose(dialogParent, folder); })
{
}

void ExportToExcel::run()
{
    if (m_running) // the entry was chosen again while a file is being written
        return;
    const QString path = m_chooseFile(m_lastFolder);
    if (path.isEmpty())
        return;

    // The rows are read here, on the user-interface thread; only the writing moves.
    const Sheet sheet = GridExport::sheetOfShownView(m_views);
    QString failure;
    m_running = true;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const QFuture<void> writing = PreviewLongStep::start([&sheet, &path, &failure] {
        try {
            writeSheetFile(sheet, path);
        } catch (const TuckloError &error) {
            failure = error.message();
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        }
    });
    std::atomic_bool cancel = false; // the writer is not interrupted: a half file is never left
    PreviewLongStep::waitWithEvents(
        writing, {m_progress, TranslateText(QStringLiteral("Exporting")) + QStringLiteral("..."), ProgressDelayMs},
        cancel);
    QGuiApplication::restoreOverrideCursor();
    m_running = false;

    if (!failure.isEmpty()) {
        m_prompter.inform(TranslateText(QStringLiteral("The export failed.")) + QLatin1Char('\n') + failure);
        return;
    }
    m_lastFolder = QFileInfo(path).absolutePath();
    // The one message that is not translated.
    m_prompter.inform(QStringLiteral("Export succeeded"));
}
