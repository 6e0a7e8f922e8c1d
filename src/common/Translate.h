#pragma once

#include <QString>

// Every English text shown to the user passes through here before display; numbers,
// names and paths are joined in after translation. Until translations are loaded the
// text is returned as it is.
QString TranslateText(const QString &text);
