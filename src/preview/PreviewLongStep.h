#pragma once

#include <QFuture>
#include <QString>

#include <atomic>
#include <functional>

class ProgressNotice;
class QThreadPool;

// Long steps run on a worker thread, so the windows keep drawing and answering. Work on
// the worker touches no widget. A preview hands the results on when its steps end
// (LongSteps); a step that must be complete before its caller goes on waits here instead.
namespace PreviewLongStep {

// Starts the work on the long steps' own thread pool; the future finishes when it has
// returned. The work must catch what it throws.
QFuture<void> start(std::function<void()> work);
// The threads that long steps run on.
QThreadPool &workers();

struct Notice
{
    ProgressNotice *notice = nullptr; // null: the step shows nothing
    QString text;
    int delayMs = 0;
};

// Waits until the step has finished, processing events meanwhile. The notice shows once
// the step has taken longer than its delay (at once for a delay of 0) and is closed when
// the wait ends. When the
// event loop is told to end (the program quits) before the step finished, cancel is set
// and the step is waited for without events.
void waitWithEvents(const QFuture<void> &step, const Notice &notice, std::atomic_bool &cancel);

} // namespace PreviewLongStep
