/*
 * Builds the form of capture rules and carries it to and from the settings. The constructor lays
 * the controls out in a three-column grid and binds them to setting keys, except the application
 * list. That list is plain text with one name a line, so load() and save() convert it themselves
 * after calling the base class. The Files and Folders boxes also switch their size fields on and
 * off. Choosing an application edits the text field only; the choice reaches the settings with
 * save().
 */
#include "ClipboardPage.h"

#include "common/Translate.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PageParts;

namespace {

QCheckBox *checkBox(const char *objectName, const char *caption)
{
    return named(new QCheckBox(TranslateText(QLatin1String(caption))), objectName, QString());
}

} // namespace

ClipboardPage::ClipboardPage(QWidget *parent) : SettingsPage(TranslateText(QStringLiteral("Clipboard")), parent)
{
    auto *page = new QVBoxLayout(this);
    auto *storeWhat =
        named(new QGroupBox(TranslateText(QStringLiteral("Tucklo should keep:"))), "gbStoreWhat", QString());
    auto *grid = new QGridLayout(storeWhat);

    QCheckBox *text = checkBox("cbText", "Text");
    QSpinBox *textSize = numberField("seClippedTextSize", QString(), 6, 76, "px");
    grid->addWidget(text, 0, 0);
    grid->addWidget(captionFor(QStringLiteral("Clipped text size:"), textSize), 0, 1);
    grid->addWidget(textSize, 0, 2);

    QCheckBox *graphics = checkBox("cbGraphics", "Graphics");
    // The setting is bound to the position of the choice, not to its translated text: Ask is 0,
    // Image 1, File 2. A new choice therefore belongs at the end, or stored numbers would come to
    // mean something else.
    auto *graphicsStore = named(new QComboBox, "cbGraphicsStore", QString());
    graphicsStore->addItems({TranslateText(QStringLiteral("Ask")), TranslateText(QStringLiteral("Image")),
                             TranslateText(QStringLiteral("File"))});
    grid->addWidget(graphics, 1, 0);
    grid->addWidget(captionFor(QStringLiteral("Store:"), graphicsStore), 1, 1);
    grid->addWidget(graphicsStore, 1, 2);

    m_files = checkBox("cbFiles", "Files");
    m_fileSize =
        numberField("seFileSize", TranslateText(QStringLiteral("Keep files only when their size in KB is less than")),
                    0, 999999999, "KB");
    grid->addWidget(m_files, 2, 0);
    grid->addWidget(new QLabel(TranslateText(QStringLiteral("Only when size <"))), 2, 1);
    grid->addWidget(m_fileSize, 2, 2);

    m_folders = checkBox("cbFolders", "Folders");
    m_folderSize = numberField("seFolderSize",
                               TranslateText(QStringLiteral("Keep folders only when their size in KB is less than")), 0,
                               999999999, "KB");
    grid->addWidget(m_folders, 3, 0);
    grid->addWidget(new QLabel(TranslateText(QStringLiteral("Only when size <"))), 3, 1);
    grid->addWidget(m_folderSize, 3, 2);

    QCheckBox *emails = checkBox("cbEmails", "Emails");
    QCheckBox *urls = checkBox("cbURLs", "URLs");
    QCheckBox *rtf = checkBox("cbRTF", "RTF");
    grid->addWidget(emails, 4, 0);
    grid->addWidget(urls, 5, 0);
    grid->addWidget(rtf, 6, 0);

    QCheckBox *html = checkBox("cbHTML", "HTML");
    // Bound by position like the graphics choice: HTML is 0, TEXT 1, Both 2.
    auto *htmlStore = named(new QComboBox, "cbHTMLStore", QString());
    htmlStore->addItems({TranslateText(QStringLiteral("HTML")), TranslateText(QStringLiteral("TEXT")),
                         TranslateText(QStringLiteral("Both"))});
    grid->addWidget(html, 7, 0);
    grid->addWidget(captionFor(QStringLiteral("Keep:"), htmlStore), 7, 1);
    grid->addWidget(htmlStore, 7, 2);

    QSpinBox *warnLimit = numberField("seWarnLimit", QString(), 0, 999999999, "MB");
    grid->addWidget(
        captionFor(QStringLiteral("If no limits were set, Warn if files/folders are larger than:"), warnLimit), 8, 0, 1,
        2);
    grid->addWidget(warnLimit, 8, 2);

    m_apps = named(new QPlainTextEdit, "mApps", QString());
    // Tab moves on to the next control instead of typing a tab character, which would otherwise
    // hold keyboard users in the field and end up in an application's name.
    m_apps->setTabChangesFocus(true);
    m_apps->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_apps->setMaximumHeight(fontMetrics().height() * 5);
    auto *chooseApp =
        named(new QToolButton, "btnForbiddenApps", TranslateText(QStringLiteral("Choose an application")));
    chooseApp->setText(QStringLiteral("..."));
    // A tool button takes the focus by Tab only unless told otherwise; this lets a click focus it
    // too.
    chooseApp->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(captionFor(QStringLiteral("Apps not to store:"), m_apps), 9, 0, Qt::AlignTop);
    auto *appsRow = new QHBoxLayout;
    appsRow->addWidget(m_apps, 1);
    appsRow->addWidget(chooseApp, 0, Qt::AlignTop);
    grid->addLayout(appsRow, 9, 1, 1, 2);
    grid->setColumnStretch(2, 1);

    page->addWidget(storeWhat);
    page->addWidget(new QLabel(TranslateText(QStringLiteral("0 means unlimit"))));
    page->addStretch(1);

    bindings().bind(text, SettingKeys::CopyText);
    bindings().bind(textSize, SettingKeys::ClippedTextSize);
    bindings().bind(graphics, SettingKeys::CopyGraphics);
    bindings().bindIndex(graphicsStore, SettingKeys::GraphicsStore);
    bindings().bind(m_files, SettingKeys::CopyFiles);
    bindings().bind(m_fileSize, SettingKeys::FileSize);
    bindings().bind(m_folders, SettingKeys::CopyFolders);
    bindings().bind(m_folderSize, SettingKeys::FolderSize);
    bindings().bind(emails, SettingKeys::CopyEmails);
    bindings().bind(urls, SettingKeys::CopyURLs);
    bindings().bind(rtf, SettingKeys::CopyRTF);
    bindings().bind(html, SettingKeys::CopyHTML);
    bindings().bindIndex(htmlStore, SettingKeys::HTMLStore);
    bindings().bind(warnLimit, SettingKeys::WarnLimit);

    // Disabling a size field leaves its number in place, so unticking a box and ticking it again
    // brings the same limit back.
    connect(m_files, &QCheckBox::toggled, m_fileSize, &QWidget::setEnabled);
    connect(m_folders, &QCheckBox::toggled, m_folderSize, &QWidget::setEnabled);
    connect(chooseApp, &QToolButton::clicked, this, &ClipboardPage::chooseForbiddenApplication);
}

void ClipboardPage::load(const SettingsStore &settings)
{
    // Comes first because the enabled states below are taken from the boxes once they show the
    // stored settings.
    SettingsPage::load(settings);
    m_apps->setPlainText(settings.read(SettingKeys::AppsNotToStore).join(QLatin1Char('\n')));
    // The toggled connections do not cover this case: the signal comes only when a box changes. A
    // box that is unticked and loads as unticked sends nothing, and its size field would stay
    // enabled.
    m_fileSize->setEnabled(m_files->isChecked());
    m_folderSize->setEnabled(m_folders->isChecked());
}

void ClipboardPage::save(SettingsStore &settings)
{
    SettingsPage::save(settings);
    // Only blank lines at the end are dropped; one in the middle is kept, and names are not
    // trimmed. With the lines a, blank, b, blank, the split gives four entries and three are
    // saved: a, blank, b. An empty field splits into one empty entry, which is dropped too, so an
    // empty list is written.
    QStringList apps = m_apps->toPlainText().split(QLatin1Char('\n'));
    // The field's last line break leaves no application behind it.
    while (!apps.isEmpty() && apps.constLast().trimmed().isEmpty())
        apps.removeLast();
    settings.write(SettingKeys::AppsNotToStore, apps);
}

void ClipboardPage::chooseForbiddenApplication()
{
    // A cancelled chooser returns an empty path, and the field is left untouched.
    const QString path = QFileDialog::getOpenFileName(this, TranslateText(QStringLiteral("Apps not to store:")),
                                                      QStringLiteral("/usr/bin"));
    if (path.isEmpty())
        return;
    // The new name must start its own line, so a line break is added only where the text lacks
    // one. With "a" in the field, choosing /usr/bin/b gives a and b on two lines; an empty field
    // becomes just "b", without a blank first line.
    QString text = m_apps->toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    // The directory is cut off: the list holds file names, not paths.
    m_apps->setPlainText(text + QFileInfo(path).fileName());
}
