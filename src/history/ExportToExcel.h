#pragma once

#include <QObject>
#include <functional>

class ItemViews;
class Prompter;
class QWidget;

// The "Export to Excel" entry: asks for a file, writes the grid's shown view to it in the
// format its extension names and says "Export succeeded", or why it failed. Cancelling the
// dialog changes nothing and shows nothing. The next dialog starts in the folder of the
// last export that succeeded.
class ExportToExcel : public QObject
{
    Q_OBJECT

public:
    // Returns the chosen file, or empty when cancelled; proposes a folder.
    using FileChooser = std::function<QString(const QString &folder)>;

    // The dialog belongs to dialogParent; messages go through the prompter.
    ExportToExcel(const ItemViews &views, Prompter &prompter, QWidget *dialogParent);

    // Tests answer the dialog.
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    void run();

private:
    const ItemViews &m_views;
    Prompter &m_prompter;
    FileChooser m_chooseFile;
    QString m_lastFolder;
};
