// The SQL subset: selects with their conditions, column lists, ordering, joins and the table row
// filter; inserts, updates and deletes with their counts and effects; refused statements that
// change nothing.
#include "SqlFixture.h"

#include "clsRowData.h"
#include "clsVariabili.h"

using namespace sqltest;
using ortanis::clsSqlRowSet;

TEST_F(SqlFixture, WhereConditionsOfEveryKind)
{
    struct Case {
        const char* where;
        const char* names; // ordered by Nome
    };
    const Case cases[] = {
        // typed comparisons: a double column compares as numbers, not as text
        {"Valore>15", "Bianchi,Rosi,Verdi"},
        {"Valore<=20", "Rosi,Rossi,rossini"},
        {"Valore<>20", "Bianchi,Rossi,rossini,Verdi"},
        {"!Valore=20", "Bianchi,Rossi,rossini,Verdi"},
        {"Valore>=100", "Bianchi"},
        {"10=Valore", "Rossi"}, // a constant before its column takes the column's type
        {"Valore==0", "Bianchi,Rosi,Rossi,rossini,Verdi"},
        {"Nome='Rossi'", "Rossi"},
        {"Nome = 'Rossi'", "Rossi"},
        {"Persone.Nome='Rosi'", "Rosi"},
        {"Nome='O''Hara'", ""},
        // text tests ignore case
        {"Nome#'oss'", "Rossi,rossini"},
        {"Nome!#'oss'", "Bianchi,Rosi,Verdi"},
        {"Nome#<'Ro'", "Rosi,Rossi,rossini"},
        {"Nome#>'i'", "Bianchi,Rosi,Rossi,rossini,Verdi"},
        {"Nome#>'ni'", "rossini"},
        {"Nome/#'Rossi Mario'", "Rossi"},
        {"'R%i'#%Nome", "Rosi,Rossi,rossini"},
        {"'%a%'#%Nome", "Bianchi"},
        // connectives, left to right without precedence
        {"Valore>5 and Valore<40 or Nome='Verdi'", "Rosi,Rossi,Verdi"},
        {"Nome='Verdi' or Valore>5 and Valore<40", "Rosi,Rossi"},
        {"Valore=10 xor Nome#'oss'", "rossini"},
        {"Valore=10;40;5", "Rossi,rossini,Verdi"},
        {"Nome#'o':'ss'", "Rossi,rossini"},
        {"Valore>5:40", "Bianchi"},
        {"Nome#'i'^'oss'", "Bianchi,Rosi,Verdi"},
        // formula operands, evaluated for each row with the row's fields bound by table name
        {"Valore={5*4}", "Rosi"},
        {"Valore>{Persone.Soglia*2}", "Bianchi,Rossi,rossini"},
        {"Nome={\"Ver\"&\"di\"}", "Verdi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Column(std::string("select * from Persone where ") + c.where + " order by Nome", "Nome"), c.names)
            << c.where;
}

TEST_F(SqlFixture, PatternTestsAnswerAsTheTextTestsRead)
{
    // Row 2 is left without a text; row 3 holds blanks alone.
    clsRowSet* nomi = Make(Table("Nomi", "Id,Nome", "LT", 0));
    for (const char* name : {"Rossi", "", "   ", "ab  ", "AB", "xaby", "b a", "a%b", "abab", "cab", "a_b"})
        Add(nomi, {"", name});
    struct Case {
        const char* where;
        const char* ids;
    };
    const Case cases[] = {
        {"'%ab%'#%Nome", "4,5,6,9,10"},
        {"'%AB%'#%Nome", "4,5,6,9,10"},
        {"'ab'#%Nome", "4,5,9"},
        {"'ab%'#%Nome", "4,5,9"},
        {"'%ab'#%Nome", "4,5,9,10"},
        {"'a%b'#%Nome", "4,5,8,9,11"},
        {"'a%%b'#%Nome", "4,5,8,9,11"},
        {"'%b%a%'#%Nome", "4,5,6,7,8,9,10,11"},
        {"'x%a%y'#%Nome", "6"},
        {"'c%q%b'#%Nome", ""},
        {"'%'#%Nome", "1,4,5,6,7,8,9,10,11"},
        {"'%%'#%Nome", "1,4,5,6,7,8,9,10,11"},
        {"''#%Nome", "2"},
        {"' '#%Nome", "3"},
        {"'ab  '#%Nome", "4,5,9"},
        {"'% a'#%Nome", "7"},
        {"'a_b'#%Nome", "11"},
        {"'a%'#%Nome", "4,5,8,9,11"},
        {"'ros%i'#%Nome", "1"},
        {"'rossi'#%Nome", "1"},
        {"'%b'#%Nome", "4,5,8,9,10,11"},
        {"'%%%'#%Nome", "1,4,5,6,7,8,9,10,11"},
        {"'%ab%'!#%Nome", "1,2,3,7,8,11"},
        {"!'%ab%'#%Nome", "1,2,3,7,8,11"},
        {"''!#%Nome", "1,3,4,5,6,7,8,9,10,11"},
        {"'%ab%'#%Nome and Id>4", "5,6,9,10"},
        {"Id>4 and Nome/#%'%ab%'", "5,6,9,10"},
        {"Id>4 and '%ab%'#%Nome", "5,6,9,10"},
        {"Id>4 or '%ab%'#%Nome", "4,5,6,7,8,9,10,11"},
        {"Nome/#%'%ab%';'r%'", "1,4,5,6,9,10"},
        {"'%ab%'#%Nome or Nome/#%'%b a'", "4,5,6,7,9,10"},
        // the other modes win over the pattern
        {"'ab'#<%Nome", "4,5"},
        {"'ab'#>%Nome", "4,5"},
        // the row's text as the pattern
        {"Nome#%'xabyz'", ""},
        {"'xabyz'/#%Nome", ""},
        {"Nome/#%'%ab%'", "4,5,6,9,10"},
        // a column that is not text, and the constant typed like it, give their texts
        {"'%1'#%Id", ""},
        {"'1%'#%Id", "1,11"},
        // a formula operand is read again for each row
        {"{\"%\"&\"ab\"}#%Nome", "4,5,9,10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Column(std::string("select * from Nomi where ") + c.where + " order by Id", "Id"), c.ids) << c.where;
}

TEST_F(SqlFixture, MalformedConditionsFail)
{
    const char* const wheres[] = {
        "Nome=",          "Nome='x' and",    "and Nome='x'",    "Nome#='x'",  "Nome%='x'",  "Ignoto=1",
        "Nome='x' Valore=1", "Valore={1",    "Valore=1}",       "=1",         "Nome Valore", "Valore=1 and or Valore=2",
        "Valore=1 and and", "Valore>{Persone.Ignoto}*0",
    };
    for (const char* where : wheres)
        EXPECT_EQ(Column(std::string("select * from Persone where ") + where, "Nome"), "#-1") << where;
    // A formula operand that cannot be evaluated fails its row, not the statement.
    EXPECT_EQ(Column("select * from Persone where Valore={Persone.Ignoto*2}", "Nome"), "");
    // A shorthand connective without a comparison before it is ignored.
    EXPECT_EQ(Column("select * from Persone where ;Valore=10", "Nome"), "Rossi");
}

TEST_F(SqlFixture, ColumnListsAndOrdering)
{
    struct Case {
        const char* sql;
        const char* field;
        const char* values;
    };
    const Case cases[] = {
        {"select*from Persone order by Valore desc", "Nome", "Bianchi,Verdi,Rosi,Rossi,rossini"},
        {"SELECT Nome , Valore FROM Persone ORDER BY Valore", "Nome", "rossini,Rossi,Rosi,Verdi,Bianchi"},
        {"select Persone.Nome from Persone where Valore<10", "Nome", "rossini"},
        {"select count(*)as Nome from Persone where Valore>30 order by Nome", "Nome", "Bianchi,Verdi"},
        {"select Nome from Persone where Valore>30 order by Nome desc", "Nome", "Verdi,Bianchi"},
        {"select Nome,Soglia from Persone order by Soglia desc,Nome", "Soglia", "30,25,12,4,1"},
        {"select Nome from Persone\r\nwhere\r\nValore=20", "Nome", "Rosi"},
        // where and order by in either order, and a having clause after them
        {"select Nome from Persone order by Nome desc where Valore<30", "Nome", "rossini,Rossi,Rosi"},
        {"select Nome from Persone where Valore<30 order by Nome having x", "Nome", "Rosi,Rossi,rossini"},
        // failures
        {"select Nome from Persone order by Valore", "Nome", "#-1"}, // not a selected column
        {"select Nome as N from Persone", "Nome", "#-1"},
        {"select Ignoto from Persone", "Nome", "#-1"},
        {"select * from Ignota", "Nome", "#-1"},
        {"select Nome", "Nome", "#-1"},
        {"explain select * from Persone", "Nome", "#-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Column(c.sql, c.field), c.values) << c.sql;

    // The cursor's description and query text.
    const int h = archive.SqlQuery("select Valore,Nome from Persone where Valore>30", clsArchivio::omQuery, "");
    ASSERT_GE(h, 0);
    EXPECT_EQ(archive.SqlGetColCount(h), 2);
    EXPECT_EQ(S(archive.SqlGetFieldName(h, 1)), "Nome");
    EXPECT_EQ(archive.SqlGetFieldTypeByColumn(h, 0), 'F');
    EXPECT_EQ(S(archive.SqlGetQuery(h)), "select Valore,Nome from Persone where Valore>30");
    EXPECT_EQ(archive.SqlGetCurrentRow(h), 0);
    // Writes through the cursor reach the table.
    archive.SqlSetTextFieldByName(h, "Nome", "Neri", -1);
    EXPECT_EQ(S(persone->GetTextFieldByColumn(1, 2, -1)), "Neri");
    archive.SqlClose(h);
}

TEST_F(SqlFixture, ArrayElementsAndFirstRowMode)
{
    clsRowSet* t = Make(Table("Arr", "Nome,Quote", "Tl"));
    const int row = t->NewDataRow(false);
    t->SetTextFieldByColumn(0, "a", row, 0);
    for (int i = 0; i < 3; ++i) t->SetIntFieldByColumn(1, 10 * (i + 1), row, i);
    EXPECT_EQ(Column("select Quote[2] from Arr", "Quote"), "30");
    EXPECT_EQ(Column("select Quote from Arr", "Quote"), "10");
    EXPECT_EQ(Column("select Quote[x] from Arr", "Quote"), "#-1");

    // First-row mode stops at the first match only when there is a condition and no ordering.
    const struct {
        const char* sql;
        int rows;
    } cases[] = {
        {"select * from Persone where Valore>15", 1},
        {"select * from Persone where Valore>15 order by Nome", 3},
        {"select * from Persone", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(archive.SqlExecuteCount(c.sql), c.rows) << c.sql;
}

TEST_F(SqlFixture, TableRowFilter)
{
    clsTableInfo info = persone->GetTableInfo();
    info.RowFilterOn = true;
    info.RowFilter = "\"Valore>15\"";
    ASSERT_TRUE(persone->ApplyTableInfo(info));
    EXPECT_EQ(Column("select * from Persone order by Nome", "Nome"), "Bianchi,Rosi,Verdi");
    EXPECT_EQ(Column("select * from Persone where Valore<50 order by Nome", "Nome"), "Rosi,Verdi");

    // A filter that computes nothing applies nothing; a filter that fails selects no row.
    info.RowFilter = "\"\"";
    ASSERT_TRUE(persone->ApplyTableInfo(info));
    EXPECT_EQ(archive.SqlExecuteCount("select * from Persone"), 5);
    info.RowFilter = "1/";
    ASSERT_TRUE(persone->ApplyTableInfo(info));
    EXPECT_EQ(Run("select * from Persone"), 0);
    EXPECT_EQ(Run("update Persone set Valore=0"), 0);
    EXPECT_EQ(Run("delete from Persone"), 0);
    info.RowFilterOn = false;
    ASSERT_TRUE(persone->ApplyTableInfo(info));
    EXPECT_EQ(Names(persone), "Rossi,Rosi,Bianchi,Verdi,rossini");
    EXPECT_EQ(persone->GetDoubleFieldByColumn(2, 0, 0), 10.0);
}

TEST_F(SqlJoinFixture, JoinsPairRowsByKey)
{
    struct Case {
        const char* sql;
        const char* field;
        const char* values;
    };
    const Case cases[] = {
        {"select * from A inner join B on A.K=B.K order by A.Na,B.Nb", "A.Na", "a1,a1,a2,a2"},
        {"select * from A inner join B on A.K=B.K order by A.Na,B.Nb", "B.Nb", "b1,b2,b1,b2"},
        {"select * from A left join B on A.K=B.K order by A.Na,B.Nb", "B.Nb", "b1,b2,b1,b2,"},
        {"select * from A left join B on A.K=B.K order by A.Na,B.Nb", "A.Na", "a1,a1,a2,a2,a3"},
        {"select * from A right join B on A.K=B.K order by B.Nb,A.Na", "A.Na", "a1,a2,a1,a2,"},
        {"select * from A right B on A.K=B.K order by B.Nb,A.Na", "B.Nb", "b1,b1,b2,b2,b3"},
        {"select * from A inner join B on A.K=B.K where B.Nb='b2' order by A.Na", "A.Na", "a1,a2"},
        {"select * from A inner join B on A.K=B.K having Na='a2'", "B.Nb", "b1,b2"},
        // no type word: no join, the first table's rows under prefixed names
        {"select * from A join B on A.K=B.K order by A.Na", "A.Na", "a1,a2,a3"},
        // an alias takes the same path; a bare name in the where clause then filters nothing
        {"select * from A x where Na='a1' order by A.Na", "A.Na", "a1,a2,a3"},
        {"select * from A x where A.Na='a1'", "A.Na", "a1"},
        // failures
        {"select * from A inner join B on A.K=B.Ignoto", "A.Na", "#-1"},
        {"select * from A inner join B on Ignoto=B.K", "A.Na", "#-1"},
        {"select * from A inner join B on", "A.Na", "#-1"},
        {"select * from A inner join Ignota on A.K=Ignota.K", "A.Na", "#-1"},
        {"select * from Ignota x", "A.Na", "#-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Column(c.sql, c.field), c.values) << c.sql << " / " << c.field;

    EXPECT_EQ(Run("select * from A inner join B where A.K=1"), -3);
    EXPECT_EQ(Run("select * from A left B K=K"), -3);
    EXPECT_EQ(Run("select * from A inner join B on A.K=B.K"), 4);
    // Joined rows hold copies: writing to them leaves the tables alone.
    const int h = archive.SqlQuery("select * from A inner join B on A.K=B.K", clsArchivio::omQuery, "");
    ASSERT_GE(h, 0);
    EXPECT_EQ(archive.SqlGetColCount(h), 4);
    EXPECT_EQ(S(archive.SqlGetFieldName(h, 3)), "B.Nb");
    archive.SqlSetTextFieldByName(h, "A.Na", "changed", -1);
    archive.SqlClose(h);
    EXPECT_EQ(Names(a), "a1,a2,a3");
}

TEST_F(SqlFixture, InsertAddsOneRow)
{
    EXPECT_EQ(Run("insert into Persone(Nome,Valore) values('O''Hara',7.5)"), 1);
    EXPECT_EQ(Run("insert into Persone(Nome,Valore,Ignoto) values(NULL,'3','x')"), 1);
    EXPECT_EQ(Run("insert into Persone() values(99,'Neri',1,2)"), 1);
    EXPECT_EQ(Run("insert into Persone(Nome,Valore) values('a,b',2)"), 1);
    EXPECT_EQ(Names(persone), "Rossi,Rosi,Bianchi,Verdi,rossini,O'Hara,,Neri,a,b");
    EXPECT_EQ(persone->GetDoubleFieldByColumn(2, 5, 0), 7.5);
    EXPECT_EQ(persone->GetIntFieldByColumn(0, 5, 0), 6); // the auto-increment key
    EXPECT_EQ(persone->GetIntFieldByColumn(0, 7, 0), 99);

    // The pseudo field DummyROWID gives the row its id; an id the table already uses is refused.
    EXPECT_EQ(Run("insert into Persone(DummyROWID,Nome) values(5000,'Id')"), 1);
    EXPECT_EQ(persone->GetRowIdObj(9), 5000);
    EXPECT_EQ(archive.NewObjectId() > 5000u, true);
    EXPECT_EQ(Run("insert into Persone(DummyROWID,Nome) values(5000,'Again')"), -1);
    EXPECT_EQ(persone->GetRowCount(), 10);

    const char* const refused[] = {
        "insert into Ignota(a) values(1)",
        "insert into Persone values('x')",
        "insert into Persone(Nome)",
        "insert Persone(Nome) values('x')",
    };
    for (const char* sql : refused) EXPECT_EQ(Run(sql), -1) << sql;
    EXPECT_EQ(persone->GetRowCount(), 10);
}

TEST_F(SqlFixture, UpdateSetsSelectedRows)
{
    EXPECT_EQ(Run("update Persone set Valore=Valore*2 where Nome#'oss'"), 2);
    EXPECT_EQ(Column("select Valore from Persone order by Valore", "Valore"), "10,20,20,40,100");
    // Later assignments see earlier ones; $ROW_INDEX is the row's number in the selection.
    EXPECT_EQ(Run("update Persone set x=Soglia+1,Soglia=x*10,Nome=Nome&$ROW_INDEX order by Nome where Valore<30"), 3);
    EXPECT_EQ(Column("select Nome,Soglia from Persone where Soglia>=20 and Valore<30 order by Soglia", "Nome"),
              "rossini2,Rossi1,Rosi0");
    EXPECT_EQ(Run("update Persone set Valore=0 where Nome='Nessuno'"), 0);
    // A name that merely ends in "where" is no keyword.
    EXPECT_EQ(Run("update Persone set nowhere=5,Soglia=nowhere-1 where Nome='Bianchi'"), 1);
    EXPECT_EQ(persone->GetIntFieldByColumn(3, 2, 0), 4);
    // A condition that starts with a quote is still the where clause, after an order-by clause too.
    EXPECT_EQ(Run("update Persone set Valore=0 order by Nome where 'x'=Nome"), 0);
    EXPECT_EQ(Column("select Valore from Persone order by Valore", "Valore"), "10,20,20,40,100");
}

// An update whose values are arithmetic on number literals computes them once and sets each
// selected row as the select finds it, numbers as numbers where a field takes them: every field
// must hold what setting the value's text into it holds.
TEST_F(SqlFixture, UpdateWithConstantsSetsWhatTheirTextsWould)
{
    const char* const fields = "Id,N,V,T,Q,Sh,Fl,Arr";
    const char* const types = "LLFTDISl";
    clsRowSet* updated = Make(Table("U", fields, types));
    clsRowSet* expected = Make(Table("E", fields, types));
    for (clsRowSet* t : {updated, expected})
        for (const char* id : {"0", "1", "2", "3", "4", "5"}) Add(t, {id, "5", "2.5", "t", "01/01/2020", "3", "1.5", "9"});
    // The viewed rows are U's own.
    ASSERT_GE(archive.SqlQuery("select * from U", clsArchivio::omQuery, "W"), 0);

    struct Case {
        const char* sql;
        std::vector<int> rows;                                 // the rows of E the statement sets
        std::vector<std::pair<int, const char*>> assignments; // column, formula
    };
    const Case cases[] = {
        {"update U set N=7.9,V=-1.25,T=3,Q=20240101,Sh=2000/3,Fl=0.1+0.2,Arr=4 where Id>=2",
         {2, 3, 4, 5},
         {{1, "7.9"}, {2, "-1.25"}, {3, "3"}, {4, "20240101"}, {5, "2000/3"}, {6, "0.1+0.2"}, {7, "4"}}},
        {"update U set N=(1+2)*-3,V=1/0 where Id>3", {}, {}}, // a value that fails: nothing changes
        {"update U set V=0.1*3,N=-2147483649", {0, 1, 2, 3, 4, 5}, {{2, "0.1*3"}, {1, "-2147483649"}}},
        {"update U set V=4 where V>0.2 order by Id", {0, 1, 2, 3, 4, 5}, {{2, "4"}}},
        {"update W set N=11,V=12.5 where Id=1", {1}, {{1, "11"}, {2, "12.5"}}},
        {"update U set x=1,N=N where Id=0", {0}, {}},
    };
    ortanis::clsUser* user = archive.GetCurrentUser();
    for (const Case& c : cases) {
        const int count = Run(c.sql);
        if (c.rows.empty() && c.assignments.empty()) EXPECT_LT(count, 0) << c.sql;
        else EXPECT_EQ(count, static_cast<int>(c.rows.size())) << c.sql;
        for (const auto& [column, formula] : c.assignments) {
            const clsString text = user->SolveText(formula, true, true);
            for (int row : c.rows) expected->SetTextFieldByColumn(column, text, row, -1);
        }
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 8; ++column) {
                clsString mine, theirs;
                updated->GetRow(row)->GetField(column)->AppendToBuffer(0, mine);
                expected->GetRow(row)->GetField(column)->AppendToBuffer(0, theirs);
                EXPECT_EQ(S(mine), S(theirs)) << c.sql << " row " << row << " column " << column;
            }
    }
}

TEST_F(SqlFixture, RefusedUpdatesAndDeletesChangeNothing)
{
    const char* const statements[] = {
        "update Persone set Valore=1/",                 // an assignment that cannot be evaluated
        "update Persone set Valore=1,Nome=(",           // the last one fails, after the first
        "update Persone set Valore=1 where Ignoto=2",   // an unknown column
        "update Persone set Valore=1 where Nome=",      // a malformed condition
        "update Persone set Valore=1 order by Ignoto",  // an unknown order key
        "update Persone p set Valore=1 where Nome='x'", // an alias: bare names cannot be resolved
        "update Persone p set Valore=1 order by Nome",
        "update Persone set =1",
        "update Persone set Valore",
        "update Ignota set Valore=1",
        "delete from Persone where Ignoto=1",
        "delete from Persone where Valore=1 or",
        "delete from Persone order by Ignoto",
        "delete from Persone p where Nome='Rossi'",
        "delete from Persone inner join A on Persone.Id=A.K",
        "delete from Persone having Nome='Rossi'",            // a having clause filters nothing here
        "delete from Persone where Nome='Rossi' having Valore=10",
        "delete from Persone having'Rossi'=Nome",
        "delete Persone",
    };
    for (const char* sql : statements) {
        EXPECT_LT(Run(sql), 0) << sql;
        EXPECT_EQ(Names(persone), "Rossi,Rosi,Bianchi,Verdi,rossini") << sql;
        EXPECT_EQ(Column("select Valore from Persone", "Valore"), "10,20,100,40,5") << sql;
    }
}

TEST_F(SqlFixture, DeleteTakesOutMatchingRows)
{
    EXPECT_EQ(Run("delete from Persone where Nome#'oss'"), 0);
    EXPECT_EQ(Names(persone), "Rosi,Bianchi,Verdi");
    // Made since no file was read and reached by no cursor, the rows go; the other rows keep
    // their numbers, and the empty slot at the end goes too.
    EXPECT_EQ(persone->GetRowCount(), 4);
    EXPECT_EQ(persone->GetRow(0), nullptr);
    EXPECT_TRUE(persone->GetDeleted(0));
    EXPECT_EQ(S(persone->GetTextFieldByColumn(1, 3, 0)), "Verdi");
    EXPECT_EQ(archive.SqlExecuteCount("select * from Persone"), 3);
    EXPECT_EQ(Run("delete from Persone"), 0);
    EXPECT_EQ(Names(persone), "");
    EXPECT_EQ(persone->GetRowCount(), 0);
}

// Rows deleted and written again group after group, as a recalculation does with its results:
// the table's slots stay within its rows and one group's gaps, whatever the number of rounds.
TEST_F(SqlFixture, RowsDeletedAndWrittenAgainLeaveNoSlotsBehind)
{
    clsRowSet* results = Make(Table("Risultati", "Id,Gruppo,Valore", "LLL", 0));
    const auto write = [&](int group, int round) {
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(Run("insert into Risultati(Gruppo,Valore) values(" + std::to_string(group) + "," +
                          std::to_string(round * 100 + i) + ")"),
                      1);
    };
    write(1, 0);
    write(2, 0);
    for (int round = 1; round <= 40; ++round) {
        const int group = 1 + round % 2;
        ASSERT_EQ(Run("delete from Risultati where Gruppo=" + std::to_string(group)), 0);
        write(group, round);
        ASSERT_LE(results->GetRowCount(), 30) << "round " << round;
    }
    // The rows read back in the order they were written.
    EXPECT_EQ(Column("select Valore from Risultati", "Valore"),
              "3900,3901,3902,3903,3904,3905,3906,3907,3908,3909,4000,4001,4002,4003,4004,4005,4006,4007,4008,4009");
    EXPECT_EQ(archive.SqlExecuteCount("select * from Risultati"), 20);
}

TEST_F(SqlFixture, ACursorKeepsTheDeletedRowsItShows)
{
    const int shown = archive.SqlQuery("select * from Persone where Valore<30", clsArchivio::omQuery, "");
    ASSERT_GE(shown, 0);
    ASSERT_EQ(Run("delete from Persone where Valore<15"), 0);
    // The cursor still reads what its deleted rows held.
    ASSERT_EQ(archive.SqlGetRowCount(shown), 3);
    EXPECT_TRUE(archive.SqlGetDeleted(shown, 0));
    EXPECT_EQ(S(archive.SqlGetTextFieldByName(shown, "Nome", -1)), "Rossi");
    EXPECT_EQ(persone->GetRowCount(), 5);
    // Once the cursor is closed, the next delete takes them out.
    archive.SqlClose(shown);
    ASSERT_EQ(Run("delete from Persone where Valore>1000"), 0);
    EXPECT_EQ(persone->GetRowCount(), 4);
    EXPECT_EQ(persone->GetRow(0), nullptr);
    EXPECT_EQ(Names(persone), "Rosi,Bianchi,Verdi");
}

// A delete run by a formula while the table is being walked only flags its rows: the walk
// must find every row where it was.
TEST_F(SqlFixture, ADeleteInsideAFormulaMovesNoRow)
{
    const int counted = persone->CountRowsWhere("FEXECUTE('1', 'PATCH', 'delete from Persone where Valore<50')", false);
    EXPECT_EQ(counted, 5);
    EXPECT_EQ(persone->GetRowCount(), 5);
    for (int row = 0; row < 5; ++row) EXPECT_NE(persone->GetRow(row), nullptr) << row;
    EXPECT_EQ(Names(persone), "Bianchi");
    // The next delete outside any formula takes the four out and closes the gaps.
    ASSERT_EQ(Run("delete from Persone where Valore>1000"), 0);
    EXPECT_EQ(persone->GetRowCount(), 1);
    EXPECT_EQ(S(persone->GetTextFieldByColumn(1, 0, 0)), "Bianchi");
}

TEST_F(SqlFixture, ClauseHelpersAndRerun)
{
    quilbase::clsStrings clauses;
    const clsString text = clsSqlRowSet::SqlSplitClauses("select  a,b\r\nfrom T   where x=1 order by a", clauses);
    EXPECT_EQ(S(text), "select a,b from T where x=1 order by a");
    EXPECT_EQ(S(clauses.Value("from ")), "T");
    EXPECT_EQ(S(clauses.Value("where ")), "x=1");
    clauses.SetValue("where ", "");
    EXPECT_EQ(S(clsSqlRowSet::SqlJoinClauses(clauses)), "select a,b from T order by a");

    const int h = archive.SqlQuery("select * from Persone where Valore>30", clsArchivio::omQuery, "");
    ASSERT_GE(h, 0);
    Add(persone, {"", "Gialli", "70", "0"});
    EXPECT_EQ(archive.SqlReload(h), 3);
    // A re-run from a master cursor narrows the rows to the master's current key.
    const int master = archive.SqlQuery("select Id from Persone where Nome='Verdi'", clsArchivio::omQuery, "");
    ASSERT_GE(master, 0);
    const int detail = archive.SqlQuery("", clsArchivio::omQuery, "");
    ASSERT_GE(detail, 0);
    archive.GetRowSet(detail)->GetMasterSources().Add(new ortanis::clsMaster(master, "Id", "Id"));
    EXPECT_EQ(archive.SqlReloadFromMasterSources(detail, "select Nome,Id from Persone order by Nome", "Valore>0"), 1);
    EXPECT_EQ(S(archive.SqlGetTextFieldByName(detail, "Nome", -1)), "Verdi");
    EXPECT_EQ(S(archive.SqlGetQueryWhere(detail)), "Valore>0 and Id=4");
    EXPECT_EQ(archive.SqlReloadFromMasterSources(detail, "update Persone set Valore=0", ""), -1);
    EXPECT_EQ(archive.SqlReload(detail), 1);
}

TEST_F(SqlFixture, LinkedTablesAnswerFailureWithoutTheirDatabase)
{
    clsTableInfo info = Table("Esterna", "Nome", "T");
    info.OdbcLink = "archivio";
    clsRowSet* linked = Make(info);
    Add(linked, {"x"});
    for (const char* sql : {"select * from Esterna", "select * from Esterna e", "insert into Esterna(Nome) values('y')",
                            "update Esterna set Nome='z'", "delete from Esterna"})
        EXPECT_EQ(Run(sql), -1) << sql;
    EXPECT_EQ(Names(linked, 0), "x");
    EXPECT_EQ(linked->GetRowCount(), 1);
}

TEST_F(SqlFixture, FormulaOperandsLeaveNoBindingBehind)
{
    persone->SetCurrentRow(3);
    quilbase::clsPCollection<ortanis::clsVariabili> scopes(0);
    const int before = archive.GetCurrentUser()->ListVariables(scopes);
    EXPECT_EQ(Run("select * from Persone where Valore>{Persone.Soglia*2} or Nome={Persone.Nome}"), 5);
    EXPECT_EQ(Run("delete from Persone where Valore<{Persone.Soglia}"), 0);
    EXPECT_EQ(Names(persone), "Rossi,Rosi,Bianchi,Verdi,rossini");
    EXPECT_EQ(Run("delete from Persone where Valore<{Persone.Soglia*2}"), 0);
    EXPECT_EQ(Names(persone), "Rossi,Bianchi,rossini");
    EXPECT_EQ(persone->GetCurrentRow(), 3);
    EXPECT_EQ(archive.GetCurrentUser()->ListVariables(scopes), before);
    clsString value;
    EXPECT_NE(archive.GetCurrentUser()->Solve("Persone.Nome", value), 0);
}

TEST_F(SqlFixture, OrderByTextFollowsTheFoldedComparisonPastEightBytesAndAtTheEnds)
{
    struct Case {
        std::vector<const char*> names;
        const char* ordered;
    };
    const Case cases[] = {
        // equal first eight bytes, case ties kept in row order, a shorter text first (the empty
        // text shows as nothing before the first comma)
        {{"abcdefghX", "ABCDEFGHa", "abc", "Rossi", "", "abcdefgh", "rossi", "ab"},
         "ab,abc,abcdefgh,ABCDEFGHa,abcdefghX,Rossi,rossi"},
        // 0xFF orders below every other byte, NUL included
        {{"abc", "ab\xFF", "ab", "\xFF"}, "\xFF,ab,ab\xFF,abc"},
    };
    int table = 0;
    for (const Case& c : cases) {
        const std::string name = "Ordine" + std::to_string(table++);
        clsRowSet* rows = Make(Table(name.c_str(), "Nome,Giorno", "TD"));
        for (const char* text : c.names) Add(rows, {text, ""});
        EXPECT_EQ(Column("select * from " + name + " order by Nome", "Nome"), c.ordered);
    }
}

TEST_F(SqlFixture, OrderByDateThenTextKeepsTheDateOrderFirst)
{
    clsRowSet* rows = Make(Table("Giorni", "Nome,Giorno", "TD"));
    Add(rows, {"b", "02/01/2020"});
    Add(rows, {"a", "01/02/2019"});
    Add(rows, {"c", ""});
    Add(rows, {"a", "02/01/2020"});
    EXPECT_EQ(Column("select * from Giorni order by Giorno,Nome", "Nome"), "c,a,a,b");
    EXPECT_EQ(Column("select * from Giorni order by Giorno desc,Nome desc", "Nome"), "b,a,a,c");
}

TEST_F(SqlFixture, UpdateWithConstantArithmeticSetsEverySelectedRow)
{
    EXPECT_EQ(Run("update Persone set Valore=2*(3+1),Soglia=-1 where Valore<50"), 4);
    EXPECT_EQ(Column("select Valore from Persone order by Valore", "Valore"), "8,8,8,8,100");
    EXPECT_EQ(Column("select Soglia from Persone order by Soglia", "Soglia"), "-1,-1,-1,-1,30");
    // Nothing selected: the constant is never evaluated, as no row would evaluate it.
    EXPECT_EQ(Run("update Persone set Valore=1/ where Nome='Nessuno'"), 0);
}

// An ordered cursor's rows are laid out again after sorting: each must still show its own
// table row under that row's id, keep the deleted rows it shows, and read as no row once the
// table drops them.
TEST_F(SqlFixture, AnOrderedCursorShowsItsRowsUntilTheTableDropsThem)
{
    const int handle = archive.SqlQuery("select Nome,Valore from Persone order by Nome desc", clsArchivio::omQuery, "");
    ASSERT_GE(handle, 0);
    clsRowSet* cursor = archive.GetRowSet(handle);
    ASSERT_EQ(cursor->GetRowCount(), 5);
    const char* const names[] = {"Verdi", "rossini", "Rossi", "Rosi", "Bianchi"};
    const double values[] = {40, 5, 10, 20, 100};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(S(cursor->GetTextFieldByColumn(0, row, 0)), names[row]) << row;
        EXPECT_EQ(cursor->GetDoubleFieldByColumn(1, row, 0), values[row]) << row;
        const int id = cursor->GetRowIdObj(row);
        const int slot = persone->FindRowByIdObj(id);
        ASSERT_GE(slot, 0) << row;
        EXPECT_EQ(S(persone->GetTextFieldByColumn(1, slot, 0)), names[row]) << row;
    }
    // The rows it shows stay for it through a delete; a table emptied leaves it no row.
    ASSERT_EQ(Run("delete from Persone where Valore<15"), 0);
    EXPECT_EQ(persone->GetRowCount(), 5);
    EXPECT_TRUE(cursor->GetDeleted(1));
    EXPECT_EQ(S(cursor->GetTextFieldByColumn(0, 2, 0)), "Rossi");
    persone->ClearRows();
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(cursor->GetRow(row), nullptr) << row;
        EXPECT_EQ(S(cursor->GetTextFieldByColumn(0, row, 0)), "") << row;
        EXPECT_EQ(cursor->GetDoubleFieldByColumn(1, row, 0), 0.0) << row;
        EXPECT_EQ(cursor->GetRowIdObj(row), 0) << row;
    }
    archive.SqlClose(handle);
}

// Arithmetic on number columns is worked without the parser evaluating the formula for each row;
// what every field holds afterwards must be what the parser's own evaluation sets, for awkward
// values too. A formula in parentheses is one the parser evaluates row by row.
TEST_F(SqlFixture, UpdateArithmeticOnColumnsSetsWhatTheParserWould)
{
    const char* const fields = "Id,N,V,R,T";
    const char* const types = "LLFFT";
    clsRowSet* worked = Make(Table("W", fields, types));
    clsRowSet* parsed = Make(Table("P", fields, types));
    const char* const values[][2] = {
        {"3", "0.1"}, {"-7", "0.30000000000000004"}, {"1", "-0.00000000004"}, {"2147483647", "123456789.123456789"},
        {"-2147483648", "1e300"}, {"5", "-1e-300"}, {"9", "9007199254740993"}, {"4", "12345678901234567890.5"},
        {"6", "1048576.00000000012"}, {"8", "-2.5"}, {"10", "0.00000000005"}, {"11", "99999999999999999999999"},
    };
    for (clsRowSet* t : {worked, parsed}) {
        int id = 0;
        for (const auto& [n, v] : values) Add(t, {std::to_string(id++).c_str(), n, v, "", ""});
    }
    archive.GetCurrentUser()->AddSubstitution("3.1", "tre virgola uno");
    const char* const formulas[] = {"V+N", "V-N*2", "N*V-V/N+0.5", "V*V", "N/4", "V+N+V", "N-V*3/7"};
    for (const char* formula : formulas)
        for (const char* target : {"R", "T", "V"}) {
            const std::string set = std::string(" set ") + target + "=";
            ASSERT_EQ(Run("update W" + set + formula), 12) << formula;
            ASSERT_EQ(Run("update P" + set + "(" + formula + ")"), 12) << formula;
            for (int row = 0; row < 12; ++row)
                for (int column = 0; column < 5; ++column) {
                    clsString mine, theirs;
                    worked->GetRow(row)->GetField(column)->AppendToBuffer(0, mine);
                    parsed->GetRow(row)->GetField(column)->AppendToBuffer(0, theirs);
                    EXPECT_EQ(S(mine), S(theirs)) << target << "=" << formula << " row " << row << " column " << column;
                }
        }
    EXPECT_EQ(S(worked->GetTextFieldByColumn(4, 0, 0)), S(parsed->GetTextFieldByColumn(4, 0, 0)));
    // A division by zero in any row fails the statement and changes no row.
    Add(worked, {"12", "0", "1", "", ""});
    const std::string before = Column("select R from W order by Id", "R");
    EXPECT_LT(Run("update W set R=V/N"), 0);
    EXPECT_EQ(Column("select R from W order by Id", "R"), before);
}
