#pragma once

#include "common/Translate.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A settings folder of its own with translation files in it, and the language chosen for
// the look-ups while the object lives.
class TranslationFolder
{
public:
    explicit TranslationFolder(const QString &folder = {}) : m_folder(folder)
    {
        if (m_folder.isEmpty())
            m_folder = m_scratch.path() + QLatin1Char('/');
        m_source = setTranslationChoiceSource([this] { return TranslationChoice{language, m_folder}; });
    }
    ~TranslationFolder() { dropTranslationChoiceSource(m_source); }
    TranslationFolder(const TranslationFolder &) = delete;
    TranslationFolder &operator=(const TranslationFolder &) = delete;

    // Writes language + ".clf" with the lines "English=translated" under [Strings], as
    // UTF-16 behind FF FE.
    void write(const QString &fileLanguage, const QStringList &entries) const
    {
        const QString text = QStringLiteral("[Strings]\r\n") + entries.join(QStringLiteral("\r\n"));
        QByteArray bytes("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QFile file(m_folder + fileLanguage + QStringLiteral(".clf"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

    QString folder() const { return m_folder; }

    QString language = QStringLiteral("English");

private:
    QTemporaryDir m_scratch;
    QString m_folder;
    quint64 m_source = 0;
};
