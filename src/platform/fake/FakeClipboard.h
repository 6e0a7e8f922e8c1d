#pragma once

#include "common/TuckloError.h"
#include "platform/Clipboard.h"

// A clipboard whose content a test sets; setting it emits changed() as a real change would.
class FakeClipboard final : public Clipboard
{
public:
    using Clipboard::Clipboard;

    ClipboardSnapshot snapshot() override
    {
        ++snapshotsTaken;
        if (failingSnapshots > 0) {
            --failingSnapshots;
            throw TuckloError(QStringLiteral("The clipboard cannot be read: the program that owns it does not answer."));
        }
        return current;
    }

    void set(const ClipboardSnapshot &snapshot)
    {
        current = snapshot;
        emit changed();
    }

    void setText(const QString &text)
    {
        ClipboardSnapshot snapshot;
        snapshot.hasText = true;
        snapshot.text = text;
        snapshot.offeredTypes = {QStringLiteral("text/plain")};
        set(snapshot);
    }

    ClipboardSnapshot current;
    int failingSnapshots = 0; // the next this many snapshots throw, as an owner that does not answer
    int snapshotsTaken = 0;
};
