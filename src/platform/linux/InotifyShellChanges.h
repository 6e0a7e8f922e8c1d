#pragma once

#include "platform/ShellChangeSource.h"

#include <deque>
#include <memory>
#include <vector>

// Shell change notifications from inotify: one watch per folder of the watched trees,
// set up and read on a thread of its own; folders made later are watched as they come,
// removed ones dropped. See InotifyTreeWatcher for how the kernel's events map.
class InotifyShellChanges final : public ShellChangeSource
{
public:
    explicit InotifyShellChanges(QObject *parent = nullptr);
    ~InotifyShellChanges() override;

    void start(const ShellWatch &watch) override;
    void stop() override;

    // Stands in for the system's limit of watches (0: the system's own), so that what
    // happens at the limit can be seen without changing the machine's setting.
    void setWatchCap(int maxWatches) { m_watchCap = maxWatches; }

private:
    struct Run;

    void deliver(const std::vector<ShellChange> &changes);

    std::shared_ptr<Run> m_run; // the thread of the last start, while watching
    quint64 m_generation = 0;   // what an earlier start still had on its way is dropped
    int m_watchCap = 0;
    std::deque<ShellChange> m_queue;
    bool m_delivering = false;
};
