// Loading: files of every older format version built byte by byte and brought up to the current
// schema, the recovery scan past damaged blocks, the load options, the array separator, and the
// loader's bounds (a small file declaring huge tables, row updates over array fields).
#include "../fields/FieldTestFiles.h"
#include "TempDir.h"
#include "ArchiveBytes.h"
#include "clsArchivio.h"
#include "clsField.h"
#include "clsRowData.h"
#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace ortanis;
using fieldtest::TempFile;
using quilbase::clsFile;
using quilbase::clsString;
using namespace archivebytes;

namespace {

// The length is passed along so that a NUL inside the text is copied too instead of ending the
// string early.
std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

// The stored form of one value of a field of that letter, as the current writer puts it.
std::string Stored(char letter, const char* text)
{
    // The bytes come from a real field object, filled by SetText and written by WriteToFile, so
    // the fixture follows the current writer and not a second copy of its layout.
    std::unique_ptr<clsField> field(NewFieldForLetter(letter));
    field->SetText(text, 0);
    TempFile file;
    return file.Written([&](clsFile& f) { field->WriteToFile(0, f); });
}

// Goes straight through WriteDateTime with no field object in between. Generation uses it for
// formats 26 and up, where a date is stored in this form.
std::string StoredDate(const quilbase::clsDateTime& date)
{
    TempFile file;
    return file.Written([&](clsFile& f) { f.WriteDateTime(0, date); });
}

// An array is its element count followed by the elements. An empty list therefore gives just a
// count of zero, which the row update test uses to clear an array.
std::string TextArray(std::initializer_list<const char*> items)
{
    std::string r = V(static_cast<uint32_t>(items.size()));
    for (const char* item : items) r += Str(item);
    return r;
}

// Same layout as TextArray, with integers as elements: {96, 48, 0} becomes the count 3 and then
// three stored integers. The trailing 0 is an element like the others.
std::string IntArray(std::initializer_list<int> items)
{
    std::string r = V(static_cast<uint32_t>(items.size()));
    for (const int item : items) r += Int32(item);
    return r;
}

// A live row record: "T", its id, the fields' stored forms, the end byte.
std::string Record(uint32_t id, const std::string& fields) { return "\x54" + V(id) + fields + "\xAA"; }


// One table ready for OldBlock. Names are separated by commas and types holds one letter per name,
// in the same order. Records are already encoded, so their values must follow the letters. The
// fixtures fill the members by position, so reordering them here changes every initializer.
struct OldTable {
    std::string name;
    std::string fields;
    std::string types;
    std::vector<std::string> records;
    int folder = 4;
};

// A table block as a writer of that format version laid it out: no optional section, so every
// width reads as 80; formats 14 to 16 always carried the row filter.
std::string OldBlock(int version, const OldTable& t)
{
    // The field count is taken from the letters and not from the names, so nothing here notices
    // when the two disagree. That also lets a test pass "a,,c" with "LLL" and declare three
    // fields, one of them without a name.
    std::string b = kStart + V(0) + Str(t.name) + V(static_cast<uint32_t>(t.types.size())) +
                    V(static_cast<uint32_t>(t.records.size())) + Str(t.fields) + Str(t.types);
    for (const std::string& r : t.records) b += r;
    b += V(static_cast<uint32_t>(t.folder));
    if (version >= 14 && version <= 16) b += Str("");
    return b + kEnd;
}

// A whole file of that version with plain strings (keyed flag 0); tableCount -1 counts the blocks.
std::string OldFile(int version, const std::vector<std::string>& blocks, int tableCount = -1)
{
    // The format version is the second value of the header, and the keyed flag is the last one on
    // this line. Versions below 10 carry one more value after it, ahead of the table count.
    std::string f = V(0x11AA22BB) + V(static_cast<uint32_t>(version)) + V(5) + V(3) + V(0x1234) + V(0);
    if (version < 10) f += V(0);
    // A count given by the caller is written as it stands, even if it disagrees with the blocks.
    // The recovery test uses this to declare 3 tables over one block and 5 over two.
    f += V(static_cast<uint32_t>(tableCount < 0 ? blocks.size() : tableCount)) + V(0);
    for (const std::string& b : blocks) f += b;
    return f + kFileEnd;
}

// Looks the column up by name on each call. GetFieldIndex gives -1 for a missing field, so call
// this only for a field known to be in the table at that version.
std::string Text(clsRowSet* t, const char* field, int row, int element = 0)
{
    return S(t->GetTextFieldByColumn(t->GetFieldIndex(field), row, element));
}

// The archive of an older version: a user table with the legacy fields, a table in folder 6,
// and system tables as they were before the steps that changed them.
std::string Generation(int version, const char* units)
{
    // The same column D has three stored forms. Below 16 it is a floating-point 2.5, from 16 to 25
    // a whole day number, from 26 a date and time. A version 20 file thus holds the day number of
    // 29 February 2024.
    std::string date;
    if (version < 16) date = Stored('F', "2.5"); // D was the floating-point letter
    else if (version < 26) date = Int32(quilbase::clsDateTime(2024, 2, 29).DayNumber());
    else date = StoredDate(quilbase::clsDateTime(2024, 2, 29));
    std::vector<std::string> blocks = {
        OldBlock(version, {"Dati", "n,d,p_Controllo,upsize_ts,p_Verifica", "LDLLL",
                           {Record(40, Int32(7) + date + Int32(1) + Int32(2) + Int32(3))}, 1}),
        OldBlock(version, {"InSei", "n", "L", {}, 6}),
        OldBlock(version, {"ZSYSFOLDERS", "Code,Name,Parent", "LTL",
                           {Record(41, Int32(1) + Str("Tables") + Int32(0)),
                            Record(42, Int32(4) + Str("System") + Int32(1)),
                            Record(43, Int32(6) + Str("Vecchia") + Int32(1))}}),
        OldBlock(version, {"ZSYSOPTIONS", "Name,Value", "TT", {}}),
        OldBlock(version, {"ZSYSUSERS", "Name", "T", {Record(44, Str("anna")), Record(45, Str("bruno"))}}),
        OldBlock(version, {"ZSYSBLOBS", "idBlob,Type", "LL", {Record(46, Int32(1) + Int32(2))}}),
        OldBlock(version, {"ZSYSMAILS", "idMail", "L", {}}),
        OldBlock(version, {"ZSYSODBC", "idODBC,Name", "LT", {}}),
        OldBlock(version, {"ZSYST_STYLES", "idStyle,Name", "LT", {}}),
        OldBlock(version, {"ZSYST_SHEETS", "idSheet,ColumnWidths,RowHeights", "Lll",
                           {Record(47, Int32(1) + IntArray({96, 48, 0}) + IntArray({20}))}}),
        OldBlock(version, {"ZSYSCELLEMODULO", "idCellaModulo", "L", {}}),
    };
    // Index 3 is the place of ZSYSOPTIONS in the list above, so a table inserted before it means
    // changing this index. With null units the options table stays empty, which is the state in
    // which the upgrade converts the sheet sizes.
    if (units) {
        blocks[3] = OldBlock(version, {"ZSYSOPTIONS", "Name,Value", "TT", {Record(48, Str("UNITS") + Str(units))}});
    }
    return OldFile(version, blocks);
}

// Writes the bytes to disk and loads them within the constructor, so a test only has to look at
// result and archive. The file name is fixed: a second LoadedFile on the same directory overwrites
// the first one's file. The directory is held by reference and must outlive this object.
struct LoadedFile {
    TempDir& dir;
    clsArchivio archive;
    int result = -1;

    LoadedFile(TempDir& d, const std::string& bytes, const clsArchivio::clsLoadArchive& options) : dir(d)
    {
        const clsString path = dir.File("old.dat");
        WriteAll(path, bytes);
        result = archive.LoadArchive(path, options);
    }
};

// Sets just the two switches most tests vary and leaves the other options at their defaults.
// Callers add to the returned value, as with UseSystemTrash or TableFilter.
clsArchivio::clsLoadArchive Options(bool systemTables, bool recover = false)
{
    clsArchivio::clsLoadArchive options;
    options.CreateSystemTables = systemTables;
    options.Recover = recover;
    return options;
}

// Run in a child: loads the bomb at path, then the lying file, with the data segment allowed to
// grow by 512 MiB at most from here (the sanitizers' shadow included). 0 when both behaved.
int LoadWithinBudget(const clsString& path, int rows, const std::string& lying)
{
    // VmData is given in kB, and the 7 skipped characters are the label "VmData:" itself. What the
    // process already holds has to be counted, because the limit set below covers the whole data
    // segment and not just its growth.
    std::ifstream status("/proc/self/status");
    std::string line;
    long dataKb = 0;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0) dataKb = std::atol(line.c_str() + 7);
    // Worked in kB, then turned into bytes: with 100000 kB in use the limit is (100000 + 524288) *
    // 1024 = 639270912 bytes.
    const rlim_t budget = static_cast<rlim_t>(dataKb + 512 * 1024) * 1024;
    const struct rlimit limit{budget, budget};
    // Soft and hard limits are both lowered, and an ordinary process cannot raise the hard one
    // again, which is why this belongs in a child. The return codes 3 to 6 tell the parent which
    // stage failed.
    if (::setrlimit(RLIMIT_DATA, &limit) != 0) return 3;
    // Running out of memory may hang the sanitizer's report: a time limit turns that into a failure.
    ::alarm(300);
    clsArchivio::clsLoadArchive options;
    options.CreateSystemTables = false;
    clsArchivio archive;
    if (archive.LoadArchive(path, options) != 1) return 4;
    clsRowSet* t = archive.FindRowSet("Bomba");
    // The last row is the one checked, so the load must have gone through all the records and kept
    // their deleted state.
    if (!t || t->GetRowCount() != rows || !t->GetDeleted(rows - 1)) return 5;
    // Overwrites the first file at the same path, and the same archive object is used for the
    // second load, which has to fail and be flagged as corrupted.
    WriteAll(path, lying);
    if (archive.LoadArchive(path, options) != 0 || !archive.IsCorrupted()) return 6;
    return 0;
}

} // namespace

// Loads the same fixture once per format version and checks which upgrade steps ran, by the
// fields, tables and values found afterwards.
TEST(clsArchivioLoad, EveryOlderFormatComesUpToTheCurrentSchema)
{
    fieldtest::LegacyDatesGuard guard(false);
    TempDir dir;
    // Fields each step adds where the file lacks them, and the versions it runs for.
    struct Added {
        const char* table;
        const char* field;
        std::function<bool(int)> runs;
    };
    // The predicate says whether the field must be present after the load. For the Dati rows it
    // works the other way round from an added field: the fixture has all three, and the predicate
    // tells from which version they survive. At 15, p_Controllo stays and p_Verifica is gone.
    const Added added[] = {
        {"ZSYSFOLDERS", "Type", [](int v) { return v < 14; }},
        {"ZSYSUSERS", "idUser", [](int v) { return v < 20; }},
        {"ZSYSMAILS", "Extra", [](int v) { return v < 22; }},
        {"ZSYSODBC", "Server", [](int v) { return v < 28; }},
        // Below 23 the blob table is made again whole.
        {"ZSYSBLOBS", "FileName", [](int v) { return v < 23; }},
        {"ZSYSBLOBS", "CryptCode", [](int v) { return v < 24; }},
        {"ZSYSBLOBS", "BlobID", [](int v) { return v < 30; }},
        {"ZSYSCELLEMODULO", "Sfondo", [](int v) { return v <= 34; }},
        {"ZSYSCELLEMODULO", "Pagina", [](int v) { return v < 37; }},
        {"ZSYSCELLEMODULO", "Flags", [](int v) { return v < 37; }},
        {"ZSYST_STYLES", "DrawFormula", [](int) { return true; }},
        {"Dati", "p_Controllo", [](int v) { return v >= 14; }},
        {"Dati", "upsize_ts", [](int v) { return v >= 14; }},
        {"Dati", "p_Verifica", [](int v) { return v > 17; }},
    };
    // 7 is the oldest format that loads; 6 is tried after the loop and must fail.
    for (int version = 7; version <= 37; ++version) {
        SCOPED_TRACE(version);
        // System tables are not asked for, so a table found below comes from the fixture or from
        // an upgrade step, and not from the loader filling in a missing one.
        LoadedFile file(dir, Generation(version, nullptr), Options(false));
        clsArchivio& a = file.archive;
        ASSERT_EQ(file.result, 1);
        EXPECT_FALSE(a.IsCorrupted());
        // The archive goes on reporting the version of the file it was read from, although its
        // schema has been brought up to date.
        EXPECT_EQ(a.GetOrtanisRelease(), version);
        for (const Added& step : added) {
            clsRowSet* t = a.FindRowSet(step.table);
            ASSERT_NE(t, nullptr) << step.table;
            // Compared as equal and not just as present, so a step that runs for a version it
            // should leave alone fails too.
            EXPECT_EQ(t->GetFieldIndex(step.field) >= 0, step.runs(version)) << step.table << "." << step.field;
        }

        clsRowSet* dati = a.FindRowSet("Dati");
        EXPECT_EQ(Text(dati, "n", 0), "7");
        if (version < 16) {
            EXPECT_EQ(dati->GetFieldType(1), 'F');
            EXPECT_EQ(dati->GetDoubleFieldByColumn(1, 0, 0), 2.5);
        } else {
            EXPECT_EQ(dati->GetFieldType(1), 'D');
            // Compared by day number because formats 16 to 25 store nothing finer than the day.
            EXPECT_EQ(dati->GetDateFieldByColumn(1, 0, 0).DayNumber(), quilbase::clsDateTime(2024, 2, 29).DayNumber());
        }
        // The three legacy fields hold 1, 2 and 3, so a value that slipped into a neighbouring
        // column when a field was dropped would show here.
        if (version >= 14) { EXPECT_EQ(Text(dati, "upsize_ts", 0), "2"); }
        if (version > 17) { EXPECT_EQ(Text(dati, "p_Verifica", 0), "3"); }

        clsRowSet* folders = a.FindRowSet("ZSYSFOLDERS");
        if (version < 14) { EXPECT_EQ(Text(folders, "Type", 2), "0"); }
        const int vecchia = a.QueryInt("select Code from ZSYSFOLDERS where Name='Vecchia'", 0, false);
        if (version < 25) {
            // Code 6 moved past every folder in use; the trash took it.
            EXPECT_EQ(vecchia, 7);
            // The codes in use are 1, 4 and 6, so Vecchia gets 7. The table stored in folder 6
            // must be moved with it, or it would end up in the trash folder that takes over the
            // code.
            EXPECT_EQ(a.FindRowSet("InSei")->GetFolder(), 7);
            EXPECT_EQ(a.QueryInt("select Code from ZSYSFOLDERS where Name='ZSYSTRASH'", 0, false), 6);
            EXPECT_EQ(a.QueryInt("select Parent from ZSYSFOLDERS where Name='ZSYSTRASH'", 0, false), 4);
        } else {
            EXPECT_EQ(vecchia, 6);
            EXPECT_EQ(a.FindRowSet("InSei")->GetFolder(), 6);
        }

        clsRowSet* users = a.FindRowSet("ZSYSUSERS");
        if (version < 20) {
            // The added idUser becomes the table's auto-increment field, but the users already
            // there are not numbered: their value reads 0.
            EXPECT_EQ(users->GetTableInfo().AutoIncIndex, users->GetFieldIndex("idUser"));
            EXPECT_EQ(Text(users, "idUser", 1), "0");
        }
        clsRowSet* blobs = a.FindRowSet("ZSYSBLOBS");
        // Below 23 the blob table is replaced by an empty one, so its single record is gone; from
        // 23 on it stays.
        EXPECT_EQ(blobs->GetRowCount(), version < 23 ? 0 : 1);
        EXPECT_EQ(a.FindRowSet("ZSYSFILES") != nullptr, version < 36);
        EXPECT_EQ(a.FindRowSet("ZSYSMAILATT") != nullptr, version < 23);

        clsRowSet* sheets = a.FindRowSet("ZSYST_SHEETS");
        const int widths = sheets->GetFieldIndex("ColumnWidths");
        const int heights = sheets->GetFieldIndex("RowHeights");
        if (version <= 31) {
            EXPECT_EQ(S(a.GetOption("UNITS")), "dmm");
            // Read a second time through a query, so that the unit is known to be in the table's
            // row and not just in what GetOption answers.
            EXPECT_EQ(a.QueryStr("select Value from ZSYSOPTIONS where Name='UNITS'", "", false).c_str(),
                      std::string("dmm"));
            // The sizes go from pixels, 96 to the inch, to tenths of a millimetre, 254 to the
            // inch: 96 * 254 / 96 = 254 and 48 * 254 / 96 = 127. A size of 0 stays 0.
            EXPECT_EQ(sheets->GetIntFieldByColumn(widths, 0, 0), 254);
            EXPECT_EQ(sheets->GetIntFieldByColumn(widths, 0, 1), 127);
            EXPECT_EQ(sheets->GetIntFieldByColumn(widths, 0, 2), 0);
            EXPECT_EQ(sheets->GetIntFieldByColumn(heights, 0, 0), 52); // 52.9 truncated
        } else {
            EXPECT_TRUE(a.GetOption("UNITS").IsEmpty());
            EXPECT_EQ(sheets->GetIntFieldByColumn(widths, 0, 0), 96);
        }
        // The conversion must keep the number of elements, including the 0 at the end.
        EXPECT_EQ(sheets->GetRow(0)->GetFieldArrayCount(widths), 3);
    }

    // Older than any reader: the first block fails, and with it the load.
    LoadedFile ancient(dir, Generation(6, nullptr), Options(false));
    EXPECT_EQ(ancient.result, 0);
    EXPECT_TRUE(ancient.archive.IsCorrupted());
}

TEST(clsArchivioLoad, SheetSizesKeepTheirUnitsAndOldBlobsGoToTheTrash)
{
    TempDir dir;
    // Units already named: the sizes are in them.
    LoadedFile named(dir, Generation(30, "px"), Options(true));
    ASSERT_EQ(named.result, 1);
    EXPECT_EQ(S(named.archive.GetOption("UNITS")), "px");
    // Format 30 is within the range where sizes are converted, yet the width stays 96 because the
    // file already has a UNITS option.
    EXPECT_EQ(named.archive.FindRowSet("ZSYST_SHEETS")->GetIntFieldByColumn(1, 0, 0), 96);

    // With the system trash in use the old blob table is kept there under a new name.
    clsArchivio::clsLoadArchive options = Options(true);
    options.UseSystemTrash = true;
    // 22 is the last format for which the blob table is replaced, so the old one has to go
    // somewhere.
    LoadedFile trash(dir, Generation(22, nullptr), options);
    ASSERT_EQ(trash.result, 1);
    EXPECT_TRUE(trash.archive.GetUseSystemTrash());
    quilbase::clsStrings names;
    trash.archive.ListTables(names, -1, false, false);
    std::string kept;
    // Only the prefix of the new name is fixed, so the table is searched for in the list instead
    // of being asked for by name.
    for (int i = 0; i < names.Count(); ++i)
        if (S(names.ValueAt(i)).rfind("ZSYSBLOBS_DELETED_", 0) == 0) kept = S(names.ValueAt(i));
    ASSERT_FALSE(kept.empty());
    clsRowSet* old = trash.archive.FindRowSet(kept.c_str());
    // The kept table has its record and its old shape, without CryptCode, while the new ZSYSBLOBS
    // is empty and has the field.
    EXPECT_EQ(old->GetRowCount(), 1);
    EXPECT_EQ(old->GetFieldIndex("CryptCode"), -1);
    EXPECT_EQ(trash.archive.FindRowSet("ZSYSBLOBS")->GetRowCount(), 0);
    EXPECT_GE(trash.archive.FindRowSet("ZSYSBLOBS")->GetFieldIndex("CryptCode"), 0);
}

TEST(clsArchivioLoad, RecoveryStepsOverADamagedBlockAndFlagsTheLoss)
{
    TempDir dir;
    // The number gives both the record id and the value: A with 1 has id 61, C with 3 has id 63.
    auto block = [](const char* name, int n) { return OldBlock(37, {name, "n", "L", {Record(60 + n, Int32(n))}, 1}); };
    const std::string badLetter = OldBlock(37, {"B", "n", "Z", {Record(70, Int32(2))}, 1});
    std::string badRecord = OldBlock(37, {"B", "n", "L", {Record(70, Int32(2))}, 1});
    // This changes the first such byte in the block, so nothing ahead of the record's end may
    // contain it.
    badRecord[badRecord.find('\xAA')] = '\x01'; // the record's end byte
    // The header declares 3 tables, but one block follows and the file end marker is removed. The
    // load therefore goes on to read the 12 bytes of a block appended in the case below.
    std::string cut = OldFile(37, {block("A", 1)}, 3);
    cut.resize(cut.size() - kFileEnd.size());
    struct Case {
        const char* what;
        std::string bytes;
        bool recover;
        int result;
        std::vector<const char*> tables;
        bool corrupted;
    };
    const Case cases[] = {
        {"bad letter", OldFile(37, {block("A", 1), badLetter, block("C", 3)}), false, 0, {"A"}, true},
        {"bad letter, recover", OldFile(37, {block("A", 1), badLetter, block("C", 3)}), true, 1, {"A", "C"}, true},
        {"bad record, recover", OldFile(37, {block("A", 1), badRecord, block("C", 3)}), true, 1, {"A", "C"}, true},
        // No table end marker after the damage: the scan meets the end of the file.
        {"cut, recover", cut + badLetter.substr(0, 12), true, 0, {"A"}, true},
        {"count beyond the blocks, recover", OldFile(37, {block("A", 1), block("C", 3)}, 5), true, 1, {"A", "C"},
         false},
        {"whole, recover", OldFile(37, {block("A", 1), block("C", 3)}), true, 1, {"A", "C"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedFile file(dir, c.bytes, Options(false, c.recover));
        EXPECT_EQ(file.result, c.result);
        EXPECT_EQ(file.archive.IsCorrupted(), c.corrupted);
        EXPECT_EQ(file.archive.FindRowSet("B"), nullptr);
        // Tables read before the damage stay in the archive even when the load as a whole returns
        // 0.
        for (const char* name : c.tables) {
            clsRowSet* t = file.archive.FindRowSet(name);
            ASSERT_NE(t, nullptr) << name;
            EXPECT_EQ(t->GetRowCount(), 1);
        }
        if (c.result == 1) { EXPECT_EQ(file.archive.GetStatistic(0), static_cast<int>(c.tables.size())); }
    }

    // Files before format 23 step over a blob table they cannot read even without recovery.
    const std::string oldBlobs = OldBlock(20, {"ZSYSBLOBS", "idBlob", "Z", {}, 4});
    LoadedFile old(dir, OldFile(20, {block("A", 1), oldBlobs, block("C", 3)}), Options(false));
    EXPECT_EQ(old.result, 1);
    EXPECT_TRUE(old.archive.IsCorrupted());
    EXPECT_NE(old.archive.FindRowSet("C"), nullptr);
    EXPECT_EQ(old.archive.FindRowSet("ZSYSBLOBS")->GetRowCount(), 0); // made again by the upgrade
}

// A name the writer refuses is damage: the file as found is kept, the table or field takes a
// name the file carries, and the archive saves and loads back whole under it.
TEST(clsArchivioLoad, ANameNoSaveCouldWriteIsDamageRecoveredUnderOneItCan)
{
    const auto corpusFile = [](const char* name) { return ReadAll(clsString(FUZZ_CORPUS "/ArchiveLoad/") + name); };
    const auto table = [](const std::string& name, const std::string& fields, const std::string& types) {
        // Each L value takes four bytes, so the record is filled to fit any number of such fields:
        // three letters give 12 bytes.
        return OldBlock(37, {name, fields, types, {Record(60, std::string(types.size() * 4, '\x01'))}, 1});
    };
    // Built by count, because a "\0" literal would be taken as an empty string.
    const std::string nul(1, '\0');
    struct Case {
        const char* what;
        std::string bytes;
        const char* table;  // as recovered
        const char* fields; // as recovered
    };
    // The replacement names follow from the damage. A NUL becomes an underscore, an empty field
    // name becomes Field plus its position from 1, a nameless table becomes Recovered_ plus a
    // number, and a name already taken gets _2: with n_me present, the second field becomes
    // n_me_2.
    const Case cases[] = {
        // The fuzz corpus' seed with one byte of a field name set to 0.
        {"Source of ZSYSFILES", corpusFile("nul-in-field-source"), "ZSYSFILES",
         "idFile,Key,Name,Sou_ce,Data,Size,UserId,Note"},
        {"Nome of Persone", corpusFile("nul-in-field-nome"), "Persone", "Id,No_e,Valore,Soglia,Nato"},
        {"a NUL in a table name", OldFile(37, {table("Co" + nul + "ti", "a", "L")}), "Co_ti", "a"},
        {"an empty table name, twice", OldFile(37, {table("", "a", "L"), table("", "b", "L")}), "Recovered_2", "b"},
        {"an empty field name", OldFile(37, {table("A", "a,,c", "LLL")}), "A", "a,Field2,c"},
        {"a recovered name taken", OldFile(37, {table("A", "n_me,n" + nul + "me", "LL")}), "A", "n_me,n_me_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops here if a corpus file could not be read, instead of testing the load of an empty
        // file.
        ASSERT_FALSE(c.bytes.empty());
        // A new directory for each case, so the kept copy can be expected under the number 1.
        TempDir dir;
        const clsString path = dir.File("a.dat");
        WriteAll(path, c.bytes);
        clsArchivio::clsLoadArchive options;
        options.KeepDamaged = true;
        clsArchivio archive;
        ASSERT_EQ(archive.LoadArchive(path, options), 1);
        EXPECT_TRUE(archive.IsCorrupted());
        EXPECT_EQ(S(archive.GetDamagedCopy()), S(path) + ".1.bad");
        EXPECT_EQ(ReadAll(archive.GetDamagedCopy()), c.bytes);
        const clsRowSet* recovered = archive.FindRowSet(c.table);
        ASSERT_NE(recovered, nullptr);
        EXPECT_EQ(S(recovered->GetFields()), c.fields);

        // Saved over the damaged file itself. From here on the original bytes exist only in the
        // kept copy, which was compared just above.
        ASSERT_TRUE(archive.SaveAs(path, 37, 0, false, false, false, clsString())) << S(archive.GetSaveFailure());
        clsArchivio again;
        ASSERT_EQ(again.LoadArchive(path, options), 1);
        EXPECT_FALSE(again.IsCorrupted());
        ASSERT_NE(again.FindRowSet(c.table), nullptr);
        EXPECT_EQ(S(again.FindRowSet(c.table)->GetFields()), c.fields);
        EXPECT_EQ(again.GetStatistic(0), archive.GetStatistic(0));
        EXPECT_EQ(again.GetStatistic(1), archive.GetStatistic(1));
    }
}

TEST(clsArchivioLoad, OptionsDecideWhatTheLoadMakesAndKeeps)
{
    TempDir dir;
    const std::string bytes = OldFile(37, {OldBlock(37, {"A", "n", "L", {Record(61, Int32(1))}, 1}),
                                           OldBlock(37, {"B", "n", "L", {}, 1})});
    struct Case {
        const char* what;
        bool systemTables;
        // A plain function pointer, so the filters cannot capture anything; what they need to
        // share with the test goes through FilterData.
        void (*filter)(clsRowSet*, bool&, void*);
        int tables;
    };
    auto dropAll = [](clsRowSet*, bool& drop, void* data) {
        drop = true;
        ++*static_cast<int*>(data);
    };
    auto keepA = [](clsRowSet* t, bool& drop, void*) { drop = t->GetName().CompareNoCase("A") != 0; };
    clsArchivio fresh;
    // A new archive holds just the system tables, so their number is taken from it and need not be
    // kept up to date here.
    const int system = fresh.GetStatistic(0);
    const Case cases[] = {
        {"plain", false, nullptr, 2},
        {"system tables", true, nullptr, 2 + system},
        {"drop every table", true, dropAll, system},
        {"keep A", false, keepA, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int seen = 0;
        clsArchivio::clsLoadArchive options = Options(c.systemTables);
        options.TableFilter = c.filter;
        options.FilterData = &seen;
        LoadedFile file(dir, bytes, options);
        ASSERT_EQ(file.result, 1);
        EXPECT_EQ(file.archive.GetStatistic(0), c.tables);
        // The filter is called for the two tables of the file and not for the system tables, which
        // remain although it drops everything. The plus sign turns the lambda into a function
        // pointer that can be compared.
        if (c.filter == +dropAll) { EXPECT_EQ(seen, 2); }
        EXPECT_EQ(S(file.archive.GetFileName()), S(dir.File("old.dat")));
    }

    // No path: an empty archive with the system tables it was asked for.
    clsArchivio empty;
    EXPECT_EQ(empty.LoadArchive(clsString(), Options(true)), 1);
    EXPECT_EQ(empty.GetStatistic(0), system);
    EXPECT_EQ(empty.GetOrtanisRelease(), clsArchivio::kOrtanisRelease);
}

TEST(clsArchivioLoad, TheSavedArraySeparatorIsInForceAfterTheReload)
{
    TempDir dir;
    const clsString path = dir.File("sep.dat");
    struct Case {
        const char* option;
        const char* separator;
    };
    // The option holds a character code in decimal: 59 is a semicolon, 124 a vertical bar. An
    // empty entry means the option is not set at all. That case, a code of 0 and text that is no
    // number all give the newline.
    const Case cases[] = {{"59", ";"}, {"124", "|"}, {"", "\n"}, {"0", "\n"}, {"abc", "\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        clsArchivio archive;
        ASSERT_TRUE(archive.CreateTable(clsTableInfo(nullptr, "A", "v", "t", nullptr, nullptr, clsString(), 0, nullptr,
                                                     1, -1, 0, 0, nullptr, clsString(), 0)));
        clsRowSet* a = archive.FindRowSet("A");
        clsRowData* row = a->CreateRow();
        row->SetText(0, "x", 0);
        row->SetText(0, "y", 1);
        if (*c.option) archive.SetOption("ARRAY_SEPARATOR", c.option, false);
        ASSERT_TRUE(archive.SaveAs(path, 37, 0, false, false, false, clsString()));

        // A second archive does the reading, so the separator can only have come from the file.
        clsArchivio back;
        ASSERT_EQ(back.LoadArchiveFile(path), 1);
        EXPECT_EQ(S(back.GetArraySeparator()), c.separator);
        quilbase::clsCStrings lines;
        const int h = back.SqlQuery("select * from A", clsArchivio::omQuery, clsString());
        ASSERT_TRUE(back.SqlSaveToList(h, lines, false, 0, false, nullptr, false));
        ASSERT_EQ(lines.Count(), 1);
        // The two elements come back as one line joined by the separator, such as x;y for 59.
        EXPECT_EQ(S(*lines.Get(0)), std::string("x") + c.separator + "y");
    }
}

TEST(clsArchivioLoad, AHugeDeclaredTableFailsFastWithinASmallMemoryBudget)
{
    TempDir dir;
    const clsString path = dir.File("bomb.dat");
    // 100,000 fields and 1,000,000 deleted-row records in under 3 MB.
    constexpr int kFields = 100000;
    constexpr int kRows = 1000000;
    std::string names;
    for (int i = 0; i < kFields; ++i) names += (i ? ",f" : "f") + std::to_string(i);
    // Taken literally the table has 100,000 * 1,000,000 = 10^11 cells, so a loader that made
    // fields for deleted rows would run out of memory long before the end.
    std::string block = kStart + V(0) + Str("Bomba") + V(kFields) + V(kRows) + Str(names) + Str(std::string(kFields, 'L'));
    block.reserve(block.size() + 2 * kRows + 16);
    // Each record is two bytes, the mark and an id from 1 to 127. That gives 2,000,000 bytes of
    // records, and with 688,889 of names and 100,000 of letters the file stays below the 3,145,728
    // checked below.
    for (int i = 0; i < kRows; ++i) block += std::string("\x45") + static_cast<char>(1 + i % 127);
    const std::string tail = V(1) + kEnd;
    WriteAll(path, OldFile(37, {block + tail}));
    ASSERT_LT(std::filesystem::file_size(path.c_str()), 3u << 20);

    // A live record among them: its fields cannot fit in what is left, so the block fails before
    // any is made.
    const std::string lying = OldFile(37, {kStart + V(0) + Str("Bomba") + V(kFields) + V(2) + Str(names) +
                                           Str(std::string(kFields, 'L')) + "\x54\x01" + Int32(1) + "\xAA" + tail});

    // The call runs in a child process, so the memory limit and the alarm do not reach the other
    // tests. Its return value becomes the exit code, and _Exit leaves without running static
    // destructors.
    EXPECT_EXIT(std::_Exit(LoadWithinBudget(path, kRows, lying)), ::testing::ExitedWithCode(0), "");
}

TEST(clsArchivioLoad, RowUpdatesGiveArrayFieldsExactlyTheStoredElements)
{
    TempDir dir;
    const clsString path = dir.File("u.dat");
    const std::string base =
        OldFile(37, {OldBlock(37, {"T", "n,a", "Lt", {Record(10, Int32(1) + TextArray({"a", "b"}))}, 1})});
    WriteAll(path, base);
    clsArchivio probe;
    ASSERT_EQ(probe.LoadArchiveFile(path), 1);
    // Updates name their table by ObjectId, which is known only after a load, so the base file is
    // loaded once to learn it. The later loads start from the same bytes and must arrive at the
    // same id.
    const auto tableId = static_cast<uint32_t>(probe.FindRowSet("T")->ObjectId);

    // The update goes after the end of the complete file. It opens with two marks and the table
    // id, holds one or more rows, and closes with two marks. Each row is its own mark, the row id
    // and then a full record.
    auto update = [&](const std::string& rows) { return "\x03\x05" + V(tableId) + rows + "\x07\x04"; };
    const std::string z = "\x06" + V(10) + Record(10, Int32(2) + TextArray({"z"}));
    const std::string none = "\x06" + V(10) + Record(10, Int32(3) + TextArray({}));
    const std::string added = "\x06" + V(11) + Record(11, Int32(4) + TextArray({"p", "q"}));
    struct Case {
        std::string tail;
        std::vector<std::string> row10;
        int rows;
    };
    // An update replaces the array and does not add to it: {a, b} becomes {z}, and applying z
    // twice, in one update or in two, still leaves one element. Id 11 is not in the base, so its
    // record becomes a second row while row 10 stays first.
    const Case cases[] = {
        {"", {"a", "b"}, 1},
        {update(z), {"z"}, 1},
        {update(z) + update(z), {"z"}, 1},
        {update(z + z), {"z"}, 1},
        {update(none), {}, 1},
        {update(added + z), {"z"}, 2},
    };
    for (const Case& c : cases) {
        // The tail is binary, so it is shown as hex to keep a failure readable.
        SCOPED_TRACE(fieldtest::Hex(c.tail));
        WriteAll(path, base + c.tail);
        clsArchivio back;
        ASSERT_EQ(back.LoadArchiveFile(path), 1);
        EXPECT_FALSE(back.IsCorrupted());
        clsRowSet* t = back.FindRowSet("T");
        ASSERT_EQ(t->GetRowCount(), c.rows);
        std::vector<std::string> elements;
        for (int e = 0; e < t->GetRow(0)->GetFieldArrayCount(1); ++e) elements.push_back(Text(t, "a", 0, e));
        EXPECT_EQ(elements, c.row10);
        if (c.rows == 2) {
            EXPECT_EQ(t->GetRow(1)->GetFieldArrayCount(1), 2);
            EXPECT_EQ(Text(t, "a", 1, 1), "q");
        }
    }
}
