#include "DataFoldersPage.h"

#include "common/Logging.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "settings/SettingsStore.h"
#include "settings/WorkingFolders.h"
#include "store/DataFolders.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PageParts;

namespace {

QLineEdit *readOnlyField(const char *objectName)
{
    auto *field = new QLineEdit;
    field->setObjectName(QLatin1String(objectName));
    field->setReadOnly(true);
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString &text) { field->setToolTip(text); });
    return field;
}

QPushButton *laterButton(const char *objectName, const char *caption)
{
    auto *button = named(new QPushButton(TranslateText(QLatin1String(caption))), objectName, QString());
    button->setEnabled(false);
    return button;
}

} // namespace

DataFoldersPage::DataFoldersPage(const DataFolders &folders, QWidget *parent)
    : SettingsPage(TranslateText(QStringLiteral("Data Folders")), parent), m_folders(folders)
{
    auto *page = new QVBoxLayout(this);
    m_workingFolders = named(new QListWidget, "lbFolders", TranslateText(QStringLiteral("Working folders")));
    m_workingFolders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(m_workingFolders, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(laterButton("btnAddWorkingFolder", "Add"));
    buttons->addWidget(laterButton("btnDeleteWorkingFolder", "Delete"));
    buttons->addStretch(1);
    listRow->addLayout(buttons);
    page->addLayout(listRow);

    auto *explanation = new QLabel(TranslateText(QStringLiteral(
        "The local data folder will always be the first item and it must exist for the application to work. Right "
        "click an item to see options.")));
    explanation->setWordWrap(true);
    page->addWidget(explanation);

    auto *form = new QFormLayout;
    m_current = readOnlyField("txtCurrentFolder");
    m_importFrom = readOnlyField("txtImportFrom");
    form->addRow(captionFor(QStringLiteral("Current:"), m_current), m_current);
    auto *importRow = new QHBoxLayout;
    importRow->addWidget(m_importFrom, 1);
    importRow->addWidget(laterButton("btnImportData", "Import Data"));
    form->addRow(captionFor(QStringLiteral("Import From:"), m_importFrom), importRow);
    page->addLayout(form);

    auto *zipRow = new QHBoxLayout;
    m_zip = named(new QCheckBox(TranslateText(QStringLiteral("Zip items (local data only, will make things slower)"))),
                  "cbZip", QString());
    // Changing it means converting every stored copy, which this version does not do yet.
    m_zip->setEnabled(false);
    zipRow->addWidget(m_zip);
    zipRow->addWidget(new QLabel(TranslateText(QStringLiteral("EXPERIMENTAL"))));
    zipRow->addStretch(1);
    page->addLayout(zipRow);
    page->addStretch(1);

    bindings().bind(m_zip, SettingKeys::ZipFolder);
}

void DataFoldersPage::load(const SettingsStore &settings)
{
    SettingsPage::load(settings);
    m_workingFolders->clear();
    for (const QString &folder : settings.read(SettingKeys::WorkingFolders, {m_folders.localDataFolder})) {
        auto *item = new QListWidgetItem(folder, m_workingFolders);
        item->setToolTip(folder);
    }
    try {
        m_current->setText(GetCurrentWorkingFolder(m_folders.localDataFolder));
    } catch (const TuckloError &error) {
        qCWarning(lcSettings) << "The current working folder could not be read:" << error.message();
        m_current->setText(m_folders.dataFolder);
    }
}

void DataFoldersPage::save(SettingsStore &settings)
{
    SettingsPage::save(settings);
    QStringList folders;
    for (int row = 0; row < m_workingFolders->count(); ++row)
        folders << m_workingFolders->item(row)->text();
    settings.write(SettingKeys::WorkingFolders, folders);
    if (!QDir(m_current->text()).exists())
        m_current->setText(m_folders.dataFolder);
    // While a working folder is in use the choice lives in the local settings file only,
    // and this page cannot change it yet.
    if (m_folders.dataFolder == m_folders.localDataFolder)
        settings.write(SettingKeys::CurrentWorkingFolder, m_current->text());
}
