#include "LongSteps.h"

#include "PreviewContext.h"
#include "PreviewLongStep.h"

#include "common/Translate.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>

// One running step: its future, the watcher that reports its end, and its notice.
class LongSteps::Step : public QObject
{
public:
    Step(QFuture<void> future, quint64 generation, QObject *parent)
        : QObject(parent), m_future(std::move(future)), m_generation(generation)
    {
    }

    quint64 generation() const { return m_generation; }
    QFutureWatcher<void> &watcher() { return m_watcher; }

    void showNotice(ProgressNotice *notice, const QString &text, int delayMs)
    {
        if (delayMs <= 0) {
            openNotice(notice, text);
            return;
        }
        auto *delay = new QTimer(this);
        delay->setSingleShot(true);
        connect(delay, &QTimer::timeout, this, [this, notice, text] {
            if (!m_future.isFinished()) // else its end is on its way
                openNotice(notice, text);
        });
        delay->start(delayMs);
    }

    void closeNotice()
    {
        if (m_shownIn)
            m_shownIn->closeBusy();
        m_shownIn = nullptr;
    }

private:
    void openNotice(ProgressNotice *notice, const QString &text)
    {
        notice->showBusy(text);
        m_shownIn = notice;
    }

    QFuture<void> m_future;
    const quint64 m_generation;
    QFutureWatcher<void> m_watcher;
    ProgressNotice *m_shownIn = nullptr;
};

LongSteps::~LongSteps()
{
    // Workers still running finish on their own; their watchers go with this object, so
    // no result is handed over.
    overtake();
}

void LongSteps::setNotice(ProgressNotice *notice, int delayMs)
{
    m_notice = notice;
    m_noticeDelayMs = delayMs;
}

QFuture<void> LongSteps::start(const char *progressText, std::function<void()> work, std::function<void()> handOver)
{
    QFuture<void> future = PreviewLongStep::start(std::move(work));
    auto *step = new Step(future, m_generation, this);
    m_running.append(step);
    if (m_notice)
        step->showNotice(m_notice, TranslateText(QString::fromUtf8(progressText)) + QStringLiteral("..."),
                         m_noticeDelayMs);
    connect(&step->watcher(), &QFutureWatcher<void>::finished, this,
            [this, step, handOver = std::move(handOver)] { ended(step, handOver); });
    step->watcher().setFuture(future);
    return future;
}

void LongSteps::ended(Step *step, const std::function<void()> &handOver)
{
    step->closeNotice();
    m_running.removeOne(step);
    step->deleteLater(); // its watcher is still reporting
    if (step->generation() != m_generation)
        return;
    const QPointer<LongSteps> alive(this);
    handOver();
    if (alive && !busy())
        emit settled();
}

void LongSteps::overtake()
{
    ++m_generation;
    *m_cancelled = true;
    m_cancelled = std::make_shared<std::atomic_bool>(false);
}

bool LongSteps::busy() const
{
    for (const Step *step : m_running) {
        if (step->generation() == m_generation)
            return true;
    }
    return false;
}

void LongSteps::closeNotices()
{
    for (Step *step : m_running)
        step->closeNotice();
}
