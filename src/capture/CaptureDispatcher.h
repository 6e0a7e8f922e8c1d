#pragma once

#include "CaptureContext.h"

#include "platform/ClipboardSnapshot.h"
#include "store/BackgroundWork.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CaptureSound;
class Clipboard;
class FileCapture;
class ItemRecorder;
class PictureCapture;

// Decides, on every clipboard change, what to keep: hands each piece to the recorder,
// the picture capture or the file capture, marks the kept or re-found item as used and
// plays the capture sound. A pass whose try fails tries again after a wait, up to three
// tries in all; the waits run on a timer, and the clipboard may answer a try later (it is
// read on a thread of its own), so the program stays responsive meanwhile.
// Passes never interleave: a change that arrives while a pass runs (its waits included)
// is handled once after it.
class CaptureDispatcher : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        Clipboard &clipboard;
        ItemRecorder &recorder;
        PictureCapture &pictures;
        FileCapture &files;
        CaptureSound &sound;
    };

    CaptureDispatcher(CaptureContext &context, const Parts &parts, QObject *parent = nullptr);
    ~CaptureDispatcher() override;

    // The main window's "Active" switch.
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

    // True while the clipboard holds what the program itself put there.
    bool CopyFromWithin = false;
    // The item the main window shows as current (the one the program copied back).
    void setCurrentItem(qint64 id) { m_currentItem = id; }
    qint64 currentItem() const { return m_currentItem; }

    // Read the clipboard and keep what it offers (with up to three tries).
    void HandleClipboardChange();
    // Keep what a snapshot offers, as a clipboard change would, for requests that do not
    // come through the clipboard. `whenDone` receives the pass item (0 when nothing was
    // kept or found) when the pass has finished and what it kept is on the disk: before
    // this returns when that took no waiting (a small copy, the first try working).
    // Throws while a pass runs.
    void HandleSnapshot(const ClipboardSnapshot &snapshot, std::function<void(qint64 passItem)> whenDone);
    // The same for callers that answer at once: returns the pass item. Should a try fail,
    // it waits for the retries in a local event loop that leaves user input for later.
    qint64 HandleSnapshot(const ClipboardSnapshot &snapshot);
    // True from the start of a pass or a drop to its end, the waits between tries included.
    bool isBusy() const { return m_passRunning; }

    // Snapshots handed over between these two calls (tucklo-cli add --batch) each go
    // through a pass of their own, but what they keep reaches the disk as one write and the
    // views catch up once, at the end, as they would stand after the last of the passes.
    // During a batch a pass counts as finished when it has kept its item in memory; the
    // clipboard's own changes wait for the end. `whenWritten` follows once everything the
    // batch kept is on the disk.
    void beginBatch();
    void endBatch(std::function<void()> whenWritten);
    // Files dropped on the main window, whatever the switch says.
    void HandleDroppedFiles(const QStringList &paths);

    // Marks the item as used again; with show it appears under "Last copied:".
    void TouchItem(qint64 id, bool show);
    void AddHelpLinkOnce();

    // The wait after a failed try (500 ms); tests shorten it.
    void setRetryDelayMs(int ms) { m_retryDelayMs = ms; }

signals:
    void passFinished(qint64 passItem);

private:
    struct PassState;
    struct Pass;

    void startPass(std::optional<ClipboardSnapshot> fixedSnapshot, std::function<void(qint64)> whenDone);
    void tryPass();
    void shapeTextThenTry(const ClipboardSnapshot &clip);
    void tryWith(const ClipboardSnapshot &clip, std::optional<QString> shapedText = std::nullopt);
    void afterFailure();
    void afterFailedTry();
    void endPass();
    void passWritten(std::unique_ptr<Pass> pass);
    void holdChanges();
    void releaseChanges();
    void attempt(const ClipboardSnapshot &clip, PassState &state);
    void keepHtml(const ClipboardSnapshot &clip, PassState &state);
    void keepText(const ClipboardSnapshot &clip, PassState &state);
    void keepPicture(const ClipboardSnapshot &clip, PassState &state);
    void keepFileList(const ClipboardSnapshot &clip, PassState &state);
    void keepRichText(const ClipboardSnapshot &clip, PassState &state);
    void finishPass(PassState &state);
    void reportFailure();
    void playSoundIfWanted(bool wanted);
    void adopt(qint64 id, PassState &state);

    CaptureContext &m_context;
    Parts m_parts;
    bool m_active = true;
    bool m_passRunning = false;
    bool m_changePending = false;
    std::unique_ptr<Pass> m_pass; // the pass that runs, between its tries too
    bool m_holdingChanges = false;
    bool m_inBatch = false;
    std::optional<qint64> m_batchLastCopied; // what "Last copied" shows once the batch ends
    qint64 m_currentItem = 0;
    int m_retryDelayMs = 500;
    BackgroundWork m_shaping{*this}; // a very large text made ready for keeping; last, so it ends first
};
