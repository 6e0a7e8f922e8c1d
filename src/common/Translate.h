#pragma once

#include <QString>

#include <functional>
#include <memory>

class TranslationTable;

// The language in force and the folder whose file (language + ".clf") translates it.
struct TranslationChoice
{
    QString language; // "English" is the built-in language: nothing is looked up
    QString folder;   // ends with "/"
};

// Where look-ups learn the language; asked at every look-up, so a new choice is in force at
// once. Without a source (or with an empty function) every text stays English. The number
// returned names this source for dropTranslationChoiceSource.
quint64 setTranslationChoiceSource(std::function<TranslationChoice()> source);
// Removes the source unless another one was set since (its owner goes while a newer one lives).
void dropTranslationChoiceSource(quint64 source);

// The translations in force at the moment it was made, for translating many texts in one
// pass (a window): the file is checked once for all of them.
class Translator
{
public:
    static Translator current();

    // The translation of text, or text itself when there is none (or the language is English).
    // Blanks around the text are kept around its translation.
    QString operator()(const QString &text) const;
    bool translatesNothing() const { return !m_table; }

private:
    std::shared_ptr<const TranslationTable> m_table;
};

// Every English text shown to the user passes through here before display; numbers,
// names and paths are joined in after translation.
QString TranslateText(const QString &text);
