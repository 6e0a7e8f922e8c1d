#pragma once

#include <QFileDialog>

// The save dialog of "Export to Excel": XML workbook, binary workbook or text, ".xlsx"
// unless the user types or picks another; asks before replacing a file and refuses a
// name in a folder that does not exist.
class ExportFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    ExportFileDialog(QWidget *parent, const QString &folder);

    // The chosen file, or empty when cancelled. Starts in the folder given, or the
    // documents folder when that is empty or gone.
    static QString choose(QWidget *parent, const QString &folder);

public slots:
    void accept() override;
};
