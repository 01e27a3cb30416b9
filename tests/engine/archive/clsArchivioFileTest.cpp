// The archive file: the bytes of the header and of a table block, round trips of every field
// type with and without a key, backups, saves that fail, update deltas, export and table lists,
// row-update blocks, and damaged files.
#include "../../QuilBase/Mutations.h"
#include "../fields/FieldTestFiles.h"
#include "TempDir.h"
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"
#include "clsTFormulaField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ortanis;
using fieldtest::Hex;
using quilbase::clsString;

namespace {

std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

std::string Varint(uint32_t v)
{
    std::string out;
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    return out + static_cast<char>(v);
}

// The header's varints in order, read back from the file's bytes.
std::vector<uint32_t> Varints(const std::string& bytes, size_t count)
{
    std::vector<uint32_t> out;
    size_t at = 0;
    while (out.size() < count && at < bytes.size()) {
        uint32_t v = 0;
        for (int shift = 0; at < bytes.size(); shift += 7) {
            const auto b = static_cast<unsigned char>(bytes[at++]);
            if (shift < 32) v |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        out.push_back(v);
    }
    return out;
}

clsTableInfo Table(const char* name, const char* fields, const char* types, int folder = 1, const int* widths = nullptr)
{
    return clsTableInfo(nullptr, name, fields, types, nullptr, nullptr, clsString(), 0, widths, folder, -1, 0, 0,
                        nullptr, clsString(), 0);
}

clsRowSet* MakeTable(clsArchivio& archive, const clsTableInfo& info)
{
    EXPECT_TRUE(archive.CreateTable(info));
    return archive.FindRowSet(info.Name);
}

// A table "T" (n L, t T) holding the given numbers, n = value, t = "r" + value.
clsRowSet* NumberTable(clsArchivio& archive, const char* name, std::initializer_list<int> values, int folder = 1)
{
    clsRowSet* t = MakeTable(archive, Table(name, "n,t", "LT", folder));
    for (const int v : values) {
        clsRowData* row = t->CreateRow();
        row->SetInt(0, v, 0);
        row->SetText(1, clsString("r") + v, 0);
        row->ClearModified();
    }
    return t;
}

std::vector<int> Numbers(clsRowSet* t)
{
    std::vector<int> out;
    if (!t) return out;
    for (int r = 0; r < t->GetRowCount(); ++r)
        if (!t->GetDeleted(r)) out.push_back(t->GetIntFieldByColumn(0, r, 0));
    return out;
}

std::set<std::string> Listing(const TempDir& dir)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.insert(e.path().filename().string());
    return names;
}

constexpr const char* kAllTypes = "=BCDFHILSTUbcdfhilstu";

// Every field type, two live rows, a deleted one and a temporary one.
clsRowSet* EveryTypeTable(clsArchivio& archive)
{
    clsString fields;
    for (int i = 0; kAllTypes[i]; ++i) fields.AppendSeparated(clsString("f") + i, ",");
    int widths[21];
    for (int i = 0; i < 21; ++i) widths[i] = (i + 1) * 10;
    clsTableInfo info(nullptr, "Anagrafica", fields.c_str(), kAllTypes, "f8", "f9 desc", clsString("f8>0"), 1, widths, 3,
                      7, 40, 0, nullptr, clsString("odbc1"), 1, nullptr, "f9=|'1':'uno'|'2':'due'", "note libere",
                      "f0=f8*2\rColore=rosso");
    clsRowSet* t = MakeTable(archive, info);
    for (int r = 0; r < 4; ++r) {
        clsRowData* row = t->CreateRow();
        row->SetBool(1, r % 2 == 0, 0);
        row->SetCurrency(2, quilbase::clsCurrency(1234.56 * (r + 1), 2), 0);
        row->SetDateTime(3, quilbase::clsDateTime(2024, 2, 29, 13, 45), 0);
        row->SetDouble(4, -2.5 * r, 0);
        row->SetChar(5, static_cast<char>('a' + r), 0);
        row->SetInt(6, -12 * r, 0);
        row->SetInt(7, 100 + r, 0); // the auto-increment key
        row->SetDouble(8, 0.25 * r, 0);
        row->SetText(9, clsString("D'Angelo\r\n\x80 riga ") + r, 0);
        row->SetUInt64(10, (1ULL << 40) + r, 0);
        for (int e = 0; e < 3; ++e) {
            row->SetBool(11, e != r, e);
            row->SetCurrency(12, quilbase::clsCurrency(e + 0.5, 2), e);
            row->SetDateTime(13, quilbase::clsDateTime(2000 + e, 1, 1), e);
            row->SetDouble(14, e * 1.5, e);
            row->SetChar(15, static_cast<char>('x' + e), e);
            row->SetInt(16, -e, e);
            row->SetInt(17, 100000 * e, e);
            row->SetDouble(18, e * 0.5, e);
            row->SetText(19, clsString("el") + e, e);
            row->SetUInt64(20, ~0ULL - e, e);
        }
        row->SetRowHeight(r == 1 ? 300 : 0);
    }
    t->DeleteRow(2);
    t->GetRow(3)->SetMarked();
    return t;
}

} // namespace

TEST(clsArchivioFile, WritesTheHeaderAndTableBlocksByteExact)
{
    TempDir dir;
    clsArchivio archive;
    // Without the system tables, so the file holds only the blocks written here.
    archive.Clear();
    archive.SetIncrementalRelease(4);
    const int widths[] = {100, 0};
    clsRowSet* a = MakeTable(archive, Table("A", "n,t", "LT", 1, widths));
    clsRowData* row = a->CreateRow();
    row->ObjectId = 5;
    row->SetInt(0, 7, 0);
    row->SetText(1, "ab", 0);
    a->CreateRow()->SetDeleted();  // left out
    a->CreateRow()->SetMarked();   // left out
    // Every section a block can carry, in a table without rows.
    ASSERT_TRUE(archive.CreateTable(clsTableInfo(nullptr, "B", "n", "L", "n", "n", clsString("n>1"), 1, nullptr, 3, 0, 12,
                                                 0, nullptr, clsString("db"), 1, nullptr, "n=|'1':'a'", "x", "p=1")));
    archive.GetDeletedObjects().Append(300);

    const clsString path = dir.File("a.dat");
    ASSERT_TRUE(archive.SaveAs(path, 9, 0, false, false, false, clsString()));
    const std::string expected = "BB C5 A8 8D 01 25 09 05 " + Hex(Varint(archive.GetArchiveId())) +
                                 " 01 AC 02"  // one deleted object, 300
                                 " 02 00"     // two tables, strings not keyed
                                 // A: start, flags 0x2, "A", 2 fields, 1 row, "n,t", "LT"
                                 " 87 AD 8D 92 01 02 01 41 02 01 03 6E 2C 74 02 4C 54"
                                 " 54 05 07 00 00 00 02 61 62 AA" // the row: T, id 5, 7, "ab", end
                                 " 01 64 50"                      // folder 1, widths 100 and 80
                                 " 80 FC B7 D6 0B"
                                 // B: flags 0xFEB, "B", 1 field, no rows, "n", "L"
                                 " 87 AD 8D 92 01 EB 1F 01 42 01 00 01 6E 01 4C"
                                 " 03 01 6E 50 00 0C 01 6E 03 6E 3E 31 02 64 62 0A 6E 3D 7C 27 31 27 3A 27 61 27"
                                 " 01 78 03 70 3D 31"
                                 " 80 FC B7 D6 0B"
                                 " 80 88 DD 9B 03";
    EXPECT_EQ(Hex(ReadAll(path)), expected);
}

TEST(clsArchivioFile, RoundTripsEveryFieldTypeWithAndWithoutAKey)
{
    for (const int32_t key : {0, -123456789, 0x5A17C3E9}) {
        TempDir dir;
        const clsString path = dir.File("every.dat");
        clsArchivio archive;
        archive.SetIncrementalRelease(41);
        archive.GetDeletedObjects().Append(9);
        archive.GetDeletedObjects().Append(0xFFFFFFF0u);
        clsRowSet* t = EveryTypeTable(archive);
        NumberTable(archive, "Empty", {});
        ASSERT_TRUE(archive.SaveAs(path, 12, key, false, false, false, clsString())) << key;
        EXPECT_EQ(archive.IsKeyed(), key != 0);

        // Names and texts are stored plain exactly when the key is 0.
        const std::string bytes = ReadAll(path);
        EXPECT_EQ(bytes.find("Anagrafica") != std::string::npos, key == 0) << key;
        EXPECT_EQ(bytes.find("D'Angelo") != std::string::npos, key == 0) << key;

        clsArchivio back;
        clsArchivio::clsLoadArchive options;
        options.Key = key;
        // Making the system tables would mark the archive changed.
        options.CreateSystemTables = false;
        ASSERT_EQ(back.LoadArchive(path, options), 1) << key;
        EXPECT_FALSE(back.IsCorrupted());
        EXPECT_FALSE(back.GetModified());
        EXPECT_EQ(S(back.GetFileName()), S(path));
        EXPECT_EQ(back.GetKey(), key);
        EXPECT_EQ(back.GetArchiveId(), archive.GetArchiveId());
        EXPECT_EQ(S(back.GetArchiveIdText()), S(archive.GetArchiveIdText()));
        clsString stamp;
        EXPECT_EQ(back.GetUserRelease(stamp), 12);
        EXPECT_EQ(back.GetIncrementalRelease(), 42);
        ASSERT_EQ(back.GetDeletedObjects().Count(), 2);
        EXPECT_EQ(*back.GetDeletedObjects().ItemAt(1), 0xFFFFFFF0u);

        clsRowSet* u = back.FindRowSet("anagrafica");
        ASSERT_NE(u, nullptr) << key;
        const clsTableInfo& in = t->GetTableInfo();
        const clsTableInfo& out = u->GetTableInfo();
        EXPECT_EQ(S(out.Types), kAllTypes);
        EXPECT_EQ(S(u->GetFields()), S(t->GetFields()));
        EXPECT_EQ(S(out.KeyFields), "f8");
        EXPECT_EQ(S(out.OrderBy), "f9 desc");
        EXPECT_EQ(S(out.RowFilter), "f8>0");
        EXPECT_TRUE(out.RowFilterOn);
        EXPECT_EQ(out.Folder, 3);
        EXPECT_EQ(out.AutoIncIndex, 7);
        EXPECT_EQ(out.AutoIncValue, 101); // the stored 44 is raised to the largest key read
        EXPECT_EQ(S(out.OdbcLink), "odbc1");
        EXPECT_TRUE(out.PassThrough);
        EXPECT_EQ(S(out.GetLinkedFieldsText()), S(in.GetLinkedFieldsText()));
        EXPECT_EQ(S(out.Text), "note libere");
        EXPECT_EQ(S(out.GetPropertiesText()), "f0=f8*2\rColore=rosso");
        for (int c = 0; c < 21; ++c) EXPECT_EQ(u->GetColWidth(c), (c + 1) * 10) << c;

        // The deleted and the temporary rows are not written.
        ASSERT_EQ(u->GetRowCount(), 2) << key;
        for (int r = 0; r < 2; ++r) {
            const clsRow* was = t->GetRow(r);
            const clsRow* now = u->GetRow(r);
            EXPECT_EQ(now->ObjectId, was->ObjectId);
            EXPECT_EQ(now->GetRowHeight(), was->GetRowHeight());
            EXPECT_FALSE(now->IsModified());
            for (int c = 0; c < 21; ++c) {
                EXPECT_EQ(now->GetFieldArrayCount(c), was->GetFieldArrayCount(c)) << "column " << c;
                EXPECT_EQ(now->CompareField(c, was, c), 0) << "key " << key << " row " << r << " column " << c;
            }
            const auto* formula = dynamic_cast<const clsTFormulaField<clsString>*>(now->GetField(0));
            ASSERT_NE(formula, nullptr);
            EXPECT_EQ(S(formula->GetFormula()), "f8*2");
        }
        EXPECT_EQ(S(u->GetTextFieldByColumn(9, 1, 0)), "D'Angelo\r\n\x80 riga 1");
        EXPECT_EQ(u->GetU64FieldByColumn(20, 0, 2), ~0ULL - 2);
        ASSERT_NE(back.FindRowSet("Empty"), nullptr);
        EXPECT_EQ(back.FindRowSet("Empty")->GetRowCount(), 0);
        // Ids read from the file raise the archive's counter.
        EXPECT_GT(back.NewObjectId(), static_cast<uint32_t>(t->GetRow(1)->ObjectId));
    }
}

TEST(clsArchivioFile, AFileWithoutKeyedFlagReadsPlainWhateverTheKeyAsked)
{
    TempDir dir;
    const clsString path = dir.File("plain.dat");
    clsArchivio archive;
    NumberTable(archive, "T", {1, 2});
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    EXPECT_FALSE(archive.IsKeyed());

    clsArchivio back;
    ASSERT_EQ(back.LoadArchiveFile(path), 1); // the default key is asked for
    EXPECT_EQ(back.GetKey(), 0);
    EXPECT_EQ(Numbers(back.FindRowSet("T")), (std::vector<int>{1, 2}));
    EXPECT_EQ(S(back.FindRowSet("T")->GetTextFieldByColumn(1, 1, 0)), "r2");
}

TEST(clsArchivioFile, BackupsTakeTheReleaseAndTheNumberAfterTheHighest)
{
    TempDir dir;
    struct Case {
        const char* name;
        const char* backup1;
        const char* backup2;
    };
    const Case cases[] = {
        {"c1/archive.dat", "c1/archive.~5_1", "c1/archive.~5_2"},
        {"c2/archive", "c2/archive.~5_1", "c2/archive.~5_2"},
        // A dot in a folder name is no extension: the backup stays beside the file.
        {"c3.x/archive", "c3.x/archive.~5_1", "c3.x/archive.~5_2"},
    };
    for (const Case& c : cases) {
        const clsString path = dir.File(c.name);
        std::filesystem::create_directories(std::filesystem::path(path.c_str()).parent_path());
        clsArchivio archive;
        archive.SetIncrementalRelease(5);
        clsRowSet* t = NumberTable(archive, "T", {1});

        ASSERT_TRUE(archive.SaveAs(path, 1, 0, true, false, false, clsString())) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.File(c.backup1).c_str())) << c.name; // nothing to back up yet
        const std::string first = ReadAll(path);
        EXPECT_EQ(Varints(first, 4)[3], 6u); // the file carries the next release

        t->CreateRow()->SetInt(0, 2, 0);
        ASSERT_TRUE(archive.SaveAs(path, 1, 0, true, false, false, clsString())) << c.name;
        const std::string second = ReadAll(path);
        EXPECT_EQ(ReadAll(dir.File(c.backup1)), first) << c.name;

        t->CreateRow()->SetInt(0, 3, 0);
        ASSERT_TRUE(archive.SaveAs(clsString(), 0, 0, true, false, false, clsString())) << c.name; // same file
        EXPECT_EQ(ReadAll(dir.File(c.backup1)), first) << c.name;
        EXPECT_EQ(ReadAll(dir.File(c.backup2)), second) << c.name;
        EXPECT_EQ(archive.GetIncrementalRelease(), 5); // saving never changes the held release
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path.c_str()).parent_path()),
                                std::filesystem::directory_iterator()),
                  3);

        clsArchivio back;
        ASSERT_EQ(back.LoadArchiveFile(path), 1);
        EXPECT_EQ(Numbers(back.FindRowSet("T")), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(back.GetIncrementalRelease(), 6);
        EXPECT_EQ(Varints(ReadAll(path), 3)[2], 1u); // the user release stayed with the empty path

        // A freed lower number is not taken again.
        std::filesystem::remove(dir.File(c.backup1).c_str());
        const std::string third = ReadAll(path);
        ASSERT_TRUE(archive.SaveAs(clsString(), 0, 0, true, false, false, clsString())) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.File(c.backup1).c_str())) << c.name;
        clsString backup3 = dir.File(c.backup2);
        backup3.SetExtension(".~5_3");
        EXPECT_EQ(ReadAll(backup3), third) << c.name;
    }
}

TEST(clsArchivioFile, ASaveWithBackupKeepsTheNewestBackups)
{
    struct Case {
        int kept;
        int first; // the oldest backup left of the twenty
    };
    for (const Case c : {Case{10, 11}, Case{3, 18}, Case{0, 1}}) {
        TempDir dir;
        const clsString path = dir.File("Mibo.dat");
        clsArchivio archive;
        archive.SetIncrementalRelease(5);
        archive.SetBackupsKept(c.kept);
        clsRowSet* t = NumberTable(archive, "T", {0});
        ASSERT_TRUE(archive.SaveAs(path, 1, 0, true, false, false, clsString()));
        std::vector<std::string> contents;
        for (int i = 1; i <= 20; ++i) {
            contents.push_back(ReadAll(path));
            t->CreateRow()->SetInt(0, i, 0);
            ASSERT_TRUE(archive.SaveAs(path, 1, 0, true, false, false, clsString())) << c.kept << " " << i;
        }
        std::set<std::string> expected{"Mibo.dat"};
        for (int n = c.first; n <= 20; ++n) {
            expected.insert("Mibo.~5_" + std::to_string(n));
            EXPECT_EQ(ReadAll(dir.File(("Mibo.~5_" + std::to_string(n)).c_str())), contents[n - 1]) << c.kept;
        }
        EXPECT_EQ(Listing(dir), expected) << c.kept;
    }

    // Newest is the highest release, then the highest number; names that only look alike stay.
    TempDir dir;
    const clsString path = dir.File("Mibo.dat");
    clsArchivio archive;
    archive.SetIncrementalRelease(5);
    archive.SetBackupsKept(3);
    NumberTable(archive, "T", {1});
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    const std::set<std::string> lookAlikes{"Mibo.~5_0", "Mibo.~5_x", "Mibo.~5_2.txt", "Mibo.dat.backup", "Altro.~5_1"};
    for (const std::string& name : lookAlikes) WriteAll(dir.File(name.c_str()), "user");
    for (const char* name : {"Mibo.~4_50", "Mibo.~5_2", "Mibo.~5_30", "Mibo.~6_1", "Mibo.~-1_7"})
        WriteAll(dir.File(name), "old");
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, true, false, false, clsString()));
    std::set<std::string> expected = lookAlikes;
    expected.insert({"Mibo.dat", "Mibo.~6_1", "Mibo.~5_31", "Mibo.~5_30"});
    EXPECT_EQ(Listing(dir), expected);
}

// "Rossi.dat" and "Rossi.old" share their backups' names: while another archive of the stem lies
// beside, a save removes no backup, as it may be the other's. Files of the stem that are no
// archive of their own (an export, a save's temporary file) leave the count as it is.
TEST(clsArchivioFile, ASaveRemovesNoBackupWhileAnotherArchiveOfTheStemLiesBeside)
{
    TempDir dir;
    const clsString dat = dir.File("Rossi.dat");
    const clsString old = dir.File("Rossi.old");
    clsArchivio first;
    clsArchivio second;
    for (clsArchivio* archive : {&first, &second}) {
        archive->SetIncrementalRelease(5);
        archive->SetBackupsKept(2);
    }
    NumberTable(first, "T", {1});
    NumberTable(second, "T", {2});
    const auto save = [](clsArchivio& archive, const clsString& path) {
        return archive.SaveAs(path, 1, 0, true, false, false, clsString());
    };
    const auto backup = [&](int n) { return ReadAll(dir.File(("Rossi.~5_" + std::to_string(n)).c_str())); };

    std::vector<std::string> held; // what each backup holds, from Rossi.~5_1 on
    for (int i = 0; i < 3; ++i) {
        if (i > 0) held.push_back(ReadAll(old));
        ASSERT_TRUE(save(second, old));
    }
    for (int i = 0; i < 4; ++i) {
        if (i > 0) held.push_back(ReadAll(dat));
        ASSERT_TRUE(save(first, dat));
    }
    held.push_back(ReadAll(old));
    ASSERT_TRUE(save(second, old));
    std::set<std::string> expected{"Rossi.dat", "Rossi.old"};
    for (size_t n = 1; n <= held.size(); ++n) {
        expected.insert("Rossi.~5_" + std::to_string(n));
        EXPECT_EQ(backup(static_cast<int>(n)), held[n - 1]) << n;
    }
    EXPECT_EQ(Listing(dir), expected);

    // Alone again beside files of the stem that are no archive, the archive keeps its two newest.
    ASSERT_TRUE(std::filesystem::remove(old.c_str()));
    const std::set<std::string> others{"Rossi.pdf", "Rossi.txt", "Rossi", "Rossi.~save-abc123", "Rossi.dat.copia"};
    WriteAll(dir.File("Rossi.pdf"), "%PDF-1.4\n");
    WriteAll(dir.File("Rossi.txt"), "");
    std::filesystem::create_directory(dir.path / "Rossi");
    WriteAll(dir.File("Rossi.~save-abc123"), ReadAll(dat));
    WriteAll(dir.File("Rossi.dat.copia"), ReadAll(dat));
    held.push_back(ReadAll(dat));
    ASSERT_TRUE(save(first, dat));
    expected = others;
    expected.insert({"Rossi.dat", "Rossi.~5_6", "Rossi.~5_7"});
    EXPECT_EQ(Listing(dir), expected);
    EXPECT_EQ(backup(7), held[6]);
}

namespace {

// Saves the archive in a child process that the file size limit kills part-way through the
// file, as a power cut or a kill would stop it; whether it died that way.
bool SaveKilledPartWay(clsArchivio& archive, const clsString& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        struct rlimit none = {0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        struct rlimit low = {4096, 4096};
        ::signal(SIGXFSZ, SIG_DFL);
        ::setrlimit(RLIMIT_FSIZE, &low);
        archive.SaveAs(path, 1, 0, true, false, false, clsString());
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// The names beside the archive that the test did not make: what the killed saves left.
std::set<std::string> Leftovers(const TempDir& dir, const std::set<std::string>& known)
{
    std::set<std::string> left;
    for (const std::string& name : Listing(dir))
        if (!known.count(name)) left.insert(name);
    return left;
}

} // namespace

TEST(clsArchivioFile, AKilledSavesTemporaryFileGoesAtTheNextSaveOrLoad)
{
    TempDir dir;
    const clsString path = dir.File("Mibo.dat");
    clsArchivio archive;
    clsRowSet* t = NumberTable(archive, "T", {1});
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    t->CreateRow()->SetText(1, clsString::Fill('z', 200000), 0);

    // The user's files with names alike stay; so does the file of a save still running, which holds its lock.
    std::set<std::string> known{"Mibo.dat", "Mibo.dat.backup", "Mibo.dat.~save-abc12", "Mibo.dat.~save-abc1234",
                                "Mibo.dat.~save-abc_12", "Altro.dat.~save-abc123", "Mibo.dat.~save-HeLd01"};
    for (const std::string& name : known)
        if (name != "Mibo.dat") WriteAll(dir.File(name.c_str()), "user");
    const int held = ::open(dir.File("Mibo.dat.~save-HeLd01").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(SaveKilledPartWay(archive, path));
    const std::set<std::string> left = Leftovers(dir, known);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->rfind("Mibo.dat.~save-", 0), 0u) << *left.begin();
    EXPECT_EQ(left.begin()->size(), std::string("Mibo.dat.~save-").size() + 6) << *left.begin();

    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    EXPECT_EQ(Listing(dir), known);

    // Once the running save let go of its file, the next load takes it with the new leftover.
    ASSERT_TRUE(SaveKilledPartWay(archive, path));
    ASSERT_EQ(Leftovers(dir, known).size(), 1u);
    ::close(held);
    clsArchivio back;
    ASSERT_EQ(back.LoadArchiveFile(path), 1);
    known.erase("Mibo.dat.~save-HeLd01");
    EXPECT_EQ(Listing(dir), known);
    EXPECT_EQ(back.FindRowSet("T")->GetRowCount(), 2);
}

TEST(clsArchivioFile, ASymbolicLinkKeepsPointingAtTheSavedFile)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path / "real");
    const clsString real = dir.File("real/a.dat");
    const clsString link = dir.File("a.dat");
    clsArchivio archive;
    archive.SetIncrementalRelease(2);
    clsRowSet* t = NumberTable(archive, "T", {1});
    ASSERT_TRUE(archive.SaveAs(real, 1, 0, false, false, false, clsString()));
    const std::string first = ReadAll(real);
    std::filesystem::create_symlink(real.c_str(), link.c_str());

    t->CreateRow()->SetInt(0, 2, 0);
    ASSERT_TRUE(archive.SaveAs(link, 1, 0, true, false, false, clsString()));
    EXPECT_TRUE(std::filesystem::is_symlink(link.c_str()));
    EXPECT_EQ(ReadAll(dir.File("real/a.~2_1")), first); // the backup goes beside the real file
    clsArchivio back;
    ASSERT_EQ(back.LoadArchiveFile(link), 1);
    EXPECT_EQ(Numbers(back.FindRowSet("T")), (std::vector<int>{1, 2}));
}

TEST(clsArchivioFile, NewSavesAnEmptyArchiveUnderItsKey)
{
    TempDir dir;
    const clsString path = dir.File("new.dat");
    clsArchivio archive;
    NumberTable(archive, "T", {1});
    ASSERT_TRUE(archive.New(path, dir.File("blobs"), 99, false));
    EXPECT_EQ(archive.FindRowSet("T"), nullptr);
    EXPECT_TRUE(archive.IsKeyed());
    const auto header = Varints(ReadAll(path), 8);
    EXPECT_EQ(header[2], 37u); // user release
    EXPECT_EQ(header[6], 19u); // the system tables only
    EXPECT_EQ(header[7], 1u);  // keyed
    clsArchivio::clsLoadArchive options;
    options.Key = 99;
    clsArchivio back;
    EXPECT_EQ(back.LoadArchive(path, options), 1);
    EXPECT_EQ(back.GetKey(), 99);
}

TEST(clsArchivioFile, SavingNeedsAFileName)
{
    clsArchivio archive;
    NumberTable(archive, "T", {1});
    EXPECT_FALSE(archive.SaveAs(clsString(), 1, 0, false, false, false, clsString()));
    EXPECT_FALSE(archive.SaveToCurrentFile(false, false));
    EXPECT_EQ(archive.WriteArchive(false, false, clsString()), 0);
}

TEST(clsArchivioFile, AFailedSaveLeavesThePreviousFileWholeAndNoTemporaryFile)
{
    TempDir dir;
    const clsString path = dir.File("a.dat");
    clsArchivio archive;
    archive.SetIncrementalRelease(5);
    clsRowSet* t = NumberTable(archive, "T", {1, 2});
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    const std::string previous = ReadAll(path);
    // More backups than a save keeps: only a save that succeeds may remove them.
    archive.SetBackupsKept(1);
    for (const char* name : {"a.~5_1", "a.~5_2", "a.~5_3"}) WriteAll(dir.File(name), "old");
    const auto files = Listing(dir);
    // Large enough that writing it passes the file size limit below.
    t->CreateRow()->SetText(1, clsString::Fill('z', 200000), 0);

    struct Case {
        const char* what;
        bool backup;
    };
    const Case cases[] = {{"no backup", false}, {"backup", true}};
    for (const Case& c : cases) {
        // The disk fills up part-way through the file.
        struct rlimit saved;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit low = saved;
        low.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
        const bool saved1 = archive.SaveAs(path, 1, 0, c.backup, false, false, clsString());
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved1) << c.what;
        EXPECT_EQ(ReadAll(path), previous) << c.what;
        EXPECT_EQ(Listing(dir), files) << c.what;
    }

    // A text longer than any reader accepts is never set, so no save fails for it.
    clsArchivio big;
    clsRowSet* b = NumberTable(big, "T", {1});
    const clsString before = b->GetTextFieldByColumn(1, 0, 0);
    b->SetTextFieldByColumn(1, clsString::Fill('y', quilbase::kMaxStringLength + 1), 0, 0);
    EXPECT_EQ(b->GetTextFieldByColumn(1, 0, 0).Length(), before.Length());

    // Something other than a file where the archive should go, or no folder for it.
    std::filesystem::create_directories(dir.path / "sub.dat");
    EXPECT_FALSE(big.SaveAs(dir.File("sub.dat"), 1, 0, true, false, false, clsString()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "sub.dat"));
    EXPECT_FALSE(archive.SaveAs(dir.File("missing/a.dat"), 1, 0, false, false, false, clsString()));
    EXPECT_FALSE(archive.CopyToQls(dir.File("sub.dat"), false));
    EXPECT_EQ(Listing(dir).size(), files.size() + 1);

    // The same archive still saves once the disk has room again.
    EXPECT_TRUE(archive.SaveAs(path, 1, 0, true, false, false, clsString()));
    EXPECT_NE(ReadAll(path), previous);
    EXPECT_EQ(ReadAll(dir.File("a.~5_4")), previous);
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.~5_3").c_str()));
}

TEST(clsArchivioFile, UpdateDeltasNeverGoOverTheArchivesOwnFile)
{
    TempDir dir;
    const clsString own = dir.File("own.dat");
    clsArchivio archive;
    archive.SetIncrementalRelease(8);
    clsRowSet* t = NumberTable(archive, "T", {1, 2, 3});
    NumberTable(archive, "Quiet", {9});
    ASSERT_TRUE(archive.SaveAs(own, 1, 0, false, false, false, clsString()));
    const std::string whole = ReadAll(own);

    t->SetIntFieldByColumn(0, 20, 1, 0); // row 1 changed
    t->DeleteRow(2);                     // row 2 deleted
    const int deletedId = t->GetRowIdObj(2);
    ASSERT_TRUE(archive.GetModified());

    struct Case {
        const char* what;
        clsString path;
    };
    const Case refused[] = {
        {"empty path", clsString()},
        {"own name", own},
        {"same file by another name", dir.File("./own.dat")},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(archive.SaveAs(c.path, 1, 0, false, false, true, clsString())) << c.what;
        EXPECT_FALSE(archive.CopyToQls(c.path, true)) << c.what;
    }
    EXPECT_FALSE(archive.SaveToCurrentFile(true, true));
    EXPECT_EQ(archive.WriteArchive(false, true, clsString()), 0);
    EXPECT_EQ(ReadAll(own), whole);
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(Listing(dir).size(), 1u);

    // A copy as a delta: the file name and the modified flag stay.
    const clsString delta = dir.File("delta.dat");
    ASSERT_TRUE(archive.CopyToQls(delta, true));
    EXPECT_EQ(S(archive.GetFileName()), S(own));
    EXPECT_TRUE(archive.GetModified());
    const std::string bytes = ReadAll(delta);
    EXPECT_EQ(Varints(bytes, 4)[3], 8u); // a delta keeps the held release
    EXPECT_NE(Hex(bytes).find("CB B4 A1 C3 07"), std::string::npos); // Quiet has no changed row

    clsArchivio back;
    ASSERT_EQ(back.LoadArchiveFile(delta), 1);
    EXPECT_EQ(back.FindRowSet("Quiet"), nullptr);
    clsRowSet* u = back.FindRowSet("T");
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->GetRowCount(), 2); // the changed row and the deleted-row record
    EXPECT_EQ(u->GetIntFieldByColumn(0, 0, 0), 20);
    EXPECT_TRUE(u->GetDeleted(1));
    EXPECT_EQ(u->GetRowIdObj(1), deletedId);
    EXPECT_EQ(u->GetTableInfo().Folder, 1);

    // A second copy moves the first to its backup name.
    ASSERT_TRUE(archive.CopyToQls(delta, true));
    EXPECT_EQ(ReadAll(dir.File("delta.~8_1")), bytes);
    EXPECT_EQ(ReadAll(delta), bytes);

    // Directly to another path: the delta is written and the modified flag cleared.
    ASSERT_TRUE(archive.SaveAs(dir.File("delta2.dat"), 1, 0, false, false, true, clsString()));
    EXPECT_FALSE(archive.GetModified());
    EXPECT_EQ(ReadAll(dir.File("delta2.dat")), bytes);
    EXPECT_EQ(ReadAll(own), whole);
}

// A delta tells the deletion of the rows the read file holds; rows made since then and deleted
// leave no trace in it, nor in the table.
TEST(clsArchivioFile, ADeltaTellsTheDeletedRowsOfTheFileRead)
{
    TempDir dir;
    const clsString base = dir.File("base.dat");
    {
        clsArchivio archive;
        NumberTable(archive, "T", {1, 2, 3, 4});
        ASSERT_TRUE(archive.SaveAs(base, 1, 0, false, false, false, clsString()));
    }
    clsArchivio archive;
    ASSERT_EQ(archive.LoadArchiveFile(base), 1);
    clsRowSet* t = archive.FindRowSet("T");
    ASSERT_NE(t, nullptr);
    const int first = t->GetRowIdObj(0);
    const int second = t->GetRowIdObj(1);
    for (const char* n : {"5", "6"})
        ASSERT_TRUE(archive.SqlExecute(clsString("insert into T(n,t) values(") + n + ",'x')", clsArchivio::omExecute));
    ASSERT_TRUE(archive.SqlExecute("delete from T where n<3 or n>4", clsArchivio::omExecute));
    EXPECT_EQ(t->GetRowCount(), 4);
    EXPECT_NE(t->GetRow(0), nullptr);
    EXPECT_TRUE(t->GetDeleted(0));

    const clsString delta = dir.File("delta.dat");
    ASSERT_TRUE(archive.CopyToQls(delta, true));
    clsArchivio back;
    ASSERT_EQ(back.LoadArchiveFile(delta), 1);
    const clsRowSet* u = back.FindRowSet("T");
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->GetRowCount(), 2);
    EXPECT_TRUE(u->GetDeleted(0));
    EXPECT_EQ(u->GetRowIdObj(0), first);
    EXPECT_TRUE(u->GetDeleted(1));
    EXPECT_EQ(u->GetRowIdObj(1), second);
}

TEST(clsArchivioFile, ExportWritesTablesByFolderAndTableListsSkipTheOthers)
{
    TempDir dir;
    clsArchivio archive;
    // Only the six tables below, one per folder.
    archive.Clear();
    NumberTable(archive, "Tables", {1}, 1);
    NumberTable(archive, "User", {2}, 2);
    NumberTable(archive, "Application", {3}, 3);
    NumberTable(archive, "System", {4}, 4);
    NumberTable(archive, "Copy", {5}, 5);
    NumberTable(archive, "Trash", {6}, 6);

    struct Case {
        bool exportMode;
        const char* list;
        std::vector<std::vector<int>> rows; // per table, empty vector: rows none; {-1}: table absent
    };
    const std::vector<int> absent{-1};
    const Case cases[] = {
        {true, "", {{1}, absent, {}, {4}, absent, {}}},
        {true, "User", {{1}, absent, {}, {4}, absent, {}}}, // the list does not apply to exports
        {false, "", {{1}, {2}, {3}, {4}, {5}, {6}}},
        {false, "Tables, copy", {{1}, absent, absent, absent, {5}, absent}},
    };
    const char* names[] = {"Tables", "User", "Application", "System", "Copy", "Trash"};
    for (const Case& c : cases) {
        const clsString path = dir.File("e.dat");
        ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, c.exportMode, false, clsString(c.list)));
        const std::string bytes = ReadAll(path);
        // The table count counts every entry, written or not.
        EXPECT_EQ(Varints(bytes, 8)[6], 6u) << c.list;
        clsArchivio back;
        ASSERT_EQ(back.LoadArchiveFile(path), 1);
        EXPECT_FALSE(back.IsCorrupted());
        for (int i = 0; i < 6; ++i) {
            clsRowSet* t = back.FindRowSet(names[i]);
            if (c.rows[i] == absent) {
                EXPECT_EQ(t, nullptr) << c.list << " " << names[i];
            } else {
                EXPECT_EQ(Numbers(t), c.rows[i]) << c.list << " " << names[i];
                if (t) { EXPECT_EQ(t->GetTableInfo().Folder, i + 1); }
            }
        }
    }
}

TEST(clsArchivioFile, RowUpdateBlocksChangeAndAddRowsBehindTheFileEnd)
{
    TempDir dir;
    const clsString path = dir.File("u.dat");
    clsArchivio archive;
    clsRowSet* t = NumberTable(archive, "T", {1, 2});
    t->GetRow(0)->ObjectId = 10;
    t->GetRow(1)->ObjectId = 11;
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    const std::string base = ReadAll(path);

    // Records of T: "T", id, n (4 bytes), t; then the end byte.
    const std::string changed = std::string("\x06\x0B\x54\x0B\x16\x00\x00\x00\x03new\xAA", 13);
    const std::string added = std::string("\x06\x1E\x54\x1E\x03\x00\x00\x00\x05" "added\xAA", 15);
    // Every fresh archive that loads this file gives T the same id: learn it once.
    clsArchivio probe;
    ASSERT_EQ(probe.LoadArchiveFile(path), 1);
    ASSERT_NE(probe.FindRowSet("T"), nullptr);
    const auto tableId = static_cast<uint32_t>(probe.FindRowSet("T")->ObjectId);
    ASSERT_LT(tableId, 128u);
    const std::string update = std::string("\x03\x05") + static_cast<char>(tableId) + changed + added + "\x07\x04";
    struct Case {
        std::string tail;
        std::vector<int> numbers;
        bool corrupted;
    };
    const Case cases[] = {
        {"", {1, 2}, false},
        {update, {1, 22, 3}, false},
        {update + update, {1, 22, 3}, false}, // the second block finds the rows by id
        {std::string("\x03\x05\x63\x04"), {1, 2}, false}, // an unknown table: nothing happens
        {update.substr(0, 5), {1, 2}, true},                // cut before the record
        {std::string("\x09"), {1, 2}, true},
        {update + "\x03\x05\x02\x06", {1, 22, 3}, true},
    };
    for (const Case& c : cases) {
        WriteAll(path, base + c.tail);
        clsArchivio back;
        ASSERT_EQ(back.LoadArchiveFile(path), 1) << Hex(c.tail);
        EXPECT_EQ(back.IsCorrupted(), c.corrupted) << Hex(c.tail);
        clsRowSet* u = back.FindRowSet("T");
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->ObjectId, static_cast<int32_t>(tableId));
        EXPECT_EQ(Numbers(u), c.numbers) << Hex(c.tail);
        if (c.numbers.size() == 3) {
            EXPECT_EQ(S(u->GetTextFieldByColumn(1, 1, 0)), "new");
            EXPECT_EQ(S(u->GetTextFieldByColumn(1, 2, 0)), "added");
            EXPECT_EQ(u->GetRowIdObj(2), 30);
        }
    }
}

TEST(clsArchivioFile, LoadingAnswersForMissingForeignAndNewerFiles)
{
    TempDir dir;
    clsArchivio archive;
    NumberTable(archive, "T", {1});

    EXPECT_EQ(archive.LoadArchiveFile(dir.File("none.dat")), 1);
    EXPECT_EQ(S(archive.GetFileName()), S(dir.File("none.dat")));
    EXPECT_EQ(archive.FindRowSet("T"), nullptr);

    WriteAll(dir.File("text.dat"), "hello");
    EXPECT_EQ(archive.LoadArchiveFile(dir.File("text.dat")), 7);
    EXPECT_TRUE(archive.GetFileName().IsEmpty());

    WriteAll(dir.File("new.dat"), Varint(0x11AA22BB) + Varint(38) + std::string(20, '\0'));
    EXPECT_EQ(archive.LoadArchiveFile(dir.File("new.dat")), 0);
    EXPECT_TRUE(archive.IsCorrupted());
}

TEST(clsArchivioFile, DamagedFilesNeverCrashTheReader)
{
    fieldtest::LegacyDatesGuard guard(false); // loads of damaged versions switch it
    TempDir dir;
    const clsString path = dir.File("m.dat");
    std::vector<std::string> seeds;
    for (const int32_t key : {0, 0x5A17C3E9}) {
        clsArchivio archive;
        archive.Clear(); // small seeds: every cut of them is tried
        EveryTypeTable(archive);
        NumberTable(archive, "T", {1, 2});
        ASSERT_TRUE(archive.SaveAs(path, 1, key, false, false, false, clsString()));
        seeds.push_back(ReadAll(path));
    }

    clsArchivio::clsLoadArchive options;
    options.Key = 0x5A17C3E9;
    options.CreateSystemTables = false;
    // Every cut of a whole file is noticed: a failure, not an archive, or damage. One archive
    // takes every load, so a load after a damaged one is exercised too.
    clsArchivio archive;
    for (const std::string& seed : seeds) {
        for (size_t n = 0; n < seed.size(); ++n) {
            WriteAll(path, seed.substr(0, n));
            const int result = archive.LoadArchive(path, options);
            EXPECT_TRUE(result == 0 || result == 7 || archive.IsCorrupted()) << n;
        }
    }
    Mutations mutations(20240229);
    for (const std::string& input : mutations.Inputs(seeds, 400)) {
        WriteAll(path, input);
        const int result = archive.LoadArchive(path, options);
        EXPECT_TRUE(result == 0 || result == 1 || result == 7);
    }
}

// Rows read from a file go one by one (deleted and dropped, reordered) and all together (cleared,
// replaced by a reload), beside rows made afterwards, and every row read keeps its values.
TEST(clsArchivioFile, RowsReadFromAFileGoOneByOneAndAllTogether)
{
    TempDir dir;
    const clsString path = dir.File("rows.dat");
    constexpr int kRows = 30000;
    {
        clsArchivio archive;
        ASSERT_TRUE(archive.CreateTable(clsTableInfo(nullptr, "T", "Id,Nome", "LT", nullptr, nullptr, clsString(), 0,
                                                     nullptr, 1, -1, 0, 0, nullptr, clsString(), 0)));
        clsRowSet* t = archive.FindRowSet("T");
        for (int i = 0; i < kRows; ++i) {
            const int row = t->NewDataRow(false);
            t->SetIntFieldByColumn(0, i, row, 0);
            t->SetTextFieldByColumn(1, ("n" + std::to_string(i)).c_str(), row, 0);
        }
        ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    }
    clsArchivio archive;
    ASSERT_EQ(archive.LoadArchiveFile(path), 1);
    clsRowSet* t = archive.FindRowSet("T");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetRowCount(), kRows);
    ASSERT_TRUE(archive.SqlExecute("delete from T where Id<10000", clsArchivio::omExecute));
    // The own file saved whole lets the next delete drop the rows it deletes.
    ASSERT_TRUE(archive.SaveToCurrentFile(false, false));
    ASSERT_TRUE(archive.SqlExecute("delete from T where Id>=20000", clsArchivio::omExecute));
    ASSERT_TRUE(t->Sort("Id desc"));
    for (int i = 0; i < 100; ++i) t->SetIntFieldByColumn(0, -1, t->NewDataRow(false), 0);
    const int h = archive.SqlQuery("select * from T where Id>=10000", clsArchivio::omQuery, "");
    EXPECT_EQ(archive.SqlGetRowCount(h), 10000);
    archive.SqlClose(h);
    EXPECT_EQ(S(archive.QueryStr("select Nome from T where Id=15000", "", false)), "n15000");
    t->ClearRows();
    EXPECT_EQ(archive.SqlExecuteCount("select * from T"), 0);
    ASSERT_EQ(archive.LoadArchiveFile(path), 1);
    EXPECT_EQ(archive.SqlExecuteCount("select * from T"), 20000);
}

// Rows of every plain type, long enough that the read buffer's edges fall inside values of every
// kind (texts of every length up to past the room a row keeps, null dates, times): each row
// reads back as it was written, with and without a key.
TEST(clsArchivioFile, EveryValueReadsBackWhereverTheReadBufferCutsIt)
{
    constexpr int kRows = 12000;
    constexpr int kColumns = 10;
    for (const int32_t key : {0, 0x5A17C3E9}) {
        TempDir dir;
        const clsString path = dir.File("values.dat");
        clsArchivio archive;
        clsRowSet* t = MakeTable(archive, Table("V", "b,c,d,f,h,i,l,s,t,u", "BCDFHILSTU", 1));
        for (int r = 0; r < kRows; ++r) {
            clsRowData* row = t->CreateRow();
            row->SetBool(0, r % 3 == 0, 0);
            row->SetCurrency(1, quilbase::clsCurrency(r * 1.25, 2), 0);
            if (r % 7 != 0)
                row->SetDateTime(2, quilbase::clsDateTime(1990 + r % 30, 1 + r % 12, 1 + r % 28, r % 24, r % 60), 0);
            row->SetDouble(3, r * 0.1 - 50, 0);
            row->SetChar(4, static_cast<char>('a' + r % 26), 0);
            row->SetInt(5, -r, 0);
            row->SetInt(6, r, 0);
            row->SetDouble(7, r / 3.0, 0);
            const std::string text(static_cast<size_t>(r % 70), static_cast<char>('A' + r % 26));
            row->SetText(8, clsString(text.c_str()), 0);
            row->SetUInt64(9, (1ULL << 40) + static_cast<uint64_t>(r), 0);
        }
        ASSERT_TRUE(archive.SaveAs(path, 1, key, false, false, false, clsString()));

        clsArchivio back;
        clsArchivio::clsLoadArchive options;
        options.Key = key;
        options.CreateSystemTables = false;
        ASSERT_EQ(back.LoadArchive(path, options), 1) << key;
        clsRowSet* u = back.FindRowSet("V");
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->GetRowCount(), kRows);
        int differing = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                if (u->GetRow(r)->CompareField(c, t->GetRow(r), c) != 0 && ++differing < 5)
                    ADD_FAILURE() << "key " << key << " row " << r << " column " << c;
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(S(u->GetTextFieldByColumn(8, 69, 0)), std::string(69, 'A' + 69 % 26));
        EXPECT_FALSE(u->GetRow(0)->GetDateTime(2, 0).IsValid());
        EXPECT_TRUE(u->GetRow(1)->GetDateTime(2, 0).IsValid());
    }
}
