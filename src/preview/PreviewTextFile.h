#pragma once

#include <QString>

// The start of a text file as text: a byte-order mark decides the encoding, otherwise
// UTF-8, or Windows-1252 when the bytes are not valid UTF-8. At most maxBytes are read;
// truncated is set when the file holds more. Throws TuckloError when it cannot be read.
QString ReadPreviewTextFile(const QString &path, qint64 maxBytes, bool *truncated = nullptr);
