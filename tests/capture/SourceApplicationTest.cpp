/*
 * Checks how the application behind a clipboard change is named and whether the exclusion list
 * lets it through. IsAppAllowed is run over tables of entries, which act as case-insensitive
 * patterns searched in the application's name. ClipboardOwnerApp and ForegroundWindowCaption read
 * from a fake whose fields the tests set directly, which makes the order of fallbacks and the
 * trimming of titles visible.
 */
#include "capture/SourceApplication.h"
#include "common/TuckloError.h"
#include "platform/fake/FakeSourceApplications.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(IsAppAllowed, ExclusionEntries)
{
    // An entry is first cut down to what follows its last slash, backslash or drive colon, and
    // that rest is the pattern: "/opt/xclip/gedit" becomes "gedit" and does not exclude xclip. An
    // entry with nothing left is skipped, since an empty pattern would match every name. Entries
    // are tried in order and the first match decides, so a broken one behind it does no harm.
    const struct
    {
        const char *name;
        QStringList entries;
        QString application;
        bool allowed;
    } cases[] = {
        {"no entries", {}, "xclip", true},
        {"exact name", {"xclip"}, "xclip", false},
        {"other name", {"firefox"}, "xclip", true},
        {"any letter case", {"XCLIP"}, "xclip", false},
        {"non-ASCII letter case", {QString::fromUtf8("ÄPFEL")}, QString::fromUtf8("äpfel-editor"), false},
        {"first letters exclude every name containing them", {"fire"}, "firefox-esr", false},
        {"searched anywhere in the name", {"fox"}, "firefox", false},
        {"a dot matches any character", {"x.lip"}, "xclip", false},
        {"anchors hold", {"^clip"}, "xclip", true},
        {"folder path counts by its file name", {"/usr/bin/XClip"}, "xclip", false},
        {"folder of another name does not count", {"/opt/xclip/gedit"}, "xclip", true},
        {"windows folder path", {"C:\\Program Files\\xclip"}, "xclip", false},
        {"drive only", {"D:xclip"}, "xclip", false},
        {"blank entry excludes nothing", {"   ", "\t"}, "xclip", true},
        {"folder without a name excludes nothing", {"/usr/bin/"}, "xclip", true},
        {"second entry matches", {"gedit", "xcl"}, "xclip", false},
        {"an invalid entry after a match is not reached", {"xclip", "(unclosed"}, "xclip", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsAppAllowed(c.application, c.entries), c.allowed) << c.name;
}

TEST(IsAppAllowed, InvalidEntryFailsTheCallWhenReached)
{
    const QList<QStringList> lists = {{"(unclosed"}, {"gedit", "[z-a]"}, {"gedit", "a/b/*x"}};
    for (const QStringList &entries : lists) {
        EXPECT_THROW(IsAppAllowed("xclip", entries), TuckloError) << entries.join(',').toStdString();
        // A failed pass is retried with the same setting: it fails the same way.
        EXPECT_THROW(IsAppAllowed("xclip", entries), TuckloError) << entries.join(',').toStdString();
    }
    // The loop above already proves that this entry throws; here the message must name the entry
    // at fault.
    try {
        IsAppAllowed("xclip", {"(unclosed"});
    } catch (const TuckloError &error) {
        EXPECT_TRUE(error.message().contains("(unclosed")) << error.what();
    }
}

TEST(IsAppAllowed, ChangedSettingTakesEffectAtOnce)
{
    // Back-to-back calls vary the list for one name, so an answer or pattern kept from the
    // previous list would show up as a wrong result.
    EXPECT_FALSE(IsAppAllowed("xclip", {"xclip"}));
    EXPECT_TRUE(IsAppAllowed("xclip", {"gedit"}));
    EXPECT_FALSE(IsAppAllowed("gedit", {"gedit"}));
    EXPECT_TRUE(IsAppAllowed("gedit", {}));
}

TEST(ClipboardOwnerApp, OwnersExecutableThenTheApplicationInFrontThenOurOwn)
{
    FakeSourceApplications sources;
    sources.ownerExecutable = "xclip";
    sources.foregroundExecutable = "xterm";
    EXPECT_EQ(ClipboardOwnerApp(sources), "xclip");

    // No owner, or its process cannot be found.
    sources.ownerExecutable.clear();
    EXPECT_EQ(ClipboardOwnerApp(sources), "xterm");

    sources.foregroundExecutable.clear();
    const QString ownName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Guards the comparison below, which would otherwise also pass with two empty names.
    EXPECT_FALSE(ownName.isEmpty());
    EXPECT_EQ(ClipboardOwnerApp(sources), ownName);
}

TEST(ForegroundWindowCaption, TrimmedOfBlanksAndControlCharacters)
{
    // Blanks and control characters go from both ends only: "a \t b" keeps its inner tab. The
    // no-break space U+00A0 stays, although QString::trimmed would remove it.
    const struct
    {
        QString title;
        QString expected;
    } cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"\x01 Editor - notes.txt \x1F\n", "Editor - notes.txt"},
        {"a \t b", "a \t b"},
        {QString::fromUtf8("\u00A0title\u00A0"), QString::fromUtf8("\u00A0title\u00A0")},
    };
    FakeSourceApplications sources;
    for (const auto &c : cases) {
        sources.caption = c.title;
        EXPECT_EQ(ForegroundWindowCaption(sources), c.expected) << c.title.toStdString();
    }
}

} // namespace
