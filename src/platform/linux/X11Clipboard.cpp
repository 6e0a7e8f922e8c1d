/*
 * Serves clipboard reads by one of two routes: through Qt when Qt does not run on xcb or this
 * process owns the clipboard, otherwise through a worker on a thread of its own. snapshot() blocks
 * until the worker has answered, while requestSnapshot() has the answer posted back. Both hand the
 * worker the number of the current change, which is counted on this object's side.
 */
#include "X11Clipboard.h"

#include "X11ClipboardWorker.h"
#include "X11Connection.h"
#include "common/Logging.h"
#include "common/TuckloError.h"
#include "platform/MimeClipboardSnapshot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

TuckloError ownerDoesNotAnswer()
{
    return TuckloError(QStringLiteral("The clipboard cannot be read: the program that owns it does not answer."));
}

} // namespace

X11Clipboard::X11Clipboard(QObject *parent) : Clipboard(parent)
{
    if (X11Connection::qtRunsOnXcb()) {
        m_worker = new X11ClipboardWorker(m_closing);
        m_worker->moveToThread(&m_thread);
        connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread.setObjectName(QStringLiteral("clipboard reader"));
        m_thread.start();
    }
    // The number goes up before changed() is emitted, so a handler that reads at once asks for the
    // new change.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        ++m_change;
        emit changed();
    });
}

X11Clipboard::~X11Clipboard()
{
    // quit() takes effect only after a running read returns, so the flag shared with the reader is
    // set first.
    m_closing = true;
    m_thread.quit();
    m_thread.wait();
}

bool X11Clipboard::readsThroughQt() const
{
    // When this process owns the clipboard, its own thread has to answer the request, which it
    // could not do while snapshot() blocks on the worker.
    return !m_worker || QGuiApplication::clipboard()->ownsClipboard();
}

ClipboardSnapshot X11Clipboard::readThroughQt()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return mime ? readClipboardSnapshot(*mime) : ClipboardSnapshot{};
}

ClipboardSnapshot X11Clipboard::snapshot()
{
    if (readsThroughQt())
        return readThroughQt();
    std::optional<ClipboardSnapshot> result;
    X11ClipboardWorker *worker = m_worker;
    const quint64 change = m_change;
    // The lambda may write to the local result because this call returns only after it has run.
    QMetaObject::invokeMethod(
        worker, [worker, change, &result] { result = worker->read(change); }, Qt::BlockingQueuedConnection);
    if (!result) {
        qCWarning(lcPlatform) << "The clipboard's owner did not answer in time";
        throw ownerDoesNotAnswer();
    }
    return *result;
}

void X11Clipboard::requestSnapshot(std::function<void(std::optional<ClipboardSnapshot>)> done)
{
    if (readsThroughQt()) {
        done(readThroughQt());
        return;
    }
    // The answer comes back through this object's event queue; the destructor waits for
    // the thread, so the object outlives every answer posted to it.
    X11ClipboardWorker *worker = m_worker;
    const quint64 change = m_change;
    QMetaObject::invokeMethod(worker, [this, worker, change, done = std::move(done)]() mutable {
        std::optional<ClipboardSnapshot> result = worker->read(change);
        if (!result)
            qCWarning(lcPlatform) << "The clipboard's owner did not answer in time";
        // Called from the worker's thread, this is queued, so done runs on this object's thread.
        // On the Qt route done runs before requestSnapshot() returns.
        QMetaObject::invokeMethod(
            this, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
    });
}

void X11Clipboard::write(std::unique_ptr<QMimeData> data)
{
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
}
