/*
 * Builds the page with the version check and the data check and runs both from their buttons. The
 * version check goes through two functions handed in later by setVersionCheck and reports back
 * through a callback. The data check runs in a job that sends its log lines and its end as
 * signals; m_checking marks the runs this page began, so signals of other runs are ignored. Each
 * check disables its button while it runs and gives the focus back afterwards if the button had
 * it.
 */
#include "IntegrityPage.h"

#include "common/Translate.h"
#include "settings/SettingsStore.h"
#include "store/DataCheckJob.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using namespace PageParts;

IntegrityPage::IntegrityPage(DataCheckJob *dataCheck, const SettingsStore *settings, QWidget *parent)
    : SettingsPage(TranslateText(QStringLiteral("Integrity")), parent), m_dataCheck(dataCheck), m_settings(settings)
{
    auto *page = new QVBoxLayout(this);
    auto *versionRow = new QHBoxLayout;
    m_checkVersion =
        named(new QPushButton(TranslateText(QStringLiteral("Check Version"))), "btnCheckVersion", QString());
    // The button waits for setVersionCheck, which enables it once both functions are there.
    m_checkVersion->setEnabled(false);
    m_wait = named(new QLabel(TranslateText(QStringLiteral("Please wait..."))), "lblWait", QString());
    m_wait->hide();
    versionRow->addWidget(m_checkVersion);
    versionRow->addWidget(m_wait);
    versionRow->addStretch(1);
    page->addLayout(versionRow);
    auto *checkAtStart = named(new QCheckBox(TranslateText(QStringLiteral(
                                   "When the application starts, I want it to check if there is a newer version"))),
                               "cbCheckVersion", QString());
    page->addWidget(checkAtStart);

    m_checkData = named(new QPushButton(TranslateText(QStringLiteral("Check Data"))), "btnCheckData", QString());
    m_checkData->setEnabled(m_dataCheck && m_settings);
    page->addWidget(m_checkData, 0, Qt::AlignLeft);
    m_log = named(new QPlainTextEdit, "mLog", TranslateText(QStringLiteral("Data check log")));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setTabChangesFocus(true);
    page->addWidget(m_log, 1);
    m_problems = named(new QLabel, "lblProblems", TranslateText(QStringLiteral("Data check result")));
    m_problems->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    page->addWidget(m_problems);

    bindings().bind(checkAtStart, SettingKeys::CheckVersionStartup);
    connect(m_checkVersion, &QPushButton::clicked, this, &IntegrityPage::checkVersion);

    // Without the job or the settings there is nothing to connect to, and the slots below would
    // use a null pointer. New code that does not depend on them belongs above this return.
    if (!m_checkData->isEnabled())
        return;
    connect(m_checkData, &QPushButton::clicked, this, &IntegrityPage::checkData);
    // The job may also be started elsewhere; its lines reach this log only while a check of this
    // page is running.
    connect(m_dataCheck, &DataCheckJob::logLines, this, [this](const QStringList &lines) {
        if (m_checking)
            m_log->appendPlainText(lines.join(QLatin1Char('\n')));
    });
    connect(m_dataCheck, &DataCheckJob::finished, this, &IntegrityPage::checkFinished);
}

void IntegrityPage::setVersionCheck(VersionCheck check)
{
    m_versionCheck = std::move(check);
    m_checkVersion->setEnabled(m_versionCheck.isConnected && m_versionCheck.downloadNewer);
}

void IntegrityPage::checkVersion()
{
    // The method can be called without a click, so the button's state serves as the guard: it is
    // disabled while a function is missing and while a check is under way.
    if (!m_checkVersion->isEnabled())
        return;
    // The message stays visible and the button stays enabled, so a further click tries again. That
    // is why the waiting text is set anew below.
    if (!m_versionCheck.isConnected()) {
        m_wait->setText(TranslateText(QStringLiteral("You are not connected to the internet")));
        m_wait->show();
        return;
    }
    // Has to be read before the button is disabled, since disabling moves the focus on.
    const bool focusBack = window()->focusWidget() == m_checkVersion;
    m_checkVersion->setEnabled(false);
    m_wait->setText(TranslateText(QStringLiteral("Please wait...")));
    m_wait->show();
    // The dialog may be closed for the update before the check reports.
    const QPointer<IntegrityPage> page(this);
    // The callback's argument is ignored: the button returns whether or not an update started. The
    // focus flag is captured by value because this method has returned by the time a late report
    // comes.
    m_versionCheck.downloadNewer([page, focusBack](bool) {
        if (!page)
            return;
        page->m_checkVersion->setEnabled(true);
        page->m_wait->hide();
        if (focusBack)
            page->m_checkVersion->setFocus();
    });
}

void IntegrityPage::checkData()
{
    // Covers a run of this page and one begun elsewhere on the same job; a refused call leaves the
    // log and the last result as they are.
    if (m_checking || m_dataCheck->isRunning())
        return;
    m_log->clear();
    m_problems->clear();
    // Set before start, so that signals sent from within start already count as belonging to this
    // page.
    m_checking = true;
    m_focusBack = window()->focusWidget() == m_checkData; // a disabled button gives its focus away
    m_checkData->setEnabled(false);
    m_log->setCursor(Qt::BusyCursor);
    // Both values are read from the store at this moment, not from controls of the dialog, so
    // edits not yet saved have no effect on the check.
    m_dataCheck->start(m_settings->read(SettingKeys::ZipFolder), m_settings->read(SettingKeys::FileVersionsToKeep));
}

void IntegrityPage::checkFinished()
{
    if (!m_checking)
        return; // a check started by tucklo-cli
    m_checking = false;
    m_log->unsetCursor();
    // Enabling comes before setFocus, because a disabled widget does not take the focus. The
    // exchange also resets the flag for the next run.
    m_checkData->setEnabled(true);
    if (std::exchange(m_focusBack, false))
        m_checkData->setFocus();
    m_problems->setText(QString::number(m_dataCheck->report().problems) + QLatin1Char(' ')
                        + TranslateText(QStringLiteral("Problems were found and fixed")));
}
