#pragma once

#include "PreviewContext.h"
#include "store/ItemRecord.h"

#include <QFuture>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class PreviewBrowser;
class PreviewMediaPlayer;
class PreviewPicture;
class PreviewWebView;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QGroupBox;

// The preview of one item: one viewer at a time (text, page, picture, folder tree or
// player). Beside the item views it also offers the versions list of a stored file and
// the in-place editing of text; in a detached window it shows the content alone.
//
// Long steps (unpacking, folder scans, reading files) run on a worker thread while events
// are processed, so a preview may be replaced, cleared or even deleted while it waits; a
// step that was overtaken changes nothing.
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
    // view.
    void BuildPreview(const ItemRecord &item, const PreviewContext &context);
    // Hides every viewer and forgets the shown item; the text view keeps its text.
    void ClearPreview();
    // Shows one file by its kind; also used by the versions list.
    void PreviewFile(const QString &path);
    // Shows a copy of what the other preview shows now: its folder tree, picture, text,
    // page or media file. Text shown from rich text is copied as plain text.
    void ShowCopyOf(const PreviewPane &source);

    // Makes the text view editable for the shown text item. Rich text is not edited in
    // place (false): saving it would need an RTF writer. A detached preview never edits.
    bool StartEditing();
    // Empties the text view for a new text item and makes it editable.
    void StartAdding();
    // Ends adding or editing without saving.
    void EndEditMode();
    EditMode editMode() const { return m_editMode; }

    qint64 shownItemId() const { return m_itemId; }
    Viewer visibleViewer() const;
    // The text of the text view or of the simple page view; a web page's text is not
    // read back (empty).
    QString shownText() const;
    // The media file loaded in the player; empty when none.
    QString playerFile() const;

signals:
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

private:
    // Each returns false when the preview was overtaken while a long step ran; the pane
    // may then be gone, so the caller returns at once.
    bool showItem(const ItemRecord &item, const QString &baseFolder);
    bool previewFile(const QString &path);
    bool showFolderTree(const QString &rootText, const QString &folder);
    bool showWebFile(const QString &path);
    bool showPicture(const QString &path);
    bool showZipListing(const QString &path);
    bool showTextFile(const QString &path, bool richText);
    bool showOfficeText(const QString &path);

    template<typename T>
    std::optional<T> runLongStep(const QString &progressText, std::function<T(const std::atomic_bool &)> work);
    void overtakeRunningStep();

    void showText(const QString &text);
    void showMessage(const QString &text);
    void showPage(const QString &html, bool fromRichText = false);
    void showItemText(const ItemRecord &item);
    // The web viewer, made at its first use; nullptr when the program has no web engine.
    PreviewWebView *webView();
    void showWeb(const QUrl &url, bool scripts, bool site);
    void closeSiteNotice();
    void webDownloadRefused(const QUrl &url);
    void fillVersions(const ItemRecord &item, const QString &storedPath);
    void pageLinkClicked(const QUrl &url);
    void versionClicked(QListWidgetItem *entry);
    void versionDoubleClicked(QListWidgetItem *entry);
    void saveChanges();
    void setEditable(bool editable);

    const Role m_role;
    PreviewContext m_context;
    qint64 m_itemId = -1;
    qint32 m_contentType = ctText;
    QString m_currentStoredPath;
    EditMode m_editMode = EditMode::None;
    QString m_pageHtml;         // what the page view was given
    bool m_pageFromRtf = false; // the page shows rich text, which a copy takes as plain text

    quint64 m_generation = 0;   // raised whenever what the pane shows is replaced
    std::shared_ptr<std::atomic_bool> m_cancel;
    QFuture<void> m_running;    // the last long step started

    QStackedWidget *m_stack;
    QPlainTextEdit *m_text;      // mClipboardItemContent
    PreviewBrowser *m_page;      // wbClipboardItem without a web engine, and rich text
    PreviewWebView *m_web = nullptr; // wbClipboardItem: web sites and HTML items
    bool m_webTried = false;
    bool m_siteNoticeShown = false;
    PreviewPicture *m_picture;   // imgClipboardItem
    QTreeWidget *m_tree;         // tvItem
    PreviewMediaPlayer *m_media;
    QGroupBox *m_versionsBox;
    QListWidget *m_versions;     // lvVersions
    QPushButton *m_saveChanges;  // btnSaveChanges
};
