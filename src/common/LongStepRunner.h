#pragma once

#include <QString>

#include <functional>

// Where a step that may take long runs: unpacking a stored archive, copying or deleting a
// stored tree. The program's runner moves the step off the user-interface thread and keeps
// the windows answering until it has ended, showing the progress pop-up when it lasts.
// Work given to a runner touches no widget and nothing the windows may change meanwhile.
class LongStepRunner
{
public:
    virtual ~LongStepRunner() = default;

    // Returns when work has ended; what work threw is thrown here.
    virtual void run(const QString &progressText, const std::function<void()> &work) = 0;
};

// Runs work through the runner, or right here without one (the command line, and the
// parts' own tests).
inline void RunLongStep(LongStepRunner *runner, const QString &progressText, const std::function<void()> &work)
{
    if (runner)
        runner->run(progressText, work);
    else
        work();
}
