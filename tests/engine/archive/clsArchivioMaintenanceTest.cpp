// Table and column maintenance: field shape changes keep every row in step with the
// description, formula-filled fields, the find family, row renumbering and whole tables.
#include "DescriptionCases.h"
#include "SqlFixture.h"

#include "../../support/TempDir.h"

#include <functional>
#include <string>
#include <vector>

using namespace sqltest;
using quilbase::clsCInts;
using quilbase::clsCStrings;

namespace {

// Fixture for the maintenance tests, which run a change on the archive and then compare the
// modified flag and the table as text. ClearModified is called just before the operation under
// test, so that a flag found set afterwards comes from that operation and not from the setup.
// Shape builds on Col to turn the whole table into one string, which lets a single comparison
// catch a wrong name, a wrong order or a misplaced value.
class MaintenanceTest : public SqlFixture {
protected:
    // A fresh set of users clears the modified flag; the tables go back into the new main user's index.
    void ClearModified()
    {
        // The pointers are copied out before InitUsers because index is a reference into the old
        // main user, which InitUsers replaces. The tables themselves are carried over, so pointers
        // such as persone can still be used after the call.
        std::vector<clsRowSet*> tables;
        const auto& index = archive.GetMainUser()->GetTables();
        for (int i = 0; i < index.Count(); ++i) tables.push_back(index.GetValue(i));
        archive.InitUsers();
        for (clsRowSet* table : tables) {
            const clsString name = table->GetName();
            archive.GetMainUser()->GetTables().AddPair(&name, table);
        }
        // A fatal assertion in a helper leaves just the helper: the calling test goes on, with the
        // failure recorded.
        ASSERT_FALSE(archive.GetModified());
    }

    // Every live row's text of the column, joined by ",".
    static std::string Col(clsRowSet* table, int column)
    {
        std::string out;
        bool first = true;
        for (int i = 0; i < table->GetRowCount(); ++i) {
            const ortanis::clsRow* row = table->GetRow(i);
            // A removed row leaves a null slot inside GetRowCount, so slots have to be tested
            // before use. The separator depends on first and not on i, or a null slot 0 would put
            // a comma at the front.
            if (!row) continue;
            if (!first) out += ",";
            first = false;
            out += S(row->GetText(column, 0));
        }
        return out;
    }

    // Each column of the table as "name=values", separated by "|": the description and every
    // row read back column by column, so a row out of step shows.
    static std::string Shape(clsRowSet* table)
    {
        std::string out;
        for (int c = 0; c < table->GetFieldCount(); ++c) {
            if (c) out += "|";
            out += S(table->GetFieldName(c)) + "=" + Col(table, c);
        }
        // Col reads by column number and could hide a row holding too many or too few fields.
        // Comparing the row's own field count with the table's adds a visible marker to the text,
        // which makes the comparison fail.
        for (int i = 0; i < table->GetRowCount(); ++i) {
            const ortanis::clsRow* row = table->GetRow(i);
            if (row && row->GetFieldCount() != table->GetFieldCount()) out += "|row out of step";
        }
        return out;
    }
};

} // namespace

// AddField answers with the index of the new column: Persone has columns 0 to 3, so Doppio becomes
// 4 and Note 5. The formula is worked out row by row, for example Valore 100 gives 200.
TEST_F(MaintenanceTest, AddFieldFillsEveryRowFromItsFormula)
{
    ClearModified();
    EXPECT_EQ(archive.AddField("Persone", "Doppio", 'F', "Persone.Valore*2", false), 4);
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(Col(persone, 4), "20,40,200,80,10");
    // The type letter is appended along with the name, so LTFL becomes LTFLF.
    EXPECT_EQ(persone->GetTableInfo().Types.c_str(), std::string("LTFLF"));
    // An empty formula leaves the field empty; the other columns keep their values.
    EXPECT_EQ(archive.AddField("Persone", "Note", 'T', "", false), 5);
    // Note= followed by four commas stands for five empty values, one per row.
    EXPECT_EQ(Shape(persone), "Id=1,2,3,4,5|Nome=Rossi,Rosi,Bianchi,Verdi,rossini|Valore=10,20,100,40,5|"
                              "Soglia=4,12,30,25,1|Doppio=20,40,200,80,10|Note=,,,,");

    // Refusals: a name taken, an unknown table or cursor.
    ClearModified();
    // The new name differs from the existing Nome just in case, and is still taken as a duplicate.
    EXPECT_EQ(archive.AddField("Persone", "nome", 'T', "", false), -1);
    EXPECT_EQ(archive.AddField("Nessuna", "X", 'T', "", false), -1);
    EXPECT_EQ(archive.SqlAddField(999, "X", 'T', "", false), -1);
    EXPECT_FALSE(archive.GetModified());
    EXPECT_EQ(persone->GetFieldCount(), 6);
}

TEST_F(MaintenanceTest, RemoveRenameExchangeAndMoveKeepRowsInStep)
{
    struct Case {
        const char* what;
        std::function<bool(clsArchivio&)> change;
        const char* shape;
    };
    // Exchange swaps two columns and leaves those between them alone, while move takes a column
    // out and lets the others close up. With Nome at 1 going to 3, exchange gives Id, Soglia,
    // Valore, Nome and move gives Id, Valore, Soglia, Nome. In both calls the second number is the
    // column's final index.
    const Case cases[] = {
        {"remove", [](clsArchivio& a) { return a.RemoveField("Persone", "Valore") == 1; },
         "Id=1,2,3,4,5|Nome=Rossi,Rosi,Bianchi,Verdi,rossini|Soglia=4,12,30,25,1"},
        {"rename", [](clsArchivio& a) { return a.RenameField("Persone", "Soglia", "Limite") == 1; },
         "Id=1,2,3,4,5|Nome=Rossi,Rosi,Bianchi,Verdi,rossini|Valore=10,20,100,40,5|Limite=4,12,30,25,1"},
        {"exchange", [](clsArchivio& a) { return a.ExchangeFields("Persone", 1, 3); },
         "Id=1,2,3,4,5|Soglia=4,12,30,25,1|Valore=10,20,100,40,5|Nome=Rossi,Rosi,Bianchi,Verdi,rossini"},
        {"move forward", [](clsArchivio& a) { return a.SqlMoveField(a.FindRowSet("Persone")->GetHandle(), 1, 3); },
         "Id=1,2,3,4,5|Valore=10,20,100,40,5|Soglia=4,12,30,25,1|Nome=Rossi,Rosi,Bianchi,Verdi,rossini"},
        {"move back", [](clsArchivio& a) { return a.SqlMoveField(a.FindRowSet("Persone")->GetHandle(), 3, 0); },
         "Soglia=4,12,30,25,1|Id=1,2,3,4,5|Nome=Rossi,Rosi,Bianchi,Verdi,rossini|Valore=10,20,100,40,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one test, so the fixture's steps are run by hand between them. Without
        // this, the second case would start from a table that has already lost Valore.
        TearDown();
        archive.Clear();
        SetUp();
        ClearModified();
        EXPECT_TRUE(c.change(archive));
        EXPECT_TRUE(archive.GetModified());
        EXPECT_EQ(Shape(persone), c.shape);
    }
}

// A refused change has to leave no trace. The shape is taken before the calls and compared once
// after all of them, so a partial change made by one of them would show at the end.
TEST_F(MaintenanceTest, FieldChangesThatAreRefusedLeaveTableAndFlag)
{
    const std::string before = Shape(persone);
    const int h = persone->GetHandle();
    ClearModified();
    EXPECT_EQ(archive.RemoveField("Persone", "Nessuno"), 0);
    EXPECT_EQ(archive.RemoveField("Nessuna", "Nome"), 0);
    EXPECT_EQ(archive.RenameField("Persone", "Nome", "Valore"), 0);
    EXPECT_EQ(archive.RenameField("Persone", "Nessuno", "X"), 0);
    // Persone has four columns, so valid indexes run from 0 to 3 and 4 is the first one out of
    // range.
    EXPECT_FALSE(archive.ExchangeFields("Persone", 1, 4));
    EXPECT_FALSE(archive.ExchangeFields("Persone", -1, 0));
    // Moving a column onto its own place counts as refused and not as a successful change, so the
    // flag stays clear.
    EXPECT_FALSE(archive.SqlMoveField(h, 1, 1));
    EXPECT_FALSE(archive.SqlMoveField(h, 0, 4));
    EXPECT_FALSE(archive.SqlExchangeFields(999, 0, 1));
    EXPECT_EQ(archive.UpdateField("Persone", "Nessuno", "1", 0, nullptr), 0);
    EXPECT_EQ(archive.SplitColumn("Persone", "Nessuno", ';', true, nullptr), 0);
    // MoveRow writes its result into an order field, so an empty or unknown field name leaves it
    // nothing to number.
    EXPECT_FALSE(archive.MoveRow("Persone", 0, 1, ""));
    EXPECT_FALSE(archive.MoveRow("Persone", 0, 1, "Nessuno"));
    EXPECT_EQ(Shape(persone), before);
    EXPECT_FALSE(archive.GetModified());
}

// A cursor over some of a table's columns passes field changes on to the table. Column numbers
// given to the cursor are its own and have to be translated: 0 and 1 here mean Soglia and Nome, in
// select order.
TEST_F(MaintenanceTest, CursorFieldChangesReachTheSourceTable)
{
    // A fresh set of users closes the cursors of the old ones: the flag is cleared first.
    ClearModified();
    const int h = archive.SqlQuery("select Soglia, Nome from Persone", clsArchivio::omQuery, clsString());
    ASSERT_GE(h, 0);
    EXPECT_FALSE(archive.GetModified());
    // Cursor columns 0 and 1 are the table's columns 3 and 1.
    EXPECT_TRUE(archive.SqlExchangeFields(h, 0, 1));
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(Shape(persone), "Id=1,2,3,4,5|Soglia=4,12,30,25,1|Valore=10,20,100,40,5|Nome=Rossi,Rosi,Bianchi,Verdi,rossini");
    // Remove and rename by name go to the table too; the cursor's own columns stay readable.
    EXPECT_EQ(archive.SqlAddField(h, "Nome", 'T', "", false), -1);
    // Neither Valore nor Id is among the cursor's selected columns, so these names can be found
    // just in the source table.
    EXPECT_TRUE(archive.GetRowSet(h)->RenameField("Valore", "Importo"));
    EXPECT_EQ(archive.GetRowSet(h)->RemoveField("Id"), 1);
    EXPECT_EQ(Shape(persone), "Soglia=4,12,30,25,1|Importo=10,20,100,40,5|Nome=Rossi,Rosi,Bianchi,Verdi,rossini");
    archive.SqlClose(h);
}

// UpdateField has two modes: with no flag it evaluates the formula for the rows, and with ufNumber
// it ignores values and writes a running number from 0. An optional list restricts and orders the
// rows.
TEST_F(MaintenanceTest, UpdateFieldComputesOrNumbersRows)
{
    ClearModified();
    EXPECT_EQ(archive.UpdateField("Persone", "Soglia", "Persone.Valore+1", 0, nullptr), 1);
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(Col(persone, 3), "11,21,101,41,6");

    EXPECT_EQ(archive.UpdateField("Persone", "Soglia", "", clsRowSet::ufNumber, nullptr), 1);
    EXPECT_EQ(Col(persone, 3), "0,1,2,3,4");
    // Listed rows are numbered in list order; the others keep their values.
    clsCInts rows;
    // Row 4 comes first in the list and gets 0, row 1 comes second and gets 1. Row 1 already held
    // 1 from the numbering before, so the visible change is the last value, from 4 to 0.
    rows.AddValue(4);
    rows.AddValue(1);
    EXPECT_EQ(archive.UpdateField("Persone", "Soglia", "", clsRowSet::ufNumber, &rows), 1);
    EXPECT_EQ(Col(persone, 3), "0,1,2,3,0");

    // Through a cursor, the update touches just the rows the query selected: Valore is 40 or more
    // for Bianchi (100) and Verdi (40). The formula is an expression, so a constant text needs its
    // own quotes.
    const int h = archive.SqlQuery("select Nome from Persone where Valore>=40", clsArchivio::omQuery, clsString());
    EXPECT_EQ(archive.SqlUpdateField(h, "Nome", "\"X\"", 0, nullptr), 1);
    EXPECT_EQ(Col(persone, 1), "Rossi,Rosi,X,X,rossini");
    archive.SqlClose(h);
}

// The first piece stays in the original row, and each further piece goes into a copy of that row
// added at the end of the table. The copies follow the order of their source rows: b and c from
// row 1, then the pieces of row 3.
TEST_F(MaintenanceTest, SplitColumnAddsACopyForEachFurtherPiece)
{
    persone->SetTextFieldByColumn(1, "a;b;c", 1, 0);
    // The empty piece between the two separators is kept and gets a row of its own, so "x;;y" adds
    // two rows.
    persone->SetTextFieldByColumn(1, "x;;y", 3, 0);
    ClearModified();
    EXPECT_EQ(archive.SplitColumn("Persone", "Nome", ';', true, nullptr), 1);
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(Col(persone, 1), "Rossi,a,Bianchi,x,rossini,b,c,,y");
    // The other columns are copied with the row: 12 appears twice more for the pieces of row 1,
    // and 25 twice more for those of row 3. Five rows plus four copies make nine.
    EXPECT_EQ(Col(persone, 3), "4,12,30,25,1,12,12,25,25");
    EXPECT_EQ(persone->GetRowCount(), 9);
}

// MoveRow leaves the rows in their slots and writes their new positions into the order field. For
// 3 to 1, row 3 gets 1 while rows 1 and 2 shift to 2 and 3. The names are compared as well, to
// show that no row has physically moved.
TEST_F(MaintenanceTest, MoveRowRenumbersTheOrderField)
{
    struct Case {
        int from, to;
        const char* order;
    };
    // The cases run one after the other on the same table, yet each result starts from the slot
    // order and not from the numbers left by the case before. Had 1 to 3 continued from the first
    // result, it would have brought back 0,1,2,3,4,5. Moving a row onto itself still succeeds and
    // renumbers the table.
    const Case cases[] = {{3, 1, "0,2,3,1,4,5"}, {1, 3, "0,3,1,2,4,5"}, {2, 2, "0,1,2,3,4,5"}};
    Add(persone, {"", "Neri", "1", "0"});
    for (const Case& c : cases) {
        ClearModified();
        EXPECT_TRUE(archive.MoveRow("Persone", c.from, c.to, "Soglia"));
        EXPECT_TRUE(archive.GetModified());
        EXPECT_EQ(Col(persone, 3), c.order) << c.from << "->" << c.to;
        EXPECT_EQ(Col(persone, 1), "Rossi,Rosi,Bianchi,Verdi,rossini,Neri");
    }
}

TEST_F(MaintenanceTest, TrimAllTrimsTextFieldsOfEveryTable)
{
    persone->SetTextFieldByColumn(1, "Rossi   ", 0, 0);
    // Spaces on both sides show which end is trimmed: the trailing one goes, the two leading ones
    // stay.
    persone->SetTextFieldByColumn(1, "  Rosi ", 1, 0);
    ClearModified();
    EXPECT_TRUE(archive.TrimAll());
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(Col(persone, 1), "Rossi,  Rosi,Bianchi,Verdi,rossini");
}

// The results fall into three groups: a row index from 0, -2 when nothing matches or the column is
// unknown, and -1 when the cursor itself is unknown. The last two arguments of the calls are
// find-next and move.
TEST_F(MaintenanceTest, FindRowFamily)
{
    const int h = persone->GetHandle();
    struct Case {
        const char* what;
        std::function<int(clsArchivio&)> find;
        int row;
    };
    // The range case looks for the row whose Soglia to Valore interval holds the number: 27 lies
    // in 25 to 40, which is row 3, while 200 is above the largest Valore. The columns case pairs
    // the two lists by position, so Soglia 1 and Id 5 must hold in the same row, which is row 4.
    // Text is matched with case, so "verdi" finds nothing.
    const Case cases[] = {
        {"int column", [h](clsArchivio& a) { return a.SqlFindRowByIntColumn(h, 3, 30, false, false); }, 2},
        {"int name", [h](clsArchivio& a) { return a.SqlFindRowByIntName(h, "Soglia", 25, false, false); }, 3},
        {"str column", [h](clsArchivio& a) { return a.SqlFindRowByStrColumn(h, 1, "Verdi", false, false); }, 3},
        {"str column case", [h](clsArchivio& a) { return a.SqlFindRowByStrColumn(h, 1, "verdi", false, false); }, -2},
        {"str name on L", [h](clsArchivio& a) { return a.SqlFindRowByStrName(h, "Soglia", "12", false, false); }, 1},
        {"str name on T", [h](clsArchivio& a) { return a.SqlFindRowByStrName(h, "Nome", "rossini", false, false); }, 4},
        {"unknown name", [h](clsArchivio& a) { return a.SqlFindRowByIntName(h, "Nessuno", 0, false, false); }, -2},
        {"unknown column", [h](clsArchivio& a) { return a.SqlFindRowByIntColumn(h, 9, 0, false, false); }, -2},
        {"range", [h](clsArchivio& a) { return a.SqlFindRowByRange(h, "Soglia", "Valore", "27", false, false); }, 3},
        {"range none", [h](clsArchivio& a) { return a.SqlFindRowByRange(h, "Soglia", "Valore", "200", false, false); },
         -2},
        {"unknown cursor", [](clsArchivio& a) { return a.SqlFindRowByIntColumn(999, 0, 0, false, false); }, -1},
        {"columns",
         [h](clsArchivio& a) {
             clsCInts columns, values;
             columns.AddValue(3);
             columns.AddValue(0);
             values.AddValue(1);
             values.AddValue(5);
             return a.SqlFindRowByColumns(h, columns, values, false, false);
         },
         4},
    };
    // Without the move flag the current row (the last row added) stays.
    for (const Case& c : cases) EXPECT_EQ(c.find(archive), c.row) << c.what;
    EXPECT_EQ(persone->GetCurrentRow(), 4);

    // The move flag makes the row current; find-next goes on after it; nothing found moves past the end.
    persone->SetTextFieldByColumn(1, "Verdi", 0, 0);
    EXPECT_EQ(archive.SqlFindRowByStrName(h, "Nome", "Verdi", false, true), 0);
    EXPECT_EQ(persone->GetCurrentRow(), 0);
    EXPECT_EQ(archive.SqlFindRowByStrName(h, "Nome", "Verdi", true, true), 3);
    EXPECT_EQ(archive.SqlFindRowByStrName(h, "Nome", "Verdi", true, true), -2);
    EXPECT_EQ(persone->GetCurrentRow(), -2);
    // An empty slot is skipped.
    persone->RemoveRow(3);
    EXPECT_EQ(archive.SqlFindRowByIntName(h, "Soglia", 25, false, false), -2);
}

// These calls take no row number and work on the cursor's current row, so SqlSetCurrentRow has to
// come first. Row 2 is Bianchi.
TEST_F(MaintenanceTest, CurrentRowValues)
{
    const int h = persone->GetHandle();
    archive.SqlSetCurrentRow(h, 2);
    clsCStrings all;
    EXPECT_EQ(archive.SqlGetAllFieldValues(h, all), 4);
    EXPECT_EQ(S(all.Get(",")), "3,Bianchi,100,30");

    quilbase::clsStrings pairs;
    // DummyROWID is accepted in the field list beside real columns and yields the row's id, so two
    // values come back.
    EXPECT_EQ(archive.SqlGetFieldValues(h, "DummyROWID,Nome", pairs), 2);
    EXPECT_EQ(pairs.ValueAt(0).ToInt64(), persone->GetRowIdObj(2));
    EXPECT_EQ(S(pairs.ValueAt(1)), "Bianchi");

    // A master source's detail column is not written; a zero key takes the table's counter.
    ortanis::clsMaster master;
    master.DetailField = "Soglia";
    persone->GetMasterSources().Add(new ortanis::clsMaster(master));
    clsCInts dest;
    EXPECT_EQ(archive.SqlGetMasterDestFields(h, dest), 1);
    EXPECT_EQ(dest.ValueAt(0), 3);
    ClearModified();
    // The text is split into one value per column. Id 0 asks for a new key from the counter, and
    // 99 falls on Soglia, the detail column registered above, so the old 30 has to remain.
    clsCStrings values(clsString("0,Neri,7,99"), ',');
    archive.SqlSetAllFieldValues(h, values);
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(Shape(persone).find("Nome=Rossi,Rosi,Neri,") != std::string::npos, true);
    EXPECT_EQ(persone->GetTextFieldByColumn(3, 2, 0).c_str(), std::string("30"));
    EXPECT_EQ(persone->GetIntFieldByColumn(0, 2, 0), persone->GetTableInfo().AutoIncValue);
    EXPECT_EQ(archive.SqlGetAllFieldValues(999, all), -1);
}

// The type letters decide what counts as an array: the lower-case l column is one, the T column is
// not.
TEST_F(MaintenanceTest, ColumnMeasuresAndArrayIndexes)
{
    clsRowSet* t = Make(Table("Serie", "Nome,Valori", "Tl"));
    Add(t, {"ab", ""});
    Add(t, {"abcdef", ""});
    // Writing element 2 of an empty array extends it to three elements, 0 to 2, which is the count
    // expected below.
    t->SetIntFieldByColumn(1, 7, 0, 2);
    const int h = t->GetHandle();
    EXPECT_EQ(archive.SqlGetMaxColumnWidth(h, 0), 6);
    EXPECT_EQ(archive.SqlGetMaxColumnWidth(h, 5), 0);
    EXPECT_TRUE(archive.SqlIsArray(h, 1));
    EXPECT_FALSE(archive.SqlIsArray(h, 0));
    EXPECT_FALSE(archive.SqlIsArray(999, 1));
    EXPECT_EQ(archive.SqlGetFieldArrayCount(h, 1, 0), 3);
    EXPECT_EQ(archive.SqlGetFieldArrayCount(h, 1, 9), -1);
    EXPECT_EQ(archive.SqlGetFieldArrayIndex(h, 1), 0);
    // The chosen element index belongs to the cursor's column and is used by later reads that pass
    // -1 as the element.
    EXPECT_EQ(archive.SqlSetFieldArrayIndex(h, 1, 2), 0);
    EXPECT_EQ(archive.SqlGetFieldArrayIndex(h, 1), 2);
    // The default element index now reads element 2.
    EXPECT_EQ(archive.SqlGetIntFieldByColumn(h, 1, -1), 0);
    archive.SqlSetCurrentRow(h, 0);
    EXPECT_EQ(archive.SqlGetIntFieldByColumn(h, 1, -1), 7);
    EXPECT_EQ(archive.SqlSetFieldArrayIndex(h, 7, 1), -1);
    EXPECT_EQ(archive.SqlGetFieldArrayIndex(999, 1), -1);
}

// The key values are matched by position to the names in KeyFields and built into a condition. A
// text key has to be quoted, including the apostrophe inside A'1, while an integer key goes in as
// a number.
TEST_F(MaintenanceTest, SetTextFieldsByPrimaryKeyQuotesTextKeysOnly)
{
    clsTableInfo info = Table("Voci", "Codice,Numero,Testo", "TLT");
    // The space after the comma is part of the case: the second key name must still be recognised
    // as Numero.
    info.KeyFields = "Codice, Numero";
    clsRowSet* t = Make(info);
    Add(t, {"A'1", "1", "x"});
    Add(t, {"A'1", "2", "x"});
    Add(t, {"1", "1", "x"});
    ClearModified();
    // Both parts of the key must match: A'1 with 2 is the second row alone, although the first row
    // shares its Codice.
    clsCStrings keys(clsString("A'1,2"), ',');
    EXPECT_TRUE(archive.SetTextFieldsByPrimaryKey("Voci", "Testo", keys, "y"));
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(Col(t, 2), "x,y,x");
    // A value that is not a number cannot widen the condition of an integer key.
    clsCStrings hostile(clsString("1;9 or 1=1"), ';');
    archive.SetTextFieldsByPrimaryKey("Voci", "Testo", hostile, "z");
    EXPECT_EQ(Col(t, 2), "x,y,x");
    EXPECT_FALSE(archive.SetTextFieldsByPrimaryKey("Nessuna", "Testo", keys, "y"));

    // The third argument is a condition and the last the value to store, so Bianchi and Verdi,
    // with Valore 100 and 40, drop to 0.
    EXPECT_TRUE(archive.SetIntFields("Persone", "Soglia", "Valore>=40", 0));
    EXPECT_EQ(Col(persone, 3), "4,12,0,0,1");
}

// DuplicateTable copies the description without the rows. It answers 0 when its last argument is
// false, when the source is empty or unknown, and when the new name is already in use, compared
// without regard to case.
TEST_F(MaintenanceTest, DuplicateTableAndStatistics)
{
    EXPECT_EQ(archive.DuplicateTable("Persone", "Copia", false), 0);
    EXPECT_EQ(archive.FindRowSet("Copia"), nullptr);
    EXPECT_EQ(archive.DuplicateTable("", "Copia", true), 0);
    EXPECT_EQ(archive.DuplicateTable("Nessuna", "Copia", true), 0);
    EXPECT_EQ(archive.DuplicateTable("Persone", "persone", true), 0);
    ClearModified();
    EXPECT_EQ(archive.DuplicateTable("Persone", "Copia", true), 1);
    EXPECT_TRUE(archive.GetModified());
    clsRowSet* copy = archive.FindRowSet("Copia");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRowCount(), 0);
    EXPECT_EQ(S(copy->GetFields()), S(persone->GetFields()));

    persone->DeleteRow(1);
    // Counted on top of what a fresh archive holds (its system tables and their rows).
    const clsArchivio fresh;
    EXPECT_EQ(archive.GetStatistic(0), fresh.GetStatistic(0) + 2);
    EXPECT_EQ(archive.GetStatistic(1), fresh.GetStatistic(1) + 5);
    EXPECT_EQ(archive.GetStatistic(2), 0);
}

// Rows are matched by ObjectId and not by content or position. A row with a known id overwrites
// the existing one in its place, and a row with a new id is added at the end.
TEST_F(MaintenanceTest, MergeArchiveAddsAndUpdatesRowsById)
{
    TempDir dir;
    const clsString path((dir.path / "altro.qls").c_str());
    {
        // The inner block ends the other archive's life before the merge, so the merge works from
        // the saved file alone. It is saved with this archive's key so that this archive can read
        // it back.
        clsArchivio other;
        ASSERT_TRUE(other.CreateTable(Table("Persone", "Id,Nome,Valore,Soglia", "LTFL", 0)));
        ASSERT_TRUE(other.CreateTable(Table("Extra", "A", "T")));
        clsRowSet* p = other.FindRowSet("Persone");
        // Same id as this archive's row 1; then a row this archive does not have.
        const int row = p->NewDataRow(false);
        p->GetRow(row)->ObjectId = persone->GetRowIdObj(1);
        p->SetTextFieldByColumn(1, "Rosi bis", row, 0);
        const int fresh = p->NewDataRow(false);
        p->GetRow(fresh)->ObjectId = 90000;
        p->SetTextFieldByColumn(1, "Nuovo", fresh, 0);
        other.FindRowSet("Extra")->NewDataRow(false);
        ASSERT_TRUE(other.SaveAs(path, 37, archive.GetKey(), false, false, false, clsString()));
    }
    EXPECT_EQ(archive.MergeArchive(clsString((dir.path / "manca.qls").c_str()), ""), 0);
    ClearModified();
    // The second argument limits the merge to the named table, without regard to case, so Extra
    // stays out. With an empty name the next merge takes all tables.
    EXPECT_EQ(archive.MergeArchive(path, "persone"), 1);
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(Col(persone, 1), "Rossi,Rosi bis,Bianchi,Verdi,rossini,Nuovo");
    EXPECT_EQ(persone->GetRowIdObj(5), 90000);
    EXPECT_EQ(archive.FindRowSet("Extra"), nullptr);
    EXPECT_EQ(archive.MergeArchive(path, ""), 1);
    ASSERT_NE(archive.FindRowSet("Extra"), nullptr);
    EXPECT_EQ(archive.FindRowSet("Extra")->GetRowCount(), 1);
    // Persone has now been merged twice from the same file. The ids were known the second time, so
    // the count stays at six and does not grow again.
    EXPECT_EQ(persone->GetRowCount(), 6);
}

// After CreateUserTables the same name leads to the user's own table, both in FindRowSet and in
// SQL, and it hides the main user's table. DeleteUserTables removes the private one and the name
// leads to the original rows again.
TEST_F(MaintenanceTest, UserTablesArePrivateEmptyCopies)
{
    ClearModified();
    // The unknown name in the list is skipped without making the call fail.
    EXPECT_EQ(archive.CreateUserTables("Persone,Nessuna"), 1);
    EXPECT_TRUE(archive.GetModified());
    clsRowSet* own = archive.FindRowSet("Persone");
    ASSERT_NE(own, persone);
    EXPECT_TRUE(own->GetTableInfo().UserTable);
    EXPECT_EQ(own->GetRowCount(), 0);
    EXPECT_EQ(S(own->GetFields()), "Id,Nome,Valore,Soglia");
    EXPECT_EQ(Column("select Nome from Persone", "Nome"), "");
    EXPECT_EQ(archive.FindRowSet("Nessuna"), nullptr);

    // A second call creates nothing more; the main user's table is untouched.
    const int sets = archive.GetRowSetCount();
    EXPECT_EQ(archive.CreateUserTables("Persone"), 1);
    EXPECT_EQ(archive.GetRowSetCount(), sets);
    const clsArchivio fresh;
    // Statistic 0 grows by one and not by two: it counts the main user's Persone and leaves out
    // the private copy.
    EXPECT_EQ(archive.GetStatistic(0), fresh.GetStatistic(0) + 1);

    EXPECT_TRUE(archive.DeleteUserTables());
    EXPECT_EQ(archive.FindRowSet("Persone"), persone);
    EXPECT_EQ(Column("select Nome from Persone where Valore>=40", "Nome"), "Bianchi,Verdi");

    // With user -2 removed there is nobody to hold private tables, so both calls are refused.
    archive.RemoveUser(-2);
    EXPECT_EQ(archive.CreateUserTables("Persone"), 0);
    EXPECT_FALSE(archive.DeleteUserTables());
}

// The ids come back in the order of the searched values and not in row order: Verdi before Rosi
// gives rows 3 and 1. One value without a match makes the whole search answer 0.
TEST_F(MaintenanceTest, SearchValuesGivesTheFirstMatchingRowIds)
{
    struct Case {
        const char* field;
        const char* values;
        int result;
        std::vector<int> rows;
    };
    // An empty field name searches across the columns: Bianchi is found in Nome and 30 in Soglia.
    // Both sit in row 2, whose id is therefore listed twice.
    const Case cases[] = {
        {"Nome", "Verdi,Rosi", 1, {3, 1}},
        {"", "Bianchi,30", 1, {2, 2}},
        {"Nome", "Verdi,Neri", 0, {}},
        {"Nessuno", "Verdi", 0, {}},
    };
    for (const Case& c : cases) {
        clsCInts ids;
        // The list starts with a stray entry. On success its count must equal the number of
        // expected rows, so results have to replace old contents and not be added to them.
        ids.AddValue(-7);
        const clsCStrings values(clsString(c.values), ',');
        EXPECT_EQ(persone->SearchValues(c.field, values, quilbase::scExact, ids), c.result) << c.values;
        if (c.result) {
            ASSERT_EQ(ids.Count(), static_cast<int>(c.rows.size()));
            for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(ids.ValueAt(i), persone->GetRowIdObj(c.rows[i]));
        }
    }
    clsCInts ids;
    // With no values to look for there is nothing that can fail to match, so the answer is 1. A
    // table without rows fails as soon as one value is asked for.
    EXPECT_EQ(persone->SearchValues("Nome", clsCStrings(), quilbase::scExact, ids), 1);
    clsRowSet* empty = Make(Table("Vuota", "A", "T"));
    EXPECT_EQ(empty->SearchValues("A", clsCStrings(clsString("x"), ','), quilbase::scExact, ids), 0);
}

// Names and type letters are checked at each operation that could bring them in: renaming, adding,
// prefixing, duplicating, changing the description and creating. A comma is refused since field
// names are kept as a comma-separated list, and so is an empty name.
TEST_F(MaintenanceTest, NamesAndLettersTheFileCannotCarryAreRefusedWhereTheyAreMade)
{
    clsRowSet* a = Make(Table("A", "x,y", "LT"));
    Add(a, {"1", "uno"});
    Add(a, {"2", "due"});
    const int tables = archive.GetStatistic(0);

    // Each attempt answers as that operation answers any refused name.
    EXPECT_EQ(archive.RenameField("A", "y", "y,w"), 0);
    EXPECT_EQ(archive.RenameField("A", "y", ""), 0);
    for (const char* name : {"p,q", "", ","}) EXPECT_EQ(archive.AddField("A", name, 'L', "", false), -1) << name;
    for (const char letter : {'Z', '\0', 'x', '?'}) EXPECT_EQ(archive.AddField("A", "z", letter, "", false), -1);
    const int handle = archive.SqlQuery("select * from A", clsArchivio::omQuery, clsString());
    EXPECT_EQ(archive.SqlAddField(handle, "m,n", 'L', "", false), -1);
    archive.SqlClose(handle);
    EXPECT_FALSE(archive.SqlSetPrefix(a->GetHandle(), "p,", true));
    EXPECT_FALSE(archive.RenameTable("A", ""));
    EXPECT_FALSE(archive.RenameTable("A", "B,C"));
    EXPECT_EQ(archive.DuplicateTable("A", "D,E", true), 0);
    // The description is edited in a separate clsTableInfo and handed back through SetTableInfo,
    // so the refusal has to leave the table's own field names as they were.
    clsTableInfo info;
    ASSERT_TRUE(archive.GetTableInfo("A", info));
    info.Fields.SetValueAt(1, "y,w");
    EXPECT_FALSE(archive.SetTableInfo(info));
    // The descriptions fail for different reasons: an unknown type letter, fewer letters than
    // fields, an empty table name, a comma in the table name, and an empty field name. The last
    // has three letters for its three pieces, so the count matches and the empty name alone is at
    // fault.
    for (const clsTableInfo& bad : {Table("L", "a,b", "LZ"), Table("F", "a,b", "L"), Table("", "a", "L"),
                                    Table("N,M", "a", "L"), Table("E", "a,,b", "LLL")})
        EXPECT_FALSE(archive.CreateTable(bad)) << S(bad.Name) << " " << S(bad.GetFieldsText());
    EXPECT_EQ(archive.GetStatistic(0), tables);
    EXPECT_EQ(Shape(a), "x=1,2|y=uno,due");
    EXPECT_EQ(S(a->GetName()), "A");

    // Names the file can carry still work, and the archive saved after the attempts reloads whole.
    EXPECT_EQ(archive.AddField("A", "z", 'l', "", false), 2);
    EXPECT_EQ(archive.RenameField("A", "y", "nome"), 1);
    TempDir dir;
    const clsString path = dir.File("n.dat");
    // Saving and loading after the refused attempts shows that none of them left something behind
    // that would spoil the file. The table count must equal the one taken before them.
    ASSERT_TRUE(archive.SaveAs(path, 37, 0, false, false, false, clsString()));
    clsArchivio back;
    ASSERT_EQ(back.LoadArchiveFile(path), 1);
    EXPECT_FALSE(back.IsCorrupted());
    EXPECT_EQ(back.GetStatistic(0), tables);
    ASSERT_NE(back.FindRowSet("Persone"), nullptr);
    EXPECT_EQ(Names(back.FindRowSet("Persone")), "Rossi,Rosi,Bianchi,Verdi,rossini");
    ASSERT_NE(back.FindRowSet("A"), nullptr);
    // The array column z was added without a formula, and its element 0 reads as 0 in both rows
    // after the reload.
    EXPECT_EQ(Shape(back.FindRowSet("A")), "x=1,2|nome=uno,due|z=0,0");
}

namespace {

// Encodes a length seven bits at a time, lowest first, with the high bit set on each byte that has
// another after it. Values below 128 take one byte. For 300 the low seven bits are 0x2C, giving
// 0xAC, and the remaining 2 follows as 0x02.
std::string VarInt(size_t value)
{
    std::string bytes;
    for (; value >= 0x80; value >>= 7) bytes += static_cast<char>((value & 0x7F) | 0x80);
    return bytes + static_cast<char>(value);
}

// The file of an archive holding table "<name>" (field A) with a row, as a build that took any
// name wrote it: saved under a name of 'q's, then given the name's bytes.
void WriteArchiveWithTable(const clsString& path, const clsString& name)
{
    const std::string wanted = descriptioncases::Text(name);
    // The placeholder is cut at 255 bytes while the wanted name may be longer. The two lengths can
    // therefore differ, which is why the length prefix is replaced together with the name.
    const std::string placeholder(std::min<size_t>(wanted.size(), 255), 'q');
    clsArchivio other;
    ASSERT_TRUE(other.CreateTable(Table(placeholder.c_str(), "A", "T")));
    other.FindRowSet(placeholder.c_str())->NewDataRow(false);
    // No key: the name stands in the file as it is.
    ASSERT_TRUE(other.SaveAs(path, 37, 0, false, false, false, clsString()));
    std::string bytes = ReadAll(path);
    const std::string stored = VarInt(placeholder.size()) + placeholder;
    // Searching for the prefix and the name together finds the stored field as a whole. For a
    // 300-byte name, the bytes 0xFF 0x01 and 255 q's give way to 0xAC 0x02 and the 300 wanted
    // bytes, and what follows moves along.
    const size_t at = bytes.find(stored);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, stored.size(), VarInt(wanted.size()) + wanted);
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

// A file of an earlier build may hold a table this archive could not save: the merge takes
// nothing of it, and every save after works; a name the file carries comes in byte for byte.
TEST_F(MaintenanceTest, AMergeTakesNoTableTheArchiveCouldNotSave)
{
    TempDir dir;
    const clsString source((dir.path / "altro.qls").c_str());
    const clsString saved((dir.path / "salvato.qls").c_str());
    for (const descriptioncases::NameCase& name : descriptioncases::NameCases()) {
        // An empty name cannot pass through the helper's placeholder, and names with a comma are
        // covered by the refusals in the test before.
        if (name.name.IsEmpty() || name.name.IndexOf(',', 0) >= 0) continue;
        SCOPED_TRACE(name.what);
        WriteArchiveWithTable(source, name.name);
        const int tables = archive.GetStatistic(0);
        // A storable name brings in one table and a merge answer of 1. For the others the merge
        // answers 0 and the table count stays the same.
        EXPECT_EQ(archive.MergeArchive(source, ""), name.storable ? 1 : 0);
        EXPECT_EQ(archive.GetStatistic(0), tables + (name.storable ? 1 : 0));
        // The save is made for both kinds of name: after a refused merge it shows that the archive
        // can still be written and loaded.
        ASSERT_TRUE(archive.SaveAs(saved, 37, archive.GetKey(), false, false, false, clsString()));
        clsArchivio back;
        ASSERT_EQ(back.LoadArchiveFile(saved), 1);
        EXPECT_FALSE(back.IsCorrupted());
        const ortanis::clsRowSet* table = back.FindRowSet(name.name);
        if (!name.storable) continue;
        ASSERT_NE(table, nullptr);
        // The names are compared through Text, which gives their bytes, so a name cut short or
        // converted on the way through merge, save and load would differ.
        EXPECT_EQ(descriptioncases::Text(table->GetName()), descriptioncases::Text(name.name));
        EXPECT_EQ(table->GetRowCount(), 1);
        ASSERT_NE(archive.FindRowSet(name.name), nullptr);
        // The merged table is removed again so that the next name starts from the same set of
        // tables.
        EXPECT_EQ(archive.RemoveTable(name.name, false), 1);
    }
}
