#pragma once

#include "platform/ClipboardSnapshot.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class X11SelectionReader;

// Reads the clipboard on its own thread (the object lives there), so that neither an
// owner that does not answer nor a very large offer holds up the user-interface thread.
class X11ClipboardWorker final : public QObject
{
    Q_OBJECT

public:
    // The longest wait for an owner in one change, retries included.
    static constexpr std::chrono::milliseconds Patience{750};
    // The most bytes read of one type; a longer text is kept up to here.
    static constexpr qint64 MaxBytesPerType = qint64(64) << 20;

    explicit X11ClipboardWorker(const std::atomic<bool> &closing);
    ~X11ClipboardWorker() override;

    // What the clipboard offers for the change with this number; nullopt when it cannot
    // be read (its owner does not answer). Runs on the worker's thread.
    std::optional<ClipboardSnapshot> read(quint64 change);

private:
    const std::atomic<bool> &m_closing;
    std::unique_ptr<X11SelectionReader> m_reader; // made on the worker's thread
    quint64 m_change = 0;
};
