#pragma once

#include <QObject>
#include <QPointer>

class DataImportJob;
class Prompter;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QWidget;

// "Import Data" of the "Data Folders" page: the folder of "Import From" is checked, the
// user asked, and the import runs in the background behind a progress pop-up whose Cancel
// stops it after the item under way; then the user is told what came in.
class DataImportAction : public QObject
{
    Q_OBJECT

public:
    // Works with the page's "btnImportData", "txtImportFrom" and "txtCurrentFolder" and
    // enables the button.
    DataImportAction(QWidget &page, DataImportJob &job, Prompter &prompter);

    void run();

private:
    void finished();

    QWidget &m_page;
    DataImportJob &m_job;
    Prompter &m_prompter;
    QPushButton *m_button = nullptr;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_current = nullptr;
    QPointer<QProgressDialog> m_progress;
    bool m_importing = false;
};
