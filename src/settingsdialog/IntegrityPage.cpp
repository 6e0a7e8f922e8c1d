#include "IntegrityPage.h"

#include "common/Translate.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PageParts;

IntegrityPage::IntegrityPage(QWidget *parent) : SettingsPage(TranslateText(QStringLiteral("Integrity")), parent)
{
    auto *page = new QVBoxLayout(this);
    auto *versionRow = new QHBoxLayout;
    auto *checkVersion =
        named(new QPushButton(TranslateText(QStringLiteral("Check Version"))), "btnCheckVersion", QString());
    checkVersion->setEnabled(false);
    auto *wait = named(new QLabel(TranslateText(QStringLiteral("Please wait..."))), "lblWait", QString());
    wait->hide();
    versionRow->addWidget(checkVersion);
    versionRow->addWidget(wait);
    versionRow->addStretch(1);
    page->addLayout(versionRow);
    auto *checkAtStart = named(new QCheckBox(TranslateText(QStringLiteral(
                                   "When the application starts, I want it to check if there is a newer version"))),
                               "cbCheckVersion", QString());
    page->addWidget(checkAtStart);

    auto *checkData = named(new QPushButton(TranslateText(QStringLiteral("Check Data"))), "btnCheckData", QString());
    checkData->setEnabled(false);
    page->addWidget(checkData, 0, Qt::AlignLeft);
    auto *log = named(new QPlainTextEdit, "mLog", TranslateText(QStringLiteral("Data check log")));
    log->setReadOnly(true);
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
    log->setTabChangesFocus(true);
    page->addWidget(log, 1);
    auto *problems = named(new QLabel, "lblProblems", TranslateText(QStringLiteral("Data check result")));
    problems->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    page->addWidget(problems);

    bindings().bind(checkAtStart, SettingKeys::CheckVersionStartup);
}
