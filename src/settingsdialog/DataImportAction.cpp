/*
 * Connects the import controls of a page, found by object name, to a job that can also be started
 * from elsewhere. run() checks the folders, asks the user, opens the progress pop-up and starts
 * the job; the job's signals then move the bar and lead to finished(). Because every run of the
 * job sends those signals, m_importing marks the runs begun here.
 */
#include "DataImportAction.h"

#include "common/Logging.h"
#include "common/Translate.h"
#include "platform/Prompter.h"
#include "store/DataImport.h"
#include "store/DataImportJob.h"

#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

DataImportAction::DataImportAction(QWidget &page, DataImportJob &job, Prompter &prompter)
    : QObject(&page), m_page(page), m_job(job), m_prompter(prompter)
{
    m_button = page.findChild<QPushButton *>(QStringLiteral("btnImportData"));
    m_from = page.findChild<QLineEdit *>(QStringLiteral("txtImportFrom"));
    m_current = page.findChild<QLineEdit *>(QStringLiteral("txtCurrentFolder"));
    if (!m_button || !m_from || !m_current) {
        qCWarning(lcSettings, "The Data Folders page lacks the controls of Import Data");
        return;
    }
    m_button->setEnabled(true);
    connect(m_button, &QPushButton::clicked, this, &DataImportAction::run);
    connect(&m_job, &DataImportJob::progress, this, [this](int done, int total) {
        // Empty while a job started elsewhere reports its progress, or once the pop-up is gone.
        if (m_progress) {
            m_progress->setMaximum(total);
            m_progress->setValue(done);
        }
    });
    connect(&m_job, &DataImportJob::finished, this, &DataImportAction::finished);
}

void DataImportAction::run()
{
    if (!m_button || m_job.isRunning())
        return;
    // Like the rest of the dialog's folder checks, a folder that cannot be imported from
    // ends the action without a word; the log says why.
    if (const std::optional<QString> refusal = DataImport::refusal(m_from->text(), m_current->text())) {
        qCInfo(lcSettings) << "Import Data did not start:" << *refusal;
        return;
    }
    const QString question =
        TranslateText(QStringLiteral("WARNING: Make sure that both data folders ARE NOT zipped, continue")) + u'?';
    if (m_prompter.ask(question, {Prompter::Button::Yes, Prompter::Button::No}) != Prompter::Button::Yes)
        return;

    // Set before the job starts, so that finished() recognises the run however soon it ends.
    m_importing = true;
    m_button->setEnabled(false);
    // A range of 0 to 0 shows a busy bar until the first progress signal brings the total.
    m_progress = new QProgressDialog(TranslateText(QStringLiteral("Importing data...")),
                                     TranslateText(QStringLiteral("Cancel")), 0, 0, &m_page);
    m_progress->setObjectName(QStringLiteral("importProgress"));
    m_progress->setAccessibleName(TranslateText(QStringLiteral("Import progress")));
    m_progress->setWindowTitle(QStringLiteral("Tucklo"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    // Reaching the maximum must not close or reset the pop-up, as the job may still be at work;
    // finished() removes it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, &m_job, &DataImportJob::cancel);
    m_job.start(m_from->text().trimmed());
}

void DataImportAction::finished()
{
    if (!m_importing)
        return; // started by tucklo-cli
    m_importing = false;
    if (m_progress)
        m_progress->deleteLater();
    m_button->setEnabled(true);
    // The summary is shown after a failure too; the error's own text is also logged.
    const DataImportJob::Report &report = m_job.report();
    if (!report.error.isEmpty())
        qCWarning(lcSettings) << "Import Data:" << report.error;
    m_prompter.inform(DataImportJob::summary(report));
}
