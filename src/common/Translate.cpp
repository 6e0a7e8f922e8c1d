#include "Translate.h"

#include "TranslationFile.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

const QString English = QStringLiteral("English");

QMutex g_sourceLock;
std::function<TranslationChoice()> g_source;

} // namespace

void setTranslationChoiceSource(std::function<TranslationChoice()> source)
{
    QMutexLocker locker(&g_sourceLock);
    g_source = std::move(source);
}

Translator Translator::current()
{
    TranslationChoice choice;
    {
        QMutexLocker locker(&g_sourceLock);
        if (!g_source)
            return {};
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
    return m_table->find(text).value_or(text);
}

QString TranslateText(const QString &text)
{
    return Translator::current()(text);
}
