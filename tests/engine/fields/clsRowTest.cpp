// The row base: state bits, the filter test, comparisons and the neutral answers for missing
// fields.
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"
#include "clsTField.h"

#include <gtest/gtest.h>

#include <string>

using namespace ortanis;
using quilbase::clsCStrings;
using quilbase::clsString;

namespace {

std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

// A row without row set holding the given texts in text fields.
void AddTexts(clsRowData& row, std::initializer_list<const char*> texts)
{
    for (const char* t : texts) row.NewField('T', clsString())->SetText(t, 0);
}

} // namespace

TEST(clsRow, StateBitsSetModifiedWithDeletedAndMarked)
{
    clsRowData row(nullptr, false);
    EXPECT_EQ(row.ObjectId, -1);
    EXPECT_EQ(row.GetFlags(), 0x2u); // a new data row is modified
    row.ClearModified();
    EXPECT_EQ(row.GetFlags(), 0x0u);
    row.SetDeleted();
    EXPECT_EQ(row.GetFlags(), 0x3u);
    row.Undelete();
    EXPECT_EQ(row.GetFlags(), 0x2u);
    row.ClearModified();
    row.SetMarked();
    EXPECT_EQ(row.GetFlags(), 0x6u);
    row.ClearModified();
    row.ClearMarked();
    EXPECT_EQ(row.GetFlags(), 0x2u);
    EXPECT_TRUE(row.IsModified());
    EXPECT_FALSE(row.IsDeleted());
    EXPECT_FALSE(row.IsMarked());
}

TEST(clsRow, MatchFollowsTypedTextAndPatternFlags)
{
    clsRowData row(nullptr, false);
    AddTexts(row, {"Rossi Mario", "%mario", "ROSSI", "Rossi Mario  "});
    row.NewField('L', clsString())->SetInt(5, 0); // field 4

    quilbase::clsPCollection<clsField> operands(1);
    operands.Add(new clsTField<int>(5));                  // -1
    operands.Add(new clsTField<int>(7));                  // -2
    operands.Add(new clsTField<clsString>("mario "));     // -3
    operands.Add(new clsTField<clsString>("Rossi Mario")); // -4

    struct Case {
        int left, right, flags;
        bool expected;
    };
    const Case cases[] = {
        {9, 9, 0x400, true},     // true without looking
        {9, -1, 0x011, false},   // a missing field is false, negated or not
        {4, 99, 0x010, false},   // a missing operand too
        {4, -1, 0x030, true},    // less or equal on equal values
        {4, -1, 0x040, false},
        {4, -1, 0x010, true},
        {4, -1, 0x011, false},
        {4, -2, 0x020, true},
        {4, -2, 0x041, true},
        {0, 2, 0x0A0, true},     // starts with, ignoring case
        {0, 2, 0x0C0, false},    // ends with
        {3, -3, 0x0C0, true},    // trailing blanks count on neither side
        {1, 0, 0x180, true},     // the right value against the pattern on the left
        {0, 1, 0x180, false},
        {0, 1, 0x380, true},     // roles exchanged
        {2, 0, 0x2A0, true},
        {0, -3, 0x080, true},    // contains
        {-4, 2, 0x080, true},    // operands on both sides
        {0, 2, 0x090, true},     // 0x010 has no part in text mode
        {0, 2, 0x081, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row.Match(c.left, c.right, c.flags, &operands), c.expected)
            << c.left << " " << c.right << " 0x" << std::hex << c.flags;
    EXPECT_FALSE(row.Match(4, -1, 0x010, nullptr));
}

TEST(clsRow, MissingFieldsGiveNeutralValues)
{
    clsRowData row(nullptr, false);
    AddTexts(row, {"x"});
    EXPECT_TRUE(row.GetText(1, 0).IsEmpty());
    EXPECT_EQ(row.GetInt(-1, 0), 0);
    EXPECT_EQ(row.GetChar(5, 0), 0);
    EXPECT_FALSE(row.GetBool(5, 0));
    EXPECT_EQ(row.GetUInt64(5, 0), 0u);
    EXPECT_EQ(row.GetDouble(5, 0), 0.0);
    EXPECT_EQ(S(row.GetCurrency(5, 0).ToString(false, false)), "0.00");
    EXPECT_EQ(row.GetDateTime(5, 0).ToInt64(), 0);
    EXPECT_EQ(row.GetVariant(5, 0), nullptr);
    EXPECT_EQ(row.GetFieldArrayCount(5), -1);
    EXPECT_EQ(row.GetFieldArrayCount(0), 1);
    EXPECT_EQ(row.GetTextSignature(5), 0u);
}

TEST(clsRow, MatchTextsSkipsNullItemsAndFailsOnSurplusItems)
{
    clsRowData row(nullptr, false);
    AddTexts(row, {"Rossi", "Mario"});

    clsCStrings values;
    values.AddValue(clsString("ROSSI"));
    values.Add(nullptr);
    EXPECT_TRUE(row.MatchTexts(&values));
    values.AddValue(clsString("x"));
    EXPECT_FALSE(row.MatchTexts(&values)); // more items than fields
    values.Set(2, nullptr);
    values.AddValue(clsString("y"));
    EXPECT_FALSE(row.MatchTexts(&values));

    clsCStrings differs;
    differs.AddValue(clsString("Rossi"));
    differs.AddValue(clsString("Maria"));
    EXPECT_FALSE(row.MatchTexts(&differs));
}

TEST(clsRow, CompareFieldNeedsAnOwnerAndOrdersMissingFieldsFirst)
{
    clsArchivio archive;
    clsRowSet table(&archive, clsRowSet::kTable);
    clsRowData a(&table, false), b(&table, false);
    AddTexts(a, {"b"});
    AddTexts(b, {"a", "z"});

    EXPECT_EQ(a.CompareField(0, &b, 0), 1);
    EXPECT_EQ(b.CompareField(0, &a, 0), -1);
    EXPECT_EQ(a.CompareField(0, &a, 0), 0);
    EXPECT_EQ(a.CompareField(5, &b, 5), 0);  // neither has it
    EXPECT_EQ(a.CompareField(1, &b, 1), -1); // only the other has it
    EXPECT_EQ(b.CompareField(1, &a, 1), 1);  // a field against none

    clsRowData orphan(nullptr, false);
    AddTexts(orphan, {"b"});
    EXPECT_EQ(orphan.CompareField(0, &a, 0), -1);

    const clsTField<clsString> c("b");
    EXPECT_EQ(a.CompareFieldWith(0, &c), 0);
    EXPECT_EQ(a.CompareFieldWith(3, &c), -1);
}

TEST(clsRow, NewRowsDrawObjectIdsFromTheirArchive)
{
    clsArchivio archive;
    clsRowSet table(&archive, clsRowSet::kTable);
    const int tableId = table.ObjectId;
    clsRowData first(&table, false);
    clsRowData second(&table, false);
    EXPECT_EQ(first.ObjectId, tableId + 1);
    EXPECT_EQ(second.ObjectId, tableId + 2);

    // A standalone row draws nothing.
    clsRowData orphan(nullptr, false);
    clsRowData third(&table, false);
    EXPECT_EQ(third.ObjectId, tableId + 3);
}
