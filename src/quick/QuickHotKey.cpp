/*
 * Reads a hot key setting by cutting two fields off its front at the "+" signs and taking what is
 * left as the key. The fields become modifier flags and the key a code; a name not recognised
 * gives 0 in either place.
 */
#include "QuickHotKey.h"

namespace {

// Takes the text before the next "+" off the front of rest, with its "+"; without one, the
// field is empty and rest stays as it is.
QString takeField(QString &rest)
{
    const qsizetype plus = rest.indexOf(QLatin1Char('+'));
    if (plus < 0)
        return QString();
    const QString field = rest.left(plus);
    rest.remove(0, plus + 1);
    return field;
}

quint8 modifierNamed(const QString &name)
{
    if (name == QLatin1String("CTRL"))
        return QuickHotKey::Control;
    if (name == QLatin1String("ALT"))
        return QuickHotKey::Alt;
    if (name == QLatin1String("SHIFT"))
        return QuickHotKey::Shift;
    return 0;
}

// The name must not be empty, which parse makes sure of. The function keys are tried first, since
// "F5" would otherwise be taken for the letter F.
int keyNamed(const QString &name)
{
    for (int n = 1; n <= 12; ++n) {
        if (name == QStringLiteral("F%1").arg(n))
            return QuickHotKey::F1 + n - 1;
    }
    const QChar first = name.at(0);
    if ((first >= QLatin1Char('A') && first <= QLatin1Char('Z'))
        || (first >= QLatin1Char('0') && first <= QLatin1Char('9')))
        return first.unicode();
    return 0;
}

} // namespace

std::optional<QuickHotKey> QuickHotKey::parse(const QString &setting)
{
    if (setting == QLatin1String("++"))
        return std::nullopt;
    // "CTRL++F9" gives "CTRL", then an empty field, and leaves "F9": modifiers 2, key 112 + 9 - 1
    // = 120. "CTRL+V" has no second "+", so the second field is empty and "V" stays as the key.
    QString rest = setting;
    const QString first = takeField(rest);
    const QString second = takeField(rest);
    if (rest.isEmpty())
        return std::nullopt;
    QuickHotKey hotKey;
    hotKey.modifiers = modifierNamed(first) | modifierNamed(second);
    hotKey.key = keyNamed(rest);
    return hotKey;
}
