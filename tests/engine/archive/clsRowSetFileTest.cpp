// A table's block of the archive file read by itself: markers, format differences, widths, and
// the damage that makes a block fail.
#include "../fields/FieldTestFiles.h"
#include "ArchiveBytes.h"
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <string>

using namespace ortanis;
using fieldtest::Hex;
using fieldtest::TempFile;
using quilbase::clsFile;
using quilbase::clsString;
using namespace archivebytes;

namespace {

// The length is passed explicitly, so a text with a zero byte inside, which a scrambled name may
// hold, is compared whole and not cut at that byte.
std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

// "T", id, the values of a and b, the end byte; with a status byte after the id when it is 0 or more.
std::string Record(int id, int a, int b, int status = -1)
{
    // The id has a variable length and the two values take four bytes each, so Record(5, 7, 1) is
    // 11 bytes: the letter, one byte of id, eight of values and the end byte. One case below
    // relies on this when it cuts at 10 to swap the end byte for another.
    std::string r = "\x54" + V(static_cast<uint32_t>(id));
    // The default of -1 leaves the status byte out; a block must hold these bytes exactly when its
    // flags include 0x4, or the values after them shift by one.
    if (status >= 0) r += static_cast<char>(status);
    return r + Int32(a) + Int32(b) + "\xAA";
}

// A block of table "A" with the L fields "a,b" and the given rows and tail (what follows the rows).
std::string Block(uint32_t flags, const std::string& rows, int rowCount, const std::string& tail,
                  const std::string& types = "LL")
{
    // The field count is fixed at 2, while the row count is given apart from the rows. That lets a
    // case announce 0x7FFFFFF rows and store two, or give one type letter for two fields.
    return kStart + V(flags) + Str("A") + V(2) + V(static_cast<uint32_t>(rowCount)) + Str("a,b") + Str(types) + rows +
           tail;
}

} // namespace

TEST(clsRowSetFile, ReadsBlocksAcrossFormatsAndRefusesDamage)
{
    const std::string rows = Record(5, 7, 1) + Record(6, 9, 2);
    // The result is the marker that ReadTable met, or 0 when it refused the input. A refusal does
    // not imply bad: an old format, a wrong field count, flags with bit 31 or an overlong name
    // return 0 and leave the table unmarked, while wrong letters, broken records, an impossible
    // row count or a missing end marker also set IsBad.
    struct Case {
        const char* what;
        std::string bytes;
        int version;
        uint32_t result;
        bool bad;
        const char* types; // when the block was read
    };
    // With flag 0x2 the tail is the folder, one width per field and the end marker, as in V(1),
    // V(100), V(120). With flags 0 the widths are absent, but formats 15 and 16 still store a
    // filter text after the folder. The same letters "LD" therefore come back as "LF" in format 15
    // and as "LD" in format 16.
    const Case cases[] = {
        {"plain", Block(0x2, rows, 2, V(1) + V(100) + V(120) + kEnd), 37, 0x12435687, false, "LL"},
        {"two start markers", kStart + Block(0x2, rows, 2, V(1) + V(100) + V(120) + kEnd), 37, 0x12435687, false, "LL"},
        {"table end marker", kEnd, 37, 0xBACDFE00, false, nullptr},
        {"skip marker", kSkip, 37, 0x78685A4B, false, nullptr},
        {"file end marker", kFileEnd, 37, 0x33774400, false, nullptr},
        {"format 6 is too old", Block(0x2, rows, 2, V(1) + V(100) + V(120) + kEnd), 6, 0, false, nullptr},
        {"D was floating point before format 16",
         kStart + V(0) + Str("A") + V(2) + V(0) + Str("a,b") + Str("LD") + V(1) + Str("") + kEnd, 15, 0x12435687, false, "LF"},
        {"D is a date from format 16 on",
         kStart + V(0) + Str("A") + V(2) + V(0) + Str("a,b") + Str("LD") + V(1) + V(0) + kEnd, 16, 0x12435687, false,
         "LD"},
        {"a letter outside the set", Block(0x2, "", 0, V(1) + V(80) + V(80) + kEnd, "LX"), 37, 0, true, nullptr},
        {"fewer letters than fields", Block(0x2, "", 0, V(1) + V(80) + kEnd, "L"), 37, 0, true, nullptr},
        {"three fields, two names", kStart + V(2) + Str("A") + V(3) + V(0) + Str("a,b") + Str("LLL") + kEnd, 37, 0,
         false, nullptr},
        {"flags with bit 31", kStart + V(0x80000002u) + Str("A"), 37, 0, false, nullptr},
        {"no end marker", Block(0x2, rows, 2, V(1) + V(100) + V(120) + kSkip), 37, 0, true, nullptr},
        {"a record that cannot be read", Block(0x2, Record(5, 7, 1).substr(0, 10) + "\xAB", 1, V(1) + kEnd), 37, 0, true, nullptr},
        {"more rows than the file could hold", Block(0x2, rows, 0x7FFFFFF, V(1) + kEnd), 37, 0, true, nullptr},
        {"a name longer than any text", kStart + V(2) + V(0xA00001) + "A", 37, 0, false, nullptr},
    };
    TempFile file;
    for (const Case& c : cases) {
        // The archive and the row set are new for each case, so a bad mark or a name left by one
        // block can't decide the outcome of the next.
        clsArchivio archive;
        clsRowSet table(&archive, clsRowSet::kTable);
        file.Read(c.bytes, [&](clsFile& f) { EXPECT_EQ(table.ReadTable(f, 0, c.version), c.result) << c.what; });
        EXPECT_EQ(table.IsBad(), c.bad) << c.what;
        // Only blocks that were read have a description to compare; for markers and refused blocks
        // the types are null and the return value and the bad mark are the whole check.
        if (c.types) {
            EXPECT_EQ(S(table.GetFieldTypes()), c.types) << c.what;
            EXPECT_EQ(S(table.GetName()), "A") << c.what;
            EXPECT_EQ(table.GetTableInfo().RowCount, 0) << c.what; // the stored count only bounds the reading
        }
    }
}

TEST(clsRowSetFile, SectionsFollowTheirFlagsAndTheFormat)
{
    // The on state is kept apart from the filter text because the two can differ: formats 14 to 16
    // store the text even when flag 0x40 is clear, and the filter then stays off.
    struct Case {
        const char* what;
        std::string bytes;
        int version;
        int rows, autoIndex, autoValue, folder;
        const char* rowFilter;
        bool rowFilterOn;
        std::vector<int> widths;
        bool deleted1;
    };
    // The first column holds 7 and 40. As the key column it lifts a stored counter of 12 to 40 and
    // leaves one of 50 alone, so the next key can't repeat one already in the table.
    const std::string two = Record(5, 7, 3) + Record(6, 40, 4);
    // Each tail starts with the folder, and a stored 0 reads as 1, as the first case shows. Flag
    // 0x2 adds widths, 0x4 a status byte in each record, 0x8 the key column and the counter, 0x10
    // a count and that many pairs, 0x40 the filter. Before format 9 the 0x8 section holds the
    // counter alone, so V(3) there is a counter and not a column. A width of 0xFFFFFFFF is
    // negative once read as signed and falls back to 80 like 701.
    const Case cases[] = {
        {"widths outside 0..700 read as 80",
         Block(0x2, "", 0, V(0) + V(0xFFFFFFFFu) + V(701) + kEnd), 37, 0, -1, 0, 1, "", false, {80, 80}, false},
        {"no widths: 80 each", Block(0x0, "", 0, V(4) + kEnd), 37, 0, -1, 0, 4, "", false, {80, 80}, false},
        {"the counter rises to the largest key read",
         Block(0x8, two, 2, V(2) + V(0) + V(12) + kEnd), 37, 2, 0, 40, 2, "", false, {80, 80}, false},
        {"a larger counter stays",
         Block(0x8, two, 2, V(2) + V(0) + V(50) + kEnd), 37, 2, 0, 50, 2, "", false, {80, 80}, false},
        {"the key column is the first before format 9",
         Block(0x8, two, 2, V(2) + V(3) + kEnd), 8, 2, 0, 40, 2, "", false, {80, 80}, false},
        {"a key column outside the table sets nothing",
         Block(0x8, two, 2, V(2) + V(5) + V(3) + kEnd), 37, 2, -1, 0, 2, "", false, {80, 80}, false},
        {"pairs are read and dropped",
         Block(0x10, "", 0, V(1) + V(2) + V(1) + V(2) + V(3) + V(4) + kEnd), 37, 0, -1, 0, 1, "", false, {80, 80},
         false},
        {"a filter is on only when it has a text",
         Block(0x40, "", 0, V(1) + Str("") + kEnd), 37, 0, -1, 0, 1, "", false, {80, 80}, false},
        {"a filter on", Block(0x40, "", 0, V(1) + Str("a>1") + kEnd), 37, 0, -1, 0, 1, "a>1", true, {80, 80}, false},
        {"formats 14 to 16 carry the filter whatever the flag",
         Block(0x0, "", 0, V(1) + Str("a>1") + kEnd), 16, 0, -1, 0, 1, "a>1", false, {80, 80}, false},
        {"status bytes: above 1 is deleted",
         Block(0x4, Record(5, 7, 3, 1) + Record(6, 40, 4, 2), 2, V(1) + kEnd),
         37, 2, -1, 0, 1, "", false, {80, 80}, true},
    };
    TempFile file;
    for (const Case& c : cases) {
        clsArchivio archive;
        clsRowSet table(&archive, clsRowSet::kTable);
        file.Read(c.bytes, [&](clsFile& f) { EXPECT_EQ(table.ReadTable(f, 0, c.version), 0x12435687u) << c.what; });
        const clsTableInfo& info = table.GetTableInfo();
        EXPECT_EQ(table.GetRowCount(), c.rows) << c.what;
        EXPECT_EQ(info.AutoIncIndex, c.autoIndex) << c.what;
        EXPECT_EQ(info.AutoIncValue, c.autoValue) << c.what;
        EXPECT_EQ(info.Folder, c.folder) << c.what;
        EXPECT_EQ(S(info.RowFilter), c.rowFilter) << c.what;
        EXPECT_EQ(info.RowFilterOn, c.rowFilterOn) << c.what;
        for (int i = 0; i < 2; ++i) EXPECT_EQ(info.Widths.ValueAt(i), c.widths[i]) << c.what;
        // Row 1 exists only in the cases that store two records, so the row checks must not run on
        // the empty blocks.
        if (c.rows == 2) {
            EXPECT_EQ(table.GetRow(1)->IsDeleted(), c.deleted1) << c.what;
            // Loaded rows start unmodified; otherwise an update-mode write, which skips unchanged
            // rows, would write the whole table again after each load.
            EXPECT_FALSE(table.GetRow(0)->IsModified()) << c.what;
            // Loading selects no row, whereas CreateRow leaves the row it made as the current one.
            EXPECT_EQ(table.GetCurrentRow(), -1) << c.what;
        }
    }
}

TEST(clsRowSetFile, HeadStringsArePlainBeforeFormat27AndKeyedFrom27)
{
    clsArchivio archive;
    clsRowSet source(&archive, clsRowSet::kTable);
    ASSERT_EQ(source.ApplyTableInfo(clsTableInfo(nullptr, "Unita", "a,b", "LL", "a", nullptr, clsString(), 0, nullptr, 1,
                                                 -1, 0, 0, nullptr, clsString(), 0)),
              1);
    // The writer is given a 32-bit key and the reader a 64-bit one. A negative key shows whether
    // the writer widens with the sign: filling with zeros would give 0x00000000FFFFFFB3, which is
    // not the key the reader gets.
    const int key = -77;
    TempFile file;
    const std::string bytes = file.Written([&](clsFile& f) { EXPECT_EQ(source.WriteTable(f, key, false, false), 1); });
    const uint64_t wide = 0xFFFFFFFFFFFFFFB3ull; // -77 widened with its sign
    // Not finding the plain name proves only that it was changed; the search below for the name
    // scrambled with the widened key proves which key was used.
    EXPECT_EQ(bytes.find("Unita"), std::string::npos);
    clsString name("Unita");
    name.Scramble(wide);
    EXPECT_NE(bytes.find(S(name)), std::string::npos);

    clsRowSet back(&archive, clsRowSet::kTable);
    file.Read(bytes, [&](clsFile& f) { EXPECT_EQ(back.ReadTable(f, wide, 37), 0x12435687u); });
    EXPECT_EQ(S(back.GetName()), "Unita");
    EXPECT_EQ(S(back.GetTableInfo().KeyFields), "a");

    // An older file keeps the name, the field names and the letters plain; the rest is keyed.
    clsString keyFields("a");
    keyFields.Scramble(wide);
    // Flags 0x22 announce the widths (0x2) and the key fields (0x20), so the tail is the folder,
    // two widths and then the scrambled key field text, in that order.
    const std::string old = kStart + V(0x22) + Str("Unita") + V(2) + V(0) + Str("a,b") + Str("LL") + V(1) + V(80) +
                            V(80) + Str(S(keyFields)) + kEnd;
    file.Read(old, [&](clsFile& f) { EXPECT_EQ(back.ReadTable(f, wide, 26), 0x12435687u); });
    EXPECT_EQ(S(back.GetName()), "Unita");
    EXPECT_EQ(S(back.GetFields()), "a,b");
    EXPECT_EQ(S(back.GetTableInfo().KeyFields), "a");
}

// The structure-only bytes expected below split into the start marker 87 AD 8D 92 01, flags 02,
// the name 01 54, one field 01, no rows 00, the field name 01 74, its letter 01 54, folder 01,
// width 50 (80 in decimal) and the end marker 80 FC B7 D6 0B.
TEST(clsRowSetFile, WriterSkipsWhatItMustAndNeverMeetsATextNoReaderWouldTake)
{
    clsArchivio archive;
    clsRowSet table(&archive, clsRowSet::kTable);
    ASSERT_EQ(table.ApplyTableInfo(clsTableInfo(nullptr, "", "t", "T", nullptr, nullptr, clsString(), 0, nullptr, 1, -1,
                                                0, 0, nullptr, clsString(), 0)),
              1);
    // The last two arguments of WriteTable select structure only and changed rows only; with both
    // false the whole table is written.
    TempFile file;
    // No name: nothing at all.
    EXPECT_EQ(Hex(file.Written([&](clsFile& f) { EXPECT_EQ(table.WriteTable(f, 0, false, false), 0); })), "");

    table.SetName("T");
    table.CreateRow()->SetText(0, "x", 0);
    // CreateRow and SetText leave the row modified, and the update-mode check below needs a table
    // with a row but no changed one.
    table.GetRow(0)->ClearModified();
    // Update mode without changed rows: the skip marker alone.
    EXPECT_EQ(Hex(file.Written([&](clsFile& f) { EXPECT_EQ(table.WriteTable(f, 0, false, true), 1); })),
              "CB B4 A1 C3 07");
    // Structure only: the block without rows.
    EXPECT_EQ(Hex(file.Written([&](clsFile& f) { EXPECT_EQ(table.WriteTable(f, 0, true, false), 1); })),
              "87 AD 8D 92 01 02 01 54 01 00 01 74 01 54 01 50 80 FC B7 D6 0B");

    // A text no reader would accept is never set: the block is written with the old one.
    table.SetTextFieldByColumn(0, clsString::Fill('x', quilbase::kMaxStringLength + 1), 0, 0);
    // The refused text is one character over the limit. The cell keeps its old value and does not
    // take a shortened copy.
    EXPECT_EQ(std::string(table.GetTextFieldByColumn(0, 0, 0).c_str()), "x");
    file.Written([&](clsFile& f) { EXPECT_EQ(table.WriteTable(f, 0, false, false), 1); });
}

TEST(clsRowSetFile, WriterRefusesADescriptionTheReaderWouldRefuse)
{
    clsArchivio archive;
    TempFile file;
    struct Case {
        const char* what;
        const char* name;
        const char* types;
    };
    // The field names are stored as one comma-separated text beside a field count. A single field
    // named "p,q" would be read back as two names against a count of 1, which the reader refuses.
    const Case cases[] = {
        {"a name holding the list separator", "p,q", "L"},
        {"an empty last name", "", "LL"},
        {"an unknown letter", "p", "Z"},
    };
    for (const Case& c : cases) {
        // Only a query result takes such a description; archive tables refuse it.
        clsRowSet result(&archive, clsRowSet::kQuery);
        // The description starts valid and is spoiled afterwards, because the constructor splits
        // its field list at commas: "p,q" passed there would give two proper fields.
        clsTableInfo info(nullptr, "R", "x", "L", nullptr, nullptr, clsString(), 0, nullptr, 1, -1, 0, 0, nullptr,
                          clsString(), 0);
        // Two letters mark the case that needs a second field, so the empty name is appended; the
        // other cases rename the only field in place.
        if (std::string(c.types).size() == 2) info.Fields.Put(clsString(c.name), clsString(c.name), false, false);
        else info.Fields.SetValueAt(0, c.name);
        info.Types = c.types;
        ASSERT_EQ(result.ApplyTableInfo(info), 1) << c.what;
        // The refusal has to come before the first byte: a block broken off halfway would leave
        // the file unreadable from there on.
        EXPECT_EQ(Hex(file.Written([&](clsFile& f) { EXPECT_EQ(result.WriteTable(f, 0, false, false), 0) << c.what; })),
                  "")
            << c.what;
        clsRowSet table(&archive, clsRowSet::kTable);
        EXPECT_EQ(table.ApplyTableInfo(info), 0) << c.what;
    }
}
