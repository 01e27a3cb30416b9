// Rows made for their table keep plain values packed, without a field each: they must answer,
// store and read back exactly as a row holding a field object per column does.
#include "FieldTestFiles.h"
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"
#include "clsTField.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ortanis;
using fieldtest::Hex;
using fieldtest::TempFile;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsFile;
using quilbase::clsString;

namespace {

// The letter at index c is the type of column c, and the tests address columns by number: 2 is
// 'D', 3 is 'F', 6 is 'L' and 9 is 'T'. Changing the order here means changing the column names in
// SetUp and those literal indexes as well.
constexpr char kTypes[] = "BCDFHILSUT";
// sizeof counts the literal's closing zero, so 11 - 1 gives 10 columns.
constexpr int kColumns = sizeof kTypes - 1;

// Copies by length instead of up to the first zero byte, because the binary buffer form of a row
// also passes through here on its way to Hex.
std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

// Rows from clsRowData::Create and ForRecord belong to the caller and end with an ordinary delete
// of the clsRowData pointer.
struct RowDeleter {
    void operator()(clsRowData* row) const { delete row; }
};
using RowPtr = std::unique_ptr<clsRowData, RowDeleter>;

class PackedRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        const clsTableInfo info(nullptr, "T", "B,C,D,F,H,I,L,S,U,T", kTypes, nullptr, nullptr, clsString(), 0,
                                nullptr, 1, -1, 0, 0, nullptr, clsString(), 0, nullptr, nullptr, nullptr, nullptr);
        table.Clear();
        // A fatal failure in SetUp keeps gtest from running the test body, so no test works on a
        // table without its columns.
        ASSERT_EQ(table.ApplyTableInfo(info), 1);
    }
    // A row in one block with its values packed, and one holding a field object per column.
    RowPtr Packed() { return RowPtr(clsRowData::Create(&table, true)); }
    // Built by the ordinary constructor on the same table, this row is the reference that the
    // packed one is measured against.
    std::unique_ptr<clsRowData> Fields() { return std::make_unique<clsRowData>(&table, true); }

    // Every getter of every column, and the row's record and buffer form.
    std::vector<std::string> Answers(const clsRowData& row)
    {
        // Three entries per column plus line, buffer and record make 33 strings. As separate
        // entries, each column's starting with its letter, a mismatch shows which column and which
        // form differ.
        std::vector<std::string> out;
        for (int c = 0; c < kColumns; ++c) {
            const std::string at = std::string(1, kTypes[c]) + ": ";
            out.push_back(at + S(row.GetText(c, 0)));
            // std::to_string prints a double with six decimals, so a smaller difference would not
            // show. The character is printed as its code, which keeps unprintable ones visible.
            out.push_back(at + std::to_string(row.GetInt(c, 0)) + " " + std::to_string(row.GetDouble(c, 0)) + " " +
                          std::to_string(row.GetUInt64(c, 0)) + " " + std::to_string(row.GetBool(c, 0)) + " " +
                          std::to_string(static_cast<int>(row.GetChar(c, 0))));
            out.push_back(at + S(row.GetCurrency(c, 0).ToString()) + " " + std::to_string(row.GetDateTime(c, 0).ToInt64()));
        }
        clsString line;
        row.ExportLine(line, false, 0, "|", TextBreaks::AsSeparator);
        out.push_back(S(line));
        clsString buffer;
        row.AppendToBuffer(buffer, 77);
        out.push_back(Hex(S(buffer)));
        // The record and the buffer contain ObjectId, so two rows must be given the same id before
        // their answers are compared. The key 77 must also be used by whoever reads such a record
        // back.
        out.push_back(Hex(file.Written([&](clsFile& f) { EXPECT_TRUE(row.WriteToFile(77, f, false)); })));
        return out;
    }

    // The table keeps to this archive, so the archive is declared first and is destroyed last.
    clsArchivio archive;
    clsRowSet table{&archive, clsRowSet::kTable};
    TempFile file;
};

} // namespace

// Ten setters run on ten columns, so most calls hand a column a value of a foreign type. What is
// compared is therefore the conversion on storing as well as the value itself.
TEST_F(PackedRows, AnswerEverySetterAsFieldObjectsDo)
{
    const clsDateTime day(2024, 2, 29, 13, 45);
    // Taking clsRow& sends both kinds of row through the same base interface. The unsigned value
    // has its highest and lowest bits set: a detour through double, with 53 significant bits,
    // would lose the lowest one.
    const std::vector<std::function<void(clsRow&, int)>> setters = {
        [](clsRow& r, int c) { r.SetText(c, "12.5", 0); },
        [](clsRow& r, int c) { r.SetText(c, "29/02/2024", 0); },
        [](clsRow& r, int c) { r.SetText(c, "  letters  ", 0); },
        [](clsRow& r, int c) { r.SetInt(c, -7, 0); },
        [](clsRow& r, int c) { r.SetChar(c, 'A', 0); },
        [](clsRow& r, int c) { r.SetBool(c, true, 0); },
        [](clsRow& r, int c) { r.SetUInt64(c, 0x8000000000000001ull, 0); },
        [](clsRow& r, int c) { r.SetDouble(c, -3.25, 0); },
        [](clsRow& r, int c) { r.SetCurrency(c, clsCurrency(1234.5, 2), 0); },
        [day](clsRow& r, int c) { r.SetDateTime(c, day, 0); },
    };
    for (size_t s = 0; s < setters.size(); ++s) {
        RowPtr packed = Packed();
        auto fields = Fields();
        // Rows made on the table draw their own ids from the archive, and differing ids would make
        // the records differ even with equal values.
        packed->ObjectId = fields->ObjectId = 9;
        for (int c = 0; c < kColumns; ++c) {
            setters[s](*packed, c);
            setters[s](*fields, c);
        }
        EXPECT_EQ(Answers(*packed), Answers(*fields)) << "setter " << s;

        // Read back from the record, the row's values come out the same again.
        const std::string record = file.Written([&](clsFile& f) { packed->WriteToFile(77, f, false); });
        // The row is made for records that start with the byte 0x54, the kind that carries an id.
        // ReadFromFile still reads that byte itself, since the file holds the whole record.
        RowPtr read(clsRowData::ForRecord(&table, 0x54));
        file.Read(record, [&](clsFile& f) { EXPECT_TRUE(read->ReadFromFile(77, f, false)); });
        read->ObjectId = 9;
        EXPECT_EQ(Answers(*read), Answers(*fields)) << "setter " << s;
    }
}

// A date is what its text reads back as, whether or not the row makes the text to get it.
TEST_F(PackedRows, ADateReadsAsItsTextReadsBack)
{
    const int column = 2;
    // Ties the literal index to kTypes, so a reordered type list stops here instead of testing
    // some other column.
    ASSERT_EQ(kTypes[column], 'D');
    // The cases sit on edges: a leap day, years 1 and 9999, the day after 28 February 1900 (not a
    // leap year), dates with a time part, years 99 and 100 where the digit count changes, and a
    // default-constructed date.
    const clsDateTime dates[] = {
        clsDateTime(2024, 2, 29), clsDateTime(1, 1, 1),           clsDateTime(9999, 12, 31),
        clsDateTime(1900, 3, 1),  clsDateTime(2024, 2, 29, 13, 45), clsDateTime(2024, 2, 29, 0, 0, 7250),
        clsDateTime(99, 5, 6),    clsDateTime(100, 5, 6),          clsDateTime(),
    };
    for (const clsDateTime& date : dates) {
        RowPtr packed = Packed();
        auto fields = Fields();
        for (clsRow* row : {static_cast<clsRow*>(packed.get()), static_cast<clsRow*>(fields.get())}) {
            row->SetDateTime(column, date, 0);
            // The expected value comes from the row's own text, not from the date stored. Whatever
            // the text form drops must be missing from GetDateTime too.
            EXPECT_EQ(row->GetDateTime(column, 0).ToInt64(), row->GetText(column, 0).ToDateTime().ToInt64())
                << S(date.ToIso());
        }
    }
}

// Texts and dates read from records straight into the row's room, whatever room each row has.
TEST_F(PackedRows, RecordsReadIntoTheRoomAsIntoFieldObjects)
{
    // The longest text comes first and shorter ones follow, so later rows are made after the
    // column has already held 70 characters. Texts at even positions also get a date below.
    const std::vector<std::string> texts = {std::string(70, 'y'), "abc", std::string(20, 'n'), "", std::string(62, 'm'),
                                            std::string(63, 'o'), "abcd"};
    for (size_t t = 0; t < texts.size(); ++t) {
        // The record is written by a row of field objects, so the packed row has to read bytes it
        // did not produce.
        auto source = Fields();
        source->ObjectId = 9;
        source->SetText(9, texts[t].c_str(), 0);
        if (t % 2 == 0) source->SetDateTime(2, clsDateTime(2024, 2, 29, 13, 45), 0);
        const std::string record = file.Written([&](clsFile& f) { source->WriteToFile(77, f, false); });
        // Whole, then cut off inside the text: the record ends with the text and the end byte.
        for (const size_t cut : {size_t{0}, size_t{3}}) {
            // A cut of 3 drops the end byte and the last two text bytes: of "abc" only the 'a'
            // remains. An empty text has nothing to cut into, so its second round repeats the
            // whole record.
            const std::string bytes = record.substr(0, record.size() - (cut && !texts[t].empty() ? cut : 0));
            RowPtr packed(clsRowData::ForRecord(&table, 0x54));
            auto fields = std::make_unique<clsRowData>(&table, false);
            bool packedRead = false;
            bool fieldsRead = false;
            // ReadRecordOfKind gets the kind byte as an argument and reads on from the byte after
            // it, hence substr(1). The other row reads the same record from its first byte.
            file.Read(bytes.substr(1),
                      [&](clsFile& f) {
                          packedRead = packed->ReadRecordOfKind(bytes[0], quilbase::clsKeyStreamHead(77), f, false);
                      });
            file.Read(bytes, [&](clsFile& f) { fieldsRead = fields->ReadFromFile(77, f, false); });
            EXPECT_EQ(packedRead, fieldsRead) << t << " " << cut;
            // Agreement alone would also hold if both rows failed, so the result itself is pinned:
            // success for whole records only.
            EXPECT_EQ(packedRead, cut == 0 || texts[t].empty()) << t << " " << cut;
            // Only the values are of interest here. They must match after a failed read too, so
            // both rows keep the same part of a cut record.
            packed->ObjectId = fields->ObjectId;
            EXPECT_EQ(Answers(*packed), Answers(*fields)) << t << " " << cut;
        }
    }
}

// After GetField, columns 6 and 9 are held by field objects while the others stay packed, so one
// row mixes both forms for the rest of the test.
TEST_F(PackedRows, AFieldAskedForHoldsItsColumnFromThenOn)
{
    RowPtr row = Packed();
    auto fields = Fields();
    row->ObjectId = fields->ObjectId = 3;
    for (clsRowData* r : {row.get(), fields.get()}) {
        r->SetInt(6, 41, 0);
        r->SetDouble(3, 0.5, 0);
        r->SetText(9, "name", 0);
    }

    auto* id = dynamic_cast<clsTField<int>*>(row->GetField(6));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->GetInt(0), 41);
    // A second request must give the same object, or a caller's earlier pointer would stop
    // following the row.
    EXPECT_EQ(row->GetField(6), id);
    EXPECT_NE(dynamic_cast<clsTField<clsString>*>(row->GetField(9)), nullptr);

    // Through the row and through the field, one value.
    row->SetInt(6, 42, 0);
    EXPECT_EQ(id->GetInt(0), 42);
    id->SetInt(43, 0);
    fields->SetInt(6, 43, 0);
    EXPECT_EQ(row->GetInt(6, 0), 43);
    // Zero means equal. The comparison is made from both sides, with column 6 as a field object
    // and column 3 not yet asked for.
    EXPECT_EQ(row->CompareField(6, fields.get(), 6), 0);
    EXPECT_EQ(fields->CompareField(3, row.get(), 3), 0);
    EXPECT_EQ(Answers(*row), Answers(*fields));

    // A row's copy takes the values, whichever way each column holds them.
    RowPtr copy = Packed();
    // CopyFrom is called with false as its last argument, which leaves the id alone, so it is set
    // by hand.
    copy->ObjectId = 3;
    copy->CopyFrom(row.get(), 0, false);
    EXPECT_EQ(Answers(*copy), Answers(*fields));
}

TEST_F(PackedRows, TextsLongerThanTheirRoomAreKeptWhole)
{
    const std::string shortText = "abc";
    const std::string longText(300, 'x');
    // Made before the column has seen a long text and used again at the end: rows made later with
    // more room must not disturb it, and it must still take 300 characters itself.
    RowPtr first = Packed();
    first->SetText(9, shortText.c_str(), 0);
    // Rows made later have room for the longest text the column held, up to a limit.
    for (const std::string& text : {std::string(70, 'y'), longText, std::string(), shortText}) {
        RowPtr row = Packed();
        auto fields = Fields();
        row->ObjectId = fields->ObjectId = 1;
        row->SetText(9, text.c_str(), 0);
        fields->SetText(9, text.c_str(), 0);
        EXPECT_EQ(S(row->GetText(9, 0)), text);
        EXPECT_EQ(Answers(*row), Answers(*fields)) << text.size();
    }
    EXPECT_EQ(S(first->GetText(9, 0)), shortText);
    first->SetText(9, longText.c_str(), 0);
    EXPECT_EQ(S(first->GetText(9, 0)), longText);

    RowPtr padded = Packed();
    auto plain = Fields();
    padded->ObjectId = plain->ObjectId = 1;
    for (clsRowData* r : {padded.get(), plain.get()}) {
        r->SetText(9, " ab  ", 0);
        r->TrimTexts();
    }
    // TrimTexts removes trailing blanks only; the leading one stays.
    EXPECT_EQ(S(padded->GetText(9, 0)), " ab");
    EXPECT_EQ(Answers(*padded), Answers(*plain));
}

// A text field that the rows cannot tell for a plain one: filters read it through the field.
class OtherText : public clsTField<clsString> {};

TEST_F(PackedRows, FilterAsFieldObjectsDo)
{
    RowPtr packed = Packed();
    auto fields = std::make_unique<clsRowData>(&table, false);
    // The row takes over the fields it is given. They are added in the order of kTypes, so column
    // numbers mean the same in both rows.
    for (int c = 0; c < kColumns; ++c) fields->AddField(kTypes[c] == 'T' ? new OtherText : NewFieldForLetter(kTypes[c]));
    for (clsRowData* r : {packed.get(), fields.get()})
        for (int c = 0; c < kColumns; ++c) r->SetText(c, "12.5", 0);
    // The capital letter meets the operands "abc" and "a%", so the two rows must also agree on how
    // case is treated.
    packed->SetText(9, "Abc", 0);
    fields->SetText(9, "Abc", 0);

    quilbase::clsPCollection<clsField> operands;
    operands.Add(new clsTField<int>(12));
    operands.Add(new clsTField<double>(12.5));
    operands.Add(new clsTField<clsString>("abc"));
    operands.Add(new clsTField<clsString>("a%"));
    operands.Add(new clsTField<clsString>("12.5"));
    operands.Add(new clsTField<clsDateTime>(clsDateTime(2024, 1, 1)));
    // Each of the 9 combinations runs on all 6 operands and 10 columns, in both directions: 1080
    // comparisons. Odd pairings, such as a pattern against a date, are included because only
    // agreement between the rows is required.
    const int flags[] = {rmEqual, rmLess, rmGreater, rmLess | rmEqual | rmNegate, rmText | rmPattern, rmText | rmLess,
                         rmText | rmSwap | rmGreater, rmText, rmText | rmNegate};
    for (int c = 0; c < kColumns; ++c)
        for (int o = 0; o < operands.Count(); ++o)
            for (const int f : flags) {
                // Match takes numbers from 0 up as columns and negative ones as operands: operand
                // 0 is passed as -1 and operand 5 as -6.
                const int operand = -o - 1;
                EXPECT_EQ(packed->Match(c, operand, f, &operands), fields->Match(c, operand, f, &operands))
                    << kTypes[c] << " " << o << " " << f;
                EXPECT_EQ(packed->Match(operand, c, f, &operands), fields->Match(operand, c, f, &operands))
                    << kTypes[c] << " " << o << " " << f << " swapped";
            }
}
