/*
 * Builds the page that chooses which file extensions and folders are watched, and carries both
 * lists between the widgets and the settings store. The two check boxes go through the base
 * class's bindings, so load and save here handle only the lists, each kept as a full list plus its
 * ticked part. The shell box governs both groups: followShell enables or disables them when it is
 * toggled and once more after a load. New entries are checked and brought to one spelling before
 * they reach a list, so that the duplicate test compares like with like.
 */
#include "SourcesPage.h"

#include "CheckList.h"
#include "WatchedFolderChoice.h"

#include "common/Translate.h"
#include "settings/SettingsStore.h"
#include "settings/WatchedExtensions.h"
#include "store/DataFolders.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PageParts;

namespace {

QPushButton *button(const char *objectName, const char *caption, const QString &accessibleName)
{
    return named(new QPushButton(TranslateText(QLatin1String(caption))), objectName, accessibleName);
}

} // namespace

// The page keeps a reference to folders, not a copy, so the caller's object must outlive the
// page's use of it in addWatchedFolder.
SourcesPage::SourcesPage(const DataFolders &folders, QWidget *parent)
    : SettingsPage(TranslateText(QStringLiteral("Sources")), parent), m_dataFolders(folders)
{
    auto *page = new QVBoxLayout(this);
    auto *clipboard = named(new QCheckBox(TranslateText(QStringLiteral("Clipboard"))), "cbClipboard", QString());
    m_shell = named(new QCheckBox(TranslateText(QStringLiteral("Shell changes"))), "cbShell", QString());
    auto *sourcesRow = new QHBoxLayout;
    sourcesRow->addWidget(clipboard);
    sourcesRow->addWidget(m_shell);
    sourcesRow->addStretch(1);
    page->addLayout(sourcesRow);

    auto *groups = new QHBoxLayout;
    m_extensionsGroup = named(new QGroupBox(TranslateText(QStringLiteral("Extensions"))), "gbExtensions", QString());
    auto *extensionsLayout = new QVBoxLayout(m_extensionsGroup);
    auto *newRow = new QHBoxLayout;
    m_newExtension = named(new QLineEdit, "beNewExtension", TranslateText(QStringLiteral("New extension")));
    m_newExtension->setPlaceholderText(TranslateText(QStringLiteral("New extension")));
    // Routes the field's key presses through eventFilter below, which is where Enter is caught.
    m_newExtension->installEventFilter(this);
    m_addExtension = named(new QToolButton, "btnAddExtension", TranslateText(QStringLiteral("Add the extension")));
    m_addExtension->setText(QStringLiteral("+"));
    // A tool button takes the focus by Tab alone by default; this lets a click focus it too.
    m_addExtension->setFocusPolicy(Qt::StrongFocus);
    // The field starts empty, and textChanged is not emitted until the text changes, so the
    // starting state has to be set by hand.
    m_addExtension->setEnabled(false);
    newRow->addWidget(m_newExtension, 1);
    newRow->addWidget(m_addExtension);
    extensionsLayout->addLayout(newRow);
    m_extensions = named(new CheckList, "clbExtensions", TranslateText(QStringLiteral("Extensions")));
    extensionsLayout->addWidget(m_extensions, 1);
    auto *extensionButtons = new QHBoxLayout;
    QPushButton *allExtensions =
        button("btnAllExtensions", "All", TranslateText(QStringLiteral("Tick all extensions")));
    QPushButton *noExtensions =
        button("btnNoExtensions", "None", TranslateText(QStringLiteral("Untick all extensions")));
    extensionButtons->addWidget(allExtensions);
    extensionButtons->addWidget(noExtensions);
    extensionButtons->addStretch(1);
    extensionsLayout->addLayout(extensionButtons);
    groups->addWidget(m_extensionsGroup, 1);

    m_foldersGroup = named(new QGroupBox(TranslateText(QStringLiteral("Folders"))), "gbFolders", QString());
    auto *foldersLayout = new QVBoxLayout(m_foldersGroup);
    m_folders = named(new CheckList, "clbFolders", TranslateText(QStringLiteral("Watched folders")));
    foldersLayout->addWidget(m_folders, 1);
    auto *folderButtons = new QHBoxLayout;
    QPushButton *addFolder = button("btnAddFolder", "Add", TranslateText(QStringLiteral("Add a watched folder")));
    QPushButton *allFolders = button("btnAllFolders", "All", TranslateText(QStringLiteral("Tick all folders")));
    QPushButton *noFolders = button("btnNoFolders", "None", TranslateText(QStringLiteral("Untick all folders")));
    folderButtons->addWidget(addFolder);
    folderButtons->addWidget(allFolders);
    folderButtons->addWidget(noFolders);
    folderButtons->addStretch(1);
    foldersLayout->addLayout(folderButtons);
    // Stretch 2 against the 1 of the extensions group: paths need more width than extensions.
    groups->addWidget(m_foldersGroup, 2);
    page->addLayout(groups, 1);

    bindings().bind(clipboard, SettingKeys::ClipboardAsSource);
    bindings().bind(m_shell, SettingKeys::ShellAsSource);

    // toggled is emitted only when the state changes, which is why load also calls followShell
    // itself.
    connect(m_shell, &QCheckBox::toggled, this, &SourcesPage::followShell);
    connect(m_newExtension, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_addExtension->setEnabled(!text.isEmpty()); });
    connect(m_addExtension, &QToolButton::clicked, this, &SourcesPage::addTypedExtension);
    connect(allExtensions, &QPushButton::clicked, this, [this] { m_extensions->setAllTicked(true); });
    connect(noExtensions, &QPushButton::clicked, this, [this] { m_extensions->setAllTicked(false); });
    connect(addFolder, &QPushButton::clicked, this, &SourcesPage::chooseWatchedFolder);
    connect(allFolders, &QPushButton::clicked, this, [this] { m_folders->setAllTicked(true); });
    connect(noFolders, &QPushButton::clicked, this, [this] { m_folders->setAllTicked(false); });
}

// The base class loads first, because followShell at the end reads the shell box it has to have
// set.
void SourcesPage::load(const SettingsStore &settings)
{
    SettingsPage::load(settings);
    const QStringList extensions = settings.read(SettingKeys::ExtensionsList);
    // With no stored list the built-in one is used, and the stored selection is not read at all.
    // Otherwise the list is set first and ticked second, since tick needs the rows to be there.
    if (extensions.isEmpty()) {
        m_extensions->setItems(WatchedExtensions::builtInList(), true);
    } else {
        m_extensions->setItems(extensions, false);
        m_extensions->tick(settings.read(SettingKeys::SelectedExtensions));
    }
    m_folders->setItems(settings.read(SettingKeys::FoldersList), false);
    m_folders->tick(settings.read(SettingKeys::SelectedFolders));
    // A folder that is gone stays listed, as stored, but says so.
    for (int row = 0; row < m_folders->count(); ++row) {
        QListWidgetItem *item = m_folders->item(row);
        if (!QDir(item->text()).exists()) {
            // Only the look changes. The row stays in the list with its text intact, so save
            // writes it back like the others.
            item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
            item->setToolTip(TranslateText(QStringLiteral("This folder no longer exists")));
        }
    }
    followShell();
}

// Writes the full lists as well as the ticked ones; with the ticked ones alone, unticked entries
// would be lost at the next load.
void SourcesPage::save(SettingsStore &settings)
{
    SettingsPage::save(settings);
    settings.write(SettingKeys::ExtensionsList, m_extensions->texts());
    settings.write(SettingKeys::SelectedExtensions, m_extensions->tickedTexts());
    settings.write(SettingKeys::FoldersList, m_folders->texts());
    settings.write(SettingKeys::SelectedFolders, m_folders->tickedTexts());
}

// Disabling a group box disables all the widgets inside it but leaves rows and ticks alone, so the
// lists are still saved while the shell box is off.
void SourcesPage::followShell()
{
    const bool on = m_shell->isChecked();
    m_extensionsGroup->setEnabled(on);
    m_foldersGroup->setEnabled(on);
}

// The duplicate test uses the normalised form, not the typed one. A refused text stays in the
// field to be corrected; after a successful add, clear() emits textChanged and so disables the add
// button again.
void SourcesPage::addTypedExtension()
{
    const std::optional<QString> extension = WatchedExtensions::normalised(m_newExtension->text());
    if (!extension || m_extensions->contains(*extension))
        return;
    m_extensions->addTicked(*extension);
    m_newExtension->clear();
}

void SourcesPage::addWatchedFolder(const QString &path)
{
    // The slash comes first because the tests after it compare text: D:/Notes would not equal an
    // own folder held as D:/Notes/, nor a row listed that way.
    const QString folder = DataFolders::withTrailingSlash(path);
    if (!mayWatchFolder(folder, m_dataFolders) || m_folders->contains(folder) || !QDir(folder).exists())
        return;
    m_folders->addTicked(folder);
}

void SourcesPage::chooseWatchedFolder()
{
    // A cancelled dialog returns an empty path, which must not go on to get a slash and be taken
    // for a folder.
    const QString path = QFileDialog::getExistingDirectory(this, TranslateText(QStringLiteral("Add a watched folder")));
    if (!path.isEmpty())
        addWatchedFolder(path);
}

bool SourcesPage::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the new-extension field adds it rather than closing the dialog.
    if (watched == m_newExtension && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A disabled button means there is nothing to add.
            if (m_addExtension->isEnabled())
                addTypedExtension();
            // The key is swallowed even when nothing was added; passed on, Enter in an empty field
            // would press the dialog's default button.
            return true;
        }
    }
    return SettingsPage::eventFilter(watched, event);
}
