/*
 * Drives VendorLinks with fakes for the launcher, prompter, clipboard and notices, so no mail
 * program or browser is started. The fake launcher records each address it is given and succeeds
 * or fails as told, and the tests then check what the user is asked or told.
 */
#include "online/VendorLinks.h"

#include "BuildConfig.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeDesktopLauncher.h"
#include "platform/fake/ScriptedPrompter.h"
#include "support/CaseNames.h"
#include "support/RecordingNotices.h"

#include <gtest/gtest.h>

namespace {

struct CommentsCase
{
    const char *name;
    bool mailProgram;
    Prompter::Button answer;
    bool asked;
    bool copied;
};

// With a mail program nothing is asked. Without one the question comes, and only Yes leads to a
// clipboard write.
const CommentsCase commentsCases[] = {
    {"AMailProgramWritesTheMail", true, Prompter::Button::Yes, false, false},
    {"WithoutOneYesCopiesTheAddress", false, Prompter::Button::Yes, true, true},
    {"WithoutOneNoCopiesNothing", false, Prompter::Button::No, true, false},
};

class CommentsTest : public ::testing::TestWithParam<CommentsCase>
{};

TEST_P(CommentsTest, TheSupportAddressGoesToTheMailProgramOrOnRequestToTheClipboard)
{
    const CommentsCase &c = GetParam();
    FakeDesktopLauncher launcher;
    launcher.succeeds = c.mailProgram;
    ScriptedPrompter prompter;
    // Queued even where no question is expected. There the check that questions is empty shows
    // that the answer was not used.
    prompter.answers.enqueue(c.answer);
    FakeClipboard clipboard;

    VendorLinks::writeComments(launcher, prompter, clipboard);

    const QString address = QString::fromUtf8(BuildConfig::SupportEmail);
    // The launcher records the attempt even when it fails, so one entry is expected in every case.
    ASSERT_EQ(launcher.opened.size(), 1);
    EXPECT_EQ(launcher.opened.first(), QUrl(QStringLiteral("mailto:") + address));
    EXPECT_EQ(prompter.questions,
              c.asked ? QStringList{QStringLiteral(
                  "Can't open an email client, do you want to copy the email to the clipboard?")}
                      : QStringList{});
    EXPECT_EQ(clipboard.writes, c.copied ? 1 : 0);
    if (c.copied)
        EXPECT_EQ(clipboard.current.text, address);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommentsTest, ::testing::ValuesIn(commentsCases), caseName);

TEST(VendorLinksTest, APageNoBrowserCouldOpenIsToldWithItsAddress)
{
    FakeDesktopLauncher launcher;
    RecordingNotices notices;
    VendorLinks::openSite(launcher, notices);
    EXPECT_TRUE(notices.told.isEmpty());

    launcher.succeeds = false;
    VendorLinks::openFaq(launcher, notices);
    const QString faq = QString::fromUtf8(BuildConfig::FaqUrl);
    // The first page opened without a notice. The second failed but is recorded as well, hence two
    // entries and one notice.
    ASSERT_EQ(launcher.opened.size(), 2);
    EXPECT_EQ(launcher.opened.last(), QUrl(faq));
    EXPECT_EQ(notices.told, QStringList{QStringLiteral("No application could be started to open ") + faq});
}

} // namespace
