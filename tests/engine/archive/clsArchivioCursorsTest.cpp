// The archive's cursor operations: handles given out and taken back, neutral answers for unknown
// handles, tables that cannot be closed as cursors, named cursors, rows whose table row is gone,
// single-value queries, record inserts, the modified flag, and malformed statements.
#include "SqlFixture.h"

#include "../../QuilBase/Mutations.h"

#include <functional>

using namespace sqltest;
using ortanis::clsUser;
using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsStrings;

// The test opens and closes cursors in a chosen order and follows the handle numbers. A new handle
// goes after the last open one, so a slot freed in the middle stays empty until the slots above it
// are closed too.
TEST_F(SqlFixture, HandlesAreSlotsOfTheOpenList)
{
    // This first cursor stays open for the rest of the test, so n is the base from which the other
    // handles are counted.
    const int n = archive.SqlQuery("select * from Persone", clsArchivio::omQuery, "");
    ASSERT_GE(n, 1); // the table holds a slot below
    EXPECT_EQ(archive.SqlQuery("select * from Persone", 2, ""), n + 1);
    EXPECT_EQ(archive.SqlQuery("", 2, ""), n + 2);
    EXPECT_TRUE(archive.SqlEof(n + 2)); // an empty text gives an empty cursor
    EXPECT_EQ(archive.SqlGetRowCount(n + 2), 0);

    // Closing n+1 while n+2 is still open leaves a gap, which is why the next query gets n+3 and
    // not n+1.
    EXPECT_EQ(archive.SqlClose(n + 1), 1);
    EXPECT_EQ(archive.SqlQuery("", 2, ""), n + 3); // a gap below others is not given out
    EXPECT_EQ(archive.SqlClose(n + 2), 1);
    // With n+2 and n+3 both closed, the old gap at n+1 is at the end of the list as well, so the
    // next query gets n+1 again.
    EXPECT_EQ(archive.SqlClose(n + 3), 1);
    EXPECT_EQ(archive.SqlQuery("", 2, ""), n + 1);
    EXPECT_EQ(archive.SqlClose(n + 3), 0); // already closed

    // The user keeps the handles it opened; a failed statement opens nothing.
    const quilbase::clsCInts& handles = archive.GetCurrentUser()->GetHandles();
    // Two handles are left, n and n+1. The ones closed above have left the user's list.
    EXPECT_EQ(handles.Count(), 2);
    EXPECT_EQ(archive.SqlQuery("select * from Ignota", 2, ""), -1);
    EXPECT_EQ(handles.Count(), 2);
    // Slots 0 to n+1 make n+2 entries, so the failed query on Ignota did not leave a slot behind.
    EXPECT_EQ(archive.GetRowSetCount(), n + 2);

    // Without a current user nothing opens.
    ASSERT_TRUE(archive.SetUserId(0));
    // Together with the SetUserId call above, this takes away the current user. The query below is
    // the one that succeeded at the top of the test, so its -1 comes from the lack of a user and
    // not from the statement. The handles reference belongs to the former user and is not read
    // after this.
    archive.RemoveUser(-2);
    EXPECT_EQ(archive.SqlQuery("select * from Persone", 2, ""), -1);
}

// Each entry of the table calls a group of operations on a handle that names no cursor and returns
// true when they all gave their neutral answer. The answers differ by operation, so callers can't
// test for a single value: counts and positions give -1, most setters 0, texts come back empty.
TEST_F(SqlFixture, UnknownHandlesGetNeutralAnswers)
{
    const int table = persone->GetHandle();
    // This handle was valid once, which makes it a different case from the numbers that were not
    // given out here.
    const int closed = archive.SqlQuery("select * from Persone", 2, "");
    archive.SqlClose(closed);
    struct Case {
        const char* operation;
        // The checks inside a case are joined by &&, so the first wrong answer ends that case and
        // the calls after it don't run. The failure message names the group and the handle, not
        // the single call.
        std::function<bool(clsArchivio&, int)> neutral;
    };
    clsCInts rows;
    // SqlDeleteRows gets a list that names row 0, so that there is something to refuse; an empty
    // list would delete nothing on a valid handle either. The lambda for "rows" holds this list by
    // reference, so it has to outlive the table of cases.
    rows.AddValue(0);
    const Case cases[] = {
        {"SqlGetQuery", [](clsArchivio& a, int h) { return a.SqlGetQuery(h).IsEmpty() && a.SqlGetQueryWhere(h).IsEmpty(); }},
        {"SqlGetRowCount", [](clsArchivio& a, int h) { return a.SqlGetRowCount(h) == -1 && a.SqlGetColCount(h) == -1; }},
        {"SqlGetFieldTypeByColumn", [](clsArchivio& a, int h) { return a.SqlGetFieldTypeByColumn(h, 0) == '\xFF'; }},
        {"SqlGetFieldName", [](clsArchivio& a, int h) { return a.SqlGetFieldName(h, 0).IsEmpty(); }},
        {"SqlGetFieldColumn", [](clsArchivio& a, int h) { return a.SqlGetFieldColumn(h, "Nome") == -1; }},
        {"SqlGetFields",
         [](clsArchivio& a, int h) {
             clsStrings names;
             clsString types;
             return a.SqlGetFields(h, names, types) == -1;
         }},
        {"navigation",
         [](clsArchivio& a, int h) {
             // Both SqlBof and SqlEof are true here, so a loop that waits for either end stops at
             // once. The moves give -1, while on a known cursor a move that finds no row gives -2.
             return a.SqlFirst(h) == -1 && a.SqlNext(h) == -1 && a.SqlLast(h) == -1 && a.SqlPrevious(h) == -1 &&
                    a.SqlBof(h) && a.SqlEof(h) && a.SqlGetCurrentRow(h) == -1 && a.SqlSetCurrentRow(h, 0) == -1;
         }},
        {"row ids", [](clsArchivio& a, int h) { return a.SqlGetRowIdObj(h, 0) == 0 && a.SqlFindRowByIdObj(h, 2) == -1; }},
        {"text getters",
         [](clsArchivio& a, int h) {
             return a.SqlGetTextFieldByName(h, "Nome", -1).IsEmpty() && a.SqlGetTextFieldByColumn(h, 1, -1).IsEmpty() &&
                    a.SqlGetTextFieldByNameRow(h, 0, "Nome", -1).IsEmpty() &&
                    a.SqlGetTextFieldByColumnRow(h, 0, 1, -1).IsEmpty();
         }},
        {"typed getters",
         [](clsArchivio& a, int h) {
             return a.SqlGetIntFieldByName(h, "Id", -1) == 0 && a.SqlGetIntFieldByColumn(h, 0, -1) == 0 &&
                    a.SqlGetIntFieldByNameRow(h, 0, "Id", -1) == 0 && a.SqlGetU64FieldByName(h, "Id", -1) == 0 &&
                    a.SqlGetU64FieldByColumn(h, 0, -1) == 0 && a.SqlGetDoubleFieldByName(h, "Valore", -1) == 0.0 &&
                    a.SqlGetDoubleFieldByColumn(h, 2, -1) == 0.0 &&
                    S(a.SqlGetCurrFieldByName(h, "Valore", -1).ToString()) == "0.00" &&
                    S(a.SqlGetCurrFieldByColumn(h, 2, -1).ToString()) == "0.00" &&
                    a.SqlGetDateFieldByName(h, "Valore", -1).ToInt64() == 0 &&
                    a.SqlGetDateFieldByColumn(h, 2, -1).ToInt64() == 0;
         }},
        {"setters",
         [](clsArchivio& a, int h) {
             // The results of these three calls are not looked at. A name changed to "x" would
             // show up in the list of names compared after the loop.
             a.SqlSetTextFieldByName(h, "Nome", "x", -1);
             a.SqlSetIntFieldByName(h, "Id", 1, -1);
             a.SqlSetIntFieldByNameRow(h, 0, "Id", 1, -1);
             return a.SqlSetTextFieldByColumnRow(h, 0, 1, "x", -1) == 0 && a.SqlSetTextFieldByColumn(h, 1, "x", -1) == 0 &&
                    a.SqlSetIntFieldByColumn(h, 0, 1, -1) == 0 && a.SqlSetU64FieldByColumn(h, 0, 1, -1) == 0 &&
                    a.SqlSetDoubleFieldByColumn(h, 2, 1, -1) == 0 &&
                    a.SqlSetCurrFieldByColumn(h, 2, clsCurrency(1.0, 2), -1) == 0 &&
                    a.SqlSetDateFieldByColumn(h, 2, clsDateTime(), -1) == 0 &&
                    a.SqlSetU64FieldByName(h, "Id", 1, -1) == 0 && a.SqlSetDoubleFieldByName(h, "Valore", 1, -1) == 0 &&
                    a.SqlSetCurrFieldByName(h, "Valore", clsCurrency(1.0, 2), -1) == 0 &&
                    a.SqlSetDateFieldByName(h, "Valore", clsDateTime(), -1) == 0;
         }},
        {"display",
         [](clsArchivio& a, int h) {
             // The height of 5 must not be kept: SqlGetRowHeight still reads 0 right after it. A
             // column width, in contrast, is answered with 80 and not with 0.
             a.SqlSetRowHeight(h, 5, 0);
             return a.SqlGetColWidth(h, 0) == 80 && a.SqlSetColWidth(h, 0, 9) == 0 && a.SqlGetRowHeight(h, 0) == 0;
         }},
        {"rows",
         [&rows](clsArchivio& a, int h) {
             return a.SqlNewDataRow(h, false) == -1 && a.SqlCopyRow(h, 0, 1) == -1 && a.SqlDuplicateRow(h, 0, false) == -1 &&
                    !a.SqlDeleteRow(h, 0) && !a.SqlDeleteRows(h, rows) && !a.SqlGetDeleted(h, 0) &&
                    a.SqlFilterRows(h, "1") == 0 && a.SqlDistinctRows(h, "Nome", "", ";", true, nullptr) == 0 &&
                    !a.SqlSort(h, "Nome") && a.SqlMergeColumn(h, "Nome", ';', true, nullptr) == 0;
         }},
        {"statements",
         [](clsArchivio& a, int h) {
             quilbase::clsPCollection<clsStrings> lists;
             // Both output arguments start empty, and lists is checked to be still empty after
             // SqlGetRecords has returned 0.
             clsStrings values;
             return a.SqlReload(h) == -1 && a.SqlGetRecords(h, "Nome", lists) == 0 && lists.Count() == 0 &&
                    a.SqlGetFieldValues(h, "Nome", values) == 0 && a.SqlClose(h) == 0;
         }},
        {"descriptions",
         [](clsArchivio& a, int h) {
             clsTableInfo info;
             return !a.SqlGetTableInfo(h, info) && !a.SqlSetTableInfo(h, info) && !a.SqlGetSourceTableInfo(h, info) &&
                    !a.SqlSetSourceTableInfo(h, info);
         }},
    };
    // The handles are two negative numbers, one past the end of the list and one already closed.
    // With 15 cases this makes 60 checks on the same archive, so a side effect of one case would
    // carry over into the next.
    for (const int handle : {-1, -3, 99, closed})
        for (const Case& c : cases) EXPECT_TRUE(c.neutral(archive, handle)) << c.operation << " " << handle;
    // Nothing reached the table.
    EXPECT_EQ(Names(persone), "Rossi,Rosi,Bianchi,Verdi,rossini");
    EXPECT_EQ(persone->GetIntFieldByColumn(0, 0, 0), 1);
    EXPECT_EQ(archive.GetRowSet(table), persone);

    // Tables by name.
    clsTableInfo info;
    EXPECT_FALSE(archive.GetTableInfo("Ignota", info));
    EXPECT_EQ(archive.GetTableId("Ignota"), 0);
    EXPECT_FALSE(archive.RenameTable("Ignota", "X"));
    EXPECT_FALSE(archive.SetAutoInc("Ignota", 0, 1));
    EXPECT_FALSE(archive.SetAutoIncValue("Ignota", 1));
    EXPECT_FALSE(archive.SetAutoIncIndex("Ignota", 0));
    EXPECT_EQ(archive.MergeColumn("Ignota", "Nome", ';', true, nullptr), 0);
    // When the statement can't run, the answer is the caller's own default, here 42.
    EXPECT_EQ(archive.QueryInt("select Id from Ignota", 42, false), 42);
    EXPECT_FALSE(archive.AddRecord("Ignota", "a", "1"));
    clsCStrings values;
    values.AddValue("1");
    EXPECT_EQ(archive.AddRecords("Ignota", "a", values), 0);
}

// The condition and the order give Rosi 20, Verdi 40 and Bianchi 100 as cursor rows 0, 1 and 2,
// which are rows 1, 3 and 2 of Persone. The checks on persone below use the table's numbers, the
// calls on h the cursor's.
TEST_F(SqlFixture, KnownHandlesPassTheCallOn)
{
    const int h = archive.SqlQuery("select Nome,Valore from Persone where Valore>15 order by Valore", 2, "");
    ASSERT_GE(h, 0);
    EXPECT_EQ(archive.SqlGetFieldTypeByColumn(h, 1), 'F');
    // Column 7 does not exist, yet on a known cursor the answer is 'T'. The '\xFF' of the test
    // above is kept for unknown handles.
    EXPECT_EQ(archive.SqlGetFieldTypeByColumn(h, 7), 'T');
    EXPECT_EQ(archive.SqlGetFieldColumn(h, "valore"), 1);
    clsStrings names;
    clsString types;
    EXPECT_EQ(archive.SqlGetFields(h, names, types), 0);
    EXPECT_EQ(S(names.Join(",")), "Nome,Valore");
    EXPECT_EQ(S(types), "TF");

    // The cursor is on row 0 as soon as it opens, so the first SqlNext moves to row 1. A loop that
    // starts with SqlNext would miss the first row.
    EXPECT_EQ(archive.SqlNext(h), 1);
    EXPECT_EQ(archive.SqlGetIntFieldByNameRow(h, 2, "Valore", -1), 100);
    EXPECT_EQ(archive.SqlGetCurrentRow(h), 1);
    // A negative row number stands for the current row: -3 reads row 1, Verdi with 40. Row 9 is
    // past the end and reads as 0. Neither call moves the cursor.
    EXPECT_EQ(archive.SqlGetIntFieldByNameRow(h, -3, "Valore", -1), 40);
    EXPECT_EQ(archive.SqlGetCurrentRow(h), 1);
    EXPECT_EQ(archive.SqlGetIntFieldByNameRow(h, 9, "Valore", -1), 0);
    EXPECT_EQ(archive.SqlGetCurrentRow(h), 1);
    // Cursor row 0 is Rosi, so the 21 lands in row 1 of Persone. Writing through a cursor changes
    // the table itself, and the cursor stays on its own row 1.
    archive.SqlSetIntFieldByNameRow(h, 0, "Valore", 21, -1);
    EXPECT_EQ(archive.SqlGetCurrentRow(h), 1);
    EXPECT_EQ(persone->GetIntFieldByColumn(2, 1, 0), 21);
    EXPECT_EQ(archive.SqlSetDoubleFieldByName(h, "Ignoto", 1.0, -1), -1);
    // Without a row number the write goes to the current row, cursor row 1, which is Verdi in
    // table row 3. The unknown field in the call above gave -1, against 0 for success.
    EXPECT_EQ(archive.SqlSetDoubleFieldByName(h, "Valore", 41.5, -1), 0);
    EXPECT_EQ(persone->GetDoubleFieldByColumn(2, 3, 0), 41.5);
    EXPECT_EQ(archive.SqlLast(h), 2);
    // Moving past the last row gives -2 and leaves the cursor with no current row, so the write by
    // column below fails with -1.
    EXPECT_EQ(archive.SqlNext(h), -2);
    EXPECT_TRUE(archive.SqlEof(h));
    EXPECT_EQ(archive.SqlSetIntFieldByColumn(h, 1, 3, -1), -1); // no current row

    quilbase::clsPCollection<clsStrings> lists;
    // All three rows are returned although the cursor stands past its end, and it is still there
    // afterwards. DummyROWID gives the id of the table row behind each one: the third record is
    // Bianchi, row 2 of Persone.
    EXPECT_EQ(archive.SqlGetRecords(h, "Nome,DummyROWID", lists), 3);
    EXPECT_EQ(S(lists.Get(0)->Value("Nome")), "Rosi");
    EXPECT_EQ(lists.Get(2)->Value("DummyROWID").ToInt64(0), persone->GetRowIdObj(2));
    EXPECT_TRUE(archive.SqlEof(h));

    // Descriptions through a cursor reach the table behind it.
    clsTableInfo info;
    ASSERT_TRUE(archive.SqlGetSourceTableInfo(h, info));
    EXPECT_EQ(S(info.Name), "Persone");
    // The cursor's own description lists just the selected fields, while the source description
    // above is that of Persone.
    ASSERT_TRUE(archive.SqlGetTableInfo(h, info));
    EXPECT_EQ(S(info.GetFieldsText()), "Nome,Valore");
    EXPECT_TRUE(archive.GetTableInfo("persone", info));
    // At this point info holds the full description of Persone, read again by the GetTableInfo
    // call above. The description of the cursor, with its two fields, would be the wrong one to
    // hand to SqlSetSourceTableInfo.
    info.Name = "Gente";
    EXPECT_TRUE(archive.SqlSetSourceTableInfo(h, info));
    EXPECT_EQ(archive.FindRowSet("Gente"), persone);
    EXPECT_TRUE(archive.RenameTable("Gente", "Persone"));
    EXPECT_EQ(archive.FindRowSet("Persone"), persone);
    Make(Table("Altra", "x", "L"));
    // The name Altra is already taken, so the rename is refused and Persone can still be found
    // under its old name.
    EXPECT_FALSE(archive.RenameTable("Persone", "Altra"));
    EXPECT_EQ(archive.FindRowSet("Persone"), persone);
    EXPECT_EQ(archive.GetTableId("Persone"), persone->ObjectId);
}

TEST_F(SqlFixture, TablesAreNotClosedAsCursors)
{
    // Tables and cursors share one list of handles, so a table's number can reach SqlClose. It
    // must answer 0 and leave the table open and registered.
    const int table = persone->GetHandle();
    ASSERT_GE(table, 0);
    EXPECT_EQ(archive.SqlClose(table), 0);
    EXPECT_EQ(archive.GetRowSet(table), persone);
    EXPECT_EQ(archive.FindRowSet("Persone"), persone);
    EXPECT_EQ(archive.SqlExecuteCount("select * from Persone"), 5);
    // A table handle reads like a cursor.
    EXPECT_EQ(archive.SqlFirst(table), 0);
    EXPECT_EQ(S(archive.SqlGetTextFieldByName(table, "Nome", -1)), "Rossi");
}

TEST_F(SqlFixture, ClosedCursorNameIsUnregistered)
{
    // The third argument registers the cursor under a name. It holds Rosi, Bianchi and Verdi, and
    // the lookup below finds it without regard to case.
    const int h = archive.SqlQuery("select Nome,Valore from Persone where Valore>15", 2, "Alti");
    ASSERT_GE(h, 0);
    clsRowSet* cursor = archive.FindRowSet("alti");
    EXPECT_EQ(cursor, archive.GetRowSet(h));
    // A named cursor serves as a table until it closes.
    EXPECT_EQ(Column("select Nome from Alti where Valore<50 order by Nome", "Nome"), "Rosi,Verdi");
    // The update goes through the cursor to the table behind it: Rosi goes from 20 to 21 in row 1
    // of Persone.
    EXPECT_EQ(Run("update Alti set Valore=Valore+1 where Nome='Rosi'"), 1);
    EXPECT_EQ(persone->GetDoubleFieldByColumn(2, 1, 0), 21.0);
    // It cannot read itself.
    EXPECT_EQ(archive.SqlGetRowCount(h), 3);
    // The cast relies on SqlQuery having made this row set as a clsSqlRowSet. The row count is
    // checked before this call, because it executes a new statement on the same cursor object.
    EXPECT_EQ(static_cast<ortanis::clsSqlRowSet*>(cursor)->Execute("select * from Alti", false), -1);

    // Closing also takes the name away, so a later statement on Alti fails like one on an unknown
    // table. The cursor pointer is not used from here on.
    EXPECT_EQ(archive.SqlClose(h), 1);
    EXPECT_EQ(archive.FindRowSet("Alti"), nullptr);
    EXPECT_EQ(Run("select * from Alti"), -1);
    // Persone and the 19 system tables.
    EXPECT_EQ(archive.GetMainUser()->GetTables().Count(), 20);
}

TEST_F(SqlFixture, RowsWhoseTableRowIsGoneReadAsNoRow)
{
    // On a user table a delete destroys the rows; a cursor opened before reads them as no row.
    clsTableInfo info = Table("Utenti", "Nome,Valore", "TL");
    // This flag selects the kind of delete under test, the one that destroys row objects while a
    // cursor still refers to them.
    info.UserTable = true;
    clsRowSet* utenti = Make(info);
    for (const char* name : {"a", "b", "c"}) Add(utenti, {name, "1"});
    const int h = archive.SqlQuery("select * from Utenti", 2, "");
    ASSERT_GE(h, 0);
    // A delete that succeeds returns 0 and not the number of rows it removed. The slot of b stays
    // as a null row, so a and c keep positions 0 and 2.
    EXPECT_EQ(Run("delete from Utenti where Nome='b'"), 0);
    EXPECT_EQ(utenti->GetRowCount(), 3);
    EXPECT_EQ(utenti->GetRow(1), nullptr);
    EXPECT_EQ(archive.SqlFirst(h), 0);
    EXPECT_EQ(archive.SqlNext(h), 2); // the gone row is skipped
    EXPECT_TRUE(archive.SqlGetTextFieldByNameRow(h, 1, "Nome", -1).IsEmpty());
    EXPECT_EQ(archive.SqlGetIntFieldByNameRow(h, 1, "Valore", -1), 0);
    // Writing to a row that is gone gives -1, whereas the same call on an unknown handle gives 0.
    EXPECT_EQ(archive.SqlSetTextFieldByColumnRow(h, 1, 0, "x", -1), -1);
    EXPECT_EQ(archive.SqlGetRowIdObj(h, 1), 0);

    // The whole table goes: every row of the cursor is no row.
    const int all = archive.SqlQuery("select * from Persone", 2, "");
    ASSERT_GE(all, 0);
    // The cursor is still open when its table is destroyed, and it has to cope with that. The
    // fixture's pointer is cleared because it would otherwise refer to a deleted object.
    delete persone;
    persone = nullptr;
    EXPECT_EQ(archive.SqlFirst(all), -2);
    EXPECT_TRUE(archive.SqlGetTextFieldByNameRow(all, 0, "Nome", -1).IsEmpty());
    EXPECT_EQ(archive.SqlGetDoubleFieldByColumn(all, 2, -1), 0.0);
    EXPECT_EQ(archive.SqlSetTextFieldByColumnRow(all, 0, 1, "x", -1), -1);
    // Reloading runs the statement again, and Persone no longer exists. The failed reload leaves
    // the cursor with 0 rows but still open, so closing it afterwards returns 1.
    EXPECT_EQ(archive.SqlReload(all), -1);
    EXPECT_EQ(archive.SqlGetRowCount(all), 0);
    EXPECT_EQ(archive.SqlClose(all), 1);
}

TEST_F(SqlFixture, ExecuteAndSingleValueQueries)
{
    // This count is compared again below to show that these calls close the cursors they use.
    const int open = archive.GetRowSetCount();
    EXPECT_TRUE(archive.SqlExecute("insert into Persone(Nome,Valore) values('Neri',60)", 0));
    EXPECT_EQ(archive.GetRowSetCount(), open);
    EXPECT_FALSE(archive.SqlExecute("insert into Ignota(Nome) values('x')", 0));
    // Four rows have Valore above 15: Rosi 20, Bianchi 100, Verdi 40 and the Neri 60 inserted
    // above.
    EXPECT_EQ(archive.SqlExecuteCount("update Persone set Soglia=0 where Valore>15"), 4);
    // A failure is -2 here, while SqlQuery reports the same unknown table with -1.
    EXPECT_EQ(archive.SqlExecuteCount("select * from Ignota"), -2);
    EXPECT_EQ(archive.SqlExecuteCount("delete from Persone where Nome='Neri'"), 0);

    // There are three outcomes: a row gives its value, 40; no matching row gives 0 and not the
    // default; a statement that fails gives the default, 7.
    EXPECT_EQ(archive.QueryInt("select Valore from Persone where Nome='Verdi'", 7, false), 40);
    EXPECT_EQ(archive.QueryInt("select Valore from Persone where Nome='Nessuno'", 7, false), 0);
    EXPECT_EQ(archive.QueryInt("select Valore from Ignota", 7, false), 7);
    EXPECT_EQ(archive.QueryDouble("select Valore from Persone where Valore<10", 1.5, false), 5.0);
    EXPECT_EQ(archive.QueryDouble("select Valore from Ignota", 1.5, false), 1.5);
    EXPECT_EQ(S(archive.QueryStr("select Nome from Persone where Valore=100", "z", false)), "Bianchi");
    EXPECT_EQ(S(archive.QueryStr("select Nome from Persone where Valore=1", "z", false)), "");
    EXPECT_EQ(S(archive.QueryStr("select", "z", false)), "z");
    // A counter: the old value comes back and the new one is stored in the table.
    clsRowSet* contatori = Make(Table("Contatori", "Nome,Valore", "TL"));
    Add(contatori, {"fatture", "17"});
    // With true as the last argument, the second one is the value to store and not just a default.
    // The call returns the old 17 and writes 18, which the QueryDouble below then returns while it
    // stores 19.
    EXPECT_EQ(archive.QueryInt("select Valore from Contatori where Nome='fatture'", 18, true), 17);
    EXPECT_EQ(contatori->GetIntFieldByColumn(1, 0, 0), 18);
    EXPECT_EQ(archive.QueryDouble("select Valore from Contatori", 19.0, true), 18.0);
    EXPECT_EQ(S(archive.QueryStr("select Nome from Contatori", "note", true)), "fatture");
    EXPECT_EQ(S(contatori->GetTextFieldByColumn(0, 0, 0)), "note");
    // The one extra entry is the table Contatori; the queries left no cursor open.
    EXPECT_EQ(archive.GetRowSetCount(), open + 1);
}

TEST_F(SqlFixture, RecordsEnterAsLiterals)
{
    clsRowSet* t = Make(Table("Voci", "Nome,Valore,Quando", "TFD"));
    clsCStrings values;
    // Seven values for three fields make two full records and one value over. The decimal comma in
    // "3,5" is read as 3.5.
    for (const char* v : {"Rossi", "3,5", "", "Bianchi", "7", "", "Verdi"}) values.AddValue(v);
    EXPECT_EQ(archive.AddRecords("Voci", "Nome,Valore,Quando", values), 1);
    EXPECT_EQ(Names(t, 0), "Rossi,Bianchi"); // the incomplete third record is left out
    EXPECT_EQ(t->GetDoubleFieldByColumn(1, 0, 0), 3.5);

    // Quotes and list punctuation in a value never reach the statement as syntax.
    values.Clear();
    // In the numeric field "1),(2" ends up as 1, its leading number, and the word NULL as 0. The
    // names are stored character for character, and the row count rises by two, from 2 to 4, so no
    // value opened a further record.
    for (const char* v : {"x'),('y", "1),(2", "", "D'Angelo", "NULL", "-2.5e1"}) values.AddValue(v);
    EXPECT_EQ(archive.AddRecords("Voci", "Nome,Valore,Quando", values), 1);
    EXPECT_EQ(Names(t, 0), "Rossi,Bianchi,x'),('y,D'Angelo");
    EXPECT_EQ(t->GetDoubleFieldByColumn(1, 2, 0), 1.0);
    EXPECT_EQ(t->GetDoubleFieldByColumn(1, 3, 0), 0.0);
    EXPECT_EQ(t->GetRowCount(), 4);

    // AddRecord takes its values as one piece of SQL text, so the caller writes the quotes
    // himself. AddRecords above takes the bare values.
    EXPECT_TRUE(archive.AddRecord("Voci", "Nome,Valore", "'Neri',2"));
    EXPECT_EQ(t->GetRowCount(), 5);
    clsStrings list;
    const int h = archive.SqlQuery("select * from Voci where Nome='Neri'", 2, "");
    // The return value is the number of values added, one for each field asked for. Neri is the
    // fifth row, so its row id is compared with that of table row 4.
    EXPECT_EQ(archive.SqlGetFieldValues(h, "Nome,=Nome,DummyROWID", list), 3);
    EXPECT_EQ(S(list.ValueAt(0)), "Neri");
    EXPECT_EQ(list.ValueAt(2).ToInt64(0), t->GetRowIdObj(4));
}

TEST_F(SqlFixture, StatementsThatChangeDataSetTheModifiedFlag)
{
    // A fresh set of users clears the flag; the table is put back in the new main user's index.
    archive.InitUsers();
    ASSERT_FALSE(archive.GetModified());
    const clsString name("Persone");
    // Statements look up tables by name through the main user's index, so without this entry the
    // queries below would not find Persone.
    archive.GetMainUser()->GetTables().AddPair(&name, persone);

    // Opening, naming and closing a cursor only reads, so the flag must stay clear. Rossi, with
    // exactly 10, fails the condition, which leaves three rows.
    const int h = archive.SqlQuery("select * from Persone where Valore>10 order by Nome", 2, "Q");
    ASSERT_GE(h, 0);
    EXPECT_EQ(archive.SqlGetRowCount(h), 3);
    archive.SqlClose(h);
    EXPECT_FALSE(archive.GetModified());
    // No row is called Nessuno, so nothing is changed, yet the flag is set: the kind of statement
    // decides, not the number of rows it touched.
    EXPECT_GE(archive.SqlQuery("update Persone set Valore=1 where Nome='Nessuno'", 0, ""), 0);
    EXPECT_TRUE(archive.GetModified());

    archive.SetDebugLogLevel(1);
    // The log holds this one statement, so those run before the level was raised are not in it.
    archive.SqlClose(archive.SqlQuery("select * from Persone", 0, ""));
    EXPECT_EQ(archive.GetQueryLog().Count(), 1);
}

TEST_F(SqlFixture, MalformedStatementsNeverCrash)
{
    // The second seed joins B. Its K of 1 matches the Id of Rossi, so the unmutated join has a
    // pair to work on.
    Make(Table("B", "K,Nb", "LT"));
    Add(archive.FindRowSet("B"), {"1", "b"});
    const std::vector<std::string> seeds = {
        "select Nome,Valore from Persone where Nome#'oss' and Valore>{Persone.Soglia*2} order by Valore desc",
        "select * from Persone left join B on Persone.Id=B.K where B.Nb='b' order by Persone.Nome having Valore>1",
        "insert into Persone(Nome,Valore,DummyROWID) values('O''Hara',NULL,9000)",
        "update Persone set x=Valore*2,Valore=x+1 order by Nome where 'R%i'#%Nome;'V%'",
        "delete from Persone where !Valore=20 xor Soglia<=4:>0",
        "select Nome from Persone where Valore==0|Nome=\"a\" order by Nome,Valore",
    };
    Mutations mutations(20240611);
    int ran = 0;
    for (const std::string& sql : mutations.Inputs(seeds, 600)) {
        // The length of the text picks the open mode, 0, 1 or 2, so the inputs are spread over the
        // modes without a random choice: a text of 10 characters runs in mode 1. Statements that
        // change data act on the same tables, so later inputs meet what earlier ones left.
        const int handle = archive.SqlQuery(clsString(sql.c_str()), static_cast<int>(sql.size() % 3), "");
        // A refused statement has opened no cursor, so there is nothing to walk or close.
        if (handle < 0) continue;
        ++ran;
        // Walking the result reads through each row reference, which opening the cursor alone
        // would not do. The loop ends on a negative answer from SqlFirst or SqlNext.
        for (int row = archive.SqlFirst(handle); row >= 0; row = archive.SqlNext(handle))
            archive.SqlGetTextFieldByColumn(handle, 0, -1);
        EXPECT_EQ(archive.SqlClose(handle), 1);
    }
    // If every input were refused, the loop would pass without testing a single cursor.
    EXPECT_GT(ran, 0);
    // An empty list shows that the refused statements left no handle with the user either.
    EXPECT_EQ(archive.GetCurrentUser()->GetHandles().Count(), 0);
}
