/*
 * Shows an item or a file in one page of a widget stack. BuildPreview ends editing, clears the
 * pane, unpacks a zipped copy if needed and lets showItem pick the viewer; PreviewFile picks one
 * for a file and also serves the versions list. Read errors thrown as TuckloError become a message
 * in the text view. The item id, content type and context are kept for later clicks and edits, and
 * edited text leaves the pane only through signals.
 */
#include "PreviewPane.h"

#include "PreviewBrowser.h"
#include "PreviewFolderTree.h"
#include "PreviewHtml.h"
#include "PreviewKind.h"
#include "PreviewMediaPlayer.h"
#include "PreviewOfficeText.h"
#include "PreviewPicture.h"
#include "PreviewTextFile.h"
#include "PreviewZip.h"

#include "capture/FileVersions.h"
#include "capture/RtfReader.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "store/ItemFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Limit handed to ReadPreviewTextFile for text and rich text files, 4,194,304; web pages get twice
// as much, 8,388,608.
constexpr qint64 MaxTextFileBytes = 4 * 1024 * 1024;
constexpr qint64 MaxPageBytes = 8 * 1024 * 1024;
// Set to true on the current file's entry in the versions list. Other entries leave it unset,
// which reads back as false.
constexpr int CurrentFileRole = Qt::UserRole + 1;

QString cannotPreview()
{
    return TranslateText(QStringLiteral("Cannot preview this file"));
}

QString fileContentLine()
{
    return TranslateText(QStringLiteral("File Content")) + QLatin1Char(':');
}

} // namespace

PreviewPane::PreviewPane(QWidget *parent)
    : QWidget(parent),
      m_stack(new QStackedWidget(this)),
      m_text(new QPlainTextEdit(this)),
      m_page(new PreviewBrowser(this)),
      m_picture(new PreviewPicture(this)),
      m_tree(new QTreeWidget(this)),
      m_media(new PreviewMediaPlayer(this)),
      m_versionsBox(new QGroupBox(this)),
      m_versions(new QListWidget(m_versionsBox)),
      m_saveChanges(new QPushButton(TranslateText(QStringLiteral("Save changes")), this))
{
    setAccessibleName(QStringLiteral("Preview"));
    m_text->setObjectName(QStringLiteral("mClipboardItemContent"));
    m_text->setAccessibleName(QStringLiteral("Preview"));
    m_text->setReadOnly(true);
    m_page->setObjectName(QStringLiteral("wbClipboardItem"));
    m_picture->setObjectName(QStringLiteral("imgClipboardItem"));
    m_tree->setObjectName(QStringLiteral("tvItem"));
    m_tree->setAccessibleName(QStringLiteral("Preview"));
    m_tree->setHeaderHidden(true);
    m_versions->setObjectName(QStringLiteral("lvVersions"));
    m_versions->setAccessibleName(QStringLiteral("Versions"));
    m_saveChanges->setObjectName(QStringLiteral("btnSaveChanges"));
    m_saveChanges->setAccessibleName(m_saveChanges->text());

    // Must be added first: ClearPreview selects index 0 to show nothing, and visibleViewer reports
    // None because this widget matches no viewer.
    auto *empty = new QWidget(this);
    m_stack->addWidget(empty);
    m_stack->addWidget(m_text);
    m_stack->addWidget(m_page);
    m_stack->addWidget(m_picture);
    m_stack->addWidget(m_tree);
    m_stack->addWidget(m_media);

    auto *versionsLayout = new QVBoxLayout(m_versionsBox);
    versionsLayout->addWidget(m_versions);
    m_versionsBox->hide();
    m_saveChanges->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives spare height to the viewers; the button and the versions box take
    // only what they need.
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_saveChanges, 0, Qt::AlignRight);
    layout->addWidget(m_versionsBox);

    connect(m_page, &PreviewBrowser::linkClicked, this, &PreviewPane::linkActivated);
    connect(m_versions, &QListWidget::itemClicked, this, &PreviewPane::versionClicked);
    connect(m_versions, &QListWidget::itemDoubleClicked, this, &PreviewPane::versionDoubleClicked);
    connect(m_saveChanges, &QPushButton::clicked, this, &PreviewPane::saveChanges);
}

PreviewPane::Viewer PreviewPane::visibleViewer() const
{
    QWidget *current = m_stack->currentWidget();
    if (current == m_text)
        return Viewer::Text;
    if (current == m_page)
        return Viewer::Page;
    if (current == m_picture)
        return Viewer::Picture;
    if (current == m_tree)
        return Viewer::FolderTree;
    if (current == m_media)
        return Viewer::Media;
    return Viewer::None;
}

// Only the page view is read from its own widget. With any other page in front, even the empty
// one, the result is what the text view last held.
QString PreviewPane::shownText() const
{
    if (visibleViewer() == Viewer::Page)
        return m_page->toPlainText();
    return m_text->toPlainText();
}

QString PreviewPane::playerFile() const
{
    return m_media->loadedFile();
}

// Leaves the edit mode alone, so callers that may interrupt an edit end it themselves. The id -1
// makes StartEditing refuse until an item is shown again.
void PreviewPane::ClearPreview()
{
    m_itemId = -1;
    m_currentStoredPath.clear();
    m_stack->setCurrentIndex(0);
    m_picture->clearPicture();
    m_media->unload();
    m_page->clearPage();
    m_tree->clear();
    m_versions->clear();
    m_versionsBox->hide();
}

void PreviewPane::BuildPreview(const ItemRecord &item, const PreviewContext &context)
{
    // Ends a running edit without a signal, so unsaved text is dropped when another item is shown.
    EndEditMode();
    ClearPreview();
    m_context = context;
    m_itemId = item.id;
    m_contentType = item.contentType;
    QFont font = m_text->font();
    // QFont accepts only point sizes above 0, so a setting of 0 or less becomes 1.
    font.setPointSize(qMax(1, context.clippedTextSize));
    m_text->setFont(font);

    QString baseFolder = context.folders.dataFolder;
    if (context.zipFolder) {
        try {
            baseFolder = unpackStoredCopy(item);
        } catch (const TuckloError &error) {
            showMessage(cannotPreview() + QLatin1Char('\n') + error.message());
            return;
        }
    }
    showItem(item, baseFolder);
}

// Empties the temporary folder and unpacks the item's archive into it, when there is one.
QString PreviewPane::unpackStoredCopy(const ItemRecord &item)
{
    // Emptied before the name is checked, so the early return below does not leave the previous
    // item's files to be found.
    const QString temp = m_context.folders.tempFolder;
    EmptyFolder(temp, false);
    // The caption becomes part of the paths below. A refused name is never joined to a folder, and
    // nothing is unpacked for it.
    if (!isSafeStoredName(item.caption))
        return temp;
    const QString data = m_context.folders.dataFolder;
    // A folder's archive is unpacked into a sub-folder named after the caption, a file's archive
    // straight into the temporary folder. The paths are joined without a separator, so the
    // temporary folder's string must end with one.
    if (item.contentType == ctFolder) {
        const QString archive = data + zippedFolderName(item.caption);
        if (QFileInfo(archive).isFile())
            UnpackZipArchive(archive, temp + item.caption);
    } else {
        const QString archive = data + zippedFileName(item.caption);
        if (QFileInfo(archive).isFile())
            UnpackZipArchive(archive, temp);
    }
    return temp;
}

void PreviewPane::showItem(const ItemRecord &item, const QString &baseFolder)
{
    const ItemPreviewChoice choice = ChooseItemPreview(item, baseFolder);
    switch (choice.kind) {
    case ItemPreviewKind::FolderTree:
        // A folder that cannot be listed falls back to what the item itself holds.
        if (QDir(choice.path).isReadable())
            showFolderTree(item.caption, choice.path);
        else if (item.contentType == ctText || item.contentType == ctRichText)
            showItemText(item);
        else
            showMessage(cannotPreview());
        break;
    case ItemPreviewKind::StoredFile:
        PreviewFile(choice.path);
        fillVersions(item, choice.path);
        break;
    case ItemPreviewKind::Link:
    case ItemPreviewKind::EmailAddress: {
        const QString address = item.caption.trimmed();
        // Completes an address typed without a scheme. An e-mail address replaces the result with
        // a mailto link.
        QUrl url = QUrl::fromUserInput(address);
        if (choice.kind == ItemPreviewKind::EmailAddress)
            url = QUrl(QStringLiteral("mailto:") + address);
        // Both values are escaped, so a quote or angle bracket in the caption cannot end the
        // attribute or start a tag. They go into one arg call because it fills both places in a
        // single pass; with chained calls, an encoded slash (%2F) in the address would be taken
        // for the second place.
        showPage(QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                     .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), address.toHtmlEscaped()));
        break;
    }
    case ItemPreviewKind::Text:
    case ItemPreviewKind::RichText:
        showItemText(item);
        break;
    case ItemPreviewKind::Html:
        showPage(ItemHtmlPage(item.theContent));
        break;
    // The pane stays as ClearPreview left it, on the empty page.
    case ItemPreviewKind::Nothing:
        break;
    }
}

// Rich text is converted to HTML for the page view, so it never reaches the editable text view
// from here.
void PreviewPane::showItemText(const ItemRecord &item)
{
    if (item.contentType == ctRichText) {
        showPage(RtfReader::read(QStringView(item.theContent)).html);
        return;
    }
    // The text view is shared and showZipListing turns wrapping off, so each user of the view sets
    // its mode again.
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    showText(item.theContent);
}

// Leaves the item id and the versions list as they are, so the user can click through the versions
// while the same item stays selected.
void PreviewPane::PreviewFile(const QString &path)
{
    switch (ChooseFilePreview(path)) {
    case FilePreviewKind::WebPage:
        try {
            showPage(ReadPreviewTextFile(path, MaxPageBytes));
        } catch (const TuckloError &error) {
            showMessage(cannotPreview() + QLatin1Char('\n') + error.message());
        }
        break;
    case FilePreviewKind::Picture:
        showPicture(path);
        break;
    case FilePreviewKind::OfficeText:
        showOfficeText(path);
        break;
    case FilePreviewKind::ZipListing:
        showZipListing(path);
        break;
    case FilePreviewKind::TextFile:
        showTextFile(path, false);
        break;
    case FilePreviewKind::RichTextFile:
        showTextFile(path, true);
        break;
    case FilePreviewKind::Media:
        m_media->load(path);
        m_stack->setCurrentWidget(m_media);
        break;
    case FilePreviewKind::Unsupported:
        showMessage(cannotPreview());
        break;
    }
}

void PreviewPane::showText(const QString &text)
{
    m_text->setPlainText(text);
    m_stack->setCurrentWidget(m_text);
}

void PreviewPane::showMessage(const QString &text)
{
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    showText(text);
}

void PreviewPane::showPage(const QString &html)
{
    m_page->clearPage();
    m_page->setHtml(html);
    m_stack->setCurrentWidget(m_page);
}

void PreviewPane::showFolderTree(const QString &rootText, const QString &folder)
{
    m_tree->clear();
    // A walk that was cut short still shows the nodes it reached.
    if (!FillFolderTree(m_tree, rootText, folder) && m_tree->topLevelItemCount() == 0) {
        showMessage(cannotPreview());
        return;
    }
    m_stack->setCurrentWidget(m_tree);
}

void PreviewPane::showPicture(const QString &path)
{
    // When loading fails, showMessage switches the stack again, to the text view.
    m_stack->setCurrentWidget(m_picture);
    if (!m_picture->load(path))
        showMessage(cannotPreview());
}

void PreviewPane::showZipListing(const QString &path)
{
    try {
        const QStringList names = ListZipEntries(path);
        // Without wrapping, each archive entry keeps to one line, however long its path is.
        m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
        showText(fileContentLine() + QLatin1Char('\n') + names.join(QLatin1Char('\n')));
    } catch (const TuckloError &error) {
        showMessage(cannotPreview() + QLatin1Char('\n') + error.message());
    }
}

void PreviewPane::showTextFile(const QString &path, bool richText)
{
    try {
        bool truncated = false;
        const QString text = ReadPreviewTextFile(path, MaxTextFileBytes, &truncated);
        // The converted page goes to the page view without the heading line that plain text gets.
        if (richText) {
            showPage(RtfReader::read(QStringView(text)).html);
            return;
        }
        QString shown = fileContentLine() + QLatin1Char('\n') + text;
        if (truncated)
            shown += QLatin1Char('\n') + TranslateText(QStringLiteral("(only the beginning of the file is shown)"));
        m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        showText(shown);
    } catch (const TuckloError &error) {
        showMessage(cannotPreview() + QLatin1Char('\n') + error.message());
    }
}

void PreviewPane::showOfficeText(const QString &path)
{
    try {
        const QString text = OfficeDocumentText(path);
        m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        showText(text);
    } catch (const TuckloError &error) {
        showMessage(cannotPreview() + QLatin1Char('\n') + error.message());
    }
}

// Appends to the list and relies on ClearPreview having emptied it. The current file comes first,
// labelled with the caption. An older version is labelled with its bare file name, which the click
// handlers append to the versions folder, so changing that label would break the lookup.
void PreviewPane::fillVersions(const ItemRecord &item, const QString &storedPath)
{
    m_currentStoredPath = storedPath;
    const FileVersions versions(m_context.folders.versionsFolder);
    // Passing the list as parent both adds the entry and gives the list ownership of it.
    auto *current = new QListWidgetItem(item.caption, m_versions);
    current->setData(CurrentFileRole, true);
    for (const int number : versions.versionNumbers(item.caption))
        new QListWidgetItem(QFileInfo(versions.versionPath(number, item.caption)).fileName(), m_versions);
    m_versionsBox->setTitle(TranslateText(QStringLiteral("Versions for")) + QStringLiteral(": ") + item.caption);
    // The current file is always counted: with no older version the count is 1 and the box stays
    // hidden, with two it is 3 and the box appears.
    m_versionsBox->setVisible(m_versions->count() > 1);
}

void PreviewPane::versionClicked(QListWidgetItem *entry)
{
    const bool isCurrent = entry->data(CurrentFileRole).toBool();
    const QString path = isCurrent ? m_currentStoredPath : m_context.folders.versionsFolder + entry->text();
    // A file deleted since the list was filled is ignored, and the viewer keeps what it shows.
    if (QFileInfo(path).isFile())
        PreviewFile(path);
}

// Asks for an older version to be opened; the current file's entry does nothing here. The first
// click of the pair has already previewed the entry through versionClicked.
void PreviewPane::versionDoubleClicked(QListWidgetItem *entry)
{
    if (entry->data(CurrentFileRole).toBool())
        return;
    const QString path = m_context.folders.versionsFolder + entry->text();
    if (QFileInfo(path).isFile())
        emit openFileRequested(path);
}

bool PreviewPane::StartEditing()
{
    // The text view must be in front because saveChanges takes its text from there. A text item
    // shown as a folder tree is refused for that reason, and an id below 0 means no item is shown.
    if (m_itemId < 0 || m_contentType != ctText || visibleViewer() != Viewer::Text)
        return false;
    m_editMode = EditMode::Editing;
    setEditable(true);
    return true;
}

void PreviewPane::StartAdding()
{
    // Also resets the item id, so the new text is not tied to the item shown before. The text view
    // has to be cleared separately because ClearPreview keeps its text.
    ClearPreview();
    m_editMode = EditMode::Adding;
    m_text->clear();
    m_stack->setCurrentWidget(m_text);
    setEditable(true);
}

// Keeps the text in the view, which saveChanges relies on. BuildPreview calls it whether or not an
// edit is under way.
void PreviewPane::EndEditMode()
{
    m_editMode = EditMode::None;
    setEditable(false);
}

void PreviewPane::setEditable(bool editable)
{
    m_text->setReadOnly(!editable);
    m_saveChanges->setVisible(editable);
    if (editable)
        m_text->setFocus();
}

void PreviewPane::saveChanges()
{
    // Copied first because EndEditMode resets the mode to None, after which neither branch would
    // run. Ending the mode before the signals means that a slot which shows another item finds no
    // edit in progress.
    const EditMode mode = m_editMode;
    EndEditMode();
    const QString text = m_text->toPlainText();
    if (mode == EditMode::Adding) {
        const QString trimmed = text.trimmed();
        // Text of nothing but white space counts as empty and is not saved.
        if (trimmed.isEmpty()) {
            emit refreshRequested();
            return;
        }
        // The view then shows exactly what is emitted: blanks around a new text are gone. An
        // edited text is emitted as typed, even when empty.
        m_text->setPlainText(trimmed);
        emit newTextSaved(trimmed);
    } else if (mode == EditMode::Editing) {
        emit editedTextSaved(m_itemId, text);
    }
}
