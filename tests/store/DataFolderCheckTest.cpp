/*
 * Tests which folders may serve as the data folder. dataFolderRefusal judges a resolved path and
 * its owner without touching the disk, so the table of cases can use made-up users and paths;
 * checkDataFolder is given a path on disk, where links must be followed first. Both return the
 * reason for a refusal, or nothing when the folder is allowed.
 */
#include "store/DataFolderCheck.h"

#include "support/CaseNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Made-up IDs, so that the table's results do not depend on who runs the tests.
constexpr uid_t User = 1000;
constexpr uid_t OtherUser = 65534;
const QString Home = QStringLiteral("/home/ann");

// realPath is the path after links are resolved, and empty when that failed. name becomes part of
// the test's name, for which GoogleTest wants letters and digits and no repeats.
struct FolderCase
{
    const char *name;
    QString realPath;
    uid_t owner;
    bool allowed;
};

class DataFolderRule : public ::testing::TestWithParam<FolderCase>
{};

TEST_P(DataFolderRule, AllowsOnlyAFolderOfTheUsersOwnOutsideTheSystem)
{
    const FolderCase &c = GetParam();
    const std::optional<QString> refusal = dataFolderRefusal({c.realPath, c.owner}, User, Home);
    EXPECT_EQ(!refusal.has_value(), c.allowed) << refusal.value_or(QString()).toStdString();
}

// The system's folders are matched by whole path parts: "/usr/share/tucklo" is refused,
// "/usrdata/tucklo" is not. "/var", "/tmp" and the home folder are refused themselves, yet a
// folder below them may be allowed, as "/var/tmp/tucklo" is. "/tmp/scratch/data" fails by its
// owner alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderRule,
    ::testing::Values(FolderCase{"Root", "/", User, false}, FolderCase{"RootOwnedByRoot", "/", 0, false},
                      FolderCase{"HomeItself", "/home/ann", User, false},
                      FolderCase{"HomeWithSlash", "/home/ann/", User, false}, FolderCase{"Etc", "/etc", User, false},
                      FolderCase{"BelowUsr", "/usr/share/tucklo", User, false},
                      FolderCase{"Proc", "/proc/self", User, false}, FolderCase{"Lib64", "/lib64", User, false},
                      FolderCase{"Var", "/var", User, false}, FolderCase{"Tmp", "/tmp", User, false},
                      FolderCase{"AllHomes", "/home", User, false},
                      FolderCase{"OtherUsersFolder", "/tmp/scratch/data", OtherUser, false},
                      FolderCase{"Relative", "data", User, false}, FolderCase{"Unresolved", "", User, false},
                      FolderCase{"BelowHome", "/home/ann/.local/share/tucklo", User, true},
                      FolderCase{"OtherDisk", "/mnt/disk2/tucklo", User, true},
                      FolderCase{"BelowVarTmp", "/var/tmp/tucklo", User, true},
                      FolderCase{"UsrLikeName", "/usrdata/tucklo", User, true}),
    caseName);

// Can share the name with the parameterized tests, since those run under "Cases/DataFolderRule".
TEST(DataFolderRule, TheRefusalSaysWhy)
{
    EXPECT_EQ(dataFolderRefusal({"/", User}, User, Home), "it leads to /, the root of the file system");
    EXPECT_EQ(dataFolderRefusal({"/tmp/x", OtherUser}, User, Home), "it belongs to another user (uid 65534)");
}

// The folder as it lies on disk; nothing is written while it is checked.
class DataFolderOnDisk : public ::testing::Test
{
protected:
    QString path(const QString &relative) const { return scratch.path() + u'/' + relative; }
    // QDir::System brings in broken links as well, so a link counts as an entry whatever it leads
    // to.
    QStringList everything() const
    {
        QStringList names;
        for (const QFileInfo &info :
             QDir(scratch.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
            names << info.fileName();
        return names;
    }

    QTemporaryDir scratch;
};

TEST_F(DataFolderOnDisk, ALinkToTheRootIsRefused)
{
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), path("data")));
    const std::optional<QString> refusal = checkDataFolder(path("data/"));
    ASSERT_TRUE(refusal.has_value());
    // For an ordinary user the root also belongs to someone else; the expected text shows that the
    // place is named before the owner.
    EXPECT_EQ(*refusal, "it leads to /, the root of the file system");
    EXPECT_EQ(everything(), QStringList{"data"});
}

TEST_F(DataFolderOnDisk, ALinkToAFolderOfTheUsersOwnElsewhereIsAllowed)
{
    QTemporaryDir otherDisk;
    ASSERT_TRUE(QFile::link(otherDisk.path(), path("data")));
    EXPECT_EQ(checkDataFolder(path("data/")), std::nullopt);
    // A missing folder is allowed but not made by the check, as the last line of this test
    // confirms.
    EXPECT_EQ(checkDataFolder(path("missing/yet/")), std::nullopt) << "a folder still to be made is the user's";
    EXPECT_TRUE(QDir(otherDisk.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
}

TEST_F(DataFolderOnDisk, AFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    QTemporaryDir foreign;
    // The link itself belongs to whoever runs the test, so only the owner of its target can cause
    // the refusal.
    ASSERT_EQ(::chown(QFile::encodeName(foreign.path()).constData(), OtherUser, OtherUser), 0);
    ASSERT_TRUE(QFile::link(foreign.path(), path("data")));
    const std::optional<QString> refusal = checkDataFolder(path("data/"));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(*refusal, "it belongs to another user (uid 65534)");
}

} // namespace
