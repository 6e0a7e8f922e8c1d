#pragma once

#include <QObject>

class Clipboard;
class ItemViews;
class PreviewPane;

// "Add Text Item": the preview's text view becomes an empty editor; "Save changes" puts
// the typed text on the clipboard, where the capture keeps it like any copied text. A
// press in the item views abandons an edit under way, unsaved.
class TextItemAdding : public QObject
{
    Q_OBJECT

public:
    TextItemAdding(PreviewPane &preview, ItemViews &views, Clipboard &clipboard, QObject *parent = nullptr);

    void AddTextItem();

private:
    void putOnClipboard(const QString &text);
    void abandonEdit();

    PreviewPane &m_preview;
    ItemViews &m_views;
    Clipboard &m_clipboard;
};
