/*
 * Checks which sandbox settings the browser engine would start with, for an ordinary user and for
 * root. Each case forks a child that sets up its environment, changes user if needed, runs the
 * preparation and sends the two resulting variables back through a pipe. Working in a child keeps
 * the changes of user and environment out of the test process, which only compares the report.
 */
#include "common/EmbeddedBrowserSetup.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t NobodyId = 65534;

struct SandboxEnvironment
{
    std::string disableSandbox; // QTWEBENGINE_DISABLE_SANDBOX, "(unset)" when not set
    std::string engineFlags;    // QTWEBENGINE_CHROMIUM_FLAGS, "(unset)" when not set
};

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string("(unset)");
}

// Prepares the engine in a child process running as the given user, starting from the
// given environment, and reads back what the engine would be started with.
SandboxEnvironment preparedAs(uid_t user, const char *disableSandbox, const char *engineFlags)
{
    // The child writes its report to end 1 and the parent reads it from end 0; each closes the end
    // it does not use.
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const auto set = [](const char *name, const char *value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("QTWEBENGINE_DISABLE_SANDBOX", disableSandbox);
        set("QTWEBENGINE_CHROMIUM_FLAGS", engineFlags);
        // The group has to change first, since a process that has given up root may no longer
        // change it. Exit codes 2 and 3 tell a failed change of user from a failed write.
        if (geteuid() != user && (setgid(user) != 0 || setuid(user) != 0))
            _exit(2);
        PrepareEmbeddedBrowser();
        const std::string report =
            variable("QTWEBENGINE_DISABLE_SANDBOX") + '\n' + variable("QTWEBENGINE_CHROMIUM_FLAGS");
        // Leaving through _exit skips the exit handlers and buffered output inherited from the
        // test process, which would otherwise run or appear twice.
        _exit(write(pipeEnds[1], report.data(), report.size()) == ssize_t(report.size()) ? 0 : 3);
    }
    // Reading ends only when no write end is open any more, so the parent's own copy must be
    // closed first or the loop below would wait forever.
    close(pipeEnds[1]);
    std::string report;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    const size_t lineEnd = report.find('\n');
    return {report.substr(0, lineEnd), lineEnd == std::string::npos ? std::string() : report.substr(lineEnd + 1)};
}

TEST(EmbeddedBrowserSetupTest, AnOrdinaryUserKeepsTheRendererSandboxWhateverTheEnvironmentSays)
{
    if (geteuid() == NobodyId)
        GTEST_SKIP() << "needs to run as root or as an ordinary user other than nobody";
    // Root can take on the identity of nobody; any other user cannot change and is tested as
    // himself.
    const uid_t ordinary = geteuid() == 0 ? NobodyId : geteuid();
    // Sandbox switches are taken out and the other flags keep their order. When "--no-sandbox" was
    // the only flag, the variable ends up unset, not empty.
    const struct
    {
        const char *disableSandbox;
        const char *engineFlags;
        std::string expectedFlags;
    } cases[] = {
        {nullptr, nullptr, "(unset)"},
        {"1", nullptr, "(unset)"},
        {"1", "--no-sandbox", "(unset)"},
        {nullptr, "--disable-gpu --no-sandbox --disable-setuid-sandbox --lang=de", "--disable-gpu --lang=de"},
    };
    for (const auto &c : cases) {
        const SandboxEnvironment prepared = preparedAs(ordinary, c.disableSandbox, c.engineFlags);
        EXPECT_EQ(prepared.disableSandbox, "(unset)") << (c.engineFlags ? c.engineFlags : "");
        EXPECT_EQ(prepared.engineFlags, c.expectedFlags);
    }
}

TEST(EmbeddedBrowserSetupTest, TheSuperuserRunsWithoutTheSandboxWhichTheEngineRefusesHim)
{
    // Without root the child could not become user 0 and would exit with code 2.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs to run as root";
    const SandboxEnvironment prepared = preparedAs(0, nullptr, "--disable-gpu");
    EXPECT_EQ(prepared.disableSandbox, "1");
    EXPECT_EQ(prepared.engineFlags, "--disable-gpu");
}

} // namespace
