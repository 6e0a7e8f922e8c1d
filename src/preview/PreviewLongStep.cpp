#include "PreviewLongStep.h"

#include "PreviewContext.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace PreviewLongStep {

QThreadPool &workers()
{
    // Not Qt's global pool: the raster paint engine hands parts of large fills to that
    // one and waits for them, so steps that filled it would hold every repaint up.
    static QThreadPool pool;
    return pool;
}

QFuture<void> start(std::function<void()> work)
{
    // QThreadPool takes copyable callables only, so the promise is shared.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    workers().start([promise, work = std::move(work)] {
        work();
        promise->finish();
    });
    return future;
}

void waitWithEvents(const QFuture<void> &step, const Notice &notice, std::atomic_bool &cancel)
{
    bool shown = false;
    if (notice.notice && notice.delayMs <= 0) {
        notice.notice->showBusy(notice.text);
        shown = true;
    }
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(step);

    QTimer delay;
    delay.setSingleShot(true);
    if (notice.notice && !shown) {
        QObject::connect(&delay, &QTimer::timeout, &loop, [&] {
            notice.notice->showBusy(notice.text);
            shown = true;
        });
        delay.start(notice.delayMs);
    }

    if (!step.isFinished())
        loop.exec();
    if (!step.isFinished()) {
        cancel = true;
        QFuture<void>(step).waitForFinished();
    }
    if (shown)
        notice.notice->closeBusy();
}

} // namespace PreviewLongStep
