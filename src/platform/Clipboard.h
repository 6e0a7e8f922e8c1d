#pragma once

#include "ClipboardSnapshot.h"

#include <QObject>
#include <memory>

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

    // Makes this program the clipboard's owner, offering every format of data. Emits
    // changed() like any other change.
    virtual void write(std::unique_ptr<QMimeData> data) = 0;

signals:
    // Emitted for every change, our own writes included.
    void changed();
};
