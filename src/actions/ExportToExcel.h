#pragma once

#include <QObject>
#include <functional>

class ItemViews;
class ProgressNotice;
class Prompter;
class QWidget;

// The "Export to Excel" entry: asks for a file, writes the grid's shown view to it in the
// format its extension names and says "Export succeeded", or why it failed. Cancelling the
// dialog changes nothing and shows nothing. The next dialog starts in the folder of the
// last export that succeeded. The file is written on a worker thread while the window
// keeps drawing, with the progress pop-up when it takes a while.
class ExportToExcel : public QObject
{
    Q_OBJECT

public:
    // Returns the chosen file, or empty when cancelled; proposes a folder.
    using FileChooser = std::function<QString(const QString &folder)>;

    // The dialog belongs to dialogParent; messages go through the prompter; progress, when
    // given, shows the pop-up during a long write.
    ExportToExcel(const ItemViews &views, Prompter &prompter, QWidget *dialogParent,
                  ProgressNotice *progress = nullptr);

    // Tests answer the dialog.
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    void run();

private:
    const ItemViews &m_views;
    Prompter &m_prompter;
    ProgressNotice *m_progress;
    FileChooser m_chooseFile;
    QString m_lastFolder;
    bool m_running = false;
};
