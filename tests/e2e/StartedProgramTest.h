#pragma once

#include "RunningProgram.h"

#include <gtest/gtest.h>

// The real program on a fresh home folder, started with its help item already added so the
// lists hold only what the test puts in, and ended as the session's end would end it.
class StartedProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.withoutHelpItem();
        program.start();
        ASSERT_FALSE(program.waitForWindow(QStringLiteral("^Tucklo 2\\.4\\.0$")).isEmpty());
    }

    void TearDown() override
    {
        program.terminate();
        EXPECT_EQ(program.waitForExit(), 0);
    }

    RunningProgram program;
};
