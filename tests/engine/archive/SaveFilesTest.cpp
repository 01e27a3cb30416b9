// What a save and a load keep beside an archive file: the copy of a damaged file as found, and
// the backup that a save makes without ever leaving the archive's name empty, even when the
// process ends between two of its steps.
#include "FileSizeLimit.h"
#include "TempDir.h"
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ortanis;
using quilbase::clsString;
namespace fs = std::filesystem;

namespace {

std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

std::set<std::string> Listing(const TempDir& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.insert(e.path().filename().string());
    return names;
}

// An archive of one table "T" (n L, t T) holding texts of the given lengths, one row each.
void Fill(clsArchivio& archive, std::initializer_list<int> lengths)
{
    ASSERT_TRUE(archive.CreateTable(clsTableInfo(nullptr, "T", "n,t", "LT", nullptr, nullptr, clsString(), 0, nullptr,
                                                 1, -1, 0, 0, nullptr, clsString(), 0)));
    clsRowSet* t = archive.FindRowSet("T");
    int n = 0;
    for (const int length : lengths) {
        clsRowData* row = t->CreateRow();
        row->SetInt(0, ++n, 0);
        row->SetText(1, clsString::Fill('x', length), 0);
    }
}

// Filled, at incremental release 5, and saved to path without a backup.
void Saved(clsArchivio& archive, const clsString& path, std::initializer_list<int> lengths)
{
    archive.SetIncrementalRelease(5);
    Fill(archive, lengths);
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
}

// The rows of T in the file, -1 when the file is not a whole archive.
int RowsIn(const clsString& path)
{
    clsArchivio archive;
    if (archive.LoadArchiveFile(path) != 1 || archive.IsCorrupted() || !archive.FindRowSet("T")) return -1;
    return archive.FindRowSet("T")->GetRowCount();
}

int LoadKeeping(clsArchivio& archive, const clsString& path)
{
    clsArchivio::clsLoadArchive options;
    options.KeepDamaged = true;
    return archive.LoadArchive(path, options);
}

} // namespace

TEST(SaveFiles, ADamagedFileIsKeptAsFoundUnderTheFirstFreeNumber)
{
    TempDir dir;
    const clsString path = dir.File("Rossi.dat");
    {
        clsArchivio archive;
        Fill(archive, {5, 5, 5});
        ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    }
    const std::string whole = ReadAll(path);
    const std::string damaged = whole + std::string(300, '\x9c');
    WriteAll(path, damaged);
    WriteAll(dir.File("Rossi.dat.1.bad"), "earlier");

    clsArchivio archive;
    ASSERT_EQ(LoadKeeping(archive, path), 1);
    ASSERT_TRUE(archive.IsCorrupted());
    EXPECT_EQ(S(archive.GetDamagedCopy()), S(dir.File("Rossi.dat.2.bad")));
    EXPECT_EQ(archive.GetDamagedCopyError(), 0);
    EXPECT_EQ(ReadAll(dir.File("Rossi.dat.2.bad")), damaged);
    EXPECT_EQ(ReadAll(dir.File("Rossi.dat.1.bad")), "earlier");
    int tables = 0;
    int64_t rows = 0;
    archive.CountContent(tables, rows);
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(rows, 3);

    // The copy is neither a backup nor another archive of the stem: trimming goes on beside it.
    archive.SetIncrementalRelease(5);
    archive.SetBackupsKept(1);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(archive.SaveAs(path, 1, 0, true, false, false, clsString()));
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"Rossi.dat", "Rossi.dat.1.bad", "Rossi.dat.2.bad", "Rossi.~5_3"}));

    // The whole file, or a load not asked to keep anything, keeps nothing.
    clsArchivio again;
    ASSERT_EQ(LoadKeeping(again, path), 1);
    EXPECT_FALSE(again.IsCorrupted());
    EXPECT_TRUE(again.GetDamagedCopy().IsEmpty());
    WriteAll(path, damaged);
    ASSERT_EQ(again.LoadArchiveFile(path), 1);
    EXPECT_TRUE(again.IsCorrupted());
    EXPECT_EQ(Listing(dir).size(), 4u);
}

// Without a copy of the damaged file, no save goes over it until one under another name
// succeeds; a copy elsewhere lifts nothing.
TEST(SaveFiles, ADamagedFileThatCannotBeCopiedIsNotSavedOver)
{
    TempDir dir;
    const clsString path = dir.File("a.dat");
    {
        clsArchivio archive;
        Fill(archive, {20000});
        ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    }
    const std::string damaged = ReadAll(path) + std::string(300, '\x9c');
    WriteAll(path, damaged);

    clsArchivio archive;
    {
        FileSizeLimit full(4096);
        ASSERT_EQ(LoadKeeping(archive, path), 1);
    }
    ASSERT_TRUE(archive.IsCorrupted());
    EXPECT_TRUE(archive.GetDamagedCopy().IsEmpty());
    EXPECT_EQ(archive.GetDamagedCopyError(), EFBIG);
    EXPECT_EQ(Listing(dir), std::set<std::string>{"a.dat"});

    EXPECT_FALSE(archive.SaveToCurrentFile(true, false));
    EXPECT_EQ(archive.GetSaveError(), ENOTRECOVERABLE);
    EXPECT_TRUE(archive.CopyToQls(dir.File("copia.dat"), false));
    EXPECT_FALSE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    EXPECT_EQ(ReadAll(path), damaged);

    ASSERT_TRUE(archive.SaveAs(dir.File("b.dat"), 1, 0, false, false, false, clsString()));
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    EXPECT_EQ(RowsIn(path), 1);
}

// A save with a backup ended after each of its steps, by links and by copies: the archive's
// name holds the old file or the new one, whole, and a backup holds the old one.
TEST(SaveFiles, ASaveEndedAtAnyStepLeavesTheOldFileOrTheNewOneWhole)
{
    using savefiles::ReplaceStep;
    struct Case {
        bool copyOnly;
        ReplaceStep step;
        int rows; // in the archive's file after the stop: 2 old, 3 new
    };
    const Case cases[] = {
        {false, savefiles::kNewFileWritten, 2}, {false, savefiles::kKept, 2},
        {false, savefiles::kReplaced, 3},       {true, savefiles::kNewFileWritten, 2},
        {true, savefiles::kKeptCopyWritten, 2}, {true, savefiles::kKept, 2},
        {true, savefiles::kReplaced, 3},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const clsString path = dir.File("m.dat");
        clsArchivio archive;
        Saved(archive, path, {100000, 100000});
        const std::string old = ReadAll(path);
        archive.FindRowSet("T")->CreateRow()->SetInt(0, 3, 0);
        savefiles::ReplaceTesting testing;
        testing.CopyOnly = c.copyOnly;
        testing.Data = const_cast<Case*>(&c);
        testing.Step = [](int step, void* data) {
            if (step == static_cast<const Case*>(data)->step) ::_exit(42);
        };
        archive.SetReplaceTesting(testing);

        const pid_t child = ::fork();
        if (child == 0) {
            archive.SaveAs(path, 1, 0, true, false, false, clsString());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string what = std::string(c.copyOnly ? "copy " : "link ") + std::to_string(c.step);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << what;
        EXPECT_EQ(RowsIn(path), c.rows) << what;
        if (c.rows == 2) EXPECT_EQ(ReadAll(path), old) << what;
        const bool kept = c.step == savefiles::kKept || c.step == savefiles::kReplaced;
        EXPECT_EQ(fs::exists(dir.path / "m.~5_1"), kept) << what;
        if (kept) EXPECT_EQ(ReadAll(dir.File("m.~5_1")), old) << what;

        // The next save finishes the work and takes what the stopped one left.
        archive.SetReplaceTesting({});
        ASSERT_TRUE(archive.SaveAs(path, 1, 0, true, false, false, clsString())) << what;
        EXPECT_EQ(RowsIn(path), 3) << what;
        for (const std::string& name : Listing(dir))
            EXPECT_EQ(name.find(".~save-"), std::string::npos) << what << " " << name;
    }
}

TEST(SaveFiles, ABackupIsALinkWhereLinksWorkAndACopyWhenForced)
{
    for (const bool copyOnly : {false, true}) {
        TempDir dir;
        const clsString path = dir.File("m.dat");
        clsArchivio archive;
        Saved(archive, path, {10});
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        struct stat old;
        ASSERT_EQ(::stat(path.c_str(), &old), 0);
        const std::string oldBytes = ReadAll(path);
        savefiles::ReplaceTesting testing;
        testing.CopyOnly = copyOnly;
        archive.SetReplaceTesting(testing);
        ASSERT_TRUE(archive.SaveAs(path, 1, 0, true, false, false, clsString()));
        struct stat backup;
        ASSERT_EQ(::stat(dir.File("m.~5_1").c_str(), &backup), 0);
        EXPECT_EQ(backup.st_ino == old.st_ino, !copyOnly);
        EXPECT_EQ(backup.st_mode & 07777, 0640u);
        EXPECT_EQ(ReadAll(dir.File("m.~5_1")), oldBytes);
        EXPECT_EQ(Listing(dir), (std::set<std::string>{"m.dat", "m.~5_1"}));
    }
}

// A backup that cannot be made fails the save with its cause, and the archive keeps its old file
// with nothing of the save left beside it.
TEST(SaveFiles, ABackupThatCannotBeMadeFailsTheSave)
{
    TempDir dir;
    const clsString path = dir.File("m.dat");
    clsArchivio archive;
    Saved(archive, path, {100000});
    const std::string old = ReadAll(path);
    archive.FindRowSet("T")->SetTextFieldByColumn(1, clsString("short"), 0, 0);

    // A name taken is never replaced, by a link or by a copy.
    WriteAll(dir.File("m.~5_1"), "other");
    for (const bool copyOnly : {false, true}) {
        savefiles::ReplaceTesting testing;
        testing.CopyOnly = copyOnly;
        EXPECT_EQ(savefiles::KeepAs(S(path), S(dir.File("m.~5_1")), testing), EEXIST) << copyOnly;
        EXPECT_EQ(ReadAll(dir.File("m.~5_1")), "other") << copyOnly;
        EXPECT_EQ(Listing(dir), (std::set<std::string>{"m.dat", "m.~5_1"})) << copyOnly;
    }
    ASSERT_TRUE(fs::remove(dir.path / "m.~5_1"));

    // The new file fits under the limit; the copy of the old one does not.
    savefiles::ReplaceTesting copies;
    copies.CopyOnly = true;
    archive.SetReplaceTesting(copies);
    FileSizeLimit full(50000);
    EXPECT_FALSE(archive.SaveAs(path, 1, 0, true, false, false, clsString()));
    full.Lift();
    EXPECT_EQ(archive.GetSaveError(), EFBIG);
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(Listing(dir), std::set<std::string>{"m.dat"});
}
