/*
 * Shows one item, file or web page at a time by handing it to one of several viewers that share a
 * widget stack, and runs the text editing done in the text viewer. BuildPreview leads to showItem,
 * at once for a plain stored copy or after unpacking on a worker, and showItem passes stored files
 * on to previewFile. Viewers that read in long steps share m_steps, so overtaking it drops
 * whatever was still on its way. BuildPreview, ShowCopyOf and ShowWebPage first end an edit
 * unsaved, then clear, then show.
 */
#include "PreviewPane.h"

#include "FolderTreeViewer.h"
#include "MailFormFactory.h"
#include "MediaViewer.h"
#include "OfficeTextViewer.h"
#include "PageViewer.h"
#include "PictureViewer.h"
#include "PreviewBrowser.h"
#include "PreviewHtml.h"
#include "PreviewKind.h"
#include "PreviewLinks.h"
#include "RichTextViewer.h"
#include "TextViewer.h"
#include "UnpackStoredCopy.h"
#include "VersionsList.h"
#include "WebPageViewer.h"
#include "ZipListingViewer.h"

#include "common/Logging.h"
#include "common/Translate.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The text size of a detached pane, in pixels; the main pane takes a point size from its context
// instead.
constexpr int DetachedTextPixelSize = 13;
} // namespace

PreviewPane::PreviewPane(QWidget *parent) : PreviewPane(Role::Main, parent) {}

PreviewPane::PreviewPane(Role role, QWidget *parent)
    : QWidget(parent), m_role(role), m_stack(new QStackedWidget(this)), m_empty(new QWidget(m_stack)),
      m_saveChanges(new QPushButton(TranslateText(QStringLiteral("Save changes")), this))
{
    setAccessibleName(QStringLiteral("Preview"));
    // Stands for "nothing shown": visibleViewer matches it to no viewer and answers None.
    m_stack->addWidget(m_empty);
    const bool main = m_role == Role::Main;
    // The order of these steps matters: the page, rich text, picture, zip and office viewers take
    // a reference to the text viewer, and the rich text viewer takes the page viewer too, so those
    // two must exist first.
    m_text = std::make_unique<TextViewer>(*m_stack, m_steps);
    // Right-clicks in the pages of the main window never reach them.
    m_page = std::make_unique<PageViewer>(main ? PageViewer::ContextMenu::Prevented : PageViewer::ContextMenu::Shown,
                                          *m_stack, m_steps, *m_text);
    m_richText = std::make_unique<RichTextViewer>(*m_page, m_steps, *m_text);
    m_web = std::make_unique<WebPageViewer>(
        main ? PreviewWebView::ContextMenu::Swallowed : PreviewWebView::ContextMenu::Shown, *m_stack);
    m_picture = std::make_unique<PictureViewer>(*m_stack, m_steps, *m_text);
    m_folderTree = std::make_unique<FolderTreeViewer>(*m_stack, m_steps);
    m_zipListing = std::make_unique<ZipListingViewer>(*m_text, m_steps);
    m_officeText = std::make_unique<OfficeTextViewer>(*m_text, m_steps);
    m_media = std::make_unique<MediaViewer>(*m_stack);
    m_versions = new VersionsList(this);
    if (!main)
        m_text->setPixelSize(DetachedTextPixelSize);

    m_saveChanges->setObjectName(QStringLiteral("btnSaveChanges"));
    m_saveChanges->setAccessibleName(m_saveChanges->text());
    // From here on setEditable decides when the button is seen, together with the text view's
    // editable state.
    m_saveChanges->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_saveChanges, 0, Qt::AlignRight);
    layout->addWidget(m_versions->widget());

    connect(m_page->browser(), &PreviewBrowser::linkClicked, this, &PreviewPane::pageLinkClicked);
    connect(m_web.get(), &WebPageViewer::linkClicked, this, &PreviewPane::pageLinkClicked);
    connect(m_web.get(), &WebPageViewer::downloadRefused, this, &PreviewPane::webDownloadRefused);
    connect(m_web.get(), &WebPageViewer::addressReached, this, &PreviewPane::webAddressReached);
    connect(m_versions, &VersionsList::previewRequested, this, &PreviewPane::PreviewFile);
    connect(m_versions, &VersionsList::openRequested, this, &PreviewPane::openFileRequested);
    connect(m_saveChanges, &QPushButton::clicked, this, &PreviewPane::saveChanges);
    // An edit asked for during a long step waits in m_editWhenShown until this signal.
    connect(&m_steps, &LongSteps::settled, this, &PreviewPane::startPendingEdit);
}

PreviewPane::~PreviewPane()
{
    // Steps still running finish on their own and their results are dropped. A detached
    // window may be closed while it reads or its site loads; the main pane is only
    // destroyed with the main window, after the pop-up it would close.
    if (m_role == Role::Detached) {
        m_steps.closeNotices();
        m_web->closeSiteNotice();
    }
}

// Derived from the widget on top instead of a stored value, so it stays right when a viewer brings
// itself to the front. Viewers that share a widget answer as its owner: a zip listing or office
// text counts as Text. A mail form matches nothing and gives None.
PreviewPane::Viewer PreviewPane::visibleViewer() const
{
    const QWidget *current = m_stack->currentWidget();
    if (current == m_text->widget())
        return Viewer::Text;
    if (current == m_page->widget())
        return Viewer::Page;
    // The web viewer may have no widget; without the first test a null widget would match a null
    // current one.
    if (m_web->widget() && current == m_web->widget())
        return Viewer::Web;
    if (current == m_picture->widget())
        return Viewer::Picture;
    if (current == m_folderTree->widget())
        return Viewer::FolderTree;
    if (current == m_media->widget())
        return Viewer::Media;
    return Viewer::None;
}

// Only the page view is asked for its own text; with any other viewer on top the answer is what
// the text viewer holds.
QString PreviewPane::shownText() const
{
    if (visibleViewer() == Viewer::Page)
        return m_page->text();
    return m_text->text();
}

QString PreviewPane::playerFile() const
{
    return m_media->file();
}

void PreviewPane::ClearPreview()
{
    // Comes first, so that a step still under way cannot put its result into the viewers emptied
    // below.
    m_steps.overtake();
    m_editWhenShown = false;
    // An id of -1 means no item, and StartEditing refuses it. The edit mode is left alone here;
    // callers that want it ended call EndEditMode.
    m_itemId = -1;
    m_siteNotLoaded.clear();
    // While the focus is in the shown viewer it stays on that viewer's emptied page: going
    // through the empty page would send the focus there and back on every rebuild, and a
    // screen reader would announce each move.
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || !m_stack->currentWidget() || !m_stack->currentWidget()->isAncestorOf(focus))
        m_stack->setCurrentWidget(m_empty);
    // The form is made anew for each address, so it is thrown away here, while the viewers below
    // are emptied and kept.
    closeMailForm();
    for (PreviewViewer *viewer : std::initializer_list<PreviewViewer *>{
             m_text.get(), m_page.get(), m_richText.get(), m_web.get(), m_picture.get(), m_folderTree.get(),
             m_zipListing.get(), m_officeText.get(), m_media.get(), m_versions})
        viewer->clear();
    emit cleared();
}

void PreviewPane::setTextSize(int points)
{
    m_context.clippedTextSize = points;
    // Qt accepts only point sizes above zero, so 0 or -3 becomes 1 here, while m_context keeps the
    // number as given.
    m_text->setPointSize(qMax(1, points));
}

void PreviewPane::BuildPreview(const ItemRecord &item, const PreviewContext &context)
{
    // Typed text is dropped here; a caller that wants it kept calls CommitEdit before building the
    // next preview.
    EndEditMode();
    ClearPreview();
    m_context = context;
    // Set after ClearPreview, which resets the id, and before any unpacking starts, so
    // StartEditing can already accept the item and wait for its text.
    m_itemId = item.id;
    m_contentType = item.contentType;
    // noticeShown reads m_context, so the new context must be in place by now.
    m_steps.setNotice(noticeShown(), context.progressDelayMs);
    if (m_role == Role::Main)
        m_text->setPointSize(qMax(1, context.clippedTextSize));

    // A plain copy is shown where it lies, also under zipped storage (a conversion that
    // stopped half-way leaves copies of both forms).
    if (!StoredCopyIsPacked(item, context.folders.dataFolder, context.zipFolder)) {
        showItem(item, context.folders.dataFolder);
        return;
    }
    // The main preview starts from an empty temporary folder; a detached window leaves
    // what is there. An overtaken unpacking may still be writing into that folder: the
    // new one waits for it on its worker (it stops at its next chunk), never here.
    const QFuture<void> overtaken = m_unpacking;
    const bool emptyFirst = m_role == Role::Main;
    const DataFolders folders = context.folders;
    // The earlier future was copied above because this assignment replaces it; the worker must
    // wait for the previous unpacking, not for its own.
    m_unpacking = m_steps.read<QString>(
        LongSteps::Unpacking,
        [item, folders, zipFolder = context.zipFolder, emptyFirst, overtaken](const std::atomic_bool &cancelled) {
            // A captured value is const in this lambda and waiting is not a const call, hence the
            // copy. Copies of a QFuture share one state, and a future that never had a task counts
            // as finished, so the first unpacking does not wait.
            QFuture<void>(overtaken).waitForFinished();
            return UnpackStoredCopy(item, folders, zipFolder, emptyFirst, cancelled);
        },
        [this, item](const QString &baseFolder) { showItem(item, baseFolder); },
        [this](const QString &error) {
            qCWarning(lcPreview) << "A stored copy could not be unpacked for the preview";
            m_text->showCannotPreview(error);
        });
}

// Runs directly from BuildPreview with the data folder, or later with the folder that the
// unpacking returned. Paths must therefore come from baseFolder by way of ChooseItemPreview, not
// from m_context.
void PreviewPane::showItem(const ItemRecord &item, const QString &baseFolder)
{
    const ItemPreviewChoice choice = ChooseItemPreview(item, baseFolder);
    switch (choice.kind) {
    case ItemPreviewKind::FolderTree:
        // A folder that cannot be listed falls back to what the item itself holds.
        if (QDir(choice.path).isReadable())
            m_folderTree->showFolder(item.caption, choice.path);
        else if (item.contentType == ctText || item.contentType == ctRichText)
            showItemText(item);
        else {
            qCWarning(lcPreview) << "A folder item's tree cannot be listed";
            m_text->showCannotPreview();
        }
        return;
    case ItemPreviewKind::StoredFile:
        // A version chosen in this list comes back through PreviewFile, which leaves the list and
        // the shown item id as they are.
        if (m_role == Role::Main)
            m_versions->showVersionsOf(item.caption, choice.path, m_context.folders.versionsFolder);
        previewFile(choice.path);
        return;
    case ItemPreviewKind::Link:
    case ItemPreviewKind::EmailAddress:
        showLinkItem(item, choice.kind == ItemPreviewKind::EmailAddress);
        return;
    case ItemPreviewKind::Text:
    case ItemPreviewKind::RichText:
        showItemText(item);
        return;
    case ItemPreviewKind::Html:
        showHtmlItem(item);
        return;
    case ItemPreviewKind::Nothing:
        // The pane stays as ClearPreview left it.
        return;
    }
}

void PreviewPane::showItemText(const ItemRecord &item)
{
    if (item.contentType == ctRichText)
        m_richText->showRichText(item.theContent);
    else
        m_text->showItemText(item.theContent);
}

// An e-mail address gets the compose form if there is a factory and this is the main pane,
// otherwise a mailto link. A web site is loaded only if the context allows the web engine,
// siteMayLoad agrees and the viewer is available; otherwise its address is shown as a link.
void PreviewPane::showLinkItem(const ItemRecord &item, bool emailAddress)
{
    const QString address = item.caption.trimmed();
    if (emailAddress && m_mailForms && m_role == Role::Main) {
        showMailForm(address);
        return;
    }
    if (emailAddress) {
        m_page->showLink(address, QUrl(QStringLiteral("mailto:") + address));
        return;
    }
    // Text without a scheme is completed, usually to http, so a bare host name still counts as a
    // web site below.
    const QUrl url = QUrl::fromUserInput(address);
    const bool webSite = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (webSite && m_context.webEngine && siteMayLoad() && m_web->available()) {
        m_web->showSite(url, noticeShown());
        return;
    }
    m_page->showLink(address, url);
    // Remembered so that ShowCopyOf can load the site when this preview is copied into a detached
    // window; links of other schemes leave it empty.
    if (webSite)
        m_siteNotLoaded = url;
}

void PreviewPane::showMailForm(const QString &address)
{
    // Painting is held back until the form is made and on top, so the steps in between are not
    // seen.
    setUpdatesEnabled(false);
    m_mailForm = m_mailForms->createMailForm(address);
    if (m_mailForm) {
        m_stack->addWidget(m_mailForm);
        m_stack->setCurrentWidget(m_mailForm);
    }
    setUpdatesEnabled(true);
}

void PreviewPane::closeMailForm()
{
    if (!m_mailForm)
        return;
    // Must be asked before removeWidget, after which the stack has chosen another current widget
    // itself.
    const bool shown = m_stack->currentWidget() == m_mailForm;
    m_stack->removeWidget(m_mailForm);
    if (shown)
        m_stack->setCurrentWidget(m_empty);
    // Removal from the stack leaves the form its child, so it is hidden until the deletion takes
    // place.
    m_mailForm->hide();
    // Later: the preview may be cleared from within one of the form's own handlers.
    m_mailForm->deleteLater();
    // Emptied now instead of at the later deletion, so mailForm() returns none at once and a
    // second close does nothing.
    m_mailForm.clear();
}

// A detached pane may load a site at any time. The main pane needs the context's userFocused and a
// top-level window that is visible and not minimized, so sites do not load while nobody can see
// them.
bool PreviewPane::siteMayLoad() const
{
    if (m_role == Role::Detached)
        return true;
    const QWidget *shownIn = window();
    return m_context.userFocused && shownIn->isVisible() && !shownIn->isMinimized();
}

void PreviewPane::showHtmlItem(const ItemRecord &item)
{
    // The web viewer opens an address, not a string, so the page goes through a file in the
    // settings folder. If no file could be written, the simple page view shows the same HTML.
    const QString page = ItemHtmlPage(item.theContent);
    if (m_context.webEngine && m_web->available()) {
        const QString file = WriteItemPageFile(page, m_context.folders.settingsFolder);
        if (!file.isEmpty()) {
            m_web->showItemPage(QUrl::fromLocalFile(file));
            return;
        }
    }
    m_page->showPage(page);
}

ProgressNotice *PreviewPane::noticeShown() const
{
    // Groups as (detached or showProgress) ? progress : none. The result may be null, which
    // callers pass on as "no pop-up".
    return m_role == Role::Detached || m_context.showProgress ? m_context.progress : nullptr;
}

// Unlike previewFile, this may arrive while an earlier file is still being read, so it overtakes
// that step first. showItem calls previewFile directly, because ClearPreview has already done so.
void PreviewPane::PreviewFile(const QString &path)
{
    m_steps.overtake();
    previewFile(path);
}

void PreviewPane::previewFile(const QString &path)
{
    if (FileViewer *viewer = fileViewer(ChooseFilePreview(path))) {
        viewer->showFile(path);
    } else {
        qCInfo(lcPreview) << "No viewer for a stored file";
        m_text->showCannotPreview();
    }
}

FileViewer *PreviewPane::fileViewer(FilePreviewKind kind) const
{
    switch (kind) {
    case FilePreviewKind::WebPage:
        return m_page.get();
    case FilePreviewKind::Media:
        return m_media.get();
    case FilePreviewKind::Picture:
        return m_picture.get();
    case FilePreviewKind::OfficeText:
        return m_officeText.get();
    case FilePreviewKind::ZipListing:
        return m_zipListing.get();
    case FilePreviewKind::TextFile:
        return m_text.get();
    case FilePreviewKind::RichTextFile:
        return m_richText.get();
    case FilePreviewKind::Unsupported:
        return nullptr;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new kind lacks its case.
    return nullptr;
}

// Takes over the item id, the content type and what is on top, chosen by the source's visible
// viewer. The source's context and edit mode stay behind, so an unfinished edit does not move
// along.
void PreviewPane::ShowCopyOf(const PreviewPane &source)
{
    EndEditMode();
    ClearPreview();
    m_itemId = source.m_itemId;
    m_contentType = source.m_contentType;
    switch (source.visibleViewer()) {
    case Viewer::FolderTree:
        m_folderTree->copyFrom(*source.m_folderTree);
        break;
    case Viewer::Picture:
        m_picture->copyFrom(*source.m_picture);
        break;
    case Viewer::Text:
        m_text->copyFrom(*source.m_text);
        break;
    case Viewer::Page:
        // Detaching a link item whose site was not loaded beside the list loads it now.
        if (!source.m_siteNotLoaded.isEmpty() && m_role == Role::Detached && m_web->available())
            m_web->showSite(source.m_siteNotLoaded, noticeShown());
        else
            m_page->copyFrom(*source.m_page);
        break;
    case Viewer::Media:
        m_media->showFile(source.playerFile());
        break;
    case Viewer::Web:
        m_web->copyFrom(*source.m_web, noticeShown());
        break;
    // A source showing a mail form ends here too, and the copy stays empty.
    case Viewer::None:
        break;
    }
}

// The old preview is gone even when this returns false, so the caller cannot count on it still
// being shown.
bool PreviewPane::ShowWebPage(const QUrl &url)
{
    EndEditMode();
    ClearPreview();
    if (!m_web->available())
        return false;
    m_web->showSite(url, noticeShown());
    return true;
}

void PreviewPane::pageLinkClicked(const QUrl &url)
{
    // A link within the page: "#part2" has no scheme and no path, so the page scrolls to "part2".
    // "notes.html#part2" has a path and goes on to the choice below.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        m_page->scrollToAnchor(url.fragment());
        return;
    }
    if (ChoosePreviewLinkAction(url, m_role == Role::Detached) == PreviewLinkAction::OpenOutside) {
        emit linkActivated(url);
        return;
    }
    // A step that ended later could otherwise cover the refusal with its own result.
    m_steps.overtake();
    m_page->clear();
    m_web->clear();
    refuseFileLink();
}

void PreviewPane::refuseFileLink()
{
    m_text->showText(TranslateText(QStringLiteral("This is a link to a file, cannot preview")));
}

void PreviewPane::webDownloadRefused(const QUrl &url)
{
    // The address led to a file instead of a page, so the notice has nothing left to wait for.
    m_web->closeSiteNotice();
    if (m_role == Role::Detached) {
        // The detached window leaves downloads to a browser: the desktop's.
        emit linkActivated(url);
        return;
    }
    m_web->clear();
    refuseFileLink();
}

// True means that editing has started or will be tried when the running step settles; editMode()
// tells which. The later try can still fail, if the item then turns out not to be in the text
// view.
bool PreviewPane::StartEditing()
{
    if (m_role != Role::Main || m_itemId < 0 || m_contentType != ctText)
        return false;
    if (m_steps.busy()) {
        m_editWhenShown = true;
        return true;
    }
    // A text item may be shown by another viewer, such as a folder tree. The text viewer then does
    // not hold the item's text, and saving from it would overwrite the item with something else.
    if (visibleViewer() != Viewer::Text)
        return false;
    m_text->showWhole(); // the first part of a huge text alone must never be saved as the item
    m_editMode = EditMode::Editing;
    setEditable(true);
    return true;
}

void PreviewPane::startPendingEdit()
{
    if (!m_editWhenShown)
        return;
    // Reset before the call, because StartEditing sets it again if another long step is already
    // running.
    m_editWhenShown = false;
    StartEditing();
}

void PreviewPane::StartAdding()
{
    if (m_role != Role::Main)
        return;
    // Also resets the item id to -1, so the new text is not tied to the item shown before.
    ClearPreview();
    m_editMode = EditMode::Adding;
    m_text->showEmpty();
    setEditable(true);
}

// Also withdraws an edit still waiting for its preview. The text stays in the viewer, and
// saveChanges relies on that when it reads it afterwards.
void PreviewPane::EndEditMode()
{
    m_editMode = EditMode::None;
    m_editWhenShown = false;
    setEditable(false);
}

void PreviewPane::CommitEdit()
{
    if (m_editMode != EditMode::None)
        saveChanges();
}

void PreviewPane::setEditable(bool editable)
{
    m_text->setEditable(editable);
    m_saveChanges->setVisible(editable);
}

void PreviewPane::saveChanges()
{
    // Read before EndEditMode resets it. Ending the mode before the signals means that a receiver
    // which builds the next preview or calls CommitEdit finds no edit, and nothing is saved twice.
    const EditMode mode = m_editMode;
    EndEditMode();
    const QString text = m_text->text();
    if (mode == EditMode::Adding) {
        // Typing "  milk " shows and sends "milk"; three spaces alone send only refreshRequested.
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) {
            emit refreshRequested();
            return;
        }
        m_text->replaceText(trimmed);
        emit newTextSaved(trimmed);
    } else if (mode == EditMode::Editing) {
        // An edited text goes out untrimmed, even when empty. EndEditMode left m_itemId alone, so
        // it still names the edited item.
        emit editedTextSaved(m_itemId, text);
    }
}
