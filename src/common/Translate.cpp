#include "Translate.h"

QString TranslateText(const QString &text)
{
    return text;
}
