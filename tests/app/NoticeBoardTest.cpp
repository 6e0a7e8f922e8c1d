/*
 * Checks where NoticeBoard sends its messages and how often. The board is given two callbacks, one
 * for the status line and one for the tray, whose answer says whether it took the text; a refused
 * text goes to the status line instead. Troubles are kept apart by a key, and texts told before
 * attaching are held back until then.
 */
#include "app/NoticeBoard.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A board attached to a status line, with or without a tray that accepts messages.
struct AttachedBoard
{
    // The callbacks capture this, so an AttachedBoard must stay where it was built; a copy would
    // still write to the first one's lists.
    explicit AttachedBoard(bool withTray)
    {
        board.attach([this](const QString &text) { status.append(text); },
                     [this, withTray](const QString &text) {
                         if (withTray)
                             tray.append(text);
                         return withTray;
                     });
    }
    NoticeBoard board;
    QStringList status;
    QStringList tray;
};

TEST(NoticeBoardTest, AnEpisodeIsToldOnceWhenItBeginsAndOnceWhenItEnds)
{
    for (const bool withTray : {false, true}) {
        AttachedBoard attached(withTray);
        // Three beginnings under one key make a single episode and one message; likewise the
        // second ending below must add nothing.
        for (int i = 0; i < 3; ++i)
            attached.board.troubleBegins(QStringLiteral("disk"), QStringLiteral("kept in memory"));
        EXPECT_TRUE(attached.board.inTrouble(QStringLiteral("disk")));
        attached.board.troubleEnds(QStringLiteral("disk"), QStringLiteral("written again"));
        attached.board.troubleEnds(QStringLiteral("disk"), QStringLiteral("written again"));
        attached.board.tellStatus(QStringLiteral("user step failed"));

        const QStringList background{QStringLiteral("kept in memory"), QStringLiteral("written again")};
        EXPECT_EQ(attached.tray, withTray ? background : QStringList());
        // tellStatus bypasses the tray, so its text is on the status line in both rounds.
        QStringList onStatusLine = withTray ? QStringList() : background;
        onStatusLine.append(QStringLiteral("user step failed"));
        EXPECT_EQ(attached.status, onStatusLine);
    }
}

TEST(NoticeBoardTest, WhatIsToldBeforeAWindowAttachesIsShownOnAttaching)
{
    NoticeBoard board;
    board.troubleBegins(QStringLiteral("stuck"), QStringLiteral("a stored copy could not be deleted"));
    QStringList status;
    board.attach([&status](const QString &text) { status.append(text); }, [](const QString &) { return false; });
    EXPECT_EQ(status, QStringList{QStringLiteral("a stored copy could not be deleted")});
    board.detach();
    board.tellStatus(QStringLiteral("later"));
    EXPECT_EQ(status.size(), 1);
}

} // namespace
