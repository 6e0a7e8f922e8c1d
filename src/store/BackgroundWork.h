#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

// One piece of slow disk work (writing a very large change, rewriting the whole
// container) on a thread of its own while the program goes on. Its ending runs on the
// thread that started it: from that thread's event loop, or at once inside finish().
class BackgroundWork
{
public:
    explicit BackgroundWork(QObject &context) : m_context(context) {}
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    // True when the calling thread runs an event loop that can deliver an ending; without
    // one (a command-line reader, a test) the caller does the work itself.
    static bool possible();

    bool busy() const { return m_thread != nullptr; }
    // Starts work on its own thread; nothing may be running.
    void start(std::function<void()> work, std::function<void()> ending);
    // Waits for the running work, if any, and runs its ending.
    void finish();

private:
    QObject &m_context;
    std::unique_ptr<QThread> m_thread;
    std::function<void()> m_ending;
    quint64 m_started = 0;
};
