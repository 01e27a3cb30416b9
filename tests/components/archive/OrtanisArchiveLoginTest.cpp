// Logging peers in against the credentials file, and their sessions.
#include "ArchiveTestSupport.h"
#include "clsCredentials.h"
#include "clsUser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace archivetest;
namespace fs = std::filesystem;

namespace {

// Exercises password logins and the sessions they open. The default credentials path follows
// XDG_CONFIG_HOME, so the set-up points that variable into a temporary directory and the tear-down
// puts the old state back. A test first writes a user to the file, then logs in under a peer name;
// session lookups and removals go by that peer name afterwards. Session 0 is the program's own and
// outlives the peers' sessions. The last two tests work on a credentials file directly, without an
// archive.
class ArchiveLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied because a later setenv may invalidate the pointer from getenv. The
        // optional keeps an unset variable apart from an empty one, so the tear-down can unset it
        // again.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig = old;
        ::setenv("XDG_CONFIG_HOME", (dir.path / "config").c_str(), 1);
        ASSERT_TRUE(archive.New(dir.File("sessioni.qls"), ""));
        archive.SetTcpLog(&log);
    }
    void TearDown() override
    {
        if (oldConfig) ::setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }

    void AddUser(const char* user, const char* password)
    {
        // The minimum cost makes each hash cheap to compute. A failed assertion here leaves only
        // this helper, and the calling test carries on.
        ASSERT_TRUE(clsCredentials::SetPassword(clsCredentials::DefaultPath(), user, password,
                                                clsCredentials::HashCost::Minimum));
    }

    // Gives null once a session has been removed, which the tests use to see that it is gone.
    ortanis::clsUser* Session(int id) const { return archive.Engine()->GetUser(id); }

    TempDir dir;
    std::optional<std::string> oldConfig;
    RecordingLog log;
    TOrtanisArchive archive{nullptr};
};

TEST_F(ArchiveLogin, WithoutACredentialsFileNobodyLogsIn)
{
    EXPECT_EQ(S(clsCredentials::DefaultPath()), (dir.path / "config/Quil/Mibo/credentials").string());
    // Taken before the attempt so the test can show that a refused login does not switch the
    // current session.
    ortanis::clsUser* current = archive.Engine()->GetCurrentUser();
    EXPECT_EQ(archive.Login("10.0.0.1:5000", "anna", "segreto"), -1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"can't login 10.0.0.1:5000"}));
    EXPECT_EQ(archive.GetPeerUserID("10.0.0.1:5000"), -1);
    EXPECT_FALSE(archive.IsLogged("10.0.0.1:5000", -1));
    // The sessions already open are left alone.
    EXPECT_EQ(archive.Engine()->GetCurrentUser(), current);
    EXPECT_EQ(archive.GetUserId(), 0);
}

TEST_F(ArchiveLogin, TheRightPasswordOpensASessionAndAWrongOneDoesNot)
{
    AddUser("anna", "segreto");
    AddUser("bruno", "altro");
    const std::string file = S(clsCredentials::DefaultPath());
    // Exactly read and write for the owner, with nothing for the group or others.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadAll(file.c_str()).find("segreto"), std::string::npos);

    const int id = archive.Login("10.0.0.1:5000", "anna", "segreto");
    ASSERT_GE(id, 0);
    EXPECT_EQ(archive.GetUserId(), id);
    EXPECT_EQ(archive.Engine()->GetCurrentUser(), Session(id));
    EXPECT_EQ(archive.GetPeerUserID("10.0.0.1:5000"), id);
    EXPECT_TRUE(archive.IsLogged("10.0.0.1:5000", id));
    // Peer and id must both match; the right peer with another id is not logged in.
    EXPECT_FALSE(archive.IsLogged("10.0.0.1:5000", id + 1));
    // The peer's formulas never read this machine's files; the program's own session still may.
    EXPECT_TRUE(Session(id)->GetRemoteEvaluation());
    EXPECT_FALSE(Session(0)->GetRemoteEvaluation());

    // In turn: wrong case, empty password, unknown user, and a known user with someone else's
    // password. None may change the current session or user id.
    for (const auto& [user, password] : {std::pair{"anna", "Segreto"}, {"anna", ""}, {"carla", "segreto"},
                                         {"bruno", "segreto"}}) {
        SCOPED_TRACE(std::string(user) + "/" + password);
        EXPECT_EQ(archive.Login("10.0.0.2:6000", user, password), -1);
        EXPECT_EQ(archive.GetUserId(), id);
        EXPECT_EQ(archive.Engine()->GetCurrentUser(), Session(id));
    }
    EXPECT_EQ(log.lines.front(), "login 10.0.0.1:5000");
    EXPECT_EQ(log.lines.back(), "can't login 10.0.0.2:6000");
    // The search leaves out the first letter so that it catches both segreto and the Segreto tried
    // above.
    for (const std::string& line : log.lines) EXPECT_EQ(line.find("egreto"), std::string::npos) << line;

    // A new password replaces the old one.
    AddUser("anna", "nuovo");
    EXPECT_EQ(archive.Login("10.0.0.3:7000", "anna", "segreto"), -1);
    EXPECT_GE(archive.Login("10.0.0.3:7000", "anna", "nuovo"), 0);
}

TEST_F(ArchiveLogin, APeerRemovesOnlyItsOwnSession)
{
    AddUser("anna", "segreto");
    // The same user logs in three times, twice from one peer, so removal can be shown to go by
    // peer and not by user name.
    const int first = archive.Login("peer-a", "anna", "segreto");
    const int again = archive.Login("peer-a", "anna", "segreto");
    const int other = archive.Login("peer-b", "anna", "segreto");
    ASSERT_GE(first, 0);
    ASSERT_NE(again, first);
    // The second login took the peer's place.
    EXPECT_EQ(archive.GetPeerUserID("peer-a"), again);

    EXPECT_TRUE(archive.RemovePeerUser("peer-a"));
    EXPECT_EQ(Session(again), nullptr);
    EXPECT_EQ(archive.GetPeerUserID("peer-a"), -1);
    // The first removal also dropped the peer's entry, so repeating it finds nothing and answers
    // false.
    EXPECT_FALSE(archive.RemovePeerUser("peer-a"));
    EXPECT_NE(Session(other), nullptr);
    EXPECT_FALSE(archive.RemovePeerUser("nessuno"));

    // The star reaches the remaining peer without naming it, yet leaves session 0 open.
    EXPECT_TRUE(archive.RemovePeerUser("*"));
    EXPECT_EQ(Session(other), nullptr);
    EXPECT_NE(Session(0), nullptr);
    EXPECT_EQ(archive.GetPeerUserID("peer-b"), -1);
}

TEST_F(ArchiveLogin, ReadingTheFileAgainForgetsThePeers)
{
    AddUser("anna", "segreto");
    ASSERT_GE(archive.Login("peer-a", "anna", "segreto"), 0);
    // The peer entries do not survive a reload, so a peer has to log in again.
    ASSERT_TRUE(archive.Reload(true));
    EXPECT_EQ(archive.GetPeerUserID("peer-a"), -1);
    EXPECT_FALSE(archive.RemovePeerUser("peer-a"));
}

TEST(Credentials, TheProgramWritesInteractiveHashesAndReadsCheapOnesAlike)
{
    TempDir dir;
    const clsString file = dir.File("credentials");
    ASSERT_TRUE(clsCredentials::SetPassword(file, "anna", "segreto"));
    ASSERT_TRUE(clsCredentials::SetPassword(file, "bruno", "altro", clsCredentials::HashCost::Minimum));
    const std::string text = ReadAll(file);
    // The hash text carries its own memory, pass and lane settings. That is why Verify needs no
    // cost argument and accepts both entries.
    EXPECT_NE(text.find("anna\t$argon2id$v=19$m=65536,t=2,p=1$"), std::string::npos) << text;
    EXPECT_NE(text.find("bruno\t$argon2id$v=19$m=8,t=1,p=1$"), std::string::npos) << text;
    EXPECT_TRUE(clsCredentials::Verify(file, "anna", "segreto"));
    EXPECT_TRUE(clsCredentials::Verify(file, "bruno", "altro"));
    EXPECT_FALSE(clsCredentials::Verify(file, "bruno", "segreto"));
}

TEST(Credentials, RefusesNamesThatWouldBreakTheFile)
{
    TempDir dir;
    const clsString file = dir.File("credentials");
    // In the file a tab separates the name from its hash and a line break ends the entry, so a
    // name holding either would be read back as something else.
    for (const char* name : {"", "a\tb", "a\nb", "a\rb"}) EXPECT_FALSE(clsCredentials::SetPassword(file, name, "x"));
    EXPECT_FALSE(fs::exists(file.c_str()));
    // A file that does not exist refuses the login like a wrong password does.
    EXPECT_FALSE(clsCredentials::Verify(file, "anna", "x"));
    // A line without a hash, or with a damaged one, accepts nobody.
    WriteAll(file, "anna\nbruno\tnot-a-hash\n");
    // An empty password must not match a hash that is absent, and on the next line the stored text
    // itself must not pass as a password.
    EXPECT_FALSE(clsCredentials::Verify(file, "anna", ""));
    EXPECT_FALSE(clsCredentials::Verify(file, "bruno", "not-a-hash"));
}

} // namespace
