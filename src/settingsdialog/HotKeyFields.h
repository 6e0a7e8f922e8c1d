#pragma once

#include <QString>
#include <QStringList>

// The hot key as the dialog edits it: two modifier lists and a key list, joined into the
// "HotKey" setting as first "+" second "+" key. The rules keep the choice sound: never the
// same modifier twice and never a key without a modifier.
struct HotKeyFields
{
    enum class Field { First, Second, Key };

    QString first;
    QString second;
    QString key;

    static const QStringList &modifierEntries(); // "", "CTRL", "ALT", "SHIFT"
    static const QStringList &keyEntries();      // "", "A" to "Z", "0" to "9", "F1" to "F12"

    // The text before the first "+", between the first and the second, and the rest, each
    // matched against its list without regard to case; a text that is no entry selects "".
    static HotKeyFields fromSetting(const QString &setting);
    QString setting() const;

    // What the lists show after the user changed one of them.
    void applyRules(Field changed);

    friend bool operator==(const HotKeyFields &, const HotKeyFields &) = default;
};
