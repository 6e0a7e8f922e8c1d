/*
 * Switches the language of Qt's own texts several times within one process and checks through a
 * single known text whether the translation came or went.
 */
#include "app/QtDialogLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QFileInfo>
#include <gtest/gtest.h>

// Qt's own texts: the undo entry of a text field's context menu, as Qt translates it.
namespace {
QString qtUndoText()
{
    return QCoreApplication::translate("QLineEdit", "&Undo");
}
} // namespace

TEST(QtDialogLanguage, QtsOwnTextsFollowTheChosenLanguageAndGoBackToEnglish)
{
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "Qt's German translations are not installed";
    struct Case
    {
        const char *language;
        bool english;
    };
    // The order matters: "Klingon" follows a German round, so an unknown name must take the loaded
    // translation away again, not merely load nothing. translate returns the source text when no
    // translation is found, which is how English is recognised.
    for (const Case &c : {Case{"German", false}, Case{"English", true}, Case{"Deutsch", false}, Case{"Klingon", true},
                          Case{"English", true}}) {
        followLanguageInQtDialogs(QString::fromLatin1(c.language));
        EXPECT_EQ(qtUndoText() == QStringLiteral("&Undo"), c.english) << c.language << ": " << qPrintable(qtUndoText());
    }
}
