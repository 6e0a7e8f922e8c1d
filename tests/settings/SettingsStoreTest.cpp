/*
 * Pins the settings store, an in-memory set of INI sections and entries filled by single writes or
 * by replaceContents, through three views: reads with a fallback, the typed keys, and
 * dumpContents, which shows the exact lines and their order. Most tests write first and then read
 * back or compare the dump, so they cover both what is stored and how it is spelt. Refused entries
 * are checked the other way round, by a dump that must not change. Each test builds its own store,
 * and no settings file is touched.
 */
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include "SettingsTestSupport.h"
#include "common/TuckloError.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

using Entries = QList<QPair<QString, QString>>;

TEST(SettingsStore, MissingSectionOrKeyGivesTheCallersDefault)
{
    SettingsStore store;
    store.writeString("Email", "Server", "smtp.example.org");
    EXPECT_EQ(store.readString("Other", "Server", "d"), "d");
    EXPECT_EQ(store.readString("Email", "Port", "d"), "d");
    EXPECT_EQ(store.readInteger("Email", "Port", 25), 25);
    // Both defaults are tried, because a read that ignored the default and gave a fixed answer
    // would pass one of them.
    EXPECT_TRUE(store.readBool("Email", "SSL", true));
    EXPECT_FALSE(store.readBool("Email", "SSL", false));
}

// An entry that exists without a value counts as present for text, so the caller's default is not
// used. As a number or a boolean the empty text cannot be parsed, and the default comes back.
TEST(SettingsStore, PresentEmptyValueIsEmptyTextButDefaultNumber)
{
    SettingsStore store;
    store.writeString("Email", "Name", "");
    store.writeString("Email", "Port", "");
    EXPECT_EQ(store.readString("Email", "Name", "Sent By Tucklo"), "");
    EXPECT_EQ(store.readInteger("Email", "Port", 25), 25);
    EXPECT_TRUE(store.readBool("Email", "Port", true));
}

TEST(SettingsStore, NamesAreComparedWithoutCaseAndTheLastSpellingIsKept)
{
    SettingsStore store;
    store.writeString("Email", "Name", "Ann");
    store.writeString("Email", "Email", "a@example.org");
    store.writeString("Email", "Port", "25");
    store.writeString("EMAIL", "email", "b@example.org");

    // The section keeps the spelling it was created with, although the last write said EMAIL. The
    // key takes the spelling of its last write but keeps its place between Name and Port.
    EXPECT_EQ(store.sectionNames(), QStringList{"Email"});
    EXPECT_EQ(store.entries("email"), (Entries{{"Name", "Ann"}, {"email", "b@example.org"}, {"Port", "25"}}));
    EXPECT_EQ(store.readString("eMaIl", "EMAIL", ""), "b@example.org");
}

TEST(SettingsStore, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEnd)
{
    SettingsStore store;
    store.writeBool("General Settings", "ConfirmExit", true);
    store.writeInteger("Application Position", "Width", 1000);
    // This goes back to the first section after another one was opened. The new line must land
    // directly below ConfirmExit, not at the end of the dump.
    store.writeInteger("General Settings", "LimitItems", -5);
    // In the dump an empty line closes each section, the last one included.
    EXPECT_EQ(store.dumpContents(),
              (QStringList{"[General Settings]", "ConfirmExit=1", "LimitItems=-5", "", "[Application Position]",
                           "Width=1000", ""}));
}

// One stored text and the number it must read as. The default of 777 is not the value of any text
// listed, so getting 777 means the text was refused.
struct IntegerCase
{
    const char *text;
    qint32 expected; // read with default 777
};

class SettingsStoreInteger : public ::testing::TestWithParam<IntegerCase>
{};

TEST_P(SettingsStoreInteger, ReadsDecimalAndHexWithinThe32BitRange)
{
    SettingsStore store;
    store.writeString("S", "K", GetParam().text);
    EXPECT_EQ(store.readInteger("S", "K", 777), GetParam().expected) << GetParam().text;
}

// The sign stands before the hex prefix, so -$10 is minus 16. Hex digits without a prefix are
// refused, as 1F shows. 0x80000000 is 2147483648, one above the largest qint32, and must give the
// default instead of wrapping round to a negative number. The lowest value is spelt as a
// subtraction because C++ has no negative literals and 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsStoreInteger,
    ::testing::Values(IntegerCase{"31", 31}, IntegerCase{"-12", -12}, IntegerCase{"+7", 7}, IntegerCase{"007", 7},
                      IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"$1F", 31},
                      IntegerCase{"-$10", -16}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", -2147483647 - 1}, IntegerCase{"0x7FFFFFFF", 2147483647},
                      // Out of range or another form: the default.
                      IntegerCase{"2147483648", 777}, IntegerCase{"-2147483649", 777}, IntegerCase{"0x80000000", 777},
                      IntegerCase{"99999999999999999999", 777}, IntegerCase{"12abc", 777}, IntegerCase{"1.5", 777},
                      IntegerCase{"0x", 777}, IntegerCase{"$", 777}, IntegerCase{"-", 777}, IntegerCase{"1F", 777},
                      IntegerCase{"ten", 777}));

TEST(SettingsStore, BooleansAreWrittenAsDigitsAndReadAsIntegers)
{
    SettingsStore store;
    store.writeBool("S", "On", true);
    store.writeBool("S", "Off", false);
    EXPECT_EQ(store.readString("S", "On", ""), "1");
    EXPECT_EQ(store.readString("S", "Off", ""), "0");

    // Each text is read with both defaults. Equal columns mean that the text decided the answer:
    // any number but zero is true, so 2 and -1 count as true and 0x0 as false. Where the columns
    // differ, as for the words true and yes, the text is no integer and the default decided.
    const struct
    {
        const char *text;
        bool withDefaultFalse;
        bool withDefaultTrue;
    } cases[] = {{"1", true, true},     {"0", false, false},   {"2", true, true},   {"-1", true, true},
                 {"0x0", false, false}, {"true", false, true}, {"yes", false, true}};
    for (const auto &c : cases) {
        store.writeString("S", "B", c.text);
        EXPECT_EQ(store.readBool("S", "B", false), c.withDefaultFalse) << c.text;
        EXPECT_EQ(store.readBool("S", "B", true), c.withDefaultTrue) << c.text;
    }
}

TEST(SettingsStore, ParsingFollowsTheIniRules)
{
    SettingsStore store;
    // This entry is there to be lost: replaceContents must discard the old sections, not merge the
    // new lines into them.
    store.writeString("Old", "Gone", "x");
    // The stray line before the first header, the comment and the empty line are dropped, and
    // blanks around names and values are trimmed. Note=a=b is split at its first equals sign,
    // which gives the key Note and the value a=b.
    store.replaceContents({
        "Stray=before any section",
        "  [ Email ]  ",
        "  Server  =  smtp.example.org  ",
        "; a comment",
        "",
        "Note=a=b",
        "a line without equals",
        "Server=second",
        "[General Settings]",
        "ConfirmExit=1",
        "[email]",
        "Port=587",
    });

    // The later [email] header adds no third name, since section names are compared without case.
    EXPECT_EQ(store.sectionNames(), (QStringList{"Email", "General Settings"}));
    EXPECT_EQ(store.readString("Old", "Gone", "missing"), "missing");
    // The first of two lines with one key answers.
    EXPECT_EQ(store.readString("Email", "Server", ""), "smtp.example.org");
    EXPECT_EQ(store.readString("Email", "Note", ""), "a=b");
    // A line without an equals sign is kept for the dump but is not a key with an empty value, so
    // reading it gives the default.
    EXPECT_EQ(store.readString("Email", "a line without equals", "none"), "none");
    // A repeated header continues its section.
    EXPECT_EQ(store.readInteger("Email", "Port", 25), 587);
    // Port moves up to the end of the first Email block, and the second Server line survives
    // although reads do not reach it.
    EXPECT_EQ(store.dumpContents(),
              (QStringList{"[Email]", "Server=smtp.example.org", "Note=a=b", "a line without equals", "Server=second",
                           "Port=587", "", "[General Settings]", "ConfirmExit=1", ""}));
}

// Reads answer from the first of two equal keys, so a write has to change that same line. If it
// changed the second one, reading K would still give 1 after 3 was written.
TEST(SettingsStore, WritingAKeyLoadedTwiceReplacesItsFirstLine)
{
    SettingsStore store;
    store.replaceContents({"[S]", "K=1", "K=2"});
    store.writeString("S", "k", "3");
    EXPECT_EQ(store.dumpContents(), (QStringList{"[S]", "k=3", "K=2", ""}));
}

TEST(SettingsKeys, TypedReadsGiveTheTableDefaultsOnAnEmptyStore)
{
    // The store is const, so the typed reads must work without adding the defaults they hand out.
    const SettingsStore store;
    EXPECT_TRUE(store.read(SettingKeys::ClipboardAsSource));
    EXPECT_FALSE(store.read(SettingKeys::ConfirmExit));
    EXPECT_EQ(store.read(SettingKeys::ActiveLevel), 2);
    EXPECT_EQ(store.read(SettingKeys::MainSplitterVertical), 450);
    EXPECT_EQ(store.read(SettingKeys::Port), 25);
    EXPECT_EQ(store.read(SettingKeys::HotKey), "++");
    EXPECT_EQ(store.read(SettingKeys::DateFormat), "dd/mm/yyyy");
    EXPECT_EQ(store.read(SettingKeys::Groups), QStringList());
    EXPECT_EQ(store.read(SettingKeys::SelectedExtensions), QStringList());
    // These last three keys are read with a default passed by the caller; the reads above pass
    // none and get the default that belongs to the key.
    EXPECT_EQ(store.read(SettingKeys::Left, 140), 140);
    EXPECT_EQ(store.read(SettingKeys::CurrentWorkingFolder, "/data/"), "/data/");
    EXPECT_EQ(store.read(SettingKeys::WorkingFolders, {"/data/"}), QStringList{"/data/"});
}

TEST(SettingsKeys, TypedWritesUseTheStoredForms)
{
    SettingsStore store;
    store.write(SettingKeys::ShowSidebar, true);
    store.write(SettingKeys::MainSplitterHorizontal, 300);
    store.write(SettingKeys::WorkingFolders, {"/home/ann/My Data/", "/mnt/b/"});
    store.write(SettingKeys::SelectedExtensions, {".txt", ".xml"});
    store.write(SettingKeys::FAQAdded, true);
    // The two lists are stored in different forms. WorkingFolders is joined by commas, with quotes
    // round the item that holds a blank. SelectedExtensions puts the length and a colon before
    // each item, so .txt becomes 4:.txt, behind a leading semicolon. FAQAdded belongs to a section
    // of its own, General, and not to General Settings.
    EXPECT_EQ(store.dumpContents(),
              (QStringList{"[General Settings]", "ShowSidebar=1", "Main Splitter Horizontal=300",
                           "WorkingFolders=\"/home/ann/My Data/\",/mnt/b/", "SelectedExtensions=;4:.txt4:.xml", "",
                           "[General]", "FAQAdded=1", ""}));
    EXPECT_EQ(store.read(SettingKeys::WorkingFolders, {}), (QStringList{"/home/ann/My Data/", "/mnt/b/"}));
    EXPECT_EQ(store.read(SettingKeys::SelectedExtensions), (QStringList{".txt", ".xml"}));
    // A present but empty list is the empty list, not the caller's default.
    store.write(SettingKeys::WorkingFolders, QStringList{});
    EXPECT_EQ(store.read(SettingKeys::WorkingFolders, {"/data/"}), QStringList());
}

// Section and key count together, and both are compared without case. Pass is secret only under
// Email, AccessToken only under General Settings, and a longer key that merely begins with
// AccessToken is not secret.
TEST(SettingsKeys, OnlyPassAndAccessTokenAreSecret)
{
    EXPECT_TRUE(isSecretSetting("Email", "Pass"));
    EXPECT_TRUE(isSecretSetting("EMAIL", "pass"));
    EXPECT_TRUE(isSecretSetting("general settings", "ACCESSTOKEN"));
    EXPECT_FALSE(isSecretSetting("General Settings", "Pass"));
    EXPECT_FALSE(isSecretSetting("Email", "AccessToken"));
    EXPECT_FALSE(isSecretSetting("General Settings", "AccessTokenExpiration"));
}

// Entries that would add or hide lines of the file: each is refused, the store stays as it was.
struct HostileEntry
{
    const char *name;
    QString section;
    QString key;
    QString value;
};

class SettingsStoreInjection : public ::testing::TestWithParam<HostileEntry>
{};

TEST_P(SettingsStoreInjection, IsRefusedAndChangesNothing)
{
    SettingsStore store;
    // Many of the cases try to switch this entry off, so it has to be present and on for a change
    // to show in the dump.
    store.write(SettingKeys::QuillonActive, true);
    const QStringList before = store.dumpContents();
    const HostileEntry &entry = GetParam();

    // entryRefusal reports the reason as an optional without touching a store, while writeString
    // throws for the same entry. Both are checked so that the two cannot drift apart.
    EXPECT_TRUE(SettingsStore::entryRefusal(entry.section, entry.key, entry.value).has_value());
    EXPECT_THROW(store.writeString(entry.section, entry.key, entry.value), TuckloError);
    EXPECT_EQ(store.dumpContents(), before);
}

// Written out as lines, the first case would give harmless and then QuillonActive=0, a second
// entry. The key QuillonActive=0; with the value 1 would be split at its first equals sign and
// read back as QuillonActive. A key starting with a semicolon would be taken for a comment at the
// next load. The name holding a NUL is joined from pieces, because a NUL inside a plain literal
// would end the text there.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStoreInjection,
    ::testing::Values(HostileEntry{"LineBreakInKey", "General Settings", "harmless\nQuillonActive", "0"},
                      HostileEntry{"CarriageReturnInKey", "General Settings", "harmless\rQuillonActive", "0"},
                      HostileEntry{"LineBreakInSection", "x]\n[General Settings", "QuillonActive", "0"},
                      HostileEntry{"EqualsInKey", "General Settings", "QuillonActive=0;", "1"},
                      HostileEntry{"BracketsInSection", "General Settings][Email", "Pass", "x"},
                      HostileEntry{"OpeningBracketInKey", "General Settings", "[Email", "x"},
                      HostileEntry{"TabInKey", "General Settings", "Quillon\tActive", "0"},
                      HostileEntry{"NulInSection", QString("General") + QChar(0) + "Settings", "K", "0"},
                      HostileEntry{"LineSeparatorInKey", "General Settings", "a\u2028b", "0"},
                      HostileEntry{"CommentKey", "General Settings", ";QuillonActive", "0"},
                      HostileEntry{"EmptyKey", "General Settings", " ", "0"},
                      HostileEntry{"LineBreakInValue", "General Settings", "UserName", "Ann\r\nQuillonActive=0"},
                      HostileEntry{"CarriageReturnInValue", "General Settings", "UserName", "Ann\rQuillonActive=0"}),
    caseName);

// A value runs from the first equals sign to the end of its line, so further equals signs,
// brackets, semicolons and tabs cannot be mistaken for structure. Only line breaks are refused in
// values by the cases above.
TEST(SettingsStore, ValuesMayHoldWhatKeysMayNot)
{
    SettingsStore store;
    store.writeString("General Settings", "UserName", "a=b [c] ;d\te");
    EXPECT_EQ(store.readString("General Settings", "UserName", ""), "a=b [c] ;d\te");
}

} // namespace
