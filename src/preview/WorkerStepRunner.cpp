#include "WorkerStepRunner.h"

#include "PreviewLongStep.h"

#include <QFuture>

#include <atomic>
#include <exception>
#include <memory>

void WorkerStepRunner::run(const QString &progressText, const std::function<void()> &work)
{
    // Shared with the worker: the wait below may end before it (the program quits).
    auto failure = std::make_shared<std::exception_ptr>();
    const QFuture<void> step = PreviewLongStep::start([work, failure] {
        try {
            work();
        } catch (...) {
            *failure = std::current_exception();
        }
    });
    std::atomic_bool cancel = false; // a started step is completed: no half copies are left
    PreviewLongStep::waitWithEvents(step, {m_notice, progressText + QStringLiteral("..."), m_delayMs}, cancel);
    if (*failure)
        std::rethrow_exception(*failure);
}
