#pragma once

#include <QString>

// The text up to its first line break (CR or LF); the whole text when it has none.
QString FirstLine(const QString &text);
