#pragma once

#include "store/DataFolders.h"
#include "store/ItemRecord.h"

#include <QWidget>

class PreviewBrowser;
class PreviewMediaPlayer;
class PreviewPicture;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QGroupBox;

// What a preview needs to know besides the item.
struct PreviewContext
{
    DataFolders folders;
    bool zipFolder = false;    // stored copies are kept as ZIP archives
    int clippedTextSize = 10;  // point size of the text view
};

// The preview pane beside the item views: one viewer at a time (text, page, picture or
// folder tree), the versions list of a stored file, and the in-place editing of text.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    enum class EditMode { None, Adding, Editing };
    enum class Viewer { None, Text, Page, Picture, FolderTree, Media };

    explicit PreviewPane(QWidget *parent = nullptr);

    // Shows the item. Under zipped storage its archive is unpacked into the (first
    // emptied) temporary folder. Failures show a message in the text view.
    void BuildPreview(const ItemRecord &item, const PreviewContext &context);
    // Hides every viewer and forgets the shown item; the text view keeps its text.
    void ClearPreview();
    // Shows one file by its kind; also used by the versions list.
    void PreviewFile(const QString &path);

    // Makes the text view editable for the shown text item. Rich text is not edited in
    // place (false): saving it would need an RTF writer.
    bool StartEditing();
    // Empties the text view for a new text item and makes it editable.
    void StartAdding();
    // Ends adding or editing without saving.
    void EndEditMode();
    EditMode editMode() const { return m_editMode; }

    qint64 shownItemId() const { return m_itemId; }
    Viewer visibleViewer() const;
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
    // A link in a shown page or text was clicked; nothing is opened by the pane itself.
    void linkActivated(const QUrl &url);
    // A version entry was double-clicked: the file is to be opened with its program.
    void openFileRequested(const QString &path);

private:
    void showText(const QString &text);
    void showMessage(const QString &text);
    void showPage(const QString &html);
    void showFolderTree(const QString &rootText, const QString &folder);
    void showPicture(const QString &path);
    void showZipListing(const QString &path);
    void showTextFile(const QString &path, bool richText);
    void showOfficeText(const QString &path);
    void showItem(const ItemRecord &item, const QString &baseFolder);
    void showItemText(const ItemRecord &item);
    QString unpackStoredCopy(const ItemRecord &item);
    void fillVersions(const ItemRecord &item, const QString &storedPath);
    void versionClicked(QListWidgetItem *entry);
    void versionDoubleClicked(QListWidgetItem *entry);
    void saveChanges();
    void setEditable(bool editable);

    PreviewContext m_context;
    qint64 m_itemId = -1;
    qint32 m_contentType = ctText;
    QString m_currentStoredPath;
    EditMode m_editMode = EditMode::None;

    QStackedWidget *m_stack;
    QPlainTextEdit *m_text;      // mClipboardItemContent
    PreviewBrowser *m_page;      // wbClipboardItem
    PreviewPicture *m_picture;         // imgClipboardItem
    QTreeWidget *m_tree;         // tvItem
    PreviewMediaPlayer *m_media;
    QGroupBox *m_versionsBox;
    QListWidget *m_versions;     // lvVersions
    QPushButton *m_saveChanges;  // btnSaveChanges
};
