/*
 * Runs a conversion on a worker thread while a nested event loop keeps the main thread answering,
 * or directly in the caller when it is not on that thread.
 */
#include "ZipConversionRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>

ZipConversionOutcome QuietZipConversionRunner::run(const Conversion &conversion)
{
    const std::atomic_bool never = false;
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return conversion(never, {});
    ZipConversionOutcome outcome;
    const std::unique_ptr<QThread> worker(QThread::create([&] { outcome = conversion(never, {}); }));
    QEventLoop loop;
    // The signal comes from the worker and is queued to this thread, so a conversion that ends
    // before exec starts still ends the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    return outcome;
}
