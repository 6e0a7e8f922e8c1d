#pragma once

#include "ClipboardSnapshot.h"

#include <QObject>

// The system clipboard: tells when its content changes and what it offers.
class Clipboard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Reads everything the clipboard offers now. Throws TuckloError when the clipboard
    // cannot be read (its owner does not answer).
    virtual ClipboardSnapshot snapshot() = 0;

signals:
    // Emitted for every change, our own writes included.
    void changed();
};
