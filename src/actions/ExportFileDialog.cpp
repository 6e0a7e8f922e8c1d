/*
 * Runs a modal save dialog for the export and hands back one path. choose() settles the start
 * folder, the constructor sets up the kinds of file, and accept() checks the folder of the typed
 * name before the base class closes the dialog. The filter table is shared: it gives the name
 * filters, the first default suffix and the suffix after a change of filter.
 */
#include "ExportFileDialog.h"

#include "common/Translate.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

struct Filter
{
    const char *caption;
    const char *suffix;
};
// The order counts: the first entry is the default, and the position of a chosen name filter is
// used as an index into this array, so the filter names must be built in the same order.
const Filter filters[] = {{"Excel", "xlsx"}, {"Excel", "xls"}, {"Text", "txt"}};

QString filterText(const Filter &filter)
{
    return QStringLiteral("%1 (*.%2)").arg(TranslateText(QLatin1String(filter.caption)), QLatin1String(filter.suffix));
}

QString startFolder(const QString &folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

ExportFileDialog::ExportFileDialog(QWidget *parent, const QString &folder)
    : QFileDialog(parent, TranslateText(QStringLiteral("Export to Excel")), folder)
{
    setObjectName(QStringLiteral("ExportFileDialog"));
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    QStringList names;
    for (const Filter &filter : filters)
        names << filterText(filter);
    setNameFilters(names);
    setDefaultSuffix(QLatin1String(filters[0].suffix));
    // A name typed without an extension gets the one of the chosen kind of file.
    connect(this, &QFileDialog::filterSelected, this, [this, names](const QString &chosen) {
        const qsizetype index = names.indexOf(chosen);
        if (index >= 0)
            setDefaultSuffix(QLatin1String(filters[index].suffix));
    });
}

void ExportFileDialog::accept()
{
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty()) {
        const QFileInfo file(chosen.constFirst());
        // A directory is let through, as the base class enters it instead of accepting it. For
        // "/data/gone/a.xlsx" the folder "/data/gone" is tested, not the file, which need not
        // exist yet.
        if (!file.isDir() && !QFileInfo(file.absolutePath()).isDir()) {
            QMessageBox::warning(this, QStringLiteral("Tucklo"),
                                 TranslateText(QStringLiteral("The folder does not exist:")) + QLatin1Char('\n')
                                     + file.absolutePath());
            // Returning without the base call keeps the dialog open for another name.
            return;
        }
    }
    QFileDialog::accept();
}

QString ExportFileDialog::choose(QWidget *parent, const QString &folder)
{
    ExportFileDialog dialog(parent, startFolder(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
