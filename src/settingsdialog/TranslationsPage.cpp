/*
 * Lets the user switch the program's language and fetch further translations from a server. A
 * choice in the language box takes effect at once: chooseLanguage makes sure the file is in place,
 * writes the setting, saves it and translates the window. Fetching is asynchronous: getList and
 * download mark the page busy and return, and the server's signals later refill the lists and end
 * the busy state. Only one request runs at a time, guarded by m_busy.
 */
#include "TranslationsPage.h"

#include "common/Translate.h"
#include "history/TranslateForm.h"
#include "platform/Prompter.h"
#include "common/Logging.h"
#include "common/TuckloError.h"
#include "settings/SettingsStore.h"
#include "settings/ShippedTranslations.h"
#include "settings/TranslationServer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace PageParts;

namespace {
// Serves as the first entry of the box, as the stored setting and as the one language for which no
// file is looked up.
const QString English = QStringLiteral("English");
}

// parts.settings is a reference, so the store must outlive the page. The server object is a child
// of the page and goes with it.
TranslationsPage::TranslationsPage(Parts parts, QWidget *parent)
    : SettingsPage(TranslateText(QStringLiteral("Translations")), parent), m_parts(std::move(parts)),
      m_server(new TranslationServer(TranslationServer::defaultBaseUrl(), this))
{
    auto *page = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_languages = named(new QComboBox, "cbLangs", TranslateText(QStringLiteral("Language")));
    keepTextsUntranslated(m_languages); // language names, which are also file names
    m_status = named(new QLabel, "cxLabel7", TranslateText(QStringLiteral("Language status")));
    auto *languageRow = new QHBoxLayout;
    languageRow->addWidget(m_languages);
    languageRow->addWidget(m_status, 1);
    form->addRow(captionFor(QStringLiteral("Language:"), m_languages), languageRow);
    page->addLayout(form);

    m_offered = named(new QListWidget, "lbTranslations", TranslateText(QStringLiteral("Translations to download")));
    m_offered->setSelectionMode(QAbstractItemView::ExtendedSelection);
    keepTextsUntranslated(m_offered);
    page->addWidget(captionFor(QStringLiteral("Translations to download:"), m_offered));
    page->addWidget(m_offered, 1);
    auto *buttons = new QHBoxLayout;
    m_getList = named(new QPushButton(TranslateText(QStringLiteral("Get List"))), "btnGetList", QString());
    m_download = named(new QPushButton(TranslateText(QStringLiteral("Download"))), "btnDownload", QString());
    m_download->setEnabled(false); // until a list was asked for
    m_downloaded = named(new QLabel(TranslateText(QStringLiteral("Selected languages were downloaded"))),
                         "lblDownloaded", QString());
    m_downloaded->setVisible(false);
    buttons->addWidget(m_getList);
    buttons->addWidget(m_download);
    buttons->addWidget(m_downloaded, 1);
    page->addLayout(buttons);

    connect(m_languages, &QComboBox::currentIndexChanged, this, &TranslationsPage::chooseLanguage);
    connect(m_getList, &QPushButton::clicked, this, &TranslationsPage::getList);
    connect(m_download, &QPushButton::clicked, this, &TranslationsPage::download);
    connect(m_offered, &QListWidget::itemDoubleClicked, this, [this] {
        // A double click does not pass through the button, so the button's state is checked here
        // to keep out clicks while a request runs.
        if (m_download->isEnabled())
            download();
    });
    connect(m_server, &TranslationServer::listArrived, this, [this](const QStringList &languages) {
        m_offered->clear();
        m_offered->addItems(languages);
        setBusy(false);
        m_download->setEnabled(true);
    });
    // Without an answer the list keeps whatever was offered before.
    connect(m_server, &TranslationServer::noListArrived, this, [this] {
        setBusy(false);
        m_download->setEnabled(true);
    });
    connect(m_server, &TranslationServer::downloadFinished, this, &TranslationsPage::downloadFinished);
}

TranslationsPage::~TranslationsPage()
{
    // The override cursor belongs to the whole application; a page destroyed during a request
    // would otherwise leave the wait cursor behind.
    if (m_busy)
        QApplication::restoreOverrideCursor();
}

void TranslationsPage::load(const SettingsStore &settings)
{
    SettingsPage::load(settings);
    fillLanguages();
}

void TranslationsPage::fillLanguages()
{
    // Clearing and refilling changes the current index, and without the blocker each change would
    // run chooseLanguage and could overwrite the stored language.
    const QSignalBlocker quiet(m_languages);
    m_languages->clear();
    m_languages->addItem(English);
    m_languages->addItems(ShippedTranslations::languages(m_parts.settingsFolder, m_parts.shippedFolder));
    // The match ignores case, so a stored german finds German. A language not in the box gives -1,
    // which qMax turns into 0, the English entry.
    const int chosen = m_languages->findText(m_parts.settings.read(SettingKeys::Language), Qt::MatchFixedString);
    m_languages->setCurrentIndex(qMax(0, chosen));
}

void TranslationsPage::chooseLanguage()
{
    const QString language = m_languages->currentText().trimmed();
    if (language.isEmpty())
        return;
    // installed may copy the file into the settings folder, so it has to succeed before the
    // setting is written.
    if (language != English && installed(language)) {
        m_parts.settings.write(SettingKeys::Language, language);
        m_parts.saveSettings();
        TranslateForm(window());
        return;
    }
    {
        // Entry 0 is English. Without the blocker this change would call the method again, and
        // that call would go on to store English.
        const QSignalBlocker quiet(m_languages);
        m_languages->setCurrentIndex(0);
    }
    if (language != English) {
        m_status->setText(TranslateText(QStringLiteral("Translation file does not exist")));
        return;
    }
    // Nothing changes if English is already stored, so no restart is announced.
    if (m_parts.settings.read(SettingKeys::Language) == English)
        return;
    m_parts.settings.write(SettingKeys::Language, English);
    m_parts.saveSettings();
    m_status->setText(TranslateText(QStringLiteral("This will require a restart of Tucklo")));
}

// Turns a failed copy into a message and false, so the caller treats it like a missing file.
bool TranslationsPage::installed(const QString &language)
{
    try {
        return ShippedTranslations::install(language, m_parts.settingsFolder, m_parts.shippedFolder);
    } catch (const TuckloError &error) {
        qCWarning(lcSettings) << "A shipped translation could not be copied into the settings folder:"
                              << error.message();
        m_parts.prompter.informOfError(error.message());
        return false;
    }
}

void TranslationsPage::getList()
{
    if (m_busy)
        return;
    // The connection check is optional; without one the request is simply tried.
    if (m_parts.internetConnected && !m_parts.internetConnected()) {
        m_parts.prompter.inform(TranslateText(QStringLiteral("You are not connected to the internet")));
        return;
    }
    // Busy is set before the request goes out, so that even an immediate answer finds a state to
    // end.
    setBusy(true);
    m_server->getList();
}

void TranslationsPage::download()
{
    if (m_busy)
        return;
    QStringList chosen;
    for (int row = 0; row < m_offered->count(); ++row) {
        if (m_offered->item(row)->isSelected())
            chosen << m_offered->item(row)->text();
    }
    if (chosen.isEmpty())
        return;
    // Hides the success note of an earlier download until this one has its own result.
    m_downloaded->setVisible(false);
    setBusy(true);
    m_server->download(chosen, m_parts.settingsFolder);
}

void TranslationsPage::downloadFinished(bool everyLanguageFetched, const QString &failure)
{
    // Refilled even after a failure, since some of the languages may have arrived. The error
    // message comes last, when the wait cursor is gone and the buttons work again.
    fillLanguages();
    setBusy(false);
    m_downloaded->setVisible(everyLanguageFetched);
    if (!failure.isEmpty())
        m_parts.prompter.informOfError(failure);
}

void TranslationsPage::setBusy(bool busy)
{
    // Override cursors stack up, so a repeated call with the same value must not add or remove a
    // second one.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    m_getList->setEnabled(!busy);
    m_download->setEnabled(!busy);
}
