#include "BackgroundWork.h"

#include <QCoreApplication>

#include <utility>

BackgroundWork::~BackgroundWork()
{
    if (m_thread)
        m_thread->wait(); // its ending belongs to an owner that is going away
}

bool BackgroundWork::possible()
{
    return QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0;
}

void BackgroundWork::start(std::function<void()> work, std::function<void()> ending)
{
    Q_ASSERT(!m_thread);
    m_ending = std::move(ending);
    m_thread.reset(QThread::create(std::move(work)));
    const quint64 started = ++m_started;
    // The ending of an earlier work that finish() ran already must not run the next one's.
    QObject::connect(
        m_thread.get(), &QThread::finished, &m_context,
        [this, started] {
            if (m_started == started)
                finish();
        },
        Qt::QueuedConnection);
    m_thread->start();
}

void BackgroundWork::finish()
{
    if (!m_thread)
        return;
    m_thread->wait();
    m_thread.reset();
    const auto ending = std::exchange(m_ending, {});
    ending();
}
