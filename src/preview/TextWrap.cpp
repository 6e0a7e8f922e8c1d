#include "TextWrap.h"

namespace {
// Longer runs cost noticeable time when wrapped at word boundaries; shorter ones read
// better that way.
constexpr qsizetype LongestWordWrappedRun = 1000;
} // namespace

QTextOption::WrapMode WrapModeFor(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > LongestWordWrappedRun)
            return QTextOption::WrapAnywhere;
    }
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
}
