#pragma once

#include "common/TuckloError.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class ProgressNotice;

// The long steps of one preview (unpacking, folder scans, reading files). Each runs on a
// worker thread; its result is handed to the user-interface thread when it ends, unless
// a later preview overtook the step meanwhile or the steps' owner is gone: then the
// result is dropped. Work on the worker touches no widget and captures nothing of its
// owner; only the result's handler does.
class LongSteps : public QObject
{
    Q_OBJECT

public:
    // What the notice says while a step runs (translated when shown).
    static constexpr const char *ScanningFolder = "Scanning folder";
    static constexpr const char *LoadingFile = "Loading file's content";
    static constexpr const char *Unpacking = "Unpacking";

    LongSteps() = default;
    ~LongSteps() override;

    // Where steps started from now on show that they are under way: the notice appears
    // once a step has taken longer than the delay (at once for 0) and closes when the
    // step ends, even when its result is dropped. nullptr: steps show nothing.
    void setNotice(ProgressNotice *notice, int delayMs);

    // Runs work on a worker and hands its result to shown. Returns the step, for a caller
    // that must wait until an overtaken one has really ended.
    template <typename T>
    QFuture<void> run(const char *progressText, std::function<T(const std::atomic_bool &cancelled)> work,
                      std::function<void(T)> shown)
    {
        auto result = std::make_shared<T>();
        const std::shared_ptr<std::atomic_bool> cancelled = m_cancelled;
        return start(
            progressText, [cancelled, result, work = std::move(work)] { *result = work(*cancelled); },
            [result, shown = std::move(shown)] { shown(std::move(*result)); });
    }

    // Like run, for a reader that throws: failed gets the error's message instead.
    template <typename T>
    QFuture<void> read(const char *progressText, std::function<T(const std::atomic_bool &cancelled)> reader,
                       std::function<void(T)> shown, std::function<void(const QString &error)> failed)
    {
        return run<Outcome<T>>(
            progressText,
            [reader = std::move(reader)](const std::atomic_bool &cancelled) { return catching<T>(reader, cancelled); },
            [shown = std::move(shown), failed = std::move(failed)](Outcome<T> outcome) {
                if (outcome.error.isEmpty())
                    shown(std::move(outcome.value));
                else
                    failed(outcome.error);
            });
    }

    // Every step started so far is no longer wanted: it is asked to stop, and its result
    // will be dropped.
    void overtake();
    // A step whose result is still wanted is running.
    bool busy() const;
    // Closes the notices of the steps still running; for an owner that goes before them.
    void closeNotices();

signals:
    // The last wanted result has been handed over and no wanted step is left.
    void settled();

private:
    class Step;

    template <typename T>
    struct Outcome
    {
        T value{};
        QString error;
    };

    // Nothing may escape a worker: a failure becomes its message.
    template <typename T>
    static Outcome<T> catching(const std::function<T(const std::atomic_bool &)> &reader,
                               const std::atomic_bool &cancelled)
    {
        try {
            return {reader(cancelled), {}};
        } catch (const TuckloError &error) {
            return {{}, error.message()};
        } catch (const std::exception &error) {
            return {{}, QString::fromLocal8Bit(error.what())};
        }
    }

    QFuture<void> start(const char *progressText, std::function<void()> work, std::function<void()> handOver);
    void ended(Step *step, const std::function<void()> &handOver);

    ProgressNotice *m_notice = nullptr;
    int m_noticeDelayMs = 0;
    quint64 m_generation = 0; // raised whenever the steps so far are overtaken
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
    QList<Step *> m_running;
};
