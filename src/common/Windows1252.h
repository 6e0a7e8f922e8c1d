#pragma once

#include <QByteArray>
#include <QString>

// Decodes single-byte text of the Windows-1252 code page (Latin-1 with typographic
// characters in 0x80..0x9F). The five bytes the code page leaves undefined map to the
// control characters of the same number.
QString decodeWindows1252(const QByteArray &bytes);
