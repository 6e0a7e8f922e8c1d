/*
 * Lets the user edit the list of working folders and pick the current one and the one to import
 * from. The list widget's rows are themselves the edited data: load() fills them, adding and
 * deleting change them, and save() reads them back in order. Row 0 stands for the local data
 * folder, a rule that deletion keeps and saving relies on. Menu and activation act on the focused
 * item, which counts only while it is selected; the event filter makes a right press select it
 * first. The import itself is run by DataImportAction, which finds this page's controls by their
 * object names.
 */
#include "DataFoldersPage.h"

#include "capture/StoredCopiesZipping.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "settings/SettingsStore.h"
#include "settings/WorkingFolders.h"
#include "store/DataFolders.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PageParts;

namespace {

QLineEdit *readOnlyField(const char *objectName, const QString &accessibleName)
{
    auto *field = named(new QLineEdit, objectName, accessibleName);
    field->setReadOnly(true);
    // A path can be wider than the field, so the tool tip follows the text and shows it in full.
    // The field is also the connection's context object, so the lambda cannot outlive the pointer
    // it captured.
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString &text) { field->setToolTip(text); });
    return field;
}

QPushButton *button(const char *objectName, const char *caption)
{
    const QString text = TranslateText(QLatin1String(caption));
    return named(new QPushButton(text), objectName, text);
}

void appendFolderItem(QListWidget *list, const QString &folder)
{
    // Passing the list to the constructor appends the item and hands it over to the list, which
    // deletes it.
    auto *item = new QListWidgetItem(folder, list);
    item->setToolTip(folder);
}

} // namespace

DataFoldersPage::DataFoldersPage(const DataFolders &folders, QWidget *parent)
    : SettingsPage(TranslateText(QStringLiteral("Data Folders")), parent), m_folders(folders)
{
    auto *page = new QVBoxLayout(this);
    m_workingFolders = named(new QListWidget, "lbFolders", TranslateText(QStringLiteral("Working folders")));
    m_workingFolders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_workingFolders->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse presses in an item view go to its viewport, so a filter on the list widget itself
    // would miss them.
    m_workingFolders->viewport()->installEventFilter(this);
    connect(m_workingFolders, &QListWidget::customContextMenuRequested, this, &DataFoldersPage::showItemMenu);
    // A double click, or Enter on the focused item.
    connect(m_workingFolders, &QListWidget::itemActivated, this, &DataFoldersPage::setFocusedAsCurrentWorkingFolder);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(m_workingFolders, 1);
    auto *buttons = new QVBoxLayout;
    QPushButton *add = button("btnAddWorkingFolder", "Add");
    QPushButton *remove = button("btnDeleteWorkingFolder", "Delete");
    connect(add, &QPushButton::clicked, this, &DataFoldersPage::chooseWorkingFolder);
    connect(remove, &QPushButton::clicked, this, &DataFoldersPage::deleteSelectedWorkingFolders);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    listRow->addLayout(buttons);
    page->addLayout(listRow);

    auto *explanation = new QLabel(TranslateText(QStringLiteral(
        "The local data folder will always be the first item and it must exist for the application to work. Right "
        "click an item to see options.")));
    explanation->setWordWrap(true);
    page->addWidget(explanation);

    auto *form = new QFormLayout;
    m_current = readOnlyField("txtCurrentFolder", TranslateText(QStringLiteral("Current")));
    m_importFrom = readOnlyField("txtImportFrom", TranslateText(QStringLiteral("Import From")));
    form->addRow(captionFor(QStringLiteral("Current:"), m_current), m_current);
    auto *importRow = new QHBoxLayout;
    importRow->addWidget(m_importFrom, 1);
    // Starts disabled because nothing on this page handles its click; DataImportAction connects
    // and enables it.
    QPushButton *import = button("btnImportData", "Import Data");
    import->setEnabled(false);
    importRow->addWidget(import);
    form->addRow(captionFor(QStringLiteral("Import From:"), m_importFrom), importRow);
    page->addLayout(form);

    auto *zipRow = new QHBoxLayout;
    const QString zipCaption = TranslateText(QStringLiteral("Zip items (local data only, will make things slower)"));
    m_zip = named(new QCheckBox(zipCaption), "cbZip", zipCaption);
    zipRow->addWidget(m_zip);
    zipRow->addWidget(new QLabel(TranslateText(QStringLiteral("EXPERIMENTAL"))));
    zipRow->addStretch(1);
    page->addLayout(zipRow);
    m_unfinishedConversion = new QLabel(
        TranslateText(QStringLiteral("The last conversion of the stored items did not finish; OK finishes it.")));
    m_unfinishedConversion->setObjectName(QStringLiteral("lblUnfinishedConversion"));
    m_unfinishedConversion->setWordWrap(true);
    m_unfinishedConversion->hide();
    page->addWidget(m_unfinishedConversion);
    page->addStretch(1);

    bindings().bind(m_zip, SettingKeys::ZipFolder);
}

void DataFoldersPage::load(const SettingsStore &settings)
{
    SettingsPage::load(settings);
    // Loading again replaces the rows rather than adding to them.
    m_workingFolders->clear();
    // With nothing stored, the list consists of the local data folder alone.
    const QStringList stored = settings.read(SettingKeys::WorkingFolders, {m_folders.localDataFolder});
    for (const QString &folder : WorkingFolderList(stored, m_folders.localDataFolder))
        appendFolderItem(m_workingFolders, folder);
    m_workingFolders->setCurrentRow(0);
    // A current folder that cannot be read must not keep the page from opening, so the data folder
    // in use is shown instead and the reason logged. Setting the text here does not count as a
    // change of folder; only the user's choice sets that flag.
    try {
        m_current->setText(GetCurrentWorkingFolder(m_folders.localDataFolder));
    } catch (const TuckloError &error) {
        qCWarning(lcSettings) << "The current working folder could not be read:" << error.message();
        m_current->setText(m_folders.dataFolder);
    }
    m_unfinishedConversion->setVisible(UnfinishedZipConversion(m_folders.dataFolder).has_value());
}

void DataFoldersPage::save(SettingsStore &settings)
{
    SettingsPage::save(settings);
    // Needs a filled list, since first() below may not be called on an empty one. load() puts the
    // local data folder in row 0 and deletion spares that row.
    QStringList folders;
    for (int row = 0; row < m_workingFolders->count(); ++row)
        folders << m_workingFolders->item(row)->text();
    settings.write(SettingKeys::WorkingFolders, folders);
    // The folder may have gone since it was chosen. This check stands before both ways of storing
    // it, so neither records a folder that is missing now.
    if (!QFileInfo(m_current->text()).isDir())
        m_current->setText(m_folders.dataFolder);
    // Row 0 differs from the data folder when another working folder is in use. With
    // /home/u/local/ in row 0 and /mnt/b/ as the data folder, the choice goes to the local file;
    // with both equal, to the settings. The texts are compared as they stand, so both must be
    // spelled alike, including the final slash.
    if (folders.first() != m_folders.dataFolder)
        SaveCurrentWorkingFolderLocally(m_folders.localDataFolder, m_current->text());
    else
        settings.write(SettingKeys::CurrentWorkingFolder, m_current->text());
}

void DataFoldersPage::addWorkingFolder(const QString &path)
{
    // The check runs against the rows as they are now, so folders added since loading count as
    // well.
    QStringList listed;
    for (int row = 0; row < m_workingFolders->count(); ++row)
        listed << m_workingFolders->item(row)->text();
    if (!HoldsFolder(listed, path))
        appendFolderItem(m_workingFolders, DataFolders::withTrailingSlash(path));
}

void DataFoldersPage::deleteSelectedWorkingFolders()
{
    // Taking row 0 out of the selection is what protects the local data folder: with rows 0, 1 and
    // 3 selected, only 1 and 3 go.
    if (QListWidgetItem *local = m_workingFolders->item(0))
        local->setSelected(false);
    // The selection is collected as pointers before anything is deleted. Deleting an item also
    // takes it out of the list and moves later rows up, so row numbers gathered beforehand would
    // go stale.
    const QList<QListWidgetItem *> selected = m_workingFolders->selectedItems();
    for (QListWidgetItem *item : selected)
        delete item;
}

void DataFoldersPage::setFocusedAsCurrentWorkingFolder()
{
    // A folder that does not exist now, such as one on an unmounted disk, is passed over and the
    // old choice stays.
    const QListWidgetItem *item = focusedItem();
    if (!item || !QFileInfo(item->text()).isDir())
        return;
    m_current->setText(item->text());
    m_changedWorkingFolder = true;
}

void DataFoldersPage::setFocusedAsImportFolder()
{
    // Existence is not checked here; DataImportAction::run() has the folder checked before an
    // import starts.
    if (const QListWidgetItem *item = focusedItem())
        m_importFrom->setText(item->text());
}

bool DataFoldersPage::zipTicked() const
{
    return m_zip->isChecked();
}

void DataFoldersPage::setZipTicked(bool ticked)
{
    m_zip->setChecked(ticked);
}

void DataFoldersPage::chooseWorkingFolder()
{
    const QString path = QFileDialog::getExistingDirectory(this, TranslateText(QStringLiteral("Add a working folder")));
    if (!path.isEmpty())
        addWorkingFolder(path);
}

QListWidgetItem *DataFoldersPage::focusedItem() const
{
    // Qt keeps the current item apart from the selection: a Ctrl click can deselect an item that
    // stays current. Such an item must not be acted on, as the user no longer sees it marked.
    QListWidgetItem *item = m_workingFolders->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

bool DataFoldersPage::eventFilter(QObject *watched, QEvent *event)
{
    // A right press makes the item under the mouse the focused and only selected one, so
    // that its menu is about that item alone. Other presses keep Ctrl and Shift selecting.
    if (watched == m_workingFolders->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::RightButton) {
            // On empty space there is no item, and the selection stays as it was.
            if (QListWidgetItem *under = m_workingFolders->itemAt(press->position().toPoint()))
                m_workingFolders->setCurrentItem(under, QItemSelectionModel::ClearAndSelect);
        }
    }
    // The press is passed on, so the list still handles it; the menu request that follows finds
    // the new selection.
    return SettingsPage::eventFilter(watched, event);
}

void DataFoldersPage::showItemMenu()
{
    const QListWidgetItem *item = focusedItem();
    if (!item)
        return;
    QMenu menu(this);
    menu.setAccessibleName(TranslateText(QStringLiteral("Working folder")));
    menu.addAction(TranslateText(QStringLiteral("Set As Current Working Folder")), this,
                   &DataFoldersPage::setFocusedAsCurrentWorkingFolder);
    menu.addAction(TranslateText(QStringLiteral("Set As Import From Folder")), this,
                   &DataFoldersPage::setFocusedAsImportFolder);
    // The menu opens at the middle of the item's row and not at the mouse, so it also has a
    // sensible place when the keyboard asks for it. The row's rectangle is in viewport
    // coordinates, hence the viewport's mapping.
    menu.exec(m_workingFolders->viewport()->mapToGlobal(m_workingFolders->visualItemRect(item).center()));
}
