#pragma once

#include "LongSteps.h"
#include "PreviewContext.h"
#include "store/ItemRecord.h"

#include <QFuture>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>

class FileViewer;
class FolderTreeViewer;
class MailFormFactory;
class MediaViewer;
class OfficeTextViewer;
class PageViewer;
class PictureViewer;
class QPushButton;
class QStackedWidget;
class RichTextViewer;
class TextViewer;
class VersionsList;
class WebPageViewer;
class ZipListingViewer;
enum class FilePreviewKind;

// The preview of one item: one viewer at a time (text, page, picture, folder tree or
// player). Beside the item views it also offers the versions list of a stored file and
// the in-place editing of text; in a detached window it shows the content alone.
//
// Long steps (unpacking, folder scans, reading files) run on a worker thread and the
// preview is completed when they end, so a preview may be replaced, cleared or even
// deleted while it waits; a step that was overtaken changes nothing.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    enum class Role {
        Main,     // beside the item views
        Detached, // in a window of its own: no versions, no editing, the pop-up always
                  // shown for long steps, http(s) downloads left to the browser
    };
    enum class EditMode { None, Adding, Editing };
    enum class Viewer { None, Text, Page, Web, Picture, FolderTree, Media };

    explicit PreviewPane(QWidget *parent = nullptr);
    explicit PreviewPane(Role role, QWidget *parent = nullptr);
    ~PreviewPane() override;

    Role role() const { return m_role; }

    // Shows the item. Under zipped storage its archive is unpacked into the temporary
    // folder, which the main preview empties first. Failures show a message in the text
    // view. What needs a long step is shown when the step ends (see isBuilding); the
    // shown item is known at once.
    void BuildPreview(const ItemRecord &item, const PreviewContext &context);
    // Hides every viewer and forgets the shown item; the text view keeps its text.
    void ClearPreview();
    // The point size of the text view, as the settings name it (ClippedTextSize).
    void setTextSize(int points);
    // Shows one file by its kind; also used by the versions list.
    void PreviewFile(const QString &path);
    // Shows a copy of what the other preview shows now: its folder tree, picture, text,
    // page or media file. Text shown from rich text is copied as plain text.
    void ShowCopyOf(const PreviewPane &source);
    // Shows e-mail address items in a compose form made here (main preview only).
    void setMailFormFactory(MailFormFactory *factory) { m_mailForms = factory; }
    // The compose form shown for the item, or none.
    QWidget *mailForm() const { return m_mailForm; }
    // Clears the preview and shows a page the user asked for, such as a service's login,
    // in the web viewer, scripts on; false when the program has no web viewer.
    bool ShowWebPage(const QUrl &url);

    // Makes the text view editable for the shown text item. Rich text is not edited in
    // place (false): saving it would need an RTF writer. A detached preview never edits.
    // While the item's preview is still being built, editing starts once it is shown.
    bool StartEditing();
    // Empties the text view for a new text item and makes it editable.
    void StartAdding();
    // Ends adding or editing without saving.
    void EndEditMode();
    // Ends adding or editing the way "Save changes" does, so the typed text is kept;
    // nothing happens while no edit is under way.
    void CommitEdit();
    EditMode editMode() const { return m_editMode; }

    qint64 shownItemId() const { return m_itemId; }
    // A long step of the shown preview is still running; what it reads is shown when it
    // ends.
    bool isBuilding() const { return m_steps.busy(); }
    Viewer visibleViewer() const;
    // The text of the text view or of the simple page view; a web page's text is not
    // read back (empty).
    QString shownText() const;
    // The media file loaded in the player; empty when none.
    QString playerFile() const;

signals:
    // The preview was emptied (ClearPreview, also on the way to the next item): what the
    // main window shows over its items, such as the image slider, closes.
    void cleared();
    // "Save changes" while editing: the main window stores the text (SaveEditedItem).
    void editedTextSaved(qint64 itemId, const QString &text);
    // "Save changes" while adding with text: the trimmed text goes to the clipboard.
    void newTextSaved(const QString &text);
    // "Save changes" while adding without text: the focused item is to be shown again.
    void refreshRequested();
    // A web or mail link in a shown page was clicked; the desktop's browser or mail
    // program is to open it. The pane itself never follows a link.
    void linkActivated(const QUrl &url);
    // A version entry was double-clicked: the file is to be opened with its program.
    void openFileRequested(const QString &path);
    // The web viewer has loaded a page or moved to another address (see
    // PreviewWebView::addressReached).
    void webAddressReached(const QUrl &url);

private:
    void showItem(const ItemRecord &item, const QString &baseFolder);
    void showItemText(const ItemRecord &item);
    void showLinkItem(const ItemRecord &item, bool emailAddress);
    void showMailForm(const QString &address);
    void closeMailForm();
    bool siteMayLoad() const;
    void showHtmlItem(const ItemRecord &item);
    void previewFile(const QString &path);
    FileViewer *fileViewer(FilePreviewKind kind) const;
    // The pop-up where long steps and loading sites show that they are under way: the
    // main preview's only when the user wants it, a detached window's always.
    ProgressNotice *noticeShown() const;
    void pageLinkClicked(const QUrl &url);
    void refuseFileLink();
    void webDownloadRefused(const QUrl &url);
    void startPendingEdit();
    void saveChanges();
    void setEditable(bool editable);

    const Role m_role;
    PreviewContext m_context;
    qint64 m_itemId = -1;
    qint32 m_contentType = ctText;
    EditMode m_editMode = EditMode::None;
    bool m_editWhenShown = false; // StartEditing came while the preview was being built
    QFuture<void> m_unpacking;    // the last unpacking into the temporary folder
    QUrl m_siteNotLoaded;         // the shown link item's web site, shown as its address only

    LongSteps m_steps;
    QStackedWidget *m_stack;
    QWidget *m_empty;
    std::unique_ptr<TextViewer> m_text;
    std::unique_ptr<PageViewer> m_page;
    std::unique_ptr<RichTextViewer> m_richText;
    std::unique_ptr<WebPageViewer> m_web;
    std::unique_ptr<PictureViewer> m_picture;
    std::unique_ptr<FolderTreeViewer> m_folderTree;
    std::unique_ptr<ZipListingViewer> m_zipListing;
    std::unique_ptr<OfficeTextViewer> m_officeText;
    std::unique_ptr<MediaViewer> m_media;
    VersionsList *m_versions;
    QPushButton *m_saveChanges; // btnSaveChanges
    MailFormFactory *m_mailForms = nullptr;
    QPointer<QWidget> m_mailForm;
};
