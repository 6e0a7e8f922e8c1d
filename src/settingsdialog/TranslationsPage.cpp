#include "TranslationsPage.h"

#include "common/Translate.h"
#include "history/TranslateForm.h"
#include "settings/SettingsStore.h"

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
const QString English = QStringLiteral("English");
}

TranslationsPage::TranslationsPage(SettingsStore &settings, std::function<bool()> saveSettings,
                                   const QString &settingsFolder, QWidget *parent)
    : SettingsPage(TranslateText(QStringLiteral("Translations")), parent), m_settings(settings),
      m_saveSettings(std::move(saveSettings)), m_settingsFolder(settingsFolder)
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

    auto *translations =
        named(new QListWidget, "lbTranslations", TranslateText(QStringLiteral("Translations to download")));
    translations->setSelectionMode(QAbstractItemView::ExtendedSelection);
    keepTextsUntranslated(translations);
    page->addWidget(new QLabel(TranslateText(QStringLiteral("Translations to download:"))));
    page->addWidget(translations, 1);
    auto *buttons = new QHBoxLayout;
    for (const auto &[objectName, caption] :
         {std::pair{"btnGetList", "Get List"}, std::pair{"btnDownload", "Download"}}) {
        auto *button = named(new QPushButton(TranslateText(QLatin1String(caption))), objectName, QString());
        button->setEnabled(false); // fetching translations comes with their own work
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    page->addLayout(buttons);

    connect(m_languages, &QComboBox::currentIndexChanged, this, &TranslationsPage::chooseLanguage);
}

void TranslationsPage::load(const SettingsStore &settings)
{
    SettingsPage::load(settings);
    fillLanguages();
}

void TranslationsPage::fillLanguages()
{
    const QSignalBlocker quiet(m_languages);
    m_languages->clear();
    m_languages->addItem(English);
    const QStringList files = QDir(m_settingsFolder).entryList({QStringLiteral("*.clf")}, QDir::Files);
    for (const QString &file : files)
        m_languages->addItem(file.chopped(4));
    const int chosen = m_languages->findText(m_settings.read(SettingKeys::Language), Qt::MatchFixedString);
    m_languages->setCurrentIndex(qMax(0, chosen));
}

void TranslationsPage::chooseLanguage()
{
    const QString language = m_languages->currentText().trimmed();
    if (language.isEmpty())
        return;
    if (language != English && QFileInfo(m_settingsFolder + language + QStringLiteral(".clf")).isFile()) {
        m_settings.write(SettingKeys::Language, language);
        m_saveSettings();
        TranslateForm(window());
        return;
    }
    {
        const QSignalBlocker quiet(m_languages);
        m_languages->setCurrentIndex(0);
    }
    if (language != English) {
        m_status->setText(TranslateText(QStringLiteral("Translation file does not exist")));
        return;
    }
    if (m_settings.read(SettingKeys::Language) == English)
        return;
    m_settings.write(SettingKeys::Language, English);
    m_saveSettings();
    m_status->setText(TranslateText(QStringLiteral("This will require a restart of Tucklo")));
}
