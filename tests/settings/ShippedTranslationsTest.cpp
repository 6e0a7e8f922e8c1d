/*
 * Checks the shipped translation files against the program's own texts, which a Python script
 * collects from the source tree. Each .clf file is first compared by the script's own --missing
 * mode and then loaded as a TranslationTable and searched text by text, so both readers of the
 * format have to agree. The test needs python3 and the source tree at run time.
 */
#include "common/TranslationFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString SourceRoot = QDir::cleanPath(QStringLiteral(TUCKLO_TEST_DATA_DIR "/../.."));

// Runs the script and gives its output as one text per line. The checks are EXPECT because the
// ASSERT macros can only be used in functions returning void.
QStringList extractedTexts(const QStringList &arguments = {})
{
    QProcess extract;
    extract.start(QStringLiteral("python3"),
                  QStringList{SourceRoot + QStringLiteral("/scripts/extract-texts")} + arguments);
    EXPECT_TRUE(extract.waitForFinished(60000));
    EXPECT_EQ(extract.exitCode(), 0) << extract.readAllStandardError().toStdString();
    return QString::fromUtf8(extract.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Sorted, because a translation may change the order: "%2 of %1" matches "%1 of %2". Repeats are
// kept, so losing one of two %1 is noticed.
QStringList placeholders(const QString &text)
{
    QStringList found;
    for (const QRegularExpressionMatch &match : QRegularExpression(QStringLiteral("%\\d")).globalMatch(text))
        found << match.captured();
    found.sort();
    return found;
}

// Every shipped language translates every text the program passes to the translation
// functions, and keeps the places where numbers, names and paths are joined in.
TEST(ShippedTranslationsTest, CoverEveryTextAndKeepItsPlaceholders)
{
    const QStringList texts = extractedTexts();
    // Guards against a script that finds next to nothing, which would let the loops below pass
    // without checking anything.
    ASSERT_GT(texts.size(), 100);
    const QDir shipped(SourceRoot + QStringLiteral("/packaging/translations"));
    const QStringList files = shipped.entryList({QStringLiteral("*.clf")}, QDir::Files);
    for (const char *language : {"German.clf", "French.clf", "Spanish.clf"})
        EXPECT_TRUE(files.contains(QLatin1String(language))) << language;

    for (const QString &name : files) {
        const QString path = shipped.filePath(name);
        EXPECT_EQ(extractedTexts({QStringLiteral("--missing"), path}), QStringList()) << name.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << name.toStdString() << ": UTF-16 behind its mark";
        const TranslationTable table = TranslationTable::fromBytes(bytes);
        for (const QString &text : texts) {
            // The table is searched without the blanks around a text.
            const std::optional<QString> translated = table.find(text.trimmed());
            ASSERT_TRUE(translated.has_value()) << name.toStdString() << ": " << text.toStdString();
            EXPECT_FALSE(translated->isEmpty()) << name.toStdString() << ": " << text.toStdString();
            EXPECT_EQ(placeholders(*translated), placeholders(text))
                << name.toStdString() << ": " << text.toStdString();
        }
    }
}

} // namespace
