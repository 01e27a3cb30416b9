// Row sets: navigation over empty slots, typed access, row creation with the auto-increment
// key, deletion, ordering, merging, filtering by formula and the archive's modified flag.
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowReference.h"
#include "clsRowSet.h"
#include "clsUser.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ortanis;
using quilbase::clsString;

namespace {

std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

// An autoInc of -1 means no key column. autoValue is the last key given out, not the next one, so
// 7 makes the first new row 8. A user table differs in deletion: its rows are removed, while those
// of other tables are only marked.
clsTableInfo Table(const char* name, const char* fields, const char* types, int autoInc = -1, int autoValue = 0,
                   bool userTable = false)
{
    return clsTableInfo(nullptr, name, fields, types, nullptr, nullptr, clsString(), 0, nullptr, 1, autoInc, autoValue,
                        userTable ? 1 : 0, nullptr, clsString(), 0);
}

// GoogleTest builds a new fixture for each test, so each one starts with its own empty archive and
// may reuse table names such as "T".
class RowSetFixture : public ::testing::Test {
protected:
    clsRowSet* Make(const clsTableInfo& info)
    {
        // EXPECT is used because the ASSERT macros return without a value and can't stand in a
        // function that returns a pointer.
        EXPECT_TRUE(archive.CreateTable(info));
        return archive.FindRowSet(info.Name);
    }
    // A table T(Nome, idUnita) with the given rows.
    clsRowSet* People(std::initializer_list<std::pair<const char*, int>> rows)
    {
        // The name is fixed, since formulas in the tests refer to the fields as "T.Nome" and
        // "T.idUnita".
        clsRowSet* t = Make(Table("T", "Nome,idUnita", "TL"));
        for (const auto& [name, unit] : rows) {
            clsRowData* row = t->CreateRow();
            row->SetText(0, name, 0);
            row->SetInt(1, unit, 0);
        }
        return t;
    }
    static std::string Column(clsRowSet* t, int column)
    {
        std::string s;
        for (int r = 0; r < t->GetRowCount(); ++r) {
            if (!s.empty()) s += ",";
            // A removed row leaves a null slot, shown as "-", so the result reveals holes as well
            // as values. The element index -1 asks for the column's default element.
            s += t->GetRow(r) ? S(t->GetTextFieldByColumn(column, r, -1)) : "-";
        }
        return s;
    }

    clsArchivio archive;
};

} // namespace

TEST_F(RowSetFixture, NavigatesOverEmptySlots)
{
    clsRowSet* t = People({{"a", 1}, {"b", 2}, {"c", 3}});
    // Removing a middle row empties its slot and moves nothing: row "c" stays at index 2 and the
    // count stays 3. Indexes held elsewhere remain valid until the set is compacted, sorted or
    // filtered.
    EXPECT_TRUE(t->RemoveRow(1));
    ASSERT_EQ(t->GetRowCount(), 3);

    EXPECT_EQ(t->First(), 0);
    EXPECT_EQ(t->Next(), 2);
    // Two positions lie outside the rows: -2 after the last and -1 before the first. Moving on
    // from -2 stays there, and moving back from it lands on the last filled slot, so a loop can
    // run past the end and still turn round.
    EXPECT_EQ(t->Next(), -2);
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->Next(), -2);
    EXPECT_EQ(t->Previous(), 2);
    EXPECT_EQ(t->Previous(), 0);
    EXPECT_EQ(t->Previous(), -1);
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(t->Next(), 0);
    EXPECT_EQ(t->Last(), 2);

    // Removing the last row trims the empty slots before it.
    EXPECT_TRUE(t->RemoveRow(2));
    // Slot 1 was already empty, so removing row 2 takes both off the end and the count drops from
    // 3 to 1.
    EXPECT_EQ(t->GetRowCount(), 1);
    // Removing a row that doesn't exist still reports success.
    EXPECT_TRUE(t->RemoveRow(9));

    struct Case {
        int start, request, expected;
    };
    clsRowSet* three = Make(Table("Three", "x", "L"));
    for (int i = 0; i < 3; ++i) three->CreateRow();
    // A request past the end, such as 7, becomes -2 and one below the special values, such as -5,
    // becomes -1. The value -3 means the current row, so from row 1 it answers 1. Requests for -2
    // and -1 are taken as they are.
    for (const Case& c : {Case{1, 7, -2}, Case{1, -5, -1}, Case{1, -3, 1}, Case{1, 2, 2}, Case{0, -2, -2}, Case{2, -1, -1}}) {
        three->SetCurrentRow(c.start);
        EXPECT_EQ(three->SetCurrentRow(c.request), c.expected) << c.request;
        EXPECT_EQ(three->GetCurrentRow(), c.expected);
    }

    clsRowSet* empty = Make(Table("E", "x", "L"));
    // With no rows, forward moves end at -2 and Last at -1, and the set is at its beginning and
    // its end at once. Loops must therefore test the end they are heading for.
    EXPECT_EQ(empty->Next(), -2);
    EXPECT_EQ(empty->First(), -2);
    EXPECT_EQ(empty->Last(), -1);
    EXPECT_TRUE(empty->Bof());
    EXPECT_TRUE(empty->Eof());
}

TEST_F(RowSetFixture, TypedAccessResolvesRowsNamesAndElements)
{
    // The lower-case letter makes "Arr" an array column; the element index matters there, while
    // the plain columns are used with 0 or -1.
    clsRowSet* t = Make(Table("T", "Nome,N,Arr,Quando", "TLlD"));
    t->CreateRow();
    t->CreateRow();
    EXPECT_EQ(t->GetCurrentRow(), 1);
    // Names are matched without regard to case. Row -3 is the current row, here 1 because
    // CreateRow selects what it creates, and a setter returns 0 on success.
    EXPECT_EQ(t->SetTextFieldByName("nome", "Rossi", -3, -1), 0);
    EXPECT_EQ(S(t->GetTextFieldByColumn(0, 1, -1)), "Rossi");
    EXPECT_EQ(t->SetIntFieldByName("N", 12, 0, 0), 0);
    EXPECT_EQ(t->GetIntFieldByName("N", 0, -1), 12);
    EXPECT_TRUE(t->GetBoolFieldByColumn(1, 0, 0));
    EXPECT_EQ(t->GetDoubleFieldByName("N", 0, 0), 12.0);
    EXPECT_EQ(t->GetU64FieldByName("N", 0, 0), 12u);
    EXPECT_EQ(S(t->GetCurrFieldByName("N", 0, 0).ToString()), "12.00");
    // An integer column drops the fraction instead of rounding: 3.7 reads back as 3.
    EXPECT_EQ(t->SetDoubleFieldByColumn(1, 3.7, 0, 0), 0);
    EXPECT_EQ(t->GetIntFieldByColumn(1, 0, 0), 3);
    EXPECT_EQ(t->SetU64FieldByColumn(1, 5, 0, 0), 0);
    EXPECT_EQ(t->SetCurrFieldByColumn(1, quilbase::clsCurrency(8.0, 2), 0, 0), 0);
    EXPECT_EQ(t->GetIntFieldByColumn(1, 0, 0), 8);
    EXPECT_EQ(t->SetDateFieldByColumn(3, quilbase::clsDateTime(2024, 1, 2), 0, 0), 0);
    EXPECT_EQ(t->GetDateFieldByName("quando", 0, 0).Day(), 2);

    // A negative element index is the column's default element.
    t->GetElementIndexes().PutValue(2, 3);
    // The default element of column 2 was just set to 3, so this write with -1 lands in element 3.
    // It reads back as 9 through 3 or -1, while element 0 still gives 0.
    EXPECT_EQ(t->SetIntFieldByColumn(2, 9, 0, -1), 0);
    EXPECT_EQ(t->GetRow(0)->GetInt(2, 3), 9);
    EXPECT_EQ(t->GetIntFieldByColumn(2, 0, -1), 9);
    EXPECT_EQ(t->GetIntFieldByColumn(2, 0, 0), 0);
    // A column with no default element of its own resolves -1 to element 0.
    EXPECT_EQ(t->ElementIndex(1, -1), 0);

    // No row, no column, no name.
    EXPECT_TRUE(t->GetTextFieldByName("nope", 0, -1).IsEmpty());
    // Unlike -3, row -1 is the position before the first row. It names no row, so the getter gives
    // the type's zero value.
    EXPECT_EQ(t->GetIntFieldByColumn(1, -1, 0), 0);
    EXPECT_EQ(t->GetIntFieldByColumn(1, 2, 0), 0);
    // A missing row makes a setter return -1. An unknown name on an existing row returns 0, so the
    // return value alone doesn't prove that something was stored.
    EXPECT_EQ(t->SetIntFieldByColumn(1, 1, 5, 0), -1);
    EXPECT_EQ(t->SetIntFieldByName("nope", 1, 0, 0), 0); // the row took the call and set nothing
    EXPECT_EQ(S(t->GetCurrFieldByColumn(1, 7, 0).ToString()), "0.00");
    EXPECT_EQ(t->GetDateFieldByColumn(1, 7, 0).ToInt64(), 0);
    EXPECT_FALSE(t->GetBoolFieldByColumn(1, 7, 0));

    // "dummyrowid" is not among the table's fields, yet it has the integer type; other lookups
    // that match no column fall back to 'T'.
    EXPECT_EQ(t->GetFieldTypeByName("dummyrowid"), 'L');
    EXPECT_EQ(t->GetFieldTypeByName("Nome"), 'T');
    EXPECT_EQ(t->GetFieldType(-1), 'T');
    EXPECT_EQ(t->GetFieldType(2), 'l');
    EXPECT_EQ(t->GetFieldType(4), 'T');
    EXPECT_EQ(S(t->GetFields()), "Nome,N,Arr,Quando");
    EXPECT_EQ(S(t->GetFieldTypes()), "TLlD");
    EXPECT_TRUE(t->HasField("ARR"));
    EXPECT_EQ(t->GetSourceColumnByName("N"), 1);
    EXPECT_EQ(t->GetRowIdObj(1), t->GetRow(1)->ObjectId);
    // This search is the inverse of GetRowIdObj. It answers -1 for an unknown id, while
    // GetRowIdObj answers 0 for a row that doesn't exist.
    EXPECT_EQ(t->FindRowByIdObj(t->GetRow(1)->ObjectId), 1);
    EXPECT_EQ(t->FindRowByIdObj(-7), -1);
    EXPECT_EQ(t->GetRowIdObj(9), 0);
}

TEST_F(RowSetFixture, WidthsAndHeights)
{
    const int widths[] = {120, 0};
    clsTableInfo info = Table("W", "a,b", "LL");
    info.Widths.AddValue(widths[0]);
    info.Widths.AddValue(widths[1]);
    clsRowSet* t = Make(info);
    EXPECT_EQ(t->GetColWidth(0), 120);
    // A stored width of 0 counts as not set and is reported as the default 80.
    EXPECT_EQ(t->GetColWidth(1), 80);
    EXPECT_EQ(t->SetColWidth(0, 50), 0); // nothing stored without a first row
    t->CreateRow();
    EXPECT_EQ(t->SetColWidth(0, 50), 50);
    EXPECT_EQ(t->GetColWidth(0), 50);

    t->SetRowHeight(33, 0);
    EXPECT_EQ(t->GetRowHeight(0), 33);
    EXPECT_EQ(t->GetRowHeight(4), 0);

    clsRowSet view(&archive, clsRowSet::kQuery);
    view.SetSourceTable(t);
    view.GetColumnMap().AddValue(0);
    // The view keeps no widths for mapped columns: its column 0 leads to column 0 of the table, so
    // it reads the 50 set there, and the 70 set through the view below changes the table.
    EXPECT_EQ(view.GetColWidth(0), 50);
    EXPECT_EQ(view.GetColWidth(1), 80); // outside the map
    EXPECT_EQ(view.SetColWidth(0, 70), 70);
    EXPECT_EQ(t->GetColWidth(0), 70);
}

TEST_F(RowSetFixture, NewRowsTakeTheNextKey)
{
    clsRowSet* t = Make(Table("K", "Id,Nome", "LT", 0, 7));
    const int first = t->NewDataRow(false);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(t->GetCurrentRow(), 0);
    // The counter starts at 7 and is raised before use, so the keys handed out in this test run 8,
    // 9, 10 and, through the view, 11.
    EXPECT_EQ(t->GetIntFieldByColumn(0, first, 0), 8);
    EXPECT_FALSE(t->IsTemporary(first));
    t->SetTextFieldByColumn(1, "Rossi", first, 0);

    const int copy = t->DuplicateRow(-3, true);
    EXPECT_EQ(copy, 1);
    // The copy takes over the name but not the key: copying 8 would leave two rows with the same
    // key.
    EXPECT_EQ(t->GetIntFieldByColumn(0, copy, 0), 9);
    EXPECT_EQ(S(t->GetTextFieldByColumn(1, copy, 0)), "Rossi");
    EXPECT_TRUE(t->IsTemporary(copy));
    EXPECT_EQ(t->GetTableInfo().AutoIncValue, 9);
    EXPECT_EQ(t->GetKeyColumn(), 0);

    // CopyRow writes the current counter without advancing it.
    EXPECT_EQ(t->CopyRow(0, 1), 0);
    EXPECT_EQ(t->GetIntFieldByColumn(0, 1, 0), 9);
    EXPECT_EQ(t->CopyRow(0, 5), -1);
    EXPECT_EQ(t->DuplicateRow(12, false), 2); // a new row, with nothing copied into it
    EXPECT_EQ(t->GetIntFieldByColumn(0, 2, 0), 10);

    // A view creates its rows in the table and shows them through references.
    clsRowSet view(&archive, clsRowSet::kQuery);
    view.ApplyTableInfo(Table("", "Id,Nome", "LT"));
    view.SetSourceTable(t);
    const int shown = view.NewDataRow(false);
    // The index returned belongs to the view. The same row is the fourth of the table, but the
    // first one the view shows.
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(t->GetRowCount(), 4);
    EXPECT_EQ(view.GetIntFieldByColumn(0, shown, 0), 11);
    EXPECT_NE(dynamic_cast<clsRowReference*>(view.GetRow(shown)), nullptr);
    EXPECT_EQ(view.GetKeyColumn(), 0);

    // Without an L key column nothing is assigned.
    clsRowSet* plain = Make(Table("P", "Id,Nome", "TT", 0, 7));
    plain->NewDataRow(false);
    EXPECT_TRUE(plain->GetTextFieldByColumn(0, 0, 0).IsEmpty());
    EXPECT_EQ(plain->GetTableInfo().AutoIncValue, 7);

    // The lowest counter accepted is -1; with that value the next key would be 0.
    EXPECT_FALSE(t->SetAutoIncValue(-2));
    EXPECT_TRUE(t->SetAutoIncValue(-1));
    EXPECT_FALSE(t->SetAutoIncIndex(2));
    // The two parts are handled separately: column 5 doesn't exist and the call reports failure,
    // but the counter 3 is stored all the same, as the next line checks.
    EXPECT_FALSE(t->SetAutoIncrement(5, 3));
    EXPECT_EQ(t->GetTableInfo().AutoIncValue, 3);
    EXPECT_TRUE(t->SetAutoIncrement(0, 100));
    EXPECT_EQ(t->NewAutoincValue(), 101);
}

TEST_F(RowSetFixture, NewRowsTakeTheMasterKey)
{
    clsRowSet* master = Make(Table("M", "idM", "L"));
    master->CreateRow()->SetInt(0, 42, 0);
    clsRowSet* detail = Make(Table("D", "x,idRef", "LL"));
    // A master source names the master's handle, the master's field and the field of this table
    // that receives its value. The receiving name is matched without regard to case, so "IDREF"
    // fills "idRef".
    detail->GetMasterSources().Add(new clsMaster(master->GetHandle(), "idM", "IDREF"));
    // This handle is made up; the source must neither stop the row from being created nor
    // overwrite the 42 taken through the first one.
    detail->GetMasterSources().Add(new clsMaster(99, "idM", "idRef"));
    const int row = detail->NewDataRow(false);
    EXPECT_EQ(detail->GetIntFieldByColumn(1, row, 0), 42);
}

TEST_F(RowSetFixture, DeletingRows)
{
    clsRowSet* t = People({{"a", 1}, {"b", 2}, {"c", 3}});
    // In an ordinary table deletion only marks the row: it keeps its slot, its values and its
    // place in the count. A row that doesn't exist reads as deleted but can't be deleted.
    EXPECT_TRUE(t->DeleteRow(1));
    EXPECT_EQ(t->GetRowCount(), 3);
    EXPECT_TRUE(t->GetDeleted(1));
    EXPECT_FALSE(t->GetDeleted(0));
    EXPECT_TRUE(t->GetDeleted(7));
    EXPECT_FALSE(t->DeleteRow(7));

    clsRowSet* user = Make(Table("U", "a", "L", -1, 0, true));
    user->CreateRow();
    user->CreateRow();
    // In a user table the row object itself goes and leaves an empty slot. Deleting a missing row
    // reports success here, unlike above.
    EXPECT_TRUE(user->DeleteRow(0));
    EXPECT_EQ(user->GetRow(0), nullptr);
    EXPECT_EQ(user->GetRowCount(), 2);
    EXPECT_TRUE(user->DeleteRow(9));

    quilbase::clsCInts list;
    list.AddValue(0);
    list.AddValue(2);
    EXPECT_TRUE(t->DeleteRows(list));
    EXPECT_TRUE(t->GetDeleted(2));

    t->RemoveRow(0);
    // Compacting closes only the empty slot. Rows "b" and "c" are marked as deleted but still
    // occupy theirs, so they stay, in order.
    t->CompactRows();
    EXPECT_EQ(t->GetRowCount(), 2);
    EXPECT_EQ(Column(t, 0), "b,c");

    // ClearAll through a view empties the table and the view.
    clsRowSet view(&archive, clsRowSet::kQuery);
    view.SetSourceTable(t);
    view.AddReference(t->GetRow(1));
    view.ClearAll();
    EXPECT_EQ(view.GetRowCount(), 0);
    EXPECT_EQ(t->GetRowCount(), 0);
    EXPECT_EQ(t->GetTableInfo().RowCount, 0);
}

TEST_F(RowSetFixture, SortsByKeysWithDirections)
{
    clsRowSet* t = People({{"b", 2}, {"a", 5}, {"b", 1}, {"c", 0}, {"a", 3}});
    t->RemoveRow(3);
    t->SetCurrentRow(4);
    EXPECT_TRUE(t->Sort("Nome desc,idUnita"));
    // Sorting also drops the slot emptied above: five slots become four, with no "-" among them.
    // It returns to row 0 as well, whatever row was current.
    EXPECT_EQ(Column(t, 0), "b,b,a,a");
    EXPECT_EQ(Column(t, 1), "1,2,3,5");
    EXPECT_EQ(t->GetCurrentRow(), 0);
    // Sort keys are column numbers counted from 1, with a minus sign for descending order. "Nome
    // desc,idUnita" therefore gives -1 and 2; counted from 0, the first column could not carry a
    // sign.
    EXPECT_EQ(t->GetSortKeys().ValueAt(0), -1);
    EXPECT_EQ(t->GetSortKeys().ValueAt(1), 2);

    // Spaces around the key and the case of the direction word make no difference.
    EXPECT_TRUE(t->Sort(" idUnita DESC "));
    EXPECT_EQ(Column(t, 1), "5,3,2,1");

    // One unknown field rejects the whole list before anything moves; the valid "Nome" is not
    // applied by itself.
    EXPECT_FALSE(t->Sort("Nome,Cognome"));
    EXPECT_EQ(Column(t, 1), "5,3,2,1"); // the order stays

    t->SetCurrentRow(3);
    // An empty key list is accepted, and it still resets the current row.
    EXPECT_TRUE(t->Sort(""));
    EXPECT_EQ(t->GetCurrentRow(), 0);
}

TEST_F(RowSetFixture, DistinctRowsMergesDuplicates)
{
    clsRowSet* t = Make(Table("T", "K,M", "TT"));
    for (const auto& [k, m] : std::vector<std::pair<const char*, const char*>>{{"b", "z"}, {"a", "y"}, {"a", "x"}}) {
        clsRowData* row = t->CreateRow();
        row->SetText(0, k, 0);
        row->SetText(1, m, 0);
    }
    // The rows are ordered first so that equal keys become neighbours, then each group's M texts
    // are joined into its first row and the others are marked deleted. The result 3 includes the
    // marked row: it is not the number of groups, which is 2.
    EXPECT_EQ(t->DistinctRows("K", "M", ";", true, nullptr), 3);
    EXPECT_EQ(Column(t, 0), "a,a,b");
    // The rows were entered as "y" then "x", so the joined text shows that the merged column is
    // ordered too.
    EXPECT_EQ(S(t->GetTextFieldByColumn(1, 0, 0)), "x;y");
    EXPECT_FALSE(t->GetDeleted(0));
    EXPECT_TRUE(t->GetDeleted(1));
    EXPECT_EQ(S(t->GetTextFieldByColumn(1, 2, 0)), "z");
    EXPECT_FALSE(t->GetDeleted(2));

    // With "*" nothing is reordered and only neighbours equal on every field merge.
    clsRowSet* s = Make(Table("S", "K,M", "TT"));
    for (const char* k : {"a", "b", "b", "a"}) {
        clsRowData* row = s->CreateRow();
        row->SetText(0, k, 0);
        row->SetText(1, "m", 0);
    }
    EXPECT_EQ(s->DistinctRows("*", "M", "+", true, nullptr), 4);
    EXPECT_EQ(Column(s, 0), "a,b,b,a");
    // The two "b" rows are neighbours and merge. The two "a" rows are just as equal, but they are
    // separated and both stay.
    EXPECT_EQ(S(s->GetTextFieldByColumn(1, 1, 0)), "m+m");
    EXPECT_TRUE(s->GetDeleted(2));
    EXPECT_FALSE(s->GetDeleted(3));

    // Only listed rows take part.
    clsRowSet* l = Make(Table("L", "K,M", "TT"));
    for (const char* m : {"1", "2", "3"}) {
        clsRowData* row = l->CreateRow();
        row->SetText(0, "k", 0);
        row->SetText(1, m, 0);
    }
    quilbase::clsCInts rows;
    rows.AddValue(0);
    rows.AddValue(2);
    // Row 1 isn't listed, so its "2" is skipped and it isn't deleted; rows 0 and 2 merge across
    // it. The result is again the size of the whole set, not of the list.
    EXPECT_EQ(l->MergeColumn("M", ",", false, &rows), 3);
    EXPECT_EQ(S(l->GetTextFieldByColumn(1, 0, 0)), "1,3");
    EXPECT_FALSE(l->GetDeleted(1));
    EXPECT_TRUE(l->GetDeleted(2));
}

TEST_F(RowSetFixture, FiltersAndCountsByFormula)
{
    clsRowSet* t = People({{"a", 1}, {"b", 5}, {"c", 2}, {"d", 7}, {"e", 3}});
    EXPECT_EQ(t->CountRowsWhere("T.idUnita>3", false), 2);
    // With the second argument true, counting stops at the first match: all five rows satisfy the
    // formula, yet the result is 1.
    EXPECT_EQ(t->CountRowsWhere("T.idUnita>0", true), 1);
    // A formula that can't be evaluated counts as no match and leaves the rows alone.
    EXPECT_EQ(t->CountRowsWhere("nonsense(", false), 0);
    EXPECT_EQ(t->GetRowCount(), 5);

    // A view filters its references only.
    clsRowSet view(&archive, clsRowSet::kQuery);
    view.ApplyTableInfo(Table("V", "Nome,idUnita", "TL"));
    view.SetSourceTable(t);
    for (int r = 0; r < 5; ++r) view.AddReference(t->GetRow(r));
    // Fields are published under the view's own name, so the formula says "V.Nome". Only the
    // view's references are dropped; the table still has its five rows.
    EXPECT_EQ(view.FilterRows("V.Nome='c'"), 1);
    EXPECT_EQ(S(view.GetTextFieldByColumn(0, 0, 0)), "c");
    EXPECT_EQ(t->GetRowCount(), 5);

    // On a table the filter removes the rows themselves and closes the gaps, so "b" and "d" end up
    // in slots 0 and 1.
    EXPECT_EQ(t->FilterRows("T.idUnita>3"), 2);
    EXPECT_EQ(Column(t, 0), "b,d");
    // The last row evaluated stays published under the table's name.
    clsOperando value;
    ASSERT_TRUE(archive.GetCurrentUser()->GetVariable("T.Nome", value));
    EXPECT_EQ(S(value.ToString()), "e");

    // A formula that fails to evaluate selects no row.
    EXPECT_EQ(t->FilterRows("1/"), 0);

    // Without a current user nothing can be evaluated.
    archive.RemoveUser(-2);
    clsRowSet orphan(&archive, clsRowSet::kTable);
    orphan.ApplyTableInfo(Table("O", "x", "L"));
    orphan.CreateRow();
    // The formula "1" holds for any row, so the 0 can come only from the missing evaluator.
    EXPECT_EQ(orphan.CountRowsWhere("1", false), 0);
}

TEST_F(RowSetFixture, AddRowVariablesPublishesTheRow)
{
    // The second column is a formula. It counts in the result of AddRowVariables, 3, but no
    // variable is published for it.
    clsRowSet* t = Make(Table("T", "Nome,F,Arr", "T=l"));
    clsRowData* row = t->CreateRow();
    row->SetText(0, "Rossi", 0);
    row->SetInt(2, 4, 1);
    t->GetElementIndexes().PutValue(2, 1);
    clsUser* user = archive.GetCurrentUser();

    struct Case {
        const char* prefix;
        const char* name;
        bool present;
        const char* value;
    };
    // A plain prefix is joined to the field name with a dot. An empty prefix gives the bare name,
    // and one that starts with a dot is used as it stands, so ".Q" gives ".QNome". The array
    // column publishes its default element, 1, hence the 4.
    const Case cases[] = {
        {"P", "P.Nome", true, "Rossi"}, {"P", "P.$ROW_INDEX", true, "0"}, {"P", "P.Arr", true, "4"},
        {"P", "P.F", false, ""},        {"", "Nome", true, "Rossi"},      {".Q", ".QNome", true, "Rossi"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t->AddRowVariables(c.prefix, -3), 3);
        clsOperando value;
        EXPECT_EQ(user->GetVariable(c.name, value), c.present) << c.name;
        if (c.present) { EXPECT_EQ(S(value.ToString()), c.value) << c.name; }
    }

    // A row that does not exist publishes empty texts.
    EXPECT_EQ(t->AddRowVariables("Z", 8), 3);
    clsOperando value;
    ASSERT_TRUE(user->GetVariable("Z.Nome", value));
    EXPECT_TRUE(value.ToString().IsEmpty());
    ASSERT_TRUE(user->GetVariable("Z.$ROW_INDEX", value));
    EXPECT_EQ(S(value.ToString()), "8");
}

// Fields are published with their texts made when first read: each variable must still read
// the text its field had when the row was published, whatever happened to the row, the scope or
// the description since.
TEST_F(RowSetFixture, PublishedVariablesKeepTheTextsOfThePublication)
{
    // The first ten columns cover the stored types and the last is a formula, which is not
    // published; the loops over columns stop at 10 for that reason.
    clsRowSet* t = Make(Table("T", "Nome,N,V,Q,Sh,Fl,U,B,Ch,Cu,Fo", "TLFDISUBHC="));
    const char* const texts[][10] = {
        {"Rossi", "-12", "0.30000000000000004", "02/01/2024 10:30:00", "-7", "1.25", "18446744073709551615", "1", "x",
         "12.50"},
        {"", "2147483647", "-0.0000000000004", "", "32767", "-3.5e10", "0", "0", "", "-0.01"},
        {"Verdi", "0", "123456789.123456789", "29/02/2000", "0", "0", "42", "0", "z", "0"},
    };
    for (const auto& row : texts) {
        const int r = t->NewDataRow(false);
        for (int c = 0; c < 10; ++c) t->SetTextFieldByColumn(c, row[c], r, -1);
    }
    t->SetDoubleFieldByColumn(2, 1e300, 2, -1);
    clsUser* user = archive.GetCurrentUser();

    // What publishing the row field by field would leave: the names and the field texts.
    const auto expected = [&](const char* prefix, int row) {
        // The texts are copied when this is called, so it has to run before the row or the names
        // change if it is to stand for the moment of publication.
        std::vector<std::pair<std::string, std::string>> names{{std::string(prefix) + ".$ROW_INDEX", std::to_string(row)}};
        for (int c = 0; c < 10; ++c)
            names.emplace_back(std::string(prefix) + "." + S(t->GetFieldName(c)), S(t->GetTextFieldByColumn(c, row, -1)));
        return names;
    };
    const auto check = [&](const std::vector<std::pair<std::string, std::string>>& names, const char* when) {
        for (const auto& [name, text] : names) {
            clsOperando value;
            ASSERT_TRUE(user->GetVariable(name.c_str(), value)) << name << " " << when;
            EXPECT_EQ(S(value.ToString()), text) << name << " " << when;
        }
    };

    // The variables are published here but first read only in the check after the row has changed.
    // Texts made from the row at that later moment would show "99" where "-12" is expected.
    t->AddRowVariables("P", 0);
    const auto row0 = expected("P", 0);
    // Changed afterwards, the row leaves the variables as they were.
    t->SetTextFieldByColumn(1, "99", 0, -1);
    t->SetDoubleFieldByColumn(2, 2.5, 0, -1);
    t->SetTextFieldByColumn(3, "", 0, -1);
    check(row0, "after the row changed");
    clsOperando formula;
    EXPECT_FALSE(user->GetVariable("P.Fo", formula));

    // Listed with their values, lazily made texts read as the others do.
    clsString listed;
    // The listing has to produce the texts itself, giving "name=text" for each variable, so it
    // must not show gaps for values nobody has read before.
    ASSERT_EQ(user->Compute("FVARNAMES('P.',';')", listed), 0);
    for (const auto& [name, text] : row0) EXPECT_NE(S(listed).find(name + "=" + text), std::string::npos) << name;

    t->AddRowVariables("P", 1);
    check(expected("P", 1), "for the next row");
    // A name added to the scope moves the published ones.
    user->AddVariable("P.Aaa=1");
    user->AddVariable("A=2");
    t->AddRowVariables("P", 2);
    check(expected("P", 2), "after names were added");
    // Kept for the check after the inner scope is gone, when the row set has meanwhile published
    // another row under the same prefix.
    const auto row2 = expected("P", 2);

    // An inner scope takes the next publication; the outer one keeps its values.
    user->PushVariables();
    // The same names now exist in two scopes, and the inner ones hide the outer. Had this
    // publication reused the outer variables, row 2's texts would be lost after the pop.
    t->AddRowVariables("P", 0);
    check(expected("P", 0), "in an inner scope");
    user->PopVariables();
    check(row2, "back in the outer scope");

    // Another prefix and a renamed field give other names.
    ASSERT_TRUE(t->RenameField("V", "W"));
    t->AddRowVariables("Q", 1);
    check(expected("Q", 1), "after a rename");
    clsOperando old;
    // The new name applies to later publications only: "Q.W" exists and "Q.V" doesn't, while
    // "P.V", published before the rename, keeps its name and text.
    EXPECT_FALSE(user->GetVariable("Q.V", old));
    ASSERT_TRUE(user->GetVariable("P.V", old));
    // Entry 0 of the list is the row index, so column 2 is found at position 3.
    EXPECT_EQ(S(old.ToString()), row2[3].second);
}

TEST_F(RowSetFixture, ChangesMarkTheArchiveModified)
{
    clsRowSet* t = People({{"a", 1}, {"b", 2}});
    // The changes run in this order on one table, so each meets what the earlier ones left. The
    // buffer in the last one is a row in packed form: a length byte 1 and "x" for the name, then
    // the integer 1 in four bytes, lowest first, which makes the 6 bytes passed.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"SetText", [&] { t->SetTextFieldByColumn(0, "x", 0, 0); }},
        {"SetInt", [&] { t->SetIntFieldByColumn(1, 3, 0, 0); }},
        {"CreateRow", [&] { t->CreateRow(); }},
        {"NewDataRow", [&] { t->NewDataRow(false); }},
        {"DeleteRow", [&] { t->DeleteRow(0); }},
        {"RemoveRow", [&] { t->RemoveRow(0); }},
        {"ClearRows", [&] { t->ClearRows(); }},
        {"Sort", [&] { t->Sort("Nome"); }},
        {"CopyRow", [&] { t->CopyRow(0, 1); }},
        {"SetRowHeight", [&] { t->SetRowHeight(4, 0); }},
        {"SetAutoIncValue", [&] { t->SetAutoIncValue(3); }},
        {"SetOrderBy", [&] { t->SetOrderBy("Nome"); }},
        {"DistinctRows", [&] { t->DistinctRows("Nome", "idUnita", ";", true, nullptr); }},
        {"AddRowFromBuffer", [&] { t->AddRowFromBuffer("\x01x\x01\x00\x00\x00", 6); }},
    };
    for (const auto& [name, change] : changes) {
        // InitUsers clears the flag; the row set itself stays.
        archive.InitUsers();
        // If the flag were still set here, the change below would seem to set it even when it does
        // nothing.
        ASSERT_FALSE(archive.GetModified());
        // CopyRow needs rows 0 and 1, and ClearRows leaves none. Creating rows sets the flag too,
        // so it has to be cleared once more before the change under test.
        if (t->GetRowCount() < 2) {
            t->CreateRow();
            t->CreateRow();
            archive.InitUsers();
        }
        change();
        EXPECT_TRUE(archive.GetModified()) << name;
    }

    // Reading changes nothing.
    archive.InitUsers();
    t->GetTextFieldByColumn(0, 0, 0);
    // Moving the current row counts as reading: it must not make an untouched archive look
    // changed.
    t->First();
    t->Next();
    t->GetColWidth(0);
    EXPECT_FALSE(archive.GetModified());
}

TEST_F(RowSetFixture, AFormulaFieldLeftInARetypedColumnReadsEmpty)
{
    clsRowSet* t = Make(Table("R", "A,F", "T="));
    t->CreateRow()->SetText(0, "a", 0);
    // The description changes but the rows keep their fields: reading must not publish forever.
    ASSERT_EQ(t->ApplyTableInfo(Table("R", "A,F", "TT")), 1);
    EXPECT_EQ(S(t->GetTextFieldByColumn(1, -3, 0)), "");
    // The swap puts the leftover formula field under column 0, which was a text column all along,
    // so the reading must cope with such a field in any position.
    t->GetRow(0)->GetRowData()->SwapFields(0, 1);
    EXPECT_EQ(S(t->GetTextFieldByColumn(0, -3, 0)), "");
}

TEST_F(RowSetFixture, DuplicatingThroughAProjectedCursorCopiesTheTableRow)
{
    clsRowSet* t = Make(Table("P", "A,B,C", "TTL"));
    clsRowData* row = t->CreateRow();
    row->SetText(0, "a0", 0);
    row->SetText(1, "b0", 0);
    row->SetInt(2, 10, 0);
    clsRowSet view(&archive, clsRowSet::kQuery);
    view.SetSourceTable(t);
    // The view shows the table's columns 2 and 0 and leaves out column 1. A copy made through the
    // view's columns would lose "b0" or put values in the wrong places.
    view.GetColumnMap().AddValue(2);
    view.GetColumnMap().AddValue(0);
    view.AddReference(t->GetRow(0));
    ASSERT_GE(view.DuplicateRow(0, false), 0);
    ASSERT_EQ(t->GetRowCount(), 2);
    EXPECT_EQ(S(t->GetTextFieldByColumn(0, 1, 0)), "a0");
    EXPECT_EQ(S(t->GetTextFieldByColumn(1, 1, 0)), "b0");
    // The table has no key column, so this integer is copied like any other value and not replaced
    // by a new key.
    EXPECT_EQ(t->GetIntFieldByColumn(2, 1, 0), 10);
}

TEST_F(RowSetFixture, TheAutoIncrementCounterWrapsInsteadOfOverflowing)
{
    clsRowSet* t = Make(Table("W", "Id", "L", 0, 0));
    // The next key would be INT_MAX + 1. Signed overflow is undefined in C++, so the expected
    // INT_MIN needs an addition that is defined to wrap.
    ASSERT_TRUE(t->SetAutoIncrement(0, INT_MAX));
    ASSERT_NE(t->CreateRow(), nullptr);
    EXPECT_EQ(t->GetIntFieldByColumn(0, 0, 0), INT_MIN);
    EXPECT_EQ(t->NewAutoincValue(), INT_MIN + 1);
}

TEST_F(RowSetFixture, AnEmptyArrayFieldTakesNothingFromABuffer)
{
    Make(Table("E", "A,B", "lL"));
    // The four bytes are the integer 7, lowest byte first. The array column comes first but has no
    // elements and so takes no bytes; if it did, column B would find nothing left.
    const char data[] = {7, 0, 0, 0};
    EXPECT_TRUE(archive.AddRow(clsString("E"), data, 4));
    clsRowSet* t = archive.FindRowSet(clsString("E"));
    ASSERT_EQ(t->GetRowCount(), 1);
    EXPECT_EQ(t->GetIntFieldByColumn(1, 0, 0), 7);
}

// Values a typed getter reads back other than they are shown (a date's milliseconds, an
// infinity) are published with the texts the row shows, and arithmetic reads those texts.
TEST_F(RowSetFixture, PublishedVariablesShowWhatTheRowShows)
{
    clsRowSet* t = Make(Table("W", "D,F,L", "DFL"));
    const int r = t->NewDataRow(false);
    // The last argument is in milliseconds, 45123 for 45.123 seconds, which gives the date a part
    // finer than a second.
    t->SetDateFieldByColumn(0, quilbase::clsDateTime(2024, 1, 2, 10, 30, 45123), r, -1);
    t->SetIntFieldByColumn(2, -7, r, -1);
    clsUser* user = archive.GetCurrentUser();
    // The first product overflows to infinity, 0.1 + 0.2 is not exactly 0.3, and -1e-11 is close
    // enough to zero for its text and its stored value to differ.
    for (const double value : {1e300 * 1e10, 0.1 + 0.2, -1e-11, 123456789.123456789, 0.0}) {
        t->SetDoubleFieldByColumn(1, value, r, -1);
        t->AddRowVariables("W", r);
        for (int c = 0; c < 3; ++c) {
            clsOperando variable;
            ASSERT_TRUE(user->GetVariable("W." + t->GetFieldName(c), variable));
            EXPECT_EQ(S(variable.ToString()), S(t->GetTextFieldByColumn(c, r, -1))) << c << " " << value;
        }
        clsString sum, text;
        ASSERT_EQ(user->Compute("W.F+W.L", sum), 0);
        // Joining an empty text turns F into its text before the addition. Both sums must agree,
        // so plain arithmetic on the variable has to start from the shown digits, not from the
        // stored double.
        ASSERT_EQ(user->Compute("(W.F&'')+W.L", text), 0);
        EXPECT_EQ(S(sum), S(text)) << value;
    }
}
