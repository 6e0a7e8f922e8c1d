#pragma once

#include "common/TuckloError.h"
#include "platform/Clipboard.h"
#include "platform/MimeClipboardSnapshot.h"

#include <QHash>
#include <QMimeData>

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
            throw TuckloError(
                QStringLiteral("The clipboard cannot be read: the program that owns it does not answer."));
        }
        return current;
    }

    // Keeps the bytes of every written format, and reads them back as a snapshot the way
    // the desktop's clipboard would.
    void write(std::unique_ptr<QMimeData> data) override
    {
        written.clear();
        for (const QString &format : data->formats())
            written.insert(format, data->data(format));
        ++writes;
        set(readClipboardSnapshot(*data));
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
    QHash<QString, QByteArray> written; // the formats of the last write
    int writes = 0;
};
