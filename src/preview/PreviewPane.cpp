#include "PreviewPane.h"

#include "PreviewBrowser.h"
#include "PreviewFolderTree.h"
#include "PreviewHtml.h"
#include "PreviewKind.h"
#include "PreviewLinks.h"
#include "PreviewLongStep.h"
#include "PreviewMediaPlayer.h"
#include "PreviewOfficeText.h"
#include "PreviewPicture.h"
#include "PreviewTextFile.h"
#include "PreviewWebView.h"
#include "PreviewZip.h"

#include "capture/FileVersions.h"
#include "capture/RtfReader.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "store/ItemFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr qint64 MaxTextFileBytes = 4 * 1024 * 1024;
constexpr qint64 MaxPageBytes = 8 * 1024 * 1024;
constexpr int MaxTreeNodes = 20000;
constexpr int CurrentFileRole = Qt::UserRole + 1;
constexpr int DetachedTextPixelSize = 13;

QString cannotPreview()
{
    return TranslateText(QStringLiteral("Cannot preview this file"));
}

QString fileContentLine()
{
    return TranslateText(QStringLiteral("File Content")) + QLatin1Char(':');
}

const QString scanningFolder = QStringLiteral("Scanning folder");
const QString loadingFile = QStringLiteral("Loading file's content");

// What a worker read, or why it could not.
template<typename T>
struct Loaded
{
    T value{};
    QString error;
};

// Runs a reading step and turns its failure into a message: nothing may escape a worker.
template<typename T, typename Read>
Loaded<T> loadCatching(Read read)
{
    try {
        return {read(), {}};
    } catch (const TuckloError &error) {
        return {{}, error.message()};
    } catch (const std::exception &error) {
        return {{}, QString::fromLocal8Bit(error.what())};
    }
}

// Unpacks a zipped item's archive into the temporary folder, when there is one, and
// answers the folder its stored copy is looked up in.
QString unpackStoredCopy(const ItemRecord &item, const DataFolders &folders, bool emptyFirst,
                         const std::atomic_bool &cancelled)
{
    const QString temp = folders.tempFolder;
    if (emptyFirst)
        EmptyFolder(temp, false);
    if (!isSafeStoredName(item.caption))
        return temp;
    UnpackLimits limits;
    limits.cancelled = &cancelled;
    const QString data = folders.dataFolder;
    if (item.contentType == ctFolder) {
        const QString archive = data + zippedFolderName(item.caption);
        if (QFileInfo(archive).isFile())
            UnpackZipArchive(archive, temp + item.caption, limits);
    } else {
        const QString archive = data + zippedFileName(item.caption);
        if (QFileInfo(archive).isFile())
            UnpackZipArchive(archive, temp, limits);
    }
    return temp;
}

} // namespace

PreviewPane::PreviewPane(QWidget *parent) : PreviewPane(Role::Main, parent) {}

PreviewPane::PreviewPane(Role role, QWidget *parent)
    : QWidget(parent),
      m_role(role),
      m_cancel(std::make_shared<std::atomic_bool>(false)),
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

    if (m_role == Role::Main) {
        // Right-clicks in the page of the main window never reach it.
        m_page->setContextMenuPolicy(Qt::PreventContextMenu);
    } else {
        QFont font = m_text->font();
        font.setPixelSize(DetachedTextPixelSize);
        m_text->setFont(font);
    }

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
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_saveChanges, 0, Qt::AlignRight);
    layout->addWidget(m_versionsBox);

    connect(m_page, &PreviewBrowser::linkClicked, this, &PreviewPane::pageLinkClicked);
    connect(m_versions, &QListWidget::itemClicked, this, &PreviewPane::versionClicked);
    connect(m_versions, &QListWidget::itemDoubleClicked, this, &PreviewPane::versionDoubleClicked);
    connect(m_saveChanges, &QPushButton::clicked, this, &PreviewPane::saveChanges);
}

PreviewPane::~PreviewPane()
{
    // A step still running finishes on its own and its result is dropped.
    *m_cancel = true;
    // A detached window may be closed while its site loads. The main pane is only
    // destroyed with the main window, after the pop-up it would close.
    if (m_role == Role::Detached)
        closeSiteNotice();
}

PreviewPane::Viewer PreviewPane::visibleViewer() const
{
    QWidget *current = m_stack->currentWidget();
    if (current == m_text)
        return Viewer::Text;
    if (current == m_page)
        return Viewer::Page;
    if (m_web && current == m_web)
        return Viewer::Web;
    if (current == m_picture)
        return Viewer::Picture;
    if (current == m_tree)
        return Viewer::FolderTree;
    if (current == m_media)
        return Viewer::Media;
    return Viewer::None;
}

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

// Whatever step is running now belongs to a preview that is being replaced.
void PreviewPane::overtakeRunningStep()
{
    ++m_generation;
    *m_cancel = true;
    m_cancel = std::make_shared<std::atomic_bool>(false);
}

template<typename T>
std::optional<T> PreviewPane::runLongStep(const QString &progressText, std::function<T(const std::atomic_bool &)> work)
{
    const std::shared_ptr<std::atomic_bool> cancel = m_cancel;
    auto result = std::make_shared<T>();
    const QFuture<void> step = PreviewLongStep::start([cancel, result, work] { *result = work(*cancel); });
    m_running = step;

    PreviewLongStep::Notice notice;
    if (m_role == Role::Detached || m_context.showProgress)
        notice = {m_context.progress, TranslateText(progressText) + QStringLiteral("..."), m_context.progressDelayMs};
    const quint64 generation = m_generation;
    const QPointer<PreviewPane> alive(this);
    PreviewLongStep::waitWithEvents(step, notice, *cancel);
    if (!alive || m_generation != generation)
        return std::nullopt;
    return std::move(*result);
}

void PreviewPane::ClearPreview()
{
    overtakeRunningStep();
    m_itemId = -1;
    m_currentStoredPath.clear();
    m_stack->setCurrentIndex(0);
    m_picture->clearPicture();
    if (!m_media->loadedFile().isEmpty())
        m_media->unload(); // the player's back end is slow to tell even when it holds nothing
    m_page->clearPage();
    m_pageHtml.clear();
    m_pageFromRtf = false;
    if (m_web)
        m_web->clear();
    closeSiteNotice();
    m_tree->clear();
    m_versions->clear();
    m_versionsBox->hide();
}

void PreviewPane::BuildPreview(const ItemRecord &item, const PreviewContext &context)
{
    EndEditMode();
    ClearPreview();
    m_context = context;
    m_itemId = item.id;
    m_contentType = item.contentType;
    if (m_role == Role::Main && m_text->font().pointSize() != qMax(1, context.clippedTextSize)) {
        // A new font lays out the old text again: only when the size really changed.
        QFont font = m_text->font();
        font.setPointSize(qMax(1, context.clippedTextSize));
        m_text->setFont(font);
    }

    QString baseFolder = context.folders.dataFolder;
    if (context.zipFolder) {
        // The main preview starts from an empty temporary folder; a detached window leaves
        // what is there.
        const bool emptyFirst = m_role == Role::Main;
        const DataFolders folders = context.folders;
        // An overtaken unpack of this pane may still be writing into the temporary folder;
        // it stops at its next chunk.
        m_running.waitForFinished();
        const std::optional<Loaded<QString>> unpacked = runLongStep<Loaded<QString>>(
            QStringLiteral("Unpacking"), [item, folders, emptyFirst](const std::atomic_bool &cancelled) {
                return loadCatching<QString>([&] { return unpackStoredCopy(item, folders, emptyFirst, cancelled); });
            });
        if (!unpacked)
            return;
        if (!unpacked->error.isEmpty()) {
            showMessage(cannotPreview() + QLatin1Char('\n') + unpacked->error);
            return;
        }
        baseFolder = unpacked->value;
    }
    showItem(item, baseFolder);
}

bool PreviewPane::showItem(const ItemRecord &item, const QString &baseFolder)
{
    const ItemPreviewChoice choice = ChooseItemPreview(item, baseFolder);
    switch (choice.kind) {
    case ItemPreviewKind::FolderTree:
        // A folder that cannot be listed falls back to what the item itself holds.
        if (QDir(choice.path).isReadable())
            return showFolderTree(item.caption, choice.path);
        if (item.contentType == ctText || item.contentType == ctRichText)
            showItemText(item);
        else
            showMessage(cannotPreview());
        return true;
    case ItemPreviewKind::StoredFile:
        if (m_role == Role::Main)
            fillVersions(item, choice.path);
        return previewFile(choice.path);
    case ItemPreviewKind::Link:
    case ItemPreviewKind::EmailAddress: {
        const QString address = item.caption.trimmed();
        QUrl url = QUrl::fromUserInput(address);
        const bool webSite = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
        if (choice.kind == ItemPreviewKind::Link && webSite && m_context.webEngine && webView()) {
            showWeb(url, true, true);
            return true;
        }
        if (choice.kind == ItemPreviewKind::EmailAddress)
            url = QUrl(QStringLiteral("mailto:") + address);
        showPage(QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                     .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), address.toHtmlEscaped()));
        return true;
    }
    case ItemPreviewKind::Text:
    case ItemPreviewKind::RichText:
        showItemText(item);
        return true;
    case ItemPreviewKind::Html: {
        const QString page = ItemHtmlPage(item.theContent);
        if (m_context.webEngine && webView()) {
            const QString file = WriteItemPageFile(page, m_context.folders.settingsFolder);
            if (!file.isEmpty()) {
                showWeb(QUrl::fromLocalFile(file), false, false);
                return true;
            }
        }
        showPage(page);
        return true;
    }
    case ItemPreviewKind::Nothing:
        return true;
    }
    return true;
}

void PreviewPane::showItemText(const ItemRecord &item)
{
    if (item.contentType == ctRichText) {
        showPage(RtfReader::read(QStringView(item.theContent)).html, true);
        return;
    }
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    showText(item.theContent);
}

void PreviewPane::PreviewFile(const QString &path)
{
    overtakeRunningStep();
    previewFile(path);
}

bool PreviewPane::previewFile(const QString &path)
{
    switch (ChooseFilePreview(path)) {
    case FilePreviewKind::WebPage:
        return showWebFile(path);
    case FilePreviewKind::Picture:
        return showPicture(path);
    case FilePreviewKind::OfficeText:
        return showOfficeText(path);
    case FilePreviewKind::ZipListing:
        return showZipListing(path);
    case FilePreviewKind::TextFile:
        return showTextFile(path, false);
    case FilePreviewKind::RichTextFile:
        return showTextFile(path, true);
    case FilePreviewKind::Media:
        m_media->load(path);
        m_stack->setCurrentWidget(m_media);
        return true;
    case FilePreviewKind::Unsupported:
        showMessage(cannotPreview());
        return true;
    }
    return true;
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

void PreviewPane::showPage(const QString &html, bool fromRichText)
{
    m_page->clearPage();
    m_page->setHtml(html);
    m_pageHtml = html;
    m_pageFromRtf = fromRichText;
    m_stack->setCurrentWidget(m_page);
}

PreviewWebView *PreviewPane::webView()
{
    if (m_webTried)
        return m_web;
    m_webTried = true;
    // Made on first use: the web engine starts its own processes, which a history of
    // plain text never needs.
    m_web = PreviewWebView::create(m_role == Role::Main ? PreviewWebView::ContextMenu::Swallowed
                                                       : PreviewWebView::ContextMenu::Shown,
                                   this);
    if (!m_web)
        return nullptr;
    m_web->setObjectName(QStringLiteral("wbClipboardItem"));
    m_stack->addWidget(m_web);
    connect(m_web, &PreviewWebView::linkClicked, this, &PreviewPane::pageLinkClicked);
    connect(m_web, &PreviewWebView::downloadRefused, this, &PreviewPane::webDownloadRefused);
    connect(m_web, &PreviewWebView::loadFinished, this, &PreviewPane::closeSiteNotice);
    return m_web;
}

// Item pages are shown without scripts; a web site is shown as the browser would.
void PreviewPane::showWeb(const QUrl &url, bool scripts, bool site)
{
    m_web->open(url, scripts ? PreviewWebView::Scripts::On : PreviewWebView::Scripts::Off);
    m_stack->setCurrentWidget(m_web);
    if (site && m_context.progress && (m_role == Role::Detached || m_context.showProgress)) {
        m_context.progress->showBusy(TranslateText(QStringLiteral("Loading site")) + QStringLiteral("..."));
        m_siteNoticeShown = true;
    }
}

void PreviewPane::closeSiteNotice()
{
    if (!m_siteNoticeShown)
        return;
    m_siteNoticeShown = false;
    if (m_context.progress)
        m_context.progress->closeBusy();
}

void PreviewPane::webDownloadRefused(const QUrl &url)
{
    closeSiteNotice();
    if (m_role == Role::Detached) {
        // The detached window leaves downloads to a browser: the desktop's.
        emit linkActivated(url);
        return;
    }
    m_web->clear();
    showMessage(TranslateText(QStringLiteral("This is a link to a file, cannot preview")));
}

bool PreviewPane::showFolderTree(const QString &rootText, const QString &folder)
{
    const std::optional<FolderListing> listing = runLongStep<FolderListing>(
        scanningFolder, [folder](const std::atomic_bool &cancelled) { return ListFolderTree(folder, MaxTreeNodes, &cancelled); });
    if (!listing)
        return false;
    m_tree->clear();
    FillFolderTree(m_tree, rootText, *listing);
    m_stack->setCurrentWidget(m_tree);
    return true;
}

bool PreviewPane::showWebFile(const QString &path)
{
    const auto page = runLongStep<Loaded<QString>>(loadingFile, [path](const std::atomic_bool &) {
        return loadCatching<QString>([&] { return ReadPreviewTextFile(path, MaxPageBytes); });
    });
    if (!page)
        return false;
    if (page->error.isEmpty())
        showPage(page->value);
    else
        showMessage(cannotPreview() + QLatin1Char('\n') + page->error);
    return true;
}

bool PreviewPane::showPicture(const QString &path)
{
    const std::optional<QImage> image =
        runLongStep<QImage>(loadingFile, [path](const std::atomic_bool &) { return PreviewPicture::read(path); });
    if (!image)
        return false;
    m_stack->setCurrentWidget(m_picture);
    if (!m_picture->showImage(*image))
        showMessage(cannotPreview());
    return true;
}

bool PreviewPane::showZipListing(const QString &path)
{
    const auto names = runLongStep<Loaded<QStringList>>(scanningFolder, [path](const std::atomic_bool &) {
        return loadCatching<QStringList>([&] { return ListZipEntries(path); });
    });
    if (!names)
        return false;
    if (!names->error.isEmpty()) {
        showMessage(cannotPreview() + QLatin1Char('\n') + names->error);
        return true;
    }
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    showText(fileContentLine() + QLatin1Char('\n') + names->value.join(QLatin1Char('\n')));
    return true;
}

bool PreviewPane::showTextFile(const QString &path, bool richText)
{
    struct TextFile
    {
        QString text;
        bool truncated = false;
    };
    const auto file = runLongStep<Loaded<TextFile>>(loadingFile, [path, richText](const std::atomic_bool &) {
        return loadCatching<TextFile>([&] {
            TextFile read;
            read.text = ReadPreviewTextFile(path, MaxTextFileBytes, &read.truncated);
            if (richText)
                read.text = RtfReader::read(QStringView(read.text)).html;
            return read;
        });
    });
    if (!file)
        return false;
    if (!file->error.isEmpty()) {
        showMessage(cannotPreview() + QLatin1Char('\n') + file->error);
        return true;
    }
    if (richText) {
        showPage(file->value.text, true);
        return true;
    }
    QString shown = fileContentLine() + QLatin1Char('\n') + file->value.text;
    if (file->value.truncated)
        shown += QLatin1Char('\n') + TranslateText(QStringLiteral("(only the beginning of the file is shown)"));
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    showText(shown);
    return true;
}

bool PreviewPane::showOfficeText(const QString &path)
{
    const auto text = runLongStep<Loaded<QString>>(loadingFile, [path](const std::atomic_bool &) {
        return loadCatching<QString>([&] { return OfficeDocumentText(path); });
    });
    if (!text)
        return false;
    if (text->error.isEmpty()) {
        m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        showText(text->value);
    } else {
        showMessage(cannotPreview() + QLatin1Char('\n') + text->error);
    }
    return true;
}

void PreviewPane::ShowCopyOf(const PreviewPane &source)
{
    EndEditMode();
    ClearPreview();
    m_itemId = source.m_itemId;
    m_contentType = source.m_contentType;
    switch (source.visibleViewer()) {
    case Viewer::FolderTree:
        for (int i = 0; i < source.m_tree->topLevelItemCount(); ++i)
            m_tree->addTopLevelItem(source.m_tree->topLevelItem(i)->clone());
        m_tree->expandAll();
        m_stack->setCurrentWidget(m_tree);
        break;
    case Viewer::Picture:
        m_picture->showImage(source.m_picture->image());
        m_stack->setCurrentWidget(m_picture);
        break;
    case Viewer::Text:
        m_text->setLineWrapMode(source.m_text->lineWrapMode());
        showText(source.m_text->toPlainText());
        break;
    case Viewer::Page:
        if (source.m_pageFromRtf) {
            m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            showText(source.m_page->toPlainText());
        } else {
            showPage(source.m_pageHtml);
        }
        break;
    case Viewer::Media:
        m_media->load(source.playerFile());
        m_stack->setCurrentWidget(m_media);
        break;
    case Viewer::Web:
        if (webView()) {
            const bool site = source.m_web->scripts() == PreviewWebView::Scripts::On;
            showWeb(source.m_web->openedUrl(), site, site);
        }
        break;
    case Viewer::None:
        break;
    }
}

void PreviewPane::pageLinkClicked(const QUrl &url)
{
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        m_page->scrollToAnchor(url.fragment());
        return;
    }
    if (ChoosePreviewLinkAction(url, m_role == Role::Detached) == PreviewLinkAction::OpenOutside) {
        emit linkActivated(url);
        return;
    }
    overtakeRunningStep();
    m_page->clearPage();
    m_pageHtml.clear();
    m_pageFromRtf = false;
    if (m_web)
        m_web->clear();
    closeSiteNotice();
    showMessage(TranslateText(QStringLiteral("This is a link to a file, cannot preview")));
}

void PreviewPane::fillVersions(const ItemRecord &item, const QString &storedPath)
{
    m_currentStoredPath = storedPath;
    const FileVersions versions(m_context.folders.versionsFolder);
    auto *current = new QListWidgetItem(item.caption, m_versions);
    current->setData(CurrentFileRole, true);
    for (const int number : versions.versionNumbers(item.caption))
        new QListWidgetItem(QFileInfo(versions.versionPath(number, item.caption)).fileName(), m_versions);
    m_versionsBox->setTitle(TranslateText(QStringLiteral("Versions for")) + QStringLiteral(": ") + item.caption);
    m_versionsBox->setVisible(m_versions->count() > 1);
}

void PreviewPane::versionClicked(QListWidgetItem *entry)
{
    const bool isCurrent = entry->data(CurrentFileRole).toBool();
    const QString path = isCurrent ? m_currentStoredPath : m_context.folders.versionsFolder + entry->text();
    if (QFileInfo(path).isFile())
        PreviewFile(path);
}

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
    if (m_role != Role::Main || m_itemId < 0 || m_contentType != ctText || visibleViewer() != Viewer::Text)
        return false;
    m_editMode = EditMode::Editing;
    setEditable(true);
    return true;
}

void PreviewPane::StartAdding()
{
    if (m_role != Role::Main)
        return;
    ClearPreview();
    m_editMode = EditMode::Adding;
    m_text->clear();
    m_stack->setCurrentWidget(m_text);
    setEditable(true);
}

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
    const EditMode mode = m_editMode;
    EndEditMode();
    const QString text = m_text->toPlainText();
    if (mode == EditMode::Adding) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) {
            emit refreshRequested();
            return;
        }
        m_text->setPlainText(trimmed);
        emit newTextSaved(trimmed);
    } else if (mode == EditMode::Editing) {
        emit editedTextSaved(m_itemId, text);
    }
}
