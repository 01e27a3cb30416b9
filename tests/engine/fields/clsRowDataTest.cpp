// Data rows: the row record of the archive file, the buffer and offset-table forms, delimited
// lines, fields set from formulas, and the structural operations.
#include "FieldTestFiles.h"
#include "clsArchivio.h"
#include "clsFieldCollection.h"
#include "clsRowData.h"
#include "clsTFormulaField.h"
#include "clsRowSet.h"
#include "clsTField.h"
#include "clsUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace ortanis;
using fieldtest::Hex;
using fieldtest::TempFile;
using quilbase::clsFile;
using quilbase::clsString;

namespace {

std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

// Only columns, types and properties vary between tests. The properties carry formula texts such
// as "F=A*2" for columns whose type is '='.
clsTableInfo Table(const char* fields, const char* types, const char* properties = nullptr)
{
    return clsTableInfo(nullptr, "T", fields, types, nullptr, nullptr, clsString(), 0, nullptr, 1, -1, 0, 0, nullptr,
                        clsString(), 0, nullptr, nullptr, nullptr, properties);
}

// A table row set of the given columns inside an archive.
class RowFixture : public ::testing::Test {
protected:
    // May be called again within a test to change the columns; rows made before that belong to the
    // old definition. A failed ASSERT leaves only this helper, not the test that called it.
    void Define(const char* fields, const char* types)
    {
        table.Clear();
        ASSERT_EQ(table.ApplyTableInfo(Table(fields, types)), 1);
    }
    // The table is given the archive's address, so the archive must be declared before it and
    // outlive it.
    clsArchivio archive;
    clsRowSet table{&archive, clsRowSet::kTable};
    TempFile file;
};

// Takes ints so that values from 0x80 up and character literals can stand in one list without
// narrowing errors; each is cut to one byte here.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (const int b : bytes) s += static_cast<char>(b);
    return s;
}

} // namespace

// A live record is 54, the id, the fields, optionally B0 with the height, then AA. A deleted row
// is either left out or written as 45 and its id.
TEST_F(RowFixture, WritesRecordsByteExact)
{
    Define("N", "L");
    clsRowData row(&table, true);
    row.SetInt(0, 7, 0);

    struct Case {
        int id, height;
        bool deleted, writeDeleted;
        const char* hex;
    };
    // Ids are stored seven bits per byte, low bits first, with the top bit set while more follow:
    // 300 is 2 * 128 + 44, hence AC 02. The id -1 is written as its 32 unsigned bits and takes
    // five bytes. The column value 7 has a fixed four bytes, lowest first, and a height of 20
    // follows B0 as 14.
    const Case cases[] = {
        {5, 0, false, false, "54 05 07 00 00 00 AA"},
        {5, 20, false, false, "54 05 07 00 00 00 B0 14 AA"},
        {5, -3, false, false, "54 05 07 00 00 00 AA"}, // a height below 1 is not stored
        {300, 0, false, false, "54 AC 02 07 00 00 00 AA"},
        {-1, 0, false, false, "54 FF FF FF FF 0F 07 00 00 00 AA"},
        {5, 20, true, false, ""},
        {5, 20, true, true, "45 05"},
    };
    for (const Case& c : cases) {
        row.ObjectId = c.id;
        row.SetRowHeight(c.height);
        // One row serves all cases, so the deleted state has to be set either way each time.
        if (c.deleted) row.SetDeleted();
        else row.Undelete();
        bool ok = false;
        const std::string bytes = file.Written([&](clsFile& f) { ok = row.WriteToFile(0, f, c.writeDeleted); });
        // Leaving out a deleted row counts as success: the file stays empty and the result is
        // still true.
        EXPECT_TRUE(ok) << c.hex;
        EXPECT_EQ(Hex(bytes), c.hex);
    }
}

// Each case gives the bytes, whether a state byte is expected, and what the row and the file
// position must be afterwards.
TEST_F(RowFixture, ReadsRecordKindsStateBytesAndHeights)
{
    Define("N", "L");
    struct Case {
        std::string bytes;
        bool legacyState, result;
        int id, value, height;
        bool deleted;
        int position; // where reading stopped
    };
    const int own = -100; // the id a row keeps when the record has none
    // 54 is a live row with an id, 55 one without, 45 a deleted row with only its id, and 41 is
    // refused. With legacyState a state byte comes before the fields: 1 reads as live, 2 and 3 as
    // deleted. A wrong end byte makes the read fail after id and value have been stored, so a
    // failed read does not restore the row.
    const Case cases[] = {
        {Bytes({0x54, 0x05, 7, 0, 0, 0, 0xAA}), false, true, 5, 7, 0, false, 7},
        {Bytes({0x54, 0x05, 7, 0, 0, 0, 0xB0, 0x14, 0xAA}), false, true, 5, 7, 20, false, 9},
        {Bytes({0x45, 0x05, 9, 9}), false, true, 5, 1, 0, true, 2}, // fields untouched
        {Bytes({0x55, 7, 0, 0, 0, 0xAA}), false, true, own, 7, 0, false, 6},
        {Bytes({0x54, 0x05, 1, 7, 0, 0, 0, 0xAA}), true, true, 5, 7, 0, false, 8},
        {Bytes({0x54, 0x05, 2, 7, 0, 0, 0, 0xAA}), true, true, 5, 7, 0, true, 8},
        {Bytes({0x55, 3, 7, 0, 0, 0, 0xAA}), true, true, own, 7, 0, true, 7},
        {Bytes({0x54, 0x05, 7, 0, 0, 0, 0xAB}), false, false, 5, 7, 0, false, 7},
        {Bytes({0x54, 0x05, 7, 0, 0, 0, 0xB0, 0x14, 0x00}), false, false, 5, 7, 20, false, 9},
        {Bytes({0x41, 0x05, 7, 0, 0, 0, 0xAA}), false, false, own, 1, 0, false, 1},
    };
    for (const Case& c : cases) {
        clsRowData row(&table, true);
        row.ObjectId = own;
        // The value 1 and the height 33 are markers. The 1 survives where no fields are read, and
        // the 33 must give way to 0 when a live record carries no height.
        row.SetInt(0, 1, 0);
        row.SetRowHeight(33);
        row.ClearModified();
        file.Read(c.bytes, [&](clsFile& f) {
            EXPECT_EQ(row.ReadFromFile(0, f, c.legacyState), c.result) << Hex(c.bytes);
            // The position shows that nothing beyond the record is consumed. For 45 05 09 09 it is
            // 2, leaving the last two bytes to the next read.
            EXPECT_EQ(f.Tell(), c.position) << Hex(c.bytes);
        });
        EXPECT_EQ(row.ObjectId, c.id) << Hex(c.bytes);
        EXPECT_EQ(row.GetInt(0, 0), c.value) << Hex(c.bytes);
        // The height is only checked for live records that were read successfully; for the others
        // nothing is required of it.
        if (c.result && c.bytes[0] != 0x45) { EXPECT_EQ(row.GetRowHeight(), c.height) << Hex(c.bytes); }
        EXPECT_EQ(row.IsDeleted(), c.deleted) << Hex(c.bytes);
        // Holds for the refused records as well, so the flag cannot be used to tell whether a read
        // succeeded.
        EXPECT_TRUE(row.IsModified());
    }
}

TEST_F(RowFixture, ReadingARecordRaisesTheObjectIdCounter)
{
    Define("N", "L");
    clsRowData row(&table, true);
    // F4 03 is the id: 0x74 + 3 * 128 = 116 + 384 = 500. The archive must then hand out 501, or a
    // new row could get an id already used in the file.
    file.Read(Bytes({0x54, 0xF4, 0x03, 7, 0, 0, 0, 0xAA}), [&](clsFile& f) { EXPECT_TRUE(row.ReadFromFile(0, f, false)); });
    EXPECT_EQ(row.ObjectId, 500);
    EXPECT_EQ(archive.NewObjectId(), 501u);

    // An id below the counter leaves it alone.
    clsRowData low(&table, true);
    file.Read(Bytes({0x45, 0x03}), [&](clsFile& f) { EXPECT_TRUE(low.ReadFromFile(0, f, false)); });
    EXPECT_EQ(low.ObjectId, 3);
    // Asking for 501 above and creating the second row used up two ids. Reading id 3 must not pull
    // the counter back.
    EXPECT_EQ(archive.NewObjectId(), 503u); // 502 went to the row
}

TEST_F(RowFixture, RoundTripsEveryTypeAndFailsOnEveryTruncation)
{
    // Capital letters are single values; 'l' and 't' are their array forms, whose elements are
    // addressed by the last argument of the setters.
    Define("B,C,D,F,H,I,L,S,T,U,l,t", "BCDFHILSTUlt");
    clsRowData row(&table, true);
    row.ObjectId = 77;
    row.SetBool(0, true, 0);
    row.SetText(1, "12.34", 0);
    row.SetDateTime(2, quilbase::clsDateTime(2024, 2, 29, 13, 45), 0);
    row.SetDouble(3, -2.5, 0);
    row.SetChar(4, 'x', 0);
    row.SetInt(5, -12, 0);
    row.SetInt(6, 123456, 0);
    row.SetDouble(7, 0.5, 0);
    row.SetText(8, "Rossi", 0);
    row.SetUInt64(9, 1ULL << 40, 0);
    // Writing element 2 first makes the array hold elements that were never set, and these must
    // come back as well. The text array below does the same with element 1.
    row.SetInt(10, 4, 2);
    row.SetText(11, "b", 1);
    // 300 does not fit into one byte, unlike the height used in the byte-exact test.
    row.SetRowHeight(300);

    // The same key has to be given for writing and reading. The first round uses key 0, the second
    // a key other than 0.
    for (const uint64_t key : {uint64_t{0}, uint64_t{0x1234567}}) {
        const std::string bytes = file.Written([&](clsFile& f) { EXPECT_TRUE(row.WriteToFile(key, f, false)); });

        clsRowData back(&table, true);
        file.Read(bytes, [&](clsFile& f) { EXPECT_TRUE(back.ReadFromFile(key, f, false)); });
        EXPECT_EQ(back.ObjectId, 77);
        EXPECT_EQ(back.GetRowHeight(), 300);
        for (int c = 0; c < row.GetFieldCount(); ++c)
            EXPECT_EQ(back.CompareField(c, &row, c), 0) << "column " << c << " key " << key;

        // Every cut of the record fails without reading past what is there.
        for (size_t n = 0; n < bytes.size(); ++n) {
            // A new row for each length keeps one failed read from influencing the next. The
            // lengths run from an empty file to the record without its last byte.
            clsRowData cut(&table, true);
            file.Read(bytes.substr(0, n), [&](clsFile& f) { EXPECT_FALSE(cut.ReadFromFile(key, f, false)) << n; });
        }
    }
}

TEST_F(RowFixture, RefusesAnArrayCountLargerThanTheRecord)
{
    Define("l", "l");
    // The count's four 80 bytes add seven zero bits each, so the final 01 is shifted by 28.
    clsRowData row(&table, true);
    // A count of 2^28 elements followed by almost nothing.
    file.Read(Bytes({0x54, 0x01, 0x80, 0x80, 0x80, 0x80, 0x01, 1, 0, 0, 0, 0xAA}),
              [&](clsFile& f) { EXPECT_FALSE(row.ReadFromFile(0, f, false)); });
    // The false result would not show whether the array had first been enlarged. The count here
    // proves that the claimed size was not taken over.
    EXPECT_LE(row.GetFieldArrayCount(0), 1);
}

TEST_F(RowFixture, TextOverTheLengthLimitRaisesToTheLoader)
{
    Define("T", "T");
    clsRowData row(&table, true);
    // Length varint 0x0A00001 (one byte over the limit).
    file.Read(Bytes({0x54, 0x01, 0x81, 0x80, 0x80, 0x05}), [&](clsFile& f) {
        // 81 80 80 05 is 1 + 5 * 2^21 = 10485761. Other damaged records make ReadFromFile return
        // false, but this one throws, so a caller has to be ready for both.
        EXPECT_THROW(row.ReadFromFile(0, f, false), std::runtime_error);
    });
}

// The buffer form has the same bytes as a file record, while ReadFromBuffer expects the bare
// fields without kind, id and end byte.
TEST_F(RowFixture, BufferFormMatchesTheRecordAndReadsBoundedFields)
{
    Define("N,T", "LT");
    clsRowData row(&table, true);
    row.ObjectId = 5;
    row.SetInt(0, 7, 0);
    row.SetText(1, "ab", 0);
    row.SetDeleted(); // a deleted row is appended as a live one

    clsString buffer;
    EXPECT_TRUE(row.AppendToBuffer(buffer, 0));
    // After 54 and the id come the four bytes of 7, then the text as its length 02 and the letters
    // 61 62, then AA.
    EXPECT_EQ(Hex(buffer), "54 05 07 00 00 00 02 61 62 AA");
    row.SetRowHeight(20);
    buffer.Clear();
    row.AppendToBuffer(buffer, 0);
    EXPECT_EQ(Hex(buffer), "54 05 07 00 00 00 02 61 62 B0 14 AA");

    // The buffer read takes the fields' forms alone.
    const std::string fields = Bytes({9, 0, 0, 0, 3, 'x', 'y', 'z'});
    clsRowData back(&table, true);
    // The buffer has no height, and the read must set the old one back to 0 instead of keeping it.
    back.SetRowHeight(4);
    EXPECT_TRUE(back.ReadFromBuffer(0, fields.data(), static_cast<int>(fields.size())));
    EXPECT_EQ(back.GetInt(0, 0), 9);
    EXPECT_EQ(S(back.GetText(1, 0)), "xyz");
    EXPECT_EQ(back.GetRowHeight(), 0);
    // A size of 0 with a real pointer is accepted, whereas sizes 1 to 7 of these 8 bytes are
    // refused below.
    EXPECT_TRUE(back.ReadFromBuffer(0, fields.data(), 0));

    // A known extent that stops short of the fields refuses the read.
    for (int n = 1; n < static_cast<int>(fields.size()); ++n) {
        clsRowData cut(&table, true);
        EXPECT_FALSE(cut.ReadFromBuffer(0, fields.data(), n)) << n;
    }
    // A null pointer is refused even with size 0, so it is the pointer that decides here.
    EXPECT_FALSE(back.ReadFromBuffer(0, nullptr, 0));
}

TEST_F(RowFixture, OffsetRecordsReadEachFieldBetweenItsOffsets)
{
    Define("N,T,M", "LTL");
    // Offsets: field 0 ends at 10, field 1 at 13, field 2 at 13 (empty, left alone).
    const std::string record = Bytes({10, 0, 13, 0, 13, 0, 7, 0, 0, 0, 2, 'o', 'k'});
    // Three offsets of two bytes, low byte first, take bytes 0 to 5. Field 0 then lies in 6 to 9,
    // and field 1 in 10 to 12 as a length of 2 and "ok". Field 2 starts and ends at 13.
    clsRowData row(&table, true);
    // A marker: a field with an empty range must keep its value, not be reset to 0.
    row.SetInt(2, 99, 0);
    // No offset is stored for the start of field 0; it follows from the field count, 3 * 2 = 6.
    // Later fields start where the one before them ends.
    EXPECT_EQ(row.GetOffsetRecordField(record.data(), 0, 3), record.data() + 6);
    EXPECT_EQ(row.GetOffsetRecordField(record.data(), 2, 3), record.data() + 13);
    EXPECT_TRUE(row.ReadFromOffsetRecord(record.data(), static_cast<int>(record.size())));
    EXPECT_EQ(row.GetInt(0, 0), 7);
    EXPECT_EQ(S(row.GetText(1, 0)), "ok");
    EXPECT_EQ(row.GetInt(2, 0), 99);

    // With its size known, offsets outside the record are refused.
    std::string bad = record;
    // Byte 2 is the low byte of field 1's end, which now points to 40 in a record of 13 bytes.
    bad[2] = 40;
    EXPECT_FALSE(row.ReadFromOffsetRecord(bad.data(), static_cast<int>(bad.size())));
    // Four bytes cannot even hold the six bytes of offsets.
    EXPECT_FALSE(row.ReadFromOffsetRecord(record.data(), 4));
}

TEST_F(RowFixture, ImportLineSplitsAtTabsOnly)
{
    Define("A,B,C", "TTT");
    struct Case {
        const char* line;
        bool trim;
        const char *a, *b, *c;
    };
    // Missing tokens count as empty. In the quoted line the tab still splits, so the tokens are
    // 'x, y' and z; only the third is checked, as null for a and b skips their comparison.
    // Trimming takes blanks from both ends, unlike TrimTexts.
    const Case cases[] = {
        {"1\t\tabc", false, "1", "", "abc"},
        {"1", false, "1", "", ""},
        {"'x\ty'\tz", false, nullptr, nullptr, "z"}, // a single quote does not protect a tab
        {"  p  \tq ", true, "p", "q", ""},
        {"  p  \tq ", false, "  p  ", "q ", ""},
    };
    for (const Case& c : cases) {
        clsRowData row(&table, true);
        // The old text and the height show that a line replaces the whole row: columns beyond its
        // last token are emptied and the height returns to 0.
        row.SetText(2, "old", 0);
        row.SetRowHeight(5);
        EXPECT_TRUE(row.ImportLine(c.line, c.trim, "\n", false, nullptr, -1));
        if (c.a) {
            EXPECT_EQ(S(row.GetText(0, 0)), c.a) << c.line;
            EXPECT_EQ(S(row.GetText(1, 0)), c.b) << c.line;
        }
        EXPECT_EQ(S(row.GetText(2, 0)), c.c) << c.line;
        EXPECT_EQ(row.GetRowHeight(), 0);
    }

    // With a map each token goes to its mapped column; a column the row lacks is skipped.
    quilbase::clsCInts map;
    // Position is the token, value is the column: x goes to column 2, y to column 9, which does
    // not exist, and z to column 0. Column 1 gets no token and stays empty.
    map.AddValue(2);
    map.AddValue(9);
    map.AddValue(0);
    clsRowData row(&table, true);
    EXPECT_TRUE(row.ImportLine("x\ty\tz", false, "\n", true, &map, -1));
    EXPECT_EQ(S(row.GetText(0, 0)), "z");
    EXPECT_EQ(S(row.GetText(1, 0)), "");
    EXPECT_EQ(S(row.GetText(2, 0)), "x");
}

TEST_F(RowFixture, ImportLineKeepsTheKeyOfARowWithoutOne)
{
    Define("Id,Nome", "LT");
    struct Case {
        const char* line;
        int key;
    };
    // The last argument of ImportLine names the key column, here 0; the other tests pass -1 for
    // none. Only a positive number replaces the key 41: zero, an empty token, a negative number
    // and a word leave it as it is.
    const Case cases[] = {{"0\ta", 41}, {"\ta", 41}, {"-3\ta", 41}, {"x\ta", 41}, {"7\ta", 7}};
    for (const Case& c : cases) {
        clsRowData row(&table, true);
        row.SetInt(0, 41, 0);
        EXPECT_TRUE(row.ImportLine(c.line, false, "\n", false, nullptr, 0));
        EXPECT_EQ(row.GetInt(0, 0), c.key) << c.line;
        EXPECT_EQ(S(row.GetText(1, 0)), "a");
    }
}

TEST_F(RowFixture, ExportLineJoinsByMode)
{
    Define("A,B", "LL");
    clsRowData row(&table, true);
    row.SetInt(0, 1, 0);
    row.SetInt(1, 2, 0);
    // The old content must be gone after each call, so ExportLine replaces its target instead of
    // appending to it.
    clsString out = "stale";
    struct Case {
        int mode;
        const char* text;
    };
    // Mode 0 joins with tabs and mode 1 with semicolons. Any other mode tried here gives an empty
    // line and still returns true.
    for (const Case& c : {Case{0, "1\t2"}, Case{1, "1;2"}, Case{2, ""}, Case{-1, ""}}) {
        EXPECT_TRUE(row.ExportLine(out, false, c.mode, "\n", TextBreaks::AsSeparator));
        EXPECT_EQ(S(out), c.text);
    }

    // Texts travel quoted, line breaks as the array separator; trim works inside the quotes' outside.
    Define("T,t", "Tt");
    // A new row is needed because the first one was made for the two number columns.
    clsRowData texts(&table, true);
    texts.SetText(0, " a\r\nb ", 0);
    texts.SetText(1, "x", 0);
    texts.SetText(1, "y", 1);
    EXPECT_TRUE(texts.ExportLine(out, true, 0, "|", TextBreaks::AsSeparator));
    // The blanks inside the quotes survive trimming, and the line break has become "|". The
    // array's elements are joined by the same "|" but stand without quotes.
    EXPECT_EQ(S(out), "\" a|b \"\tx|y");

    clsRowData back(&table, true);
    // Must be given the separator used for the export: inside a text "|" turns back into a line
    // break, in an array column it separates the elements.
    EXPECT_TRUE(back.ImportLine(out, false, "|", false, nullptr, -1));
    EXPECT_EQ(S(back.GetText(0, 0)), " a\r\nb ");
    EXPECT_EQ(back.GetFieldArrayCount(1), 2);
}

TEST_F(RowFixture, SetFieldFromFormulaQuotesOrEvaluates)
{
    Define("T", "T");
    clsRowData row(&table, true);
    row.SetText(0, "a\"b", 0);
    // With the last flag true the formula "1+1" plays no part. The field's own text is put in
    // quotes and its inner quote doubled, so a"b becomes "a""b".
    EXPECT_EQ(row.SetFieldFromFormula(&archive, &table, "T", 'T', "1+1", false, true, 0), 0);
    EXPECT_EQ(S(row.GetText(0, 0)), "\"a\"\"b\"");

    // With the first flag true a field of type 'L' is appended and takes the result 42. The call
    // returns the index passed in, 7, although the new field stands at index 1.
    EXPECT_EQ(row.SetFieldFromFormula(&archive, &table, "X", 'L', "2*21", true, false, 7), 7);
    ASSERT_EQ(row.GetFieldCount(), 2);
    EXPECT_NE(dynamic_cast<clsTField<int>*>(row.GetField(1)), nullptr);
    EXPECT_EQ(row.GetInt(1, 0), 42);

    // An empty formula stores an empty text; a missing field gives -1.
    EXPECT_EQ(row.SetFieldFromFormula(&archive, &table, "T", 'T', "", false, false, 0), 0);
    EXPECT_TRUE(row.GetText(0, 0).IsEmpty());
    // Without the flag that adds a field, index 5 lies outside the row's two fields.
    EXPECT_EQ(row.SetFieldFromFormula(&archive, &table, "T", 'T', "1", false, false, 5), -1);
    // Without an archive the formula cannot be evaluated: the field becomes empty.
    row.SetText(0, "x", 0);
    EXPECT_EQ(row.SetFieldFromFormula(nullptr, nullptr, "T", 'T', "1", false, false, 0), 0);
    EXPECT_TRUE(row.GetText(0, 0).IsEmpty());
}

TEST(clsRowData, NewFieldFollowsTheTypeLetter)
{
    // The row has no table, so its fields come from NewField alone and names cannot be looked up
    // in a table.
    clsRowData row(nullptr, false);
    row.ClearModified();
    // A letter that names no type gives a plain text field, not an error.
    EXPECT_NE(dynamic_cast<clsTField<clsString>*>(row.NewField('x', clsString())), nullptr);
    EXPECT_TRUE(row.IsModified());
    auto* texts = dynamic_cast<clsFieldCollection<clsString>*>(row.NewField('t', clsString()));
    ASSERT_NE(texts, nullptr);
    // An array field starts without elements, not with one empty element.
    EXPECT_EQ(texts->GetCount(), 0);
    EXPECT_NE(dynamic_cast<clsTField<short>*>(row.NewField('I', clsString())), nullptr);
    EXPECT_NE(dynamic_cast<clsFieldCollection<uint64_t>*>(row.NewField('u', clsString())), nullptr);
    EXPECT_EQ(row.GetFieldCount(), 4);
    // Lookup by name throws when it finds nothing; callers must not expect a null pointer.
    EXPECT_THROW(row.GetField(clsString("x")), std::runtime_error);
}

TEST(clsRowData, BuildFieldsTakesFormulasFromTheProperties)
{
    // Column F has the type '=', which makes it a formula column, and its text is taken from the
    // properties entry of the same name.
    const clsTableInfo info = Table("A,F,B", "L=T", "F=A*2");
    clsRowData row(nullptr, false);
    // This text field must disappear: BuildFields replaces the row's fields, so it returns 3, not
    // 4, and column 0 becomes an int field.
    row.NewField('T', clsString());
    EXPECT_EQ(row.BuildFields(&info), 3);
    EXPECT_NE(dynamic_cast<clsTField<int>*>(row.GetField(0)), nullptr);
    // The formula column keeps its formula text and reads as an empty text.
    auto* formula = dynamic_cast<clsTFormulaField<clsString>*>(row.GetField(1));
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(S(formula->GetFormula()), "A*2");
    EXPECT_EQ(S(row.GetText(1, 0)), "");
    EXPECT_EQ(row.BuildFields(nullptr), 0);
}

TEST(clsRowData, StructuralOperations)
{
    // Starts from an empty row each time, so no case sees the order left by the one before.
    auto make = [](clsRowData& row) {
        row.Clear();
        for (const char* t : {"A", "B", "C", "D"}) row.NewField('T', clsString())->SetText(t, 0);
    };
    auto texts = [](const clsRowData& row) {
        std::string s;
        for (int i = 0; i < row.GetFieldCount(); ++i) s += S(row.GetText(i, 0));
        return s;
    };
    clsRowData row(nullptr, false);
    struct Case {
        int op, a, b;
        bool result;
        const char* after;
    };
    // op 0 moves, 1 swaps, 2 deletes. The target of a move counts after the field is taken out:
    // moving 0 to 3 turns ABCD into BCD and then BCDA. Moving a field onto itself or past the end
    // is refused.
    const Case cases[] = {
        {0, 3, 0, true, "DABC"}, {0, 0, 3, true, "BCDA"}, {0, 1, 1, false, "ABCD"}, {0, 0, 4, false, "ABCD"},
        {1, 0, 3, true, "DBCA"}, {1, 0, 9, false, "ABCD"}, {2, 1, 0, true, "ACD"},   {2, 4, 0, false, "ABCD"},
    };
    for (const Case& c : cases) {
        make(row);
        row.ClearModified();
        bool r = false;
        if (c.op == 0) r = row.MoveField(c.a, c.b);
        else if (c.op == 1) r = row.SwapFields(c.a, c.b);
        else r = row.DeleteField(c.a);
        EXPECT_EQ(r, c.result) << c.op << " " << c.a << " " << c.b;
        EXPECT_EQ(texts(row), c.after);
        // Expected after refused operations too, so the flag does not prove that the order
        // changed.
        EXPECT_TRUE(row.IsModified());
    }

    make(row);
    auto* added = new clsTField<int>(5);
    EXPECT_EQ(row.AddField(added), 4);
    // The row keeps the very object it is given, without a copy, so the caller must not delete it.
    EXPECT_EQ(row.GetField(4), added);

    quilbase::clsCStrings out;
    EXPECT_EQ(row.GetTexts(&out), 5);
    EXPECT_EQ(S(out.Get(",")), "A,B,C,D,5");

    quilbase::clsCStrings values(clsString("p,q"), ',');
    quilbase::clsCInts skip;
    skip.AddValue(1);
    row.ClearModified();
    row.SetTexts(&values, &skip);
    // Values go by column number, so q belongs to the skipped column 1 and is dropped, leaving B.
    // Columns 2 and 3 have no value left and become empty, and the int field reads an empty text
    // as 0.
    EXPECT_EQ(texts(row), "pB0");
    // Unlike the operations above, SetTexts leaves the modified flag alone; a caller that needs it
    // must set it separately.
    EXPECT_FALSE(row.IsModified());

    row.SetText(0, "  x  ", 0);
    row.SetInt(4, 7, 0);
    EXPECT_TRUE(row.TrimTexts());
    EXPECT_EQ(S(row.GetText(0, 0)), "  x");
    // The stored text still has its leading blanks, yet the signature equals that of "x": outer
    // blanks do not count. The next case shows the same for a text with a blank inside.
    EXPECT_EQ(row.GetTextSignature(0), clsString("x").WordSignature());
    row.SetText(1, " ab cd ", 0);
    EXPECT_EQ(row.GetTextSignature(1), clsString("ab cd").WordSignature());
}

// A row made in one block with its fields takes every change of its field list as a row made
// apart does: fields placed in the block, added later or replaced are each destroyed once.
TEST_F(RowFixture, ARowInOneBlockTakesEveryChangeOfItsFields)
{
    Define("A,B,C,D", "TLtD");
    // One value per column type, with the array column filled at element 1 so that its element 0
    // exists unset.
    auto fill = [](clsRow& row) {
        row.SetText(0, "a", 0);
        row.SetInt(1, 2, 0);
        row.SetText(2, "x", 1);
        row.SetText(3, "2024-05-06", 0);
    };
    // Reads elements 0 and 1 of each column, otherwise the array's "x" would not appear in the
    // comparison.
    auto texts = [](const clsRow& row) {
        std::string s;
        for (int i = 0; i < row.GetFieldCount(); ++i) s += S(row.GetText(i, 0)) + "," + S(row.GetText(i, 1)) + "|";
        return s;
    };
    clsRowData other(&table, true);
    other.SetText(0, "copied", 0);
    // m move, s swap, d delete, a add, b build again, c copy another row, e edit a field.
    for (const char* steps : {"m", "s", "d", "a", "b", "c", "e", "ma", "dba", "sbe", "cb", "aam", "bdd", "ebce"}) {
        const std::unique_ptr<clsRowData> block(clsRowData::Create(&table, true));
        const auto apart = std::make_unique<clsRowData>(&table, true);
        // Both rows go through the same steps, and only their agreement is checked. In "dba", for
        // instance, column 1 is deleted, the fields are built anew from the table, and then one is
        // added behind them.
        for (clsRowData* row : {block.get(), apart.get()}) {
            fill(*row);
            for (const char* op = steps; *op; ++op) {
                switch (*op) {
                case 'm': row->MoveField(3, 0); break;
                case 's': row->SwapFields(0, 2); break;
                case 'd': row->DeleteField(1); break;
                case 'a': row->AddField(new clsTField<int>(5)); break;
                // Building again throws away the filled values and any moved, deleted or added
                // fields, so later steps start from the table's four columns.
                case 'b': row->BuildFields(&table.GetTableInfo()); break;
                case 'c': row->CopyFrom(&other, 0, false); break;
                default: row->SetText(0, "edited", 0); break;
                }
            }
        }
        EXPECT_EQ(texts(*block), texts(*apart)) << steps;
    }

    // The liveness token outlives the block.
    clsRowData* row = clsRowData::Create(&table, true);
    // The token is a shared pointer to the row's address, which the row's destructor sets to null.
    // Whoever holds it can check *token before touching a row that may be gone.
    const std::shared_ptr<clsRowData*> token = row->GetLiveToken();
    EXPECT_EQ(*token, row);
    delete row;
    EXPECT_EQ(*token, nullptr);
}

TEST_F(RowFixture, CopyFromClonesFieldsAndDeletedState)
{
    Define("A,B", "LT");
    clsRowData source(&table, true), target(&table, true);
    source.SetInt(0, 4, 0);
    source.SetText(1, "x", 0);
    target.SetText(1, "keep", 0);
    // Kept for the check below that a copy with false as its last argument leaves the target's own
    // id.
    const int targetId = target.ObjectId;

    EXPECT_TRUE(target.CopyFrom(&source, 0, false));
    EXPECT_EQ(target.GetInt(0, 0), 4);
    EXPECT_EQ(S(target.GetText(1, 0)), "x");
    // The fields are cloned. If both rows held the same object, a change to one would show in the
    // other and both would delete it.
    EXPECT_NE(target.GetField(1), source.GetField(1));
    EXPECT_EQ(target.ObjectId, targetId);

    // Copied from column 1 on: source column 0 lands in column 1; column 1 runs off the row.
    EXPECT_TRUE(target.CopyFrom(&source, 1, true));
    EXPECT_EQ(S(target.GetText(1, 0)), "4");
    // With true as the last argument the copy takes over the source's id as well.
    EXPECT_EQ(target.ObjectId, source.ObjectId);

    // From a deleted source only the deleted state is taken. The 99 set next shows that the
    // target's values stay.
    source.SetDeleted();
    target.SetInt(0, 99, 0);
    EXPECT_TRUE(target.CopyFrom(&source, 0, false));
    EXPECT_TRUE(target.IsDeleted());
    EXPECT_EQ(target.GetInt(0, 0), 99);
    EXPECT_FALSE(target.CopyFrom(nullptr, 0, false));
}

TEST_F(RowFixture, SetIdRaisesTheCounterAndColumnWidthsComeFromTheTable)
{
    Define("A,B", "LT");
    clsRowData row(&table, true);
    // The result tells whether the archive's counter was raised, not whether the id was set: 10
    // gives false, yet the row then has the id 10. The counter stays past the highest id, so the
    // next one is 1001.
    EXPECT_TRUE(row.SetId(1000));
    EXPECT_EQ(row.ObjectId, 1000);
    EXPECT_FALSE(row.SetId(10));
    EXPECT_EQ(row.ObjectId, 10);
    EXPECT_EQ(archive.NewObjectId(), 1001u);

    EXPECT_EQ(row.GetColumnWidth(0), 80);
    clsRowData orphan(nullptr, false);
    // A row without a table has no columns to ask and must answer the same 80 instead of failing.
    EXPECT_EQ(orphan.GetColumnWidth(0), 80);
}
