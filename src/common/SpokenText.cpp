#include "SpokenText.h"

QString SpokenText(const QString &text)
{
    // One more character than kept tells whether anything was cut; blanks collapse, so a
    // little more is read to keep MaxSpokenLength characters after collapsing.
    constexpr qsizetype Read = 2 * MaxSpokenLength + 1;
    const QString head = QStringView(text).left(Read).toString().simplified();
    if (head.size() <= MaxSpokenLength && text.size() <= Read)
        return head;
    return head.left(MaxSpokenLength).trimmed() + QChar(0x2026);
}
