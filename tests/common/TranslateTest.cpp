/*
 * Checks how English texts are looked up in translation files, from raw bytes up to the call the
 * program makes. The table tests parse bytes in memory and cover the syntax, the length limit and
 * the two encodings. The fixture tests write language files to a temporary folder and install a
 * source that names the language and folder, which each look-up consults. They also watch the
 * count of disk reads to tell a cached answer from a fresh one. The source is shared by the whole
 * process, so tests that install one must remove it again.
 */
#include "common/Translate.h"
#include "common/TranslationFile.h"
#include "support/CaseNames.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds the bytes of a file with its FF FE mark. The size counts UTF-16 units of two bytes each,
// which are copied in the machine's own byte order, so this relies on a little-endian machine.
QByteArray utf16LittleEndian(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

struct LookUpCase
{
    const char *name;
    const char *fileText; // UTF-8 here, stored as UTF-16 behind FF FE
    const char *english;
    // No value means the key must not be found, which differs from an empty string: an entry with
    // nothing after its "=" is found and is empty.
    std::optional<const char *> expected;
};

class TranslationLookUpTest : public ::testing::TestWithParam<LookUpCase>
{};

TEST_P(TranslationLookUpTest, FindsWhatTheFileSays)
{
    const LookUpCase &c = GetParam();
    const TranslationTable table = TranslationTable::fromBytes(utf16LittleEndian(QString::fromUtf8(c.fileText)));
    const std::optional<QString> found = table.find(QString::fromUtf8(c.english));
    // The failure message reads the found text, which is sound because it is evaluated only when
    // the comparison fails, and then there is a text.
    if (c.expected)
        EXPECT_EQ(found, QString::fromUtf8(*c.expected));
    else
        EXPECT_EQ(found, std::nullopt) << found->toStdString();
}

// A line is split at its first "=", so "A=B=C" is the key "A" with the value "B=C", and no key can
// contain the sign. Outer blanks go before one matching pair of quotes does, which is how quotes
// protect blanks inside them. A single quote character has no partner and stays.
const LookUpCase lookUpCases[] = {
    {"KeyInOtherLetterCase", "[Strings]\r\nsave AS=Speichern unter\r\n", "Save as", "Speichern unter"},
    {"SectionInOtherLetterCase", "[sTRINGS]\r\nExit=Beenden\r\n", "Exit", "Beenden"},
    {"BlanksAroundKeyAndValue", "[Strings]\r\n  Exit \t=  Beenden  \r\n", "Exit", "Beenden"},
    {"DoubleQuotesRemoved", "[Strings]\r\nExit=\"  Beenden \"\r\n", "Exit", "  Beenden "},
    {"SingleQuotesRemoved", "[Strings]\r\nExit='Beenden'\r\n", "Exit", "Beenden"},
    {"OnlyOnePairRemoved", "[Strings]\r\nExit=\"\"Beenden\"\"\r\n", "Exit", "\"Beenden\""},
    {"UnmatchedQuotesKept", "[Strings]\r\nExit=\"Beenden'\r\n", "Exit", "\"Beenden'"},
    {"LoneQuoteKept", "[Strings]\r\nExit=\"\r\n", "Exit", "\""},
    {"EmptyValueIsFound", "[Strings]\r\nExit=\r\n", "Exit", ""},
    {"ValueMayHoldEquals", "[Strings]\r\nA=B=C\r\n", "A", "B=C"},
    {"TextWithEqualsNeverFound", "[Strings]\r\nA=B=C\r\n", "A=B", std::nullopt},
    {"OtherSectionIgnored", "[Other]\r\nExit=Nein\r\n[Strings]\r\nSave=Sichern\r\n", "Exit", std::nullopt},
    {"SectionEndsAtTheNext", "[Strings]\r\nSave=Sichern\r\n[Other]\r\nExit=Nein\r\n", "Exit", std::nullopt},
    {"FirstOfTwoEntriesCounts", "[Strings]\r\nExit=Beenden\r\nexit=Raus\r\n", "Exit", "Beenden"},
    {"LoneLineFeedsAndCarriageReturns", "[Strings]\nSave=Sichern\rExit=Beenden", "Exit", "Beenden"},
    {"MissingKey", "[Strings]\r\nSave=Sichern\r\n", "Exit", std::nullopt},
    {"NoSection", "Exit=Beenden\r\n", "Exit", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Cases, TranslationLookUpTest, ::testing::ValuesIn(lookUpCases), caseName);

TEST(TranslationTableTest, KeepsAtMost2047CharactersOfAValue)
{
    // The value is well over the limit, and the cut must leave exactly its first 2047 characters,
    // not reject the entry.
    const QString longValue(3000, u'x');
    const TranslationTable table = TranslationTable::fromBytes(
        utf16LittleEndian(QStringLiteral("[Strings]\r\nLong=") + longValue + QStringLiteral("\r\n")));
    EXPECT_EQ(table.find(QStringLiteral("Long")), longValue.left(2047));
}

TEST(TranslationTableTest, ReadsWindows1252WithoutAMarkAndUtf16BehindIt)
{
    // "Paramètres" and "€" as single bytes of the code page.
    const TranslationTable ansi =
        TranslationTable::fromBytes(QByteArray("[Strings]\r\nSettings=Param\xE8tres\r\nPrice=5 \x80\r\n"));
    EXPECT_EQ(ansi.find(QStringLiteral("Settings")), QStringLiteral("Paramètres"));
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this line
    // tells the two code pages apart; 0xE8 is the same letter in both.
    EXPECT_EQ(ansi.find(QStringLiteral("Price")), QStringLiteral("5 €"));

    const TranslationTable wide =
        TranslationTable::fromBytes(utf16LittleEndian(QStringLiteral("[Strings]\r\nSize=Größe 日本\r\n")));
    EXPECT_EQ(wide.find(QStringLiteral("Size")), QStringLiteral("Größe 日本"));
}

// The look-up as the program makes it: a language chosen in the settings and its file in
// a settings folder.
class TranslateTextTest : public ::testing::Test
{
protected:
    TranslateTextTest()
    {
        // The source reads the language member when it is called, so a test switches language by
        // plain assignment without installing a new source.
        setTranslationChoiceSource([this] { return TranslationChoice{language, m_folder.path() + QLatin1Char('/')}; });
    }
    // The installed source points to this object and has to go before the object does.
    ~TranslateTextTest() override { setTranslationChoiceSource({}); }

    void writeFile(const QString &name, const QString &text)
    {
        QFile file(m_folder.path() + QLatin1Char('/') + name);
        // A failed assertion leaves only this helper, not the test that called it; the test then
        // fails but runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(utf16LittleEndian(text));
    }
    // Puts a new file in place the way a download does: written aside, renamed over.
    void replaceFile(const QString &name, const QString &text)
    {
        writeFile(QStringLiteral("aside.tmp"), text);
        const QString target = m_folder.path() + QLatin1Char('/') + name;
        // QFile::rename does not overwrite an existing file, so the target must be removed first.
        QFile::remove(target);
        ASSERT_TRUE(QFile::rename(m_folder.path() + QStringLiteral("/aside.tmp"), target));
    }
    void removeFile(const QString &name) { QFile::remove(m_folder.path() + QLatin1Char('/') + name); }

    QString language = QStringLiteral("English");

private:
    QTemporaryDir m_folder;
};

TEST_F(TranslateTextTest, EnglishReadsNoFileEvenWhenOneIsNamedSo)
{
    writeFile(QStringLiteral("English.clf"), QStringLiteral("[Strings]\r\nExit=Quit\r\n"));
    // The counter covers the whole process and includes reads by earlier tests, so only the
    // difference means anything. The file would give "Quit", which makes the unchanged "Exit"
    // proof that it was not used.
    const quint64 readsBefore = TranslationFileCache::readsFromDisk();
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Exit"));
    EXPECT_TRUE(Translator::current().translatesNothing());
    EXPECT_EQ(TranslationFileCache::readsFromDisk(), readsBefore);
}

TEST_F(TranslateTextTest, TranslatesFromTheChosenLanguagesFileAndKeepsTheEnglishTextWithoutOne)
{
    writeFile(QStringLiteral("Deutsch.clf"), QStringLiteral("[Strings]\r\nExit=Beenden\r\n"));
    language = QStringLiteral("Deutsch");
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Beenden"));
    // A key the file lacks falls back to the English text, just as a language without a file does
    // further down.
    EXPECT_EQ(TranslateText(QStringLiteral("Settings")), QStringLiteral("Settings"));
    // Blanks around a joined part stay where they were.
    EXPECT_EQ(TranslateText(QStringLiteral(" exit  ")), QStringLiteral(" Beenden  "));

    language = QStringLiteral("Klingonisch");
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Exit"));
    // "English" is compared exactly: another spelling is a language like any other.
    writeFile(QStringLiteral("english.clf"), QStringLiteral("[Strings]\r\nExit=Quit\r\n"));
    language = QStringLiteral("english");
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Quit"));
}

TEST_F(TranslateTextTest, AFileReplacedOnDiskIsInForceAtTheNextLookUpAndAnUnchangedOneIsNotReadAgain)
{
    language = QStringLiteral("Deutsch");
    writeFile(QStringLiteral("Deutsch.clf"), QStringLiteral("[Strings]\r\nExit=Beenden\r\n"));
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Beenden"));
    // Taken after the first look-up, which has to read the file; the hundred that follow must be
    // served without another read.
    const quint64 readsAfterFirst = TranslationFileCache::readsFromDisk();
    for (int i = 0; i < 100; ++i)
        TranslateText(QStringLiteral("Exit"));
    EXPECT_EQ(TranslationFileCache::readsFromDisk(), readsAfterFirst);

    // Same size, written within the same second: still a new file.
    replaceFile(QStringLiteral("Deutsch.clf"), QStringLiteral("[Strings]\r\nExit=Schluss\r\n"));
    // "Beenden" and "Schluss" both have seven letters, so the file size is unchanged and the
    // modification time may be too. Neither alone is enough for the cache to notice the new file.
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Schluss"));

    removeFile(QStringLiteral("Deutsch.clf"));
    // Once the file is gone its cached entries must not be used any longer, and the English text
    // returns.
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Exit"));
}

TEST(TranslateWithoutSourceTest, KeepsEveryText)
{
    setTranslationChoiceSource({});
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Exit"));
}

// A window made anew before the old one goes (its session replaced by a newer one) keeps
// translating after the old one's source is dropped.
TEST(TranslateWithoutSourceTest, DroppingAnOlderSourceLeavesTheNewerOne)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("German.clf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(utf16LittleEndian(QStringLiteral("[Strings]\r\nExit=Beenden\r\n")));
    // Closing writes out the buffered text, so that the look-ups below find the complete file.
    file.close();
    // The folder is captured by reference, so no look-up may use this source after the folder is
    // gone; dropping the newer one at the end sees to that.
    const auto german = [&] { return TranslationChoice{QStringLiteral("German"), folder.path() + QLatin1Char('/')}; };
    const quint64 older = setTranslationChoiceSource(german);
    const quint64 newer = setTranslationChoiceSource(german);
    // Installing a source returns a number that identifies it. Dropping by a number that is no
    // longer the current one changes nothing, so the newer source stays in force.
    dropTranslationChoiceSource(older);
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Beenden"));
    dropTranslationChoiceSource(newer);
    EXPECT_EQ(TranslateText(QStringLiteral("Exit")), QStringLiteral("Exit"));
}

} // namespace
