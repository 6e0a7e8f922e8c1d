/*
 * Translates the hot key between its setting text and the three list choices of the dialog.
 * fromSetting cuts the text at its plus signs and matches each part against the entries the lists
 * offer; setting joins the three fields again. applyRules is meant to run after each change by the
 * user and works on the fields in place.
 */
#include "HotKeyFields.h"

namespace {

QString entryFor(const QString &text, const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (entry.compare(text, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

} // namespace

const QStringList &HotKeyFields::modifierEntries()
{
    // The empty entry comes first and stands for no choice, the same value entryFor gives for
    // unknown text.
    static const QStringList entries{QString(), QStringLiteral("CTRL"), QStringLiteral("ALT"), QStringLiteral("SHIFT")};
    return entries;
}

const QStringList &HotKeyFields::keyEntries()
{
    static const QStringList entries = [] {
        QStringList list{QString()};
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            list << QString(QLatin1Char(letter));
        for (char digit = '0'; digit <= '9'; ++digit)
            list << QString(QLatin1Char(digit));
        for (int number = 1; number <= 12; ++number)
            list << QStringLiteral("F%1").arg(number);
        return list;
    }();
    return entries;
}

HotKeyFields HotKeyFields::fromSetting(const QString &setting)
{
    const qsizetype firstPlus = setting.indexOf(QLatin1Char('+'));
    if (firstPlus < 0)
        return {entryFor(setting, modifierEntries()), QString(), QString()};
    // "CTRL+ALT+F5" has its signs at 4 and 8, giving "CTRL", "ALT" and "F5". "ctrl+alt" has one
    // sign, so the key stays empty.
    const qsizetype secondPlus = setting.indexOf(QLatin1Char('+'), firstPlus + 1);
    const QString second =
        secondPlus < 0 ? setting.mid(firstPlus + 1) : setting.mid(firstPlus + 1, secondPlus - firstPlus - 1);
    const QString key = secondPlus < 0 ? QString() : setting.mid(secondPlus + 1);
    return {entryFor(setting.left(firstPlus), modifierEntries()), entryFor(second, modifierEntries()),
            entryFor(key, keyEntries())};
}

QString HotKeyFields::setting() const
{
    return first + QLatin1Char('+') + second + QLatin1Char('+') + key;
}

void HotKeyFields::applyRules(Field changed)
{
    // The second list gives way whichever of the two modifiers changed. A key without a modifier
    // is dropped after that, on the final modifiers.
    if (changed != Field::Key && !first.isEmpty() && first == second)
        second.clear();
    if (first.isEmpty() && second.isEmpty())
        key.clear();
}
