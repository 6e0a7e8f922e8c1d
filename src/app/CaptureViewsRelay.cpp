/*
 * Repeats each capture notice to the attached views, one after another, by direct calls. attach()
 * and detach() keep a list of plain pointers, and the overrides differ only in the call they hand
 * to forEach(), which walks a copy of that list. The list owns nothing, so a view has to stay
 * alive for as long as it is attached.
 */
#include "CaptureViewsRelay.h"

void CaptureViewsRelay::attach(CaptureViews &views)
{
    // A view attached twice would otherwise be told everything twice.
    if (!m_views.contains(&views))
        m_views.append(&views);
}

void CaptureViewsRelay::detach(CaptureViews &views)
{
    // Detaching a view that is not in the list changes nothing.
    m_views.removeAll(&views);
}

template <typename Call>
void CaptureViewsRelay::forEach(Call call) const
{
    // A copy: a view may attach or detach another while it is told.
    const QList<CaptureViews *> views = m_views;
    // The copy stays as it was taken, so a view attached during the round is first told at the
    // next call.
    for (CaptureViews *view : views)
        call(*view);
}

void CaptureViewsRelay::refreshAfterRecord(bool refreshPreview)
{
    forEach([&](CaptureViews &view) { view.refreshAfterRecord(refreshPreview); });
}

void CaptureViewsRelay::showLastCopied(qint64 id)
{
    forEach([&](CaptureViews &view) { view.showLastCopied(id); });
}

void CaptureViewsRelay::showClipboardPicture(const QImage &picture)
{
    forEach([&](CaptureViews &view) { view.showClipboardPicture(picture); });
}

void CaptureViewsRelay::focusFirstRecord()
{
    forEach([](CaptureViews &view) { view.focusFirstRecord(); });
}

void CaptureViewsRelay::reselectFocusedRow()
{
    forEach([](CaptureViews &view) { view.reselectFocusedRow(); });
}

void CaptureViewsRelay::focusCapturedItem(qint64 id)
{
    forEach([id](CaptureViews &view) { view.focusCapturedItem(id); });
}

void CaptureViewsRelay::batchStarted()
{
    forEach([](CaptureViews &view) { view.batchStarted(); });
}

void CaptureViewsRelay::batchEnded()
{
    forEach([](CaptureViews &view) { view.batchEnded(); });
}

void CaptureViewsRelay::markHotKeyMenuStale()
{
    forEach([](CaptureViews &view) { view.markHotKeyMenuStale(); });
}

void CaptureViewsRelay::refreshSidebarLists()
{
    forEach([](CaptureViews &view) { view.refreshSidebarLists(); });
}

void CaptureViewsRelay::showNotice(const QString &text, int displayMs)
{
    forEach([&](CaptureViews &view) { view.showNotice(text, displayMs); });
}

void CaptureViewsRelay::closeNotice()
{
    forEach([](CaptureViews &view) { view.closeNotice(); });
}

void CaptureViewsRelay::bringWindowUp()
{
    forEach([](CaptureViews &view) { view.bringWindowUp(); });
}
