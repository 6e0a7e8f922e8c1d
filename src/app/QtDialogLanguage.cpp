/*
 * Swaps the application's Qt translator for one that matches a language name. localeNamed finds
 * the locale by trying Qt's languages in turn. followLanguageInQtDialogs removes the old
 * translator, then loads and installs the new one and keeps it in g_installed.
 */
#include "QtDialogLanguage.h"

#include "common/Logging.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

// The language of a translation file's name ("German", "français"), in English or in itself.
std::optional<QLocale> localeNamed(const QString &language)
{
    for (int code = QLocale::C + 1; code <= QLocale::LastLanguage; ++code) {
        const auto candidate = QLocale::Language(code);
        const QLocale locale(candidate);
        // QLocale falls back to another locale for a language it has no data for, and that one's
        // native name must not be matched under this code.
        if (locale.language() != candidate)
            continue;
        if (QLocale::languageToString(candidate).compare(language, Qt::CaseInsensitive) == 0
            || locale.nativeLanguageName().compare(language, Qt::CaseInsensitive) == 0)
            return locale;
    }
    return std::nullopt;
}

// Qt keeps a bare pointer to an installed translator, so this owns it for as long as it is
// installed.
std::unique_ptr<QTranslator> g_installed;

} // namespace

void followLanguageInQtDialogs(const QString &language)
{
    if (g_installed) {
        QCoreApplication::removeTranslator(g_installed.get());
        g_installed.reset();
    }
    const std::optional<QLocale> locale = localeNamed(language);
    // An unknown name and English both stop here, with the old translator already gone.
    if (!locale || locale->language() == QLocale::English)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(*locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qCInfo(lcApp) << "Qt has no translations installed for" << QLocale::languageToString(locale->language());
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    g_installed = std::move(translator);
}
