#pragma once

#include "ClipboardSnapshot.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

// The system clipboard: tells when its content changes and what it offers.
class Clipboard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Reads everything the clipboard offers now. Throws TuckloError when the clipboard
    // cannot be read (its owner does not answer).
    virtual ClipboardSnapshot snapshot() = 0;

    // Reads the same and hands it to done on the calling thread, nullopt when the
    // clipboard cannot be read. A clipboard that reads on another thread answers later,
    // from the event loop; this one answers before returning.
    virtual void requestSnapshot(std::function<void(std::optional<ClipboardSnapshot>)> done)
    {
        std::optional<ClipboardSnapshot> read;
        try {
            read = snapshot();
        } catch (const std::exception &) {
            // nullopt is the answer for a clipboard that cannot be read
        }
        done(std::move(read));
    }

    // Makes this program the clipboard's owner, offering every format of data. Emits
    // changed() like any other change.
    virtual void write(std::unique_ptr<QMimeData> data) = 0;

signals:
    // Emitted for every change, our own writes included.
    void changed();
};
