#include "CaptureDispatcher.h"

#include "CaptureSound.h"
#include "CaptureViews.h"
#include "FileCapture.h"
#include "ItemRecorder.h"
#include "PictureCapture.h"
#include "Recognition.h"

#include "BuildConfig.h"
#include "common/DateTimeNumber.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ContainerStore.h"
#include "store/DataFolders.h"
#include "store/ItemTable.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <exception>

struct CaptureDispatcher::PassState
{
    bool skip = false;
    bool nothingKnown = false;
    bool copyFromWithinAtStart = false;
    qint64 passItem = 0;
    // The clipboard's text as kept, when it was made off the window's thread for this try.
    std::optional<QString> shapedText;
    // The paths of the file list this pass has dealt with, and what came of them: a try
    // after a failed one takes these over rather than keeping them a second time.
    QHash<QString, FileCaptureResult> filesDone;
};

struct CaptureDispatcher::Pass
{
    std::optional<ClipboardSnapshot> fixedSnapshot; // read from the clipboard at each try when absent
    std::function<void(qint64)> whenDone;
    PassState state;
    int failedTries = 0;
};

namespace {
constexpr int MaxTries = 3;
// A text this long is shaped on a thread of its own, so that the window keeps answering.
constexpr qsizetype ShapedAsideChars = 256 * 1024;

// The clipboard's text as kept: trimmed, then CR LF after every line; empty stays empty.
QString normalisedText(const QString &text)
{
    const QString trimmed = TrimBlanksAndControls(text);
    return trimmed.isEmpty() ? QString() : WithCrLfAfterEveryLine(trimmed);
}
} // namespace

CaptureDispatcher::CaptureDispatcher(CaptureContext &context, const Parts &parts, QObject *parent)
    : QObject(parent), m_context(context), m_parts(parts)
{
}

CaptureDispatcher::~CaptureDispatcher() = default;

void CaptureDispatcher::HandleClipboardChange()
{
    if (m_passRunning) {
        m_changePending = true;
        return;
    }
    m_changePending = false;
    startPass(std::nullopt, {});
}

void CaptureDispatcher::HandleSnapshot(const ClipboardSnapshot &snapshot, std::function<void(qint64)> whenDone)
{
    if (m_passRunning)
        throw TuckloError(QStringLiteral("A capture is running; try again."));
    startPass(snapshot, std::move(whenDone));
}

qint64 CaptureDispatcher::HandleSnapshot(const ClipboardSnapshot &snapshot)
{
    // The answer outlives this call should the loop end early (the program quits), so
    // that a pass finishing later writes into memory of its own.
    const auto answer = std::make_shared<std::optional<qint64>>();
    QEventLoop loop;
    const QPointer<QEventLoop> waiting(&loop);
    HandleSnapshot(snapshot, [answer, waiting](qint64 passItem) {
        *answer = passItem;
        if (waiting)
            waiting->quit();
    });
    if (!answer->has_value()) {
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return answer->value_or(0);
}

void CaptureDispatcher::startPass(std::optional<ClipboardSnapshot> fixedSnapshot, std::function<void(qint64)> whenDone)
{
    if (!m_active || !m_context.settings.read(SettingKeys::ClipboardAsSource)) {
        // The program's own copy has been seen, even though nothing is kept now; left
        // set, it would make the next foreign copy pass for the program's own.
        CopyFromWithin = false;
        if (whenDone)
            whenDone(0);
        return;
    }

    m_passRunning = true;
    m_pass = std::make_unique<Pass>();
    m_pass->fixedSnapshot = std::move(fixedSnapshot);
    m_pass->whenDone = std::move(whenDone);
    m_pass->state.copyFromWithinAtStart = CopyFromWithin;
    tryPass();
}

void CaptureDispatcher::tryPass()
{
    if (m_pass->fixedSnapshot) {
        shapeTextThenTry(*m_pass->fixedSnapshot);
        return;
    }
    // The clipboard may answer later; the pass waits for it without holding up the program.
    const QPointer<CaptureDispatcher> self(this);
    const Pass *asking = m_pass.get();
    m_parts.clipboard.requestSnapshot([self, asking](std::optional<ClipboardSnapshot> clip) {
        if (!self || self->m_pass.get() != asking)
            return;
        if (clip)
            self->shapeTextThenTry(*clip);
        else
            self->afterFailure();
    });
}

void CaptureDispatcher::shapeTextThenTry(const ClipboardSnapshot &clip)
{
    // Without an event loop to end the work, or with an abandoned pass's text still being
    // shaped, the text is shaped in place.
    if (!clip.hasText || clip.text.size() < ShapedAsideChars || !BackgroundWork::possible() || m_shaping.busy()) {
        tryWith(clip);
        return;
    }
    auto shaped = std::make_shared<QString>();
    const Pass *asking = m_pass.get();
    m_shaping.start([text = clip.text, shaped] { *shaped = normalisedText(text); },
                    [this, asking, clip, shaped] {
                        if (m_pass.get() == asking)
                            tryWith(clip, std::move(*shaped));
                    });
}

void CaptureDispatcher::tryWith(const ClipboardSnapshot &clip, std::optional<QString> shapedText)
{
    // What the pass keeps and its first use reach the disk as one write.
    holdChanges();
    m_pass->state.shapedText = std::move(shapedText);
    try {
        attempt(clip, m_pass->state);
    } catch (const std::exception &) {
        m_pass->state.shapedText.reset();
        releaseChanges();
        afterFailure();
        return;
    }
    m_pass->state.shapedText.reset();
    endPass();
}

void CaptureDispatcher::holdChanges()
{
    if (m_context.containerStore && !m_holdingChanges) {
        m_holdingChanges = true;
        m_context.containerStore->holdChanges();
    }
}

void CaptureDispatcher::releaseChanges()
{
    if (m_holdingChanges) {
        m_holdingChanges = false;
        m_context.containerStore->releaseChanges();
    }
}

void CaptureDispatcher::afterFailure()
{
    ++m_pass->failedTries;
    qCWarning(lcCapture) << "A capture try failed; tries so far:" << m_pass->failedTries;
    // The next try, or after the last the failure notice, follows the wait.
    QTimer::singleShot(m_retryDelayMs, this, &CaptureDispatcher::afterFailedTry);
}

void CaptureDispatcher::afterFailedTry()
{
    if (m_pass->failedTries < MaxTries) {
        tryPass();
        return;
    }
    reportFailure();
    endPass();
}

void CaptureDispatcher::endPass()
{
    std::unique_ptr<Pass> pass = std::move(m_pass);
    try {
        finishPass(pass->state);
    } catch (const std::exception &) {
        // Marking the item as used could not be saved; what the pass kept is on disk.
        qCWarning(lcCapture) << "The end of a capture pass failed";
        reportFailure();
    }
    releaseChanges();
    if (!m_context.containerStore || m_inBatch) {
        passWritten(std::move(pass));
        return;
    }
    // Whoever is told of the item may rely on it being on the disk; a very large one is
    // written off the window's thread, and the pass waits for it without holding the window.
    const QPointer<CaptureDispatcher> self(this);
    auto waiting = std::make_shared<std::unique_ptr<Pass>>(std::move(pass));
    m_context.containerStore->whenWritten([self, waiting] {
        if (self)
            self->passWritten(std::move(*waiting));
    });
}

void CaptureDispatcher::passWritten(std::unique_ptr<Pass> pass)
{
    m_passRunning = false;
    emit passFinished(pass->state.passItem);
    if (pass->whenDone)
        pass->whenDone(pass->state.passItem);
    if (m_changePending && !m_inBatch)
        HandleClipboardChange();
}

void CaptureDispatcher::beginBatch()
{
    if (m_inBatch)
        throw TuckloError(QStringLiteral("A batch of items is being added; try again."));
    m_inBatch = true;
    m_batchLastCopied.reset();
    m_parts.recorder.holdSources();
    m_context.views.batchStarted();
    if (m_context.containerStore)
        m_context.containerStore->holdChanges();
}

void CaptureDispatcher::endBatch(std::function<void()> whenWritten)
{
    m_inBatch = false;
    m_parts.recorder.releaseSources();
    CaptureViews &views = m_context.views;
    views.batchEnded();
    if (m_batchLastCopied) {
        views.showLastCopied(*m_batchLastCopied);
        views.focusFirstRecord();
        views.markHotKeyMenuStale();
    }
    views.refreshSidebarLists();
    const QPointer<CaptureDispatcher> self(this);
    auto written = [self, whenWritten = std::move(whenWritten)] {
        if (self && self->m_changePending && !self->m_passRunning)
            self->HandleClipboardChange();
        whenWritten();
    };
    if (!m_context.containerStore) {
        written();
        return;
    }
    m_context.containerStore->releaseChanges();
    m_context.containerStore->whenWritten(std::move(written));
}

void CaptureDispatcher::reportFailure()
{
    if (m_context.settings.read(SettingKeys::ShowProgressPopup))
        m_context.views.showNotice(TranslateText(QStringLiteral("Tucklo failed to keep the last item")), 10000);
}

void CaptureDispatcher::attempt(const ClipboardSnapshot &clip, PassState &state)
{
    if (!clip.offersAnythingKnown()) {
        state.skip = true;
        state.nothingKnown = true;
        return;
    }
    if (clip.hasHtml)
        keepHtml(clip, state);
    if (clip.hasText && !clip.hasRtf)
        keepText(clip, state);

    if (clip.hasPicture)
        keepPicture(clip, state);
    else if (clip.hasFileList)
        keepFileList(clip, state);
    else if (clip.hasRtf)
        keepRichText(clip, state);
}

void CaptureDispatcher::adopt(qint64 id, PassState &state)
{
    if (id != 0) {
        state.passItem = id;
        m_currentItem = id;
    }
}

void CaptureDispatcher::keepHtml(const ClipboardSnapshot &clip, PassState &state)
{
    const SettingsStore &settings = m_context.settings;
    const int htmlStore = settings.read(SettingKeys::HTMLStore);
    if (!settings.read(SettingKeys::CopyHTML) || (htmlStore != 0 && htmlStore != 2)) {
        state.skip = true;
        return;
    }
    const QString block = ReadHtmlBlock(clip.htmlFormat);
    if (block.isEmpty())
        return;
    if (const qint64 found = m_parts.recorder.FindDuplicateContent(block))
        adopt(found, state);
    else if (!CopyFromWithin)
        adopt(m_parts.recorder.RecordItem(block, ctHTML, QString(), false), state);
}

void CaptureDispatcher::keepText(const ClipboardSnapshot &clip, PassState &state)
{
    const SettingsStore &settings = m_context.settings;
    const QString content = state.shapedText ? *state.shapedText : normalisedText(clip.text);
    if (!content.isEmpty()) {
        if (const qint64 found = m_parts.recorder.FindDuplicateContent(content)) {
            adopt(found, state);
        } else {
            const QStringView trimmed = QStringView(content).trimmed();
            const int htmlStore = settings.read(SettingKeys::HTMLStore);
            const auto record = [&](qint32 type) {
                // The program's own copy of an item (a link's caption, an HTML item's
                // text) is never kept as a new item.
                if (!CopyFromWithin)
                    adopt(m_parts.recorder.RecordItem(content, type, QString(), false), state);
            };
            if (IsLink(trimmed)) {
                if (settings.read(SettingKeys::CopyURLs))
                    record(ctLink);
                else
                    state.skip = true;
            } else if (IsEmailAddress(trimmed)) {
                if (settings.read(SettingKeys::CopyEmails))
                    record(ctLink);
                else
                    state.skip = true;
            } else if ((!clip.hasHtml && settings.read(SettingKeys::CopyText))
                       || (clip.hasHtml && (htmlStore == 1 || htmlStore == 2))) {
                record(ctText);
            } else if (!clip.hasHtml) {
                state.skip = true;
            }
        }
    }
    playSoundIfWanted(!state.skip);
}

void CaptureDispatcher::keepPicture(const ClipboardSnapshot &clip, PassState &state)
{
    if (!m_context.settings.read(SettingKeys::CopyGraphics)) {
        state.skip = true;
        return;
    }
    if (!CopyFromWithin) {
        m_context.views.showClipboardPicture(clip.picture);
        adopt(m_parts.pictures.CapturePicture(clip.picture), state);
    }
    playSoundIfWanted(true);
}

void CaptureDispatcher::keepFileList(const ClipboardSnapshot &clip, PassState &state)
{
    const bool showNotice = m_context.settings.read(SettingKeys::ShowProgressPopup);
    if (showNotice) {
        m_context.views.showNotice(
            TranslateText(QStringLiteral("Wait while copying file/folder (According to your settings)"))
                + QStringLiteral("..."),
            0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    bool anyKept = false;
    bool lastKept = false;
    // One path that cannot be kept leaves the others to be kept; its error fails the try
    // afterwards, so that the next try comes back for it.
    std::exception_ptr firstError;
    const int count = int(clip.filePaths.size());
    for (int i = 0; i < count; ++i) {
        const QString &path = clip.filePaths[i];
        auto done = state.filesDone.constFind(path);
        if (done == state.filesDone.constEnd()) {
            try {
                done = state.filesDone.insert(path, m_parts.files.CaptureFileOrFolder(path));
            } catch (const std::exception &) {
                if (!firstError)
                    firstError = std::current_exception();
                continue;
            }
        }
        if (done->kept) {
            anyKept = true;
            lastKept = i == count - 1;
        }
        adopt(done->itemId, state);
    }
    if (!lastKept)
        state.skip = true;
    if (showNotice && m_context.settings.read(SettingKeys::ShowProgressPopup))
        m_context.views.closeNotice();
    if (firstError)
        std::rethrow_exception(firstError);
    playSoundIfWanted(anyKept);
}

void CaptureDispatcher::keepRichText(const ClipboardSnapshot &clip, PassState &state)
{
    if (!m_context.settings.read(SettingKeys::CopyRTF))
        return;
    const QString richText = ReadRichTextBlock(clip.rtf);
    if (richText.isEmpty()) {
        state.skip = false;
    } else if (const qint64 found = m_parts.recorder.FindDuplicateContent(richText)) {
        adopt(found, state);
    } else if (!CopyFromWithin) {
        const QString plain = clip.text.trimmed();
        const int firstCr = int(plain.indexOf(QLatin1Char('\r')));
        const QString caption = firstCr < 0 ? QString() : plain.left(firstCr);
        adopt(m_parts.recorder.RecordItem(richText, ctRichText, caption, false), state);
    }
    playSoundIfWanted(!state.skip);
}

void CaptureDispatcher::playSoundIfWanted(bool wanted)
{
    const SettingsStore &settings = m_context.settings;
    if (wanted && settings.read(SettingKeys::PlaySound))
        m_parts.sound.PlayCaptureSound(m_context.folders.settingsFolder + settings.read(SettingKeys::SoundFile));
}

void CaptureDispatcher::finishPass(PassState &state)
{
    CaptureViews &views = m_context.views;
    if (!state.nothingKnown) {
        // What the program copied itself is the pass item when the pass found nothing else.
        if (state.copyFromWithinAtStart && state.passItem == 0)
            state.passItem = m_currentItem;
        CopyFromWithin = false;
        // The copy back marks its item as used itself, once; the pass over its own
        // write leaves the item and "Last copied" to it.
        if (!state.copyFromWithinAtStart) {
            const bool kept = !state.skip && state.passItem != 0;
            if (kept)
                TouchItem(state.passItem, !m_inBatch);
            if (m_inBatch)
                m_batchLastCopied = kept ? state.passItem : 0;
            else if (!kept)
                views.showLastCopied(0);
        }
        if (!m_inBatch) {
            views.focusFirstRecord();
            views.markHotKeyMenuStale();
        }
    }
    if (!m_inBatch)
        views.refreshSidebarLists();
    try {
        AddHelpLinkOnce();
    } catch (const std::exception &) {
        // FAQAdded stays false, so the next pass tries again.
        qCWarning(lcCapture) << "The help item could not be added; the next pass tries again";
    }
}

void CaptureDispatcher::TouchItem(qint64 id, bool show)
{
    const ItemRecord *current = m_context.table.findById(id);
    if (!current)
        return;
    if (show)
        m_context.views.showLastCopied(id);
    ItemRecord record = *current;
    record.lastUsed = DateTimeNumber::fromDateTime(m_context.clock.now());
    record.timesUsed += 1;
    m_context.table.post(record);
    m_currentItem = id;
}

void CaptureDispatcher::AddHelpLinkOnce()
{
    SettingsStore &settings = m_context.settings;
    if (settings.read(SettingKeys::FAQAdded))
        return;
    const qint64 help = m_parts.recorder.RecordItem(QString::fromLatin1(BuildConfig::FaqUrl), ctLink, QString(), true);
    // The user's own first copy stays the newest item and keeps the focus; the help item
    // stands just below it.
    const ItemRecord *own = m_context.table.findById(m_currentItem);
    const ItemRecord *added = m_context.table.findById(help);
    if (own && added && own->id != help) {
        ItemRecord below = *added;
        below.lastUsed = own->lastUsed - 1.0 / (24 * 60 * 60);
        m_context.table.post(below);
    }
    settings.write(SettingKeys::FAQAdded, true);
    m_context.saveSettings();
    m_context.views.focusFirstRecord();
}

void CaptureDispatcher::HandleDroppedFiles(const QStringList &paths)
{
    // A drop runs between clipboard passes, never inside one; a change that arrives
    // meanwhile is handled when the drop is done.
    if (m_passRunning)
        throw TuckloError(QStringLiteral("Tucklo is keeping the last copy; drop the files again in a moment."));
    m_passRunning = true;
    bool lastKept = false;
    qint64 current = 0;
    // A path that cannot be kept leaves the others to be kept; the first error is told after.
    std::exception_ptr firstError;
    try {
        for (int i = 0; i < paths.size(); ++i) {
            try {
                const FileCaptureResult result = m_parts.files.CaptureFileOrFolder(paths[i]);
                if (result.itemId != 0)
                    current = result.itemId;
                if (result.kept && i == paths.size() - 1)
                    lastKept = true;
            } catch (const std::exception &) {
                if (!firstError)
                    firstError = std::current_exception();
            }
        }
        if (lastKept && current != 0)
            TouchItem(current, false);
    } catch (...) {
        m_passRunning = false;
        throw;
    }
    m_passRunning = false;
    m_context.views.reselectFocusedRow();
    m_context.views.markHotKeyMenuStale();
    m_context.views.refreshSidebarLists();
    if (m_changePending)
        HandleClipboardChange();
    if (firstError)
        std::rethrow_exception(firstError);
}
