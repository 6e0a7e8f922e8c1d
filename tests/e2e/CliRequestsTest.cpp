/*
 * Runs tucklo-cli against the running program and checks two edges of its input: an id at the top
 * of the 64-bit range and a settings key with a line break. cli() returns the trimmed answer
 * together with the exit code. The second test also reads the settings file, to see what reached
 * the disk.
 */
#include "StartedProgramTest.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// tucklo-cli against the real running program.
class CliRequestsTest : public StartedProgramTest
{
protected:
    // The cli's answer on standard output and its exit code.
    std::pair<QByteArray, int> cli(const QStringList &arguments) const
    {
        // Neither test expects -1, so a run that leaves the code unset cannot pass.
        int exitCode = -1;
        const QByteArray output =
            program.run(QStringLiteral(TUCKLO_BIN_DIR "/tucklo-cli"), arguments, &exitCode).trimmed();
        return {output, exitCode};
    }
};

TEST_F(CliRequestsTest, TheLargestItemIdComesBackExactly)
{
    const auto [deleted, deleteCode] = cli({QStringLiteral("delete"), QStringLiteral("9223372036854775807")});
    EXPECT_EQ(deleteCode, 0);
    // Compared as raw text: a JSON number that went through a double would come back as
    // 9223372036854775808. An unknown id is no error for delete, while copy below exits with 1.
    EXPECT_EQ(deleted, QByteArray(R"({"deleted":[],"keptProtected":[],"ok":true,"unknown":[9223372036854775807]})"));

    const auto [copied, copyCode] = cli({QStringLiteral("copy"), QStringLiteral("9223372036854775807")});
    EXPECT_EQ(copyCode, 1);
    EXPECT_EQ(QJsonDocument::fromJson(copied).object().value(QStringLiteral("error")).toString(),
              QStringLiteral("there is no item 9223372036854775807"));
}

TEST_F(CliRequestsTest, AKeyWithALineBreakIsRefusedAndTheSettingsFileKeepsItsLines)
{
    const auto [reply, code] = cli({QStringLiteral("set"), QStringLiteral("General Settings"),
                                    QStringLiteral("harmless\nQuillonActive"), QStringLiteral("0")});
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(QJsonDocument::fromJson(reply)
                    .object()
                    .value(QStringLiteral("error"))
                    .toString()
                    .contains(QStringLiteral("line break")))
        << reply.toStdString();

    // A change that is fine is saved, and with it whatever the store holds.
    program.setSetting(QStringLiteral("General Settings"), QStringLiteral("UserName"), QStringLiteral("Ann"));
    QStringList lines;
    LoadSettingsFile(program.settingsFolder() + QStringLiteral("QuillonSettings.stm"), lines);
    // Shows that the file was written, which gives the two absences below their meaning. Written
    // as it came, the key would have left the lines "harmless" and "QuillonActive=0".
    EXPECT_TRUE(lines.contains(QStringLiteral("UserName=Ann")));
    EXPECT_FALSE(lines.contains(QStringLiteral("QuillonActive=0")));
    EXPECT_TRUE(lines.filter(QStringLiteral("harmless")).isEmpty());
}

} // namespace
