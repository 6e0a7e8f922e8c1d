#pragma once

#include <QImage>
#include <QtGlobal>

// What the capture asks of the windows that show items. The main window implements it;
// every call is a no-op until a view exists, so the capture runs without a screen.
class CaptureViews
{
public:
    virtual ~CaptureViews() = default;

    // Both grid views re-read the table after a row was appended or cancelled; with
    // refreshPreview the preview is rebuilt too.
    virtual void refreshAfterRecord(bool refreshPreview) { Q_UNUSED(refreshPreview); }
    // Shows the item under "Last copied:"; id 0 empties the list.
    virtual void showLastCopied(qint64 id) { Q_UNUSED(id); }
    // The picture just read from the clipboard, shown while it is captured.
    virtual void showClipboardPicture(const QImage &picture) { Q_UNUSED(picture); }
    // After a pass: the newest-first view focuses the first record, a sorted table keeps
    // its focused row and selection, and an edit under way keeps its editor and its item.
    virtual void focusFirstRecord() {}
    // After a drop: select the focused row again.
    virtual void reselectFocusedRow() {}
    // After a watched file was kept: its item (new, or the one whose stored copy was
    // replaced) becomes the focused and only selected row or card, and its preview is built
    // again. An edit under way keeps its item, its editor and the preview.
    virtual void focusCapturedItem(qint64 id) { Q_UNUSED(id); }
    virtual void markHotKeyMenuStale() {}
    // Many items are added one after another (a scripted batch): the views may show the
    // new rows together when the batch has ended.
    virtual void batchStarted() {}
    virtual void batchEnded() {}
    virtual void refreshSidebarLists() {}
    // A short notice in the progress pop-up (shown only when the user wants it).
    virtual void showNotice(const QString &text, int displayMs)
    {
        Q_UNUSED(text);
        Q_UNUSED(displayMs);
    }
    virtual void closeNotice() {}
    // The capture is about to ask the user something: the window comes up (restored,
    // raised and given the focus), so that the question cannot wait unseen while the
    // window is hidden in the tray or minimised.
    virtual void bringWindowUp() {}
};
