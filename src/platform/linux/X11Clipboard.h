#pragma once

#include "platform/Clipboard.h"

#include <QThread>

#include <atomic>
#include <memory>

class X11ClipboardWorker;

// The desktop's CLIPBOARD selection, presented in the capture's terms (see
// readClipboardSnapshot). Another program's offer is read on a thread of its own, with
// one short wait per change for an owner that does not answer and a bound on the bytes
// of each type; what the program offers itself is read through Qt.
class X11Clipboard final : public Clipboard
{
    Q_OBJECT

public:
    explicit X11Clipboard(QObject *parent = nullptr);
    ~X11Clipboard() override;

    // Waits for the reading thread (at most the short wait for an owner, or the time a
    // large offer takes). Throws TuckloError when another program owns the selection but
    // does not answer.
    ClipboardSnapshot snapshot() override;
    void requestSnapshot(std::function<void(std::optional<ClipboardSnapshot>)> done) override;
    void write(std::unique_ptr<QMimeData> data) override;

private:
    bool readsThroughQt() const;
    static ClipboardSnapshot readThroughQt();

    quint64 m_change = 0; // counts the changes seen
    std::atomic<bool> m_closing{false};
    QThread m_thread;
    X11ClipboardWorker *m_worker = nullptr; // lives on m_thread; none when Qt does not run on X11
};
