#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// What the clipboard offered at one moment, in the terms the capture works with.
struct ClipboardSnapshot
{
    // hasText, hasHtml and hasRtf tell that the type is offered, even when its content is empty.
    bool hasText = false;
    QString text; // Unicode text; line breaks presented as CR LF

    bool hasHtml = false;
    QByteArray htmlFormat; // the "HTML Format" block (header with byte offsets + HTML), UTF-8

    bool hasRtf = false;
    QByteArray rtf; // rich-text data as offered

    bool hasPicture = false;
    QImage picture; // null when the offered picture cannot be decoded

    bool hasFileList = false;
    QStringList filePaths; // local paths, in the order offered

    QStringList offeredTypes; // every MIME type the owner offered

    // The owner marked the content as a password (password managers offer the type
    // x-kde-passwordManagerHint with the value "secret"); nothing else is read then.
    bool markedSecret = false;

    bool offersAnythingKnown() const { return hasText || hasHtml || hasRtf || hasPicture || hasFileList; }
};
