#pragma once

#include "capture/CaptureViews.h"

#include <QList>

// Passes what the capture asks of the windows on to every view of the history that is
// attached (the main window; later the hot-key menu and the side bar), in the order they
// attached. With none attached the capture runs as it does without a screen.
class CaptureViewsRelay final : public CaptureViews
{
public:
    void attach(CaptureViews &views);
    // A view detaches itself before it goes; it hears nothing more.
    void detach(CaptureViews &views);

    void refreshAfterRecord(bool refreshPreview) override;
    void showLastCopied(qint64 id) override;
    void showClipboardPicture(const QImage &picture) override;
    void focusFirstRecord() override;
    void reselectFocusedRow() override;
    void focusCapturedItem(qint64 id) override;
    void markHotKeyMenuStale() override;
    void batchStarted() override;
    void batchEnded() override;
    void refreshSidebarLists() override;
    void showNotice(const QString &text, int displayMs) override;
    void closeNotice() override;
    void bringWindowUp() override;

private:
    template <typename Call>
    void forEach(Call call) const;

    QList<CaptureViews *> m_views;
};
