#pragma once

#include "ClipboardContent.h"

#include <QMimeData>
#include <memory>

// What a desktop clipboard offers for content the program writes (the reverse of
// readClipboardSnapshot):
// - text: text/plain (UTF-8), line breaks as LF;
// - HTML: text/html holding the HTML of the "HTML Format" block, UTF-8;
// - rich text: the same bytes as text/rtf and application/rtf;
// - picture: image/png;
// - file list: text/uri-list (file:// URLs, each line ending in CR LF) and
//   x-special/gnome-copied-files ("copy", then one URL a line), which file managers paste.
std::unique_ptr<QMimeData> mimeDataForClipboard(const ClipboardContent &content);

QByteArray uriListOf(const QStringList &paths);
QByteArray gnomeCopiedFilesOf(const QStringList &paths);
