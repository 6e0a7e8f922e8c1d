/*
 * Checks the settings file down to its bytes: what a save writes, which encodings and line breaks
 * a load understands, and what becomes of missing, unreadable or garbage files. The stored bytes
 * are scrambled, so the tests use scrambled() and unscrambled() to state their input and
 * expectations as plain text. Most go from a store through SaveSettings() to the file, or back
 * through loadSettingsInto(). The fake protector can be told to fail, and the prompter records the
 * messages a user would see.
 */
#include "common/Crypt.h"
#include "common/TuckloError.h"
#include "platform/fake/FakeDataProtector.h"
#include "platform/fake/ScriptedPrompter.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include "SettingsTestSupport.h"
#include "support/CaseNames.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <random>

namespace {

const QString FailurePrefix = QStringLiteral("Failed. Try running Tucklo \"as administrator\"\r\n");

// UTF-16LE bytes of a text, as a reader of the file would expect them.
QByteArray utf16le(const QString &text)
{
    // utf16() gives the units in the machine's own byte order, so the result is little-endian on a
    // little-endian machine. Each unit takes two bytes; a character such as U+1F600 is two units
    // and gives four.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

class SettingsFileTest : public TemporaryFolderTest
{
protected:
    QString settingsFile() const { return folder() + "QuillonSettings.stm"; }
    QByteArray plainFileBytes() const { return unscrambled(TestEnvironment::readFile(settingsFile())); }
    void writePlainFile(const QByteArray &plain) const { TestEnvironment::writeFile(settingsFile(), scrambled(plain)); }

    SettingsStore reloaded()
    {
        SettingsStore store;
        loadSettingsInto(store, settingsFile(), protector);
        return store;
    }

    FakeDataProtector protector;
    ScriptedPrompter prompter;
};

TEST_F(SettingsFileTest, SavedFileIsScrambledUtf16WithMarkCrLfAndAnEmptyLineAfterEachSection)
{
    SettingsStore store;
    // The keys are written with Email in between, yet UserName has to end up beside ConfirmExit: a
    // key joins its section where that already stands.
    store.write(SettingKeys::ConfirmExit, true);
    store.write(SettingKeys::Port, 587);
    store.write(SettingKeys::UserName, QStringLiteral("J\u00fcrgen \U0001F600"));
    ASSERT_TRUE(SaveSettings(folder(), store, protector, prompter));

    const QByteArray expected = QByteArray("\xFF\xFE", 2)
        + utf16le(QStringLiteral("[General Settings]\r\nConfirmExit=1\r\nUserName=J\u00fcrgen \U0001F600\r\n\r\n"
                                 "[Email]\r\nPort=587\r\n\r\n"));
    const QByteArray stored = TestEnvironment::readFile(settingsFile());
    // Scrambling keeps the length but hides the byte order mark, so the stored file does not look
    // like UTF-16 text.
    EXPECT_EQ(stored.size(), expected.size());
    EXPECT_NE(stored.left(2), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(unscrambled(stored), expected);
    EXPECT_TRUE(prompter.messages.isEmpty());
    // Nothing else may remain in the folder, such as a temporary file from the save.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"QuillonSettings.stm"});
}

TEST_F(SettingsFileTest, SaveAndLoadGiveBackTheStoreWithoutBlanksAroundValues)
{
    SettingsStore store;
    store.write(SettingKeys::SoundFile, "  ding.wav  ");
    // The empty last entry has to survive the trip through one line of text; dropping it would
    // change the list's length.
    store.write(SettingKeys::Groups, {"Work", "Home stuff", ""});
    store.write(SettingKeys::Left, -20);
    ASSERT_TRUE(SaveSettings(folder(), store, protector, prompter));

    const SettingsStore loaded = reloaded();
    EXPECT_EQ(loaded.read(SettingKeys::SoundFile), "ding.wav");
    EXPECT_EQ(loaded.read(SettingKeys::Groups), (QStringList{"Work", "Home stuff", ""}));
    EXPECT_EQ(loaded.read(SettingKeys::Left, 0), -20);
}

TEST_F(SettingsFileTest, ALineBreakInAValueIsRefusedAndNeverReachesTheFile)
{
    SettingsStore store;
    store.write(SettingKeys::UserName, "before");
    // Written out as it is, this value would become two lines, and the next load would take
    // second=part for a key of its own. The refused write leaves the earlier value in place.
    EXPECT_THROW(store.write(SettingKeys::UserName, "first\r\nsecond=part"), TuckloError);
    ASSERT_TRUE(SaveSettings(folder(), store, protector, prompter));
    const SettingsStore loaded = reloaded();
    EXPECT_EQ(loaded.read(SettingKeys::UserName), "before");
    EXPECT_EQ(loaded.readString("General Settings", "second", "missing"), "missing");
}

TEST_F(SettingsFileTest, LinesBeforeTheFirstSectionVanishAtTheNextSave)
{
    // The first line belongs to no section, so the store has no place for it. The input also lacks
    // the empty line after the section, which the save adds.
    writePlainFile(QByteArray("\xFF\xFE", 2) + utf16le("stray=1\r\n[General]\r\nFAQAdded=1\r\n"));
    SettingsStore store = reloaded();
    ASSERT_TRUE(SaveSettings(folder(), store, protector, prompter));
    EXPECT_EQ(plainFileBytes(), QByteArray("\xFF\xFE", 2) + utf16le("[General]\r\nFAQAdded=1\r\n\r\n"));
}

// One stored text and the lines expected from it; plain holds the bytes before scrambling. The
// name goes into the test's name, where gtest allows no blanks.
struct DecodingCase
{
    const char *name;
    QByteArray plain;
    QStringList lines;
};

class SettingsFileDecoding : public ::testing::TestWithParam<DecodingCase>
{};

TEST_P(SettingsFileDecoding, ReadsTheLinesOfTheUnscrambledText)
{
    EXPECT_EQ(settingsLinesFromStoredBytes(scrambled(GetParam().plain)), GetParam().lines);
}

// A CR LF pair is one break but LF CR is two, hence the empty line between d and e; a break at the
// very end starts no further line. Explicit lengths keep the zero bytes of the big-endian case.
// The UTF-8 literal is split because the c of the word would otherwise be read as part of the hex
// escape. Without a mark the bytes are Windows-1252: 0x80 is the euro sign, and 0x81, which has no
// character there, becomes U+0081.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileDecoding,
    ::testing::Values(DecodingCase{"Empty", QByteArray(), {}}, DecodingCase{"MarkOnly", QByteArray("\xFF\xFE", 2), {}},
                      DecodingCase{"EveryKindOfLineBreak",
                                   QByteArray("\xFF\xFE", 2) + utf16le("a\r\nb\nc\rd\n\re\r\n\r\n"),
                                   {"a", "b", "c", "d", "", "e", ""}},
                      DecodingCase{
                          "LastLineWithoutBreak", QByteArray("\xFF\xFE", 2) + utf16le("[S]\r\nK=V"), {"[S]", "K=V"}},
                      DecodingCase{"OddTrailingByteIsIgnored", QByteArray("\xFF\xFE", 2) + utf16le("ab") + 'x', {"ab"}},
                      DecodingCase{"BigEndianMark", QByteArray("\xFE\xFF\x00[\x00S\x00]", 8), {"[S]"}},
                      DecodingCase{"Utf8Mark",
                                   QByteArray("\xEF\xBB\xBF"
                                              "caf\xC3\xA9\r\n"),
                                   {QStringLiteral("caf\u00e9")}},
                      DecodingCase{"NoMarkIsWindows1252",
                                   QByteArray("caf\xE9 \x80 \x93q\x94\r\n\x81"),
                                   {QStringLiteral("caf\u00e9 \u20ac \u201cq\u201d"), QStringLiteral("\u0081")}}),
    caseName);

TEST_F(SettingsFileTest, MissingFileLeavesTheLinesAsTheyWere)
{
    QStringList lines{"kept"};
    LoadSettingsFile(settingsFile(), lines);
    EXPECT_EQ(lines, QStringList{"kept"});

    SettingsStore store;
    store.write(SettingKeys::ConfirmExit, true);
    // Unlike the list of lines above, a store is emptied when the file is missing, so old settings
    // do not linger in it.
    loadSettingsInto(store, settingsFile(), protector);
    EXPECT_TRUE(store.isEmpty());
}

TEST_F(SettingsFileTest, LoadReplacesTheLinesOfAnExistingFile)
{
    WriteSettingsFile({"[S]", "K=V", ""}, settingsFile());
    QStringList lines{"old"};
    LoadSettingsFile(settingsFile(), lines);
    EXPECT_EQ(lines, (QStringList{"[S]", "K=V", ""}));
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadThrows)
{
    // The kernel refuses to read this file from its start, whoever runs the test.
    QStringList lines;
    // The file exists and only reading it fails, so this must not be treated like a missing file,
    // which is passed over quietly.
    EXPECT_THROW(LoadSettingsFile("/proc/self/mem", lines), TuckloError);
}

TEST_F(SettingsFileTest, WriteFailureThrows)
{
    EXPECT_THROW(WriteSettingsFile({"[S]"}, folder() + "missing/QuillonSettings.stm"), TuckloError);
}

TEST_F(SettingsFileTest, SaveIntoAMissingFolderTellsOnceAndLeavesTheStoreAlone)
{
    SettingsStore store;
    store.write(SettingKeys::Language, "Deutsch");
    store.write(SettingKeys::Pass, "secret");
    // The dump is compared after the failed save to show that the store was not changed on the
    // way, for instance by putting the protected password in place of the plain one.
    const QStringList before = store.dumpContents();

    EXPECT_FALSE(SaveSettings(folder() + "missing/", store, protector, prompter));

    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].startsWith(FailurePrefix));
    EXPECT_GT(prompter.messages[0].size(), FailurePrefix.size()) << "the failure's own message follows";
    EXPECT_EQ(store.dumpContents(), before);
    // A save does not create the data folder; it reports the failure instead.
    EXPECT_FALSE(QFileInfo::exists(folder() + "missing"));
}

TEST_F(SettingsFileTest, ASecretThatCannotBeProtectedIsNeverWritten)
{
    SettingsStore store;
    store.write(SettingKeys::Port, 25);
    ASSERT_TRUE(SaveSettings(folder(), store, protector, prompter));
    // The good file of the first save is kept as the yardstick: the failing save has to leave
    // exactly these bytes.
    const QByteArray old = TestEnvironment::readFile(settingsFile());

    store.write(SettingKeys::Pass, "secret");
    protector.failProtect = true;
    // The save fails as a whole. It neither writes the secret in plain nor leaves it out and saves
    // the rest.
    EXPECT_FALSE(SaveSettings(folder(), store, protector, prompter));

    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(TestEnvironment::readFile(settingsFile()), old);
    EXPECT_EQ(store.read(SettingKeys::Pass), "secret");
}

} // namespace

namespace {

// Bytes that no settings writer ever made: a settings file of them is moved aside whole and
// the defaults are used; a later save writes only what the store holds.
struct GarbageCase
{
    const char *name;
    // A function instead of the bytes themselves, so the 30 MB are built when the case runs and
    // not when the tests are registered.
    std::function<QByteArray()> fileBytes;
};

QByteArray randomBytes(qsizetype size)
{
    // The fixed seed gives the same bytes in every run, so a failure can be repeated. Each byte is
    // the lowest eight bits of one generated number.
    std::mt19937 generator(12);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator());
    return bytes;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one the fixture already has.
class SettingsFileGarbage : public SettingsFileTest, public ::testing::WithParamInterface<GarbageCase>
{};

TEST_P(SettingsFileGarbage, IsMovedAsideUnchangedAndTheDefaultsUsed)
{
    const QByteArray garbage = GetParam().fileBytes();
    TestEnvironment::writeFile(settingsFile(), garbage);

    SettingsStore store;
    // A value set beforehand shows that loading garbage clears the store instead of leaving it as
    // it was.
    store.write(SettingKeys::ConfirmExit, true);
    const SettingsLoad load = loadSettingsInto(store, settingsFile(), protector);

    EXPECT_TRUE(store.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(settingsFile()));
    ASSERT_TRUE(load.movedAsidePath.startsWith(settingsFile() + ".damaged-")) << load.movedAsidePath.toStdString();
    EXPECT_EQ(TestEnvironment::readFile(load.movedAsidePath), garbage);
    QStringList lines;
    // LoadSettingsFile() on its own throws for these bytes; moving the file aside is done by
    // loadSettingsInto().
    EXPECT_THROW(LoadSettingsFile(load.movedAsidePath, lines), TuckloError);

    store.write(SettingKeys::UserName, "Ann");
    ASSERT_TRUE(SaveSettings(folder(), store, protector, prompter));
    // The garbage is at least 64 KB, so a file below 200 bytes cannot contain any of it.
    EXPECT_LT(QFileInfo(settingsFile()).size(), 200);
    EXPECT_EQ(reloaded().read(SettingKeys::UserName), "Ann");
}

// The second case is well-formed text once unscrambled, so only its enormous line tells it apart
// from real settings.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsFileGarbage,
                         ::testing::Values(GarbageCase{"RandomBytes", [] { return randomBytes(64 * 1024); }},
                                           GarbageCase{"ThirtyMegabyteLine",
                                                       [] {
                                                           return scrambled(
                                                               QByteArray("[General Settings]\r\nUserName=")
                                                               + QByteArray(30 * 1024 * 1024, 'x') + "\r\n");
                                                       }}),
                         caseName);

// Files a person or an older version may have written: odd, but settings all the same.
TEST_F(SettingsFileTest, OddButTextualFilesAreReadWhereTheyLie)
{
    // In the first case the control character at the end of the name is dropped while the tab
    // inside it stays. The second has a line of 200 KB, which is odd but still accepted, unlike
    // the 30 MB line above.
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray("\xFF\xFE", 2)
             + utf16le("junk before\r\n[General Settings]\r\nUnknownKey=1\r\nno equals sign\r\n;comment\r\n"
                       "UserName=Ann\tB\x01\r\n"),
         QStringLiteral("Ann\tB")},
        {QByteArray("[General Settings]\nUserName=caf\xE9\x81\n") + QByteArray(200 * 1024, 'y') + "\n",
         QStringLiteral("caf\u00e9\u0081")}};
    for (const auto &[plain, userName] : cases) {
        writePlainFile(plain);
        SettingsStore store;
        const SettingsLoad load = loadSettingsInto(store, settingsFile(), protector);
        // An empty path means that the file was not moved aside.
        EXPECT_TRUE(load.movedAsidePath.isEmpty()) << load.movedAsidePath.toStdString();
        EXPECT_TRUE(QFileInfo::exists(settingsFile()));
        EXPECT_EQ(store.read(SettingKeys::UserName), userName);
    }
}

} // namespace
