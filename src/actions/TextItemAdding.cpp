/*
 * Links the preview's editor with the item views and the clipboard. Saved text goes to the
 * clipboard only, and the preview's refresh requests are passed straight to the views.
 */
#include "TextItemAdding.h"

#include "history/ItemViews.h"
#include "preview/PreviewPane.h"
#include "platform/Clipboard.h"

#include <QMimeData>

TextItemAdding::TextItemAdding(PreviewPane &preview, ItemViews &views, Clipboard &clipboard, QObject *parent)
    : QObject(parent), m_preview(preview), m_views(views), m_clipboard(clipboard)
{
    connect(&m_preview, &PreviewPane::newTextSaved, this, &TextItemAdding::putOnClipboard);
    connect(&m_preview, &PreviewPane::refreshRequested, &m_views, &ItemViews::RefreshPreview);
    connect(&m_views, &ItemViews::pressed, this, &TextItemAdding::abandonEdit);
}

void TextItemAdding::AddTextItem()
{
    // While an edit is under way the call does nothing, so text being typed is not lost.
    if (m_preview.editMode() != PreviewPane::EditMode::None)
        return;
    m_views.forgetPreviewedRow();
    m_preview.StartAdding();
}

void TextItemAdding::putOnClipboard(const QString &text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    m_clipboard.write(std::move(data));
}

void TextItemAdding::abandonEdit()
{
    // Presses outside an edit are ordinary ones and must leave the previewed row alone.
    if (m_preview.editMode() == PreviewPane::EditMode::None)
        return;
    m_preview.EndEditMode();
    m_views.forgetPreviewedRow();
}
