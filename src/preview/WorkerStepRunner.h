#pragma once

#include "PreviewContext.h"

#include "common/LongStepRunner.h"

// Runs each step on a worker thread and waits for it with the event loop running, so the
// windows keep drawing and answering; the progress pop-up shows once a step has taken
// longer than the delay. A step still running when the program quits is waited for
// without events.
class WorkerStepRunner final : public LongStepRunner
{
public:
    explicit WorkerStepRunner(ProgressNotice *notice, int delayMs = PreviewContext::DefaultProgressDelayMs)
        : m_notice(notice), m_delayMs(delayMs)
    {
    }

    void run(const QString &progressText, const std::function<void()> &work) override;

private:
    ProgressNotice *m_notice;
    int m_delayMs;
};
