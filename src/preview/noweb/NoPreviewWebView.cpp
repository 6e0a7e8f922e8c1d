/*
 * Supplies a create() that ignores its arguments and always returns nullptr.
 */
#include "preview/PreviewWebView.h"

PreviewWebView *PreviewWebView::create(ContextMenu, QWidget *)
{
    return nullptr;
}
