/*
 * Translates texts with the table of the currently chosen language. Translator::current asks the
 * registered source for the choice and loads the table; without a source, or for English, the
 * translator has no table and returns texts unchanged.
 */
#include "Translate.h"

#include "TranslationFile.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

const QString English = QStringLiteral("English");

QMutex g_sourceLock;
std::function<TranslationChoice()> g_source;
quint64 g_sourceNumber = 0;

} // namespace

quint64 setTranslationChoiceSource(std::function<TranslationChoice()> source)
{
    QMutexLocker locker(&g_sourceLock);
    g_source = std::move(source);
    return ++g_sourceNumber;
}

void dropTranslationChoiceSource(quint64 source)
{
    QMutexLocker locker(&g_sourceLock);
    // An owner that ends after a newer source was set must not remove that one.
    if (source == g_sourceNumber)
        g_source = nullptr;
}

Translator Translator::current()
{
    TranslationChoice choice;
    {
        QMutexLocker locker(&g_sourceLock);
        if (!g_source)
            return {};
        // Runs under the lock, so a source must not set or drop sources or call
        // Translator::current: the mutex is not recursive.
        choice = g_source();
    }
    Translator translator;
    if (choice.language != English)
        translator.m_table = TranslationFileCache::table(choice.folder + choice.language + QStringLiteral(".clf"));
    return translator;
}

QString Translator::operator()(const QString &text) const
{
    if (!m_table)
        return text;
    // Blanks around a text (a unit after a number, a part joined to others) are no part of
    // its key and stay around the translation.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].isSpace())
        ++start;
    while (end > start && text[end - 1].isSpace())
        --end;
    const std::optional<QString> found = m_table->find(text.mid(start, end - start));
    if (!found)
        return text;
    if (start == 0 && end == text.size())
        return *found;
    // For " items" the key is "items", and the leading blank is put back before its translation.
    return text.left(start) + *found + text.mid(end);
}

QString TranslateText(const QString &text)
{
    return Translator::current()(text);
}
