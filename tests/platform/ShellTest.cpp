/*
 * Starts small recorder programs through the launching and mail functions and compares the
 * arguments they record with the expected list. Where a program is looked up by name, PATH holds
 * just the scratch folder, so tools installed on the machine can't be picked up instead. The two
 * file tests at the end check permission bits and refusals on real files. Each test makes its own
 * TempDir, so none depends on what another left behind.
 */
#include "Files.h"
#include "Shell.h"

#include "ScopedEnv.h"
#include "ArgumentRecorder.h"
#include "TempDir.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

} // namespace

TEST(ShellTest, ProgramsStartWithAnArgumentListNeverAShell)
{
    TempDir dir;
    MakeRecorder(dir.path / "tool", dir.path / "args");
    // The text splits at spaces outside the quotes, and the quotes themselves are dropped. A shell
    // would have expanded $HOME and ended the command at the semicolon; here both arrive as plain
    // characters.
    ASSERT_TRUE(ShellExecute(Q(dir.path / "tool"), QStringLiteral("one \"two words\" $HOME;rm"), {}));
    EXPECT_EQ(Recorded(dir.path / "args"), (std::vector<std::string>{"one", "two words", "$HOME;rm"}));

    // A file address names the same program.
    fs::remove(dir.path / "args");
    // The earlier record was removed first, so the list read next can come from this start alone.
    ASSERT_TRUE(ShellExecute(QUrl::fromLocalFile(Q(dir.path / "tool")).toString(), QStringLiteral("x"), {}));
    EXPECT_EQ(Recorded(dir.path / "args"), std::vector<std::string>{"x"});
}

TEST(ShellTest, BareProgramNamesAreFoundOnThePath)
{
    TempDir dir;
    MakeRecorder(dir.path / "mibo-probe", dir.path / "args");
    ScopedEnv path("PATH", dir.path.c_str());
    // The verb "open" starts the program just as the empty verb does in the test above.
    ASSERT_TRUE(ShellExecute(QStringLiteral("mibo-probe"), QStringLiteral("x"), QStringLiteral("open")));
    EXPECT_EQ(Recorded(dir.path / "args"), std::vector<std::string>{"x"});
}

TEST(ShellTest, RefusedRequests)
{
    TempDir dir;
    MakeRecorder(dir.path / "setup.exe", dir.path / "args");
    // The file exists as a recorder, so starting it by mistake would leave an "args" file for the
    // last check to find.
    EXPECT_FALSE(ShellExecute(Q(dir.path / "setup.exe"), {}, {}));     // Windows programs never start
    EXPECT_FALSE(ShellExecute(Q(dir.path / "missing.pdf"), {}, {}));   // nothing to open
    EXPECT_FALSE(ShellExecute(QStringLiteral("no-such-program-here"), {}, {}));
    EXPECT_FALSE(ShellExecute(Q(dir.path / "setup.exe"), {}, QStringLiteral("print")));
    EXPECT_FALSE(ShellExecute({}, {}, {}));
    EXPECT_FALSE(StartProgram(Q(dir.path / "setup.exe"), {}));
    // A started program runs on its own, so a wrong start gets time to write its record before the
    // check that there is none.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(dir.path / "args"));
}

TEST(ShellTest, MailGoesToTheComposerAsArguments)
{
    TempDir dir;
    MakeRecorder(dir.path / "xdg-email", dir.path / "args");
    ScopedEnv path("PATH", dir.path.c_str());
    ASSERT_TRUE(MailComposerAvailable());
    TMailMessage message;
    // An address that begins with dashes would reach the composer as an option and attach a file.
    // It is dropped from the expected list, while the addresses on both sides of it stay.
    message.To = {QStringLiteral("a@x.it"), QStringLiteral("--attach=/etc/passwd"), QStringLiteral("b@x.it")};
    message.Cc = {QStringLiteral("c@x.it")};
    message.Subject = QStringLiteral("Perché");
    message.Body = QStringLiteral("uno\ndue");
    message.Attachments = {QStringLiteral("/tmp/a.dat")};
    ASSERT_TRUE(ComposeMail(message));
    // Options come first and the To addresses last. The body keeps its line break inside a single
    // argument.
    EXPECT_EQ(Recorded(dir.path / "args"),
              (std::vector<std::string>{"--utf8", "--cc", "c@x.it", "--subject", "Perché", "--body", "uno\ndue",
                                        "--attach", "/tmp/a.dat", "a@x.it", "b@x.it"}));
}

TEST(ShellTest, MailFailsWithoutTheComposer)
{
    TempDir dir;
    // The scratch folder is empty, so no composer can be found even where one is installed.
    ScopedEnv path("PATH", dir.path.c_str());
    EXPECT_FALSE(MailComposerAvailable());
    EXPECT_FALSE(ComposeMail(TMailMessage{}));
}

TEST(FilesTest, PrivateFoldersAndExclusiveFiles)
{
    TempDir dir;
    const quilbase::clsString parent(dir.path.c_str());
    const quilbase::clsString first = CreatePrivateFolder(parent, "q");
    const quilbase::clsString second = CreatePrivateFolder(parent, "q");
    ASSERT_FALSE(first.IsEmpty());
    ASSERT_FALSE(second.IsEmpty());
    // The same parent and prefix must give a new folder each time, never the earlier one.
    EXPECT_STRNE(first.c_str(), second.c_str());
    struct stat st;
    ASSERT_EQ(::stat(first.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions: the owner has full
    // access, others none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Failure shows as an empty string, here for a parent that doesn't exist and then for a prefix
    // containing a slash.
    EXPECT_TRUE(CreatePrivateFolder(dir.File("missing"), "q").IsEmpty());
    EXPECT_TRUE(CreatePrivateFolder(parent, "a/b").IsEmpty());

    const quilbase::clsString file = first + "/f.txt";
    ASSERT_TRUE(WriteNewFile(file, "abc", 3));
    EXPECT_EQ(ReadAll(file), "abc");
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(WriteNewFile(file, "xyz", 3)); // never over an existing file
    EXPECT_EQ(ReadAll(file), "abc");
}

TEST(FilesTest, ReadOnlyMeansNoWriteBitEvenForRoot)
{
    TempDir dir;
    const quilbase::clsString file = dir.File("ro");
    EXPECT_FALSE(IsReadOnlyFile(file)); // missing
    WriteAll(file, "x");
    EXPECT_FALSE(IsReadOnlyFile(file));
    ::chmod(file.c_str(), 0444);
    // Root may write to a 0444 file, so asking the system for write access would give a different
    // answer under root than under another user. The result has to follow the mode bits.
    EXPECT_TRUE(IsReadOnlyFile(file));
}
