// A file the user names for output is written as a direct write of it would be, and a job leaves
// no file behind but its target, however it ends.
#include "OutputFile.h"

#include "FileModesHonoured.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

bool WriteWhole(const fs::path& target, const std::string& bytes, int& error)
{
    quilbase::OutputFile out(target.c_str());
    const bool done = out.IsOpen() && out.Write(bytes.data(), bytes.size()) && out.Commit();
    error = out.Error();
    return done;
}

TEST(OutputFile, IsWrittenAsADirectWriteWouldBe)
{
    const FileModesHonoured modes;
    if (!modes.Active()) GTEST_SKIP() << "run as root, and file modes could not be made to count";
    TempDir dir;
    const fs::path spare = dir.path / "tmp";
    fs::create_directories(spare);
    const ScopedEnv tmp("TMPDIR", spare.c_str());
    const fs::path open = dir.path / "aperta";
    const fs::path closed = dir.path / "chiusa";
    fs::create_directories(open);
    fs::create_directories(closed);
    WriteAll((open / "sola-lettura.pdf").c_str(), "vecchio");
    ::chmod((open / "sola-lettura.pdf").c_str(), 0444);
    WriteAll((open / "scrivibile.pdf").c_str(), "vecchio");
    WriteAll((closed / "scrivibile.pdf").c_str(), "vecchio");
    struct stat before;
    ASSERT_EQ(::stat((closed / "scrivibile.pdf").c_str(), &before), 0);
    ::chmod(closed.c_str(), 0555);

    struct Case {
        fs::path target;
        bool written;
        int error;
    };
    const Case cases[] = {
        // Refused as the file's mode refuses it, and left as it is.
        {open / "sola-lettura.pdf", false, EACCES},
        // Replaced by a whole document.
        {open / "scrivibile.pdf", true, 0},
        {open / "nuovo.pdf", true, 0},
        // A folder that takes no new file: the file is written in place, a new one refused.
        {closed / "scrivibile.pdf", true, 0},
        {closed / "nuovo.pdf", false, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string());
        const std::set<std::string> names = NamesIn(c.target.parent_path());
        int error = 0;
        EXPECT_EQ(WriteWhole(c.target, "documento intero", error), c.written);
        EXPECT_EQ(error, c.error);
        if (c.written) {
            EXPECT_EQ(ReadAll(c.target.c_str()), "documento intero");
        } else if (fs::exists(c.target)) {
            EXPECT_EQ(ReadAll(c.target.c_str()), "vecchio");
        }
        std::set<std::string> after = names;
        if (c.written) after.insert(c.target.filename());
        EXPECT_EQ(NamesIn(c.target.parent_path()), after);
        EXPECT_TRUE(NamesIn(spare).empty());
    }
    struct stat written;
    ASSERT_EQ(::stat((closed / "scrivibile.pdf").c_str(), &written), 0);
    EXPECT_EQ(written.st_ino, before.st_ino);
    ::chmod(closed.c_str(), 0755);
}

// A child that starts a job to target and, when kill is set, dies mid-way; otherwise it holds the
// job open until told through the pipe, and then ends it without a commit.
pid_t StartJob(const fs::path& target, bool kill, int ready[2], int finish[2])
{
    const pid_t child = ::fork();
    if (child != 0) return child;
    {
        quilbase::OutputFile out(target.c_str());
        const char part[] = "%PDF-1.4 meta'";
        out.Write(part, sizeof part - 1);
        if (kill) ::raise(SIGKILL);
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
        if (::read(finish[0], &byte, 1) != 1) ::_exit(2);
    }
    ::_exit(0);
}

TEST(OutputFile, TheNextJobInAFolderClearsWhatAKilledJobLeftThereAndNothingElse)
{
    TempDir dir;
    const fs::path target = dir.path / "stampa.pdf";
    int ready[2], finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    // A job still running in the folder, then one killed mid-way.
    const pid_t running = StartJob(dir.path / "altra.pdf", false, ready, finish);
    // Only the child writes to one pipe and reads the other: its end shows as an end of file.
    ::close(ready[1]);
    ::close(finish[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const std::set<std::string> held = NamesIn(dir.path);
    ASSERT_EQ(held.size(), 1u);
    const pid_t killed = StartJob(target, true, ready, finish);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(NamesIn(dir.path).size(), 2u);

    // What is the user's own.
    WriteAll((dir.path / "stampa.pdf.backup").c_str(), "copia");
    WriteAll((dir.path / ".mibo-stampa-note").c_str(), "appunti");
    fs::create_directory(dir.path / ".mibo-stampa-abcdef");
    fs::create_symlink(dir.path / "stampa.pdf.backup", dir.path / ".mibo-stampa-ghijkl");

    int error = 0;
    EXPECT_TRUE(WriteWhole(target, "documento intero", error));
    const std::set<std::string> expected = {"stampa.pdf",          "stampa.pdf.backup",   ".mibo-stampa-note",
                                            ".mibo-stampa-abcdef", ".mibo-stampa-ghijkl", *held.begin()};
    EXPECT_EQ(NamesIn(dir.path), expected);

    // The running job ends: nothing of it stays.
    ASSERT_EQ(::write(finish[1], &byte, 1), 1);
    ASSERT_EQ(::waitpid(running, &status, 0), running);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::set<std::string> after = expected;
    after.erase(*held.begin());
    EXPECT_EQ(NamesIn(dir.path), after);
    ::close(ready[0]);
    ::close(finish[1]);
}

} // namespace
