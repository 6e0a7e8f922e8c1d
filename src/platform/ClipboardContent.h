#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What the program puts on the clipboard, in the terms of the capture: the mirror of
// ClipboardSnapshot. Every part that is set is offered at once.
struct ClipboardContent
{
    std::optional<QString> text; // Unicode text; line breaks as CR LF
    QByteArray htmlFormat;       // an "HTML Format" block (see HtmlClipboardBlock.h); empty: none
    QByteArray rtf;              // rich-text data; empty: none
    QByteArray picturePng;       // a picture, PNG-encoded; empty: none
    QStringList filePaths;       // absolute local paths of a file-drop list; empty: none
};
