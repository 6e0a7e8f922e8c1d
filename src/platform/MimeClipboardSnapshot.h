#pragma once

#include "ClipboardSnapshot.h"

class QMimeData;

// What a desktop clipboard offers as MIME types, in the terms of the capture:
// - text: text/plain (or text/plain;charset=utf-8) up to its first NUL, line breaks as CR LF;
// - HTML: text/html as an "HTML Format" block, with the SourceURL from
//   text/x-moz-url-priv or chromium/x-source-url when offered; empty when the HTML is;
// - rich text: the bytes of text/rtf, application/rtf or text/richtext;
// - picture: any image type Qt reads; hasPicture with a null picture when the offered
//   image cannot be decoded;
// - file list: the local paths of the file:// URLs of text/uri-list or
//   x-special/gnome-copied-files; other URLs are ignored, and without a local path there
//   is no file list.
// - a file list's paths offered as text too (as file managers do) are no text;
// - content marked as a password (x-kde-passwordManagerHint "secret") is not read at all.
// The has-flags of text, HTML and rich text tell that the type is offered, even when
// its content is empty.
ClipboardSnapshot readClipboardSnapshot(const QMimeData &mime);

// Local paths of the file:// URLs in a text/uri-list or x-special/gnome-copied-files
// text, percent-decoded, in order.
QStringList localPathsOfUriList(const QString &uriList);
