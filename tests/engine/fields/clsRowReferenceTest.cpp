// Forwarding rows: column translation through the result's column map, operations passed on
// unchanged, and a target that is destroyed reading as no row.
#include "clsArchivio.h"
#include "clsRowReference.h"
#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace ortanis;
using quilbase::clsString;

namespace {

// Takes the length from the string, so a zero byte inside a text would show up in a comparison
// instead of ending it early.
std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

clsTableInfo Table(const char* name, const char* fields, const char* types)
{
    return clsTableInfo(nullptr, name, fields, types, nullptr, nullptr, clsString(), 0, nullptr, 1, -1, 0, 0, nullptr,
                        clsString(), 0);
}

// A table A,B,C with rows (a0,b0,10), (a1,b1,11), and a result showing C then A.
struct World {
    World()
    {
        EXPECT_TRUE(archive.CreateTable(Table("T", "A,B,C", "TTL")));
        table = archive.FindRowSet("T");
        for (int r = 0; r < 2; ++r) {
            clsRowData* row = table->CreateRow();
            row->SetText(0, clsString("a") + r, 0);
            row->SetText(1, clsString("b") + r, 0);
            row->SetInt(2, 10 + r, 0);
        }
        result = std::make_unique<clsRowSet>(&archive, clsRowSet::kQuery);
        EXPECT_EQ(result->ApplyTableInfo(Table("", "C,A", "LT")), 1);
        result->SetSourceTable(table);
        // One entry per result column, in display order: result column 0 reads table column 2 (C),
        // and result column 1 reads table column 0 (A).
        result->GetColumnMap().AddValue(2);
        result->GetColumnMap().AddValue(0);
        // AddReference answers with the new row's index, so result row r stands for table row r;
        // the tests below count on that.
        for (int r = 0; r < 2; ++r) EXPECT_EQ(result->AddReference(table->GetRow(r)), r);
    }

    // Goes through the table on each call, so it may only be used while the table and that row
    // exist.
    clsRowData* Target(int r) { return table->GetRow(r)->GetRowData(); }

    clsArchivio archive;
    clsRowSet* table = nullptr;
    // Declared after archive and so destroyed before it: the result goes while the archive it was
    // built on is still there.
    std::unique_ptr<clsRowSet> result;
};

class ReferenceFixture : public ::testing::Test, protected World {};

} // namespace

TEST_F(ReferenceFixture, TranslatesSingleColumnOperations)
{
    clsRow* ref = result->GetRow(0);
    EXPECT_EQ(S(ref->GetText(0, 0)), "10");
    EXPECT_EQ(S(ref->GetText(1, 0)), "a0");
    // The table has a column 2 but the map has only two entries, so the reference answers as for a
    // missing field and does not fall through to the table's own column 2.
    EXPECT_TRUE(ref->GetText(2, 0).IsEmpty());
    EXPECT_EQ(ref->GetField(2), nullptr);

    // Cleared first, so that the modified state seen below can only come from the SetInt made
    // through the reference.
    Target(0)->ClearModified();
    ref->SetInt(0, 5, 0);
    EXPECT_EQ(Target(0)->GetInt(2, 0), 5);
    EXPECT_TRUE(Target(0)->IsModified());
    EXPECT_TRUE(ref->IsModified());
    // Column 7 has no map entry; the write has to return quietly, without raising.
    ref->SetText(7, "nothing", 0);

    // Reads through the cursor use the same translation.
    EXPECT_EQ(S(result->GetTextFieldByColumn(1, 1, -1)), "a1");
    EXPECT_EQ(result->GetColWidth(0), 80);
    EXPECT_EQ(result->GetColWidth(5), 80);
}

TEST_F(ReferenceFixture, PassesOtherOperationsUntranslated)
{
    clsRow* ref = result->GetRow(0);
    Target(0)->SetText(1, "Rossi Mario", 0);
    // Column 1 means the target's own column 1 (B) here, whereas GetText(1, 0) on the same
    // reference would read A.
    EXPECT_EQ(ref->GetTextSignature(1), Target(0)->GetTextSignature(1));
    // The target's fields go from (a0, Rossi Mario, 10) to (Rossi Mario, a0, 10) by the swap, back
    // again by the move, and to (Rossi Mario, 10) once field 0 is deleted.
    EXPECT_TRUE(ref->SwapFields(0, 1));
    EXPECT_EQ(S(Target(0)->GetText(0, 0)), "Rossi Mario");
    EXPECT_TRUE(ref->MoveField(0, 1));
    EXPECT_EQ(S(Target(0)->GetText(1, 0)), "Rossi Mario");
    EXPECT_TRUE(ref->DeleteField(0));
    EXPECT_EQ(ref->GetFieldCount(), 2);
    // The column count is the target table's, whatever the result shows.
    EXPECT_EQ(ref->GetColumnCount(), 3);
    EXPECT_EQ(result->GetFieldCount(), 2);

    EXPECT_EQ(ref->GetRowSet(), result.get());
    EXPECT_EQ(ref->GetDataRowSet(), table);
    EXPECT_EQ(ref->GetRowData(), Target(0));

    EXPECT_FALSE(ref->IsDeleted());
    ref->SetDeleted();
    EXPECT_TRUE(Target(0)->IsDeleted());
    Target(0)->Undelete();
    EXPECT_FALSE(ref->IsDeleted());
    ref->SetRowHeight(9);
    EXPECT_EQ(Target(0)->GetRowHeight(), 9);
}

TEST_F(ReferenceFixture, TakesTheTargetIdAndDrawsNone)
{
    // Reading the counter draws an id itself. If the next reading is exactly one higher, the
    // AddReference in between drew none.
    const uint32_t before = archive.NewObjectId();
    const int index = result->AddReference(table->GetRow(1));
    EXPECT_EQ(result->GetRow(index)->ObjectId, Target(1)->ObjectId);
    EXPECT_EQ(archive.NewObjectId(), before + 1); // ids of stored rows stay short

    EXPECT_EQ(result->AddReference(nullptr), -1);
    const uint32_t now = archive.NewObjectId();
    EXPECT_THROW(clsRowReference(result.get(), nullptr), std::runtime_error);
    EXPECT_EQ(archive.NewObjectId(), now + 1); // a refused row draws no id
}

TEST(clsRowReference, ReadsAsNoRowOnceTheTargetIsGone)
{
    // The lambdas capture nothing, so they convert to plain function pointers; the archive and the
    // table are passed in for that reason.
    struct Case {
        const char* how;
        void (*destroy)(clsArchivio&, clsRowSet*);
    };
    const Case cases[] = {
        {"RemoveRow", [](clsArchivio&, clsRowSet* t) { t->RemoveRow(0); }},
        {"ClearRows", [](clsArchivio&, clsRowSet* t) { t->ClearRows(); }},
        {"Clear", [](clsArchivio&, clsRowSet* t) { t->Clear(); }},
        {"table deleted", [](clsArchivio&, clsRowSet* t) { delete t; }},
        {"archive cleared", [](clsArchivio& a, clsRowSet*) { a.Clear(); }},
    };
    for (const Case& c : cases) {
        // Destruction cannot be undone, so each case builds its own world. After destroy the
        // checks use only the result and ref, since w.table may point to a deleted object.
        World w;
        clsRowSet* result = w.result.get();
        // Fetched before the destruction because GetRow(0) answers null afterwards. The reference
        // object itself belongs to the result and outlives its target.
        clsRowReference* ref = dynamic_cast<clsRowReference*>(result->GetRow(0));
        ASSERT_NE(ref, nullptr);
        c.destroy(w.archive, w.table);

        EXPECT_EQ(ref->GetTarget(), nullptr) << c.how;
        EXPECT_EQ(ref->GetRowData(), nullptr) << c.how;
        EXPECT_EQ(ref->GetField(0), nullptr) << c.how;
        EXPECT_TRUE(ref->GetText(1, 0).IsEmpty()) << c.how;
        EXPECT_TRUE(ref->IsDeleted()) << c.how;
        EXPECT_EQ(ref->GetFieldCount(), 0) << c.how;
        EXPECT_EQ(ref->GetColumnCount(), 0) << c.how;
        ref->SetText(0, "x", 0);
        ref->SetDeleted();
        // Starts non-empty to show that a refused export still empties the line it was given.
        clsString line = "stale";
        EXPECT_FALSE(ref->ExportLine(line, false, 0, "\n", TextBreaks::AsSeparator)) << c.how;
        EXPECT_TRUE(line.IsEmpty());

        // The cursor sees no row there and moves past it.
        EXPECT_EQ(result->GetRow(0), nullptr) << c.how;
        EXPECT_TRUE(result->GetTextFieldByColumn(1, 0, 0).IsEmpty()) << c.how;
        EXPECT_EQ(result->SetTextFieldByColumn(1, "x", 0, 0), -1) << c.how;
        EXPECT_TRUE(result->GetDeleted(0)) << c.how;
        result->SetCurrentRow(-1);
        // With RemoveRow only row 0 loses its target and Next may stop at row 1; where no row is
        // left it may answer negative. What counts is that it never stops on a row that GetRow
        // denies.
        const int first = result->Next();
        if (first >= 0) { EXPECT_NE(result->GetRow(first), nullptr); }
    }
}

TEST_F(ReferenceFixture, AViewWhoseTableIsDeletedHasNoTable)
{
    // Deleting the table cuts it off on both sides: the view drops its source, and the archive no
    // longer finds the name. The view stays usable and answers with its no-table values.
    delete table;
    table = nullptr;
    EXPECT_EQ(result->GetSourceTable(), nullptr);
    EXPECT_EQ(result->NewRow(), nullptr);
    EXPECT_EQ(result->NewDataRow(false), -1);
    EXPECT_EQ(result->GetKeyColumn(), -1);
    EXPECT_EQ(result->GetColWidth(0), 80);
    EXPECT_FALSE(result->AddRowFromBuffer("\x01\x00\x00\x00", 4));
    EXPECT_EQ(result->First(), -2);
    EXPECT_EQ(archive.FindRowSet("T"), nullptr);
}

TEST_F(ReferenceFixture, ViewsCannotShowThemselves)
{
    clsRowSet second(&archive, clsRowSet::kQuery);
    second.SetSourceTable(result.get());
    ASSERT_EQ(second.GetSourceTable(), result.get());
    // second already shows result, so accepting this would close a loop. The setter leaves the
    // previous source in place, and does the same when a view is given itself.
    result->SetSourceTable(&second);
    EXPECT_EQ(result->GetSourceTable(), table);
    result->SetSourceTable(result.get());
    EXPECT_EQ(result->GetSourceTable(), table);
    // New rows go through both views down to the table.
    EXPECT_EQ(second.NewDataRow(false), 0);
    // Two rows from the fixture and the one just made through second.
    EXPECT_EQ(table->GetRowCount(), 3);
    result->SetSourceTable(nullptr);
    EXPECT_EQ(result->GetSourceTable(), nullptr);
}

TEST_F(ReferenceFixture, ClearForgetsTheTarget)
{
    clsRowReference* ref = dynamic_cast<clsRowReference*>(result->GetRow(1));
    ASSERT_NE(ref, nullptr);
    // Taken before Clear, to show that only the link is dropped: the row keeps its text and its
    // place in the table.
    clsRowData* target = Target(1);
    ref->Clear();
    EXPECT_EQ(ref->GetTarget(), nullptr);
    EXPECT_EQ(S(target->GetText(0, 0)), "a1");
    EXPECT_EQ(table->GetRowCount(), 2);
}

// References are made by the thousand and dropped one at a time, by whole cursors or by their
// targets, in any order: the survivors still read their own rows.
TEST_F(ReferenceFixture, ManyReferencesOutliveTheirNeighbours)
{
    constexpr int kRows = 5000;
    for (int r = 2; r < kRows; ++r) table->CreateRow()->SetInt(2, 10 + r, 0);
    auto other = std::make_unique<clsRowSet>(&archive, clsRowSet::kQuery);
    other->SetSourceTable(table);
    // Interleaved, so the two cursors' references lie side by side.
    for (int r = 2; r < kRows; ++r) {
        // The result already holds rows 0 and 1 from the fixture while other starts empty, so
        // other's indices trail by two.
        ASSERT_EQ(result->AddReference(table->GetRow(r)), r);
        ASSERT_EQ(other->AddReference(table->GetRow(r)), r - 2);
    }
    // Stepping by the original indices works because a removed row leaves its index vacant instead
    // of moving later rows up.
    for (int r = 0; r < kRows; r += 3) result->RemoveRow(r);
    other.reset();
    // 4997 leaves remainder 2 when divided by 3, so the loop above did not remove it from the
    // result; it reads as null only because its target is gone.
    table->RemoveRow(kRows - 3);
    for (int r = 0; r < kRows; ++r) {
        clsRow* row = result->GetRow(r);
        if (r % 3 == 0 || r == kRows - 3) {
            EXPECT_EQ(row, nullptr) << r;
            continue;
        }
        ASSERT_NE(row, nullptr) << r;
        EXPECT_EQ(row->GetInt(0, 0), 10 + r) << r;
    }
    // Rows added after the removals take fresh references that read their own targets too.
    for (int r = 1; r < 100; r += 3) EXPECT_GE(result->AddReference(table->GetRow(r)), kRows);
    // The loop's last value is 97 (1 + 32 * 3), and table row 97 holds 10 + 97 in column C, which
    // the result shows as column 0.
    EXPECT_EQ(result->GetRow(result->GetRowCount() - 1)->GetInt(0, 0), 10 + 97);
    result->ClearRows();
    EXPECT_EQ(result->GetRowCount(), 0);
}
