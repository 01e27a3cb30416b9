// Tables, fields, records, folders, users, options, variables, sheets, blobs and mail of the
// archive component: what each answers when it is not connected, the lines it logs, the
// notifications it sends, and the operations that build on others.
#include "ArchiveTestSupport.h"

#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace archivetest;
using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsStrings;

namespace {

// A table T (Id auto-increment, Nome, Valore) with one row, and a cursor on it.
class ArchiveTables : public ::testing::Test {
protected:
    // The blob folder is made before New receives its path. The client and the log are attached
    // last, so what creating the table and its row sends or logs is not recorded.
    void SetUp() override
    {
        std::filesystem::create_directories(dir.path / "blob");
        ASSERT_TRUE(archive.New(dir.File("tabelle.qls"), dir.File("blob")));
        ASSERT_TRUE(archive.CreateTable(Table("T", "Id,Nome,Valore", "LTF", 0)));
        // This cursor stays open for the whole test and is the handle given to the Sql calls. It
        // is opened while T is still empty, and the row is added through it.
        handle = archive.SqlQuery("select * from T", "");
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlSetTextFieldByName(handle, "Nome", "Rossi", -1);
        archive.Notifier()->AddClient(&client, kNotifyAllKinds);
        archive.SetTcpLog(&log);
    }

    // Runs a query and flattens its result to one text, fields joined by commas and rows by bars,
    // so two rows of two fields read "Bianchi,3.5|Bianchi,3.5". The walk ends at the first
    // negative row, which for an empty result is the first one, giving an empty text.
    std::string Rows(const char* sql)
    {
        std::string out;
        const int h = archive.SqlQuery(sql, "");
        for (int r = archive.SqlFirst(h); r >= 0; r = archive.SqlNext(h)) {
            clsCStrings row;
            archive.SqlGetAllFieldValues(h, row);
            out += (out.empty() ? "" : "|") + S(row.Get(",", 0));
        }
        archive.SqlClose(h);
        return out;
    }

    // The order of these members matters. They are destroyed from last to first, so the archive
    // goes before the client and the log it was given pointers to, and a notifier still sends to
    // its clients when it is destroyed. The folder goes last, after the archive whose file lies in
    // it.
    TempDir dir;
    RecordingLog log;
    Receiver client{"client"};
    TOrtanisArchive archive{nullptr};
    int handle = -1;
};

TEST_F(ArchiveTables, NotConnectedEveryOperationGivesItsOwnValueEvenThoseThatReadLikeSuccess)
{
    ASSERT_TRUE(archive.Save(false));
    archive.SetConnected(false);
    // Cleared after the disconnect, so that anything the disconnect itself sent or logged does not
    // count against the operations below.
    client.kinds.clear();
    log.lines.clear();
    // The engine is asked directly, because the component's own GetStatistic answers 0 once it is
    // not connected and could not show that nothing changed.
    ortanis::clsArchivio& engine = *archive.Engine();
    const int tables = engine.GetStatistic(0);
    const int rowSlots = engine.GetStatistic(1);

    // These are static so that the lambdas of the table, which capture nothing, can still name
    // them.
    static clsCInts ints;
    static clsCStrings cstrings;
    static clsStrings strings;
    static clsString text;
    static ortanis::clsTableInfo info;
    // Filled beforehand with a name of its own: GetTableInfo answers true when not connected, and
    // "Mia" found after the loop shows that it wrote nothing into the caller's description.
    info = Table("Mia", "A,B", "LT");
    // Seven items describe one whole table, so CreateTables and CreateTablesFromStrings get input
    // that is not short, and their true comes from the missing connection.
    static const char* const texts[] = {"U", "A", "L", "A", "A", "", "+"};
    static clsStrings listed;
    // The list is static, so it is emptied before its one entry goes in. The count after the loop
    // then shows that ListVariables neither added to it nor cleared it.
    listed.Clear(true);
    listed.Put("gia", "qui", false, false);

    // Each entry holds a name, a call that gets the archive and the open cursor, and the expected
    // answer as text. R turns the result into that text: strings come in single quotes, so
    // GetOption's '0' is a text while GetTableId's 0 is a number. Calls that return nothing give
    // kNone. The failure value differs by operation, so a caller cannot tell success from the
    // answer alone: CreateTable gives true, RemoveTable -1 and MoveTable false.
    const Case cases[] = {
        // variables and computing
        {"SetVariables", [](TOrtanisArchive& a, int) { return R(a.SetVariables(strings)); }, "-1"},
        {"PushVariables", [](TOrtanisArchive& a, int) { return R(a.PushVariables()); }, "0"},
        {"PopVariables", [](TOrtanisArchive& a, int) { return R(a.PopVariables()); }, "0"},
        {"AddVariable", [](TOrtanisArchive& a, int) { return R(a.AddVariable("x=?1+2")); }, "0"},
        {"AddVariables", [](TOrtanisArchive& a, int) { return R(a.AddVariables(clsCStrings("x=1", ','))); }, "0"},
        {"AddVariable2", [](TOrtanisArchive& a, int) { return R(a.AddVariable2("x", "1")); }, "0"},
        {"SetConstantsFromTable", [](TOrtanisArchive& a, int) { return R(a.SetConstantsFromTable("T")); }, "0"},
        {"ClearVariables", [](TOrtanisArchive& a, int) { a.ClearVariables(); return kNone; }, kNone},
        {"SqlAddVariables", [](TOrtanisArchive& a, int h) { return R(a.SqlAddVariables(h, "P")); }, "0"},
        {"ListVariables", [](TOrtanisArchive& a, int) { return R(a.ListVariables(listed)); }, "1"},
        {"Solve", [](TOrtanisArchive& a, int) { return R(a.Solve("1+1", text, false)); }, "-1"},
        {"Compute", [](TOrtanisArchive& a, int) { return R(a.Compute("1+1")); }, "''"},
        {"GetError", [](TOrtanisArchive& a, int) { return R(a.GetError(text)); }, "-1"},
        {"SetSmartExpression", [](TOrtanisArchive& a, int) { a.SetSmartExpression(true); return kNone; }, kNone},
        // sheets: several read like success
        {"ComputeSheets", [](TOrtanisArchive& a, int) { return R(a.ComputeSheets()); }, "true"},
        {"FillSheet", [](TOrtanisArchive& a, int) { return R(a.FillSheet(1, 2, 2)); }, "-1"},
        {"DefaultSheetColRowDim", [](TOrtanisArchive& a, int) { a.DefaultSheetColRowDim(1, true, 9); return kNone; },
         kNone},
        {"InsertSheetElements", [](TOrtanisArchive& a, int) { return R(a.InsertSheetElements(1, 1, 1, 1, 1, 9, 9)); },
         "true"},
        {"RemoveSheetElements", [](TOrtanisArchive& a, int) { return R(a.RemoveSheetElements(1, 1, 1, 1, 1)); },
         "true"},
        {"HideShowSheetElements", [](TOrtanisArchive& a, int) { return R(a.HideShowSheetElements(1, 1, 1, 1, 1)); },
         "true"},
        {"MergeSheetFromCSV", [](TOrtanisArchive& a, int) { return R(a.MergeSheetFromCSV(1, 1, 1, cstrings, ';', 0)); },
         "true"},
        {"UpdateSheetFormula", [](TOrtanisArchive& a, int) { return R(a.UpdateSheetFormula("$S1.A1", "$S1.", 1, 1, 1, 1)); },
         "'$S1.A1'"},
        {"SetSheetColRowDims", [](TOrtanisArchive& a, int) { a.SetSheetColRowDims(1, ints, true); return kNone; }, kNone},
        {"GetSheetColRowDims", [](TOrtanisArchive& a, int) { return R(a.GetSheetColRowDims(1, ints, true, 9)); }, "0"},
        {"SheetImportXML", [](TOrtanisArchive& a, int) { return R(a.SheetImportXML("<a>1</a>")); }, "false"},
        {"GetSheetFontStyles", [](TOrtanisArchive& a, int) { return R(a.GetSheetFontStyles(1)); }, "0"},
        {"SqlGetSheetFontStyles", [](TOrtanisArchive& a, int h) { return R(a.SqlGetSheetFontStyles(h)); }, "0"},
        // table definitions and tables: true where a change is asked for
        {"FindRowSet", [](TOrtanisArchive& a, int) { return R(a.FindRowSet("T") == nullptr); }, "true"},
        {"GetTableInfo", [](TOrtanisArchive& a, int) { return R(a.GetTableInfo("T", info)); }, "true"},
        {"SetTableInfo", [](TOrtanisArchive& a, int) { return R(a.SetTableInfo(Table("T", "A", "T"))); }, "true"},
        {"CreateTable", [](TOrtanisArchive& a, int) { return R(a.CreateTable(Table("U", "A", "T"))); }, "true"},
        {"CreateTables", [](TOrtanisArchive& a, int) { return R(a.CreateTables(clsStrings(texts, 7))); }, "true"},
        {"CreateTablesFromStrings", [](TOrtanisArchive& a, int) { return R(a.CreateTablesFromStrings(texts, 7)); },
         "true"},
        {"RenameTable", [](TOrtanisArchive& a, int) { return R(a.RenameTable("T", "V")); }, "-1"},
        {"RemoveTable", [](TOrtanisArchive& a, int) { return R(a.RemoveTable("T", false)); }, "-1"},
        {"DuplicateTable", [](TOrtanisArchive& a, int) { return R(a.DuplicateTable("T", "V", true)); }, "true"},
        {"MoveTable", [](TOrtanisArchive& a, int) { return R(a.MoveTable("T", "System")); }, "false"},
        {"MoveTables", [](TOrtanisArchive& a, int) { return R(a.MoveTables("User", "System")); }, "0"},
        {"GetTableId", [](TOrtanisArchive& a, int) { return R(a.GetTableId("T")); }, "0"},
        {"NewAutoincValue", [](TOrtanisArchive& a, int) { return R(a.NewAutoincValue("T")); }, "0"},
        {"ListTables", [](TOrtanisArchive& a, int) { return R(a.ListTables(strings, -1, false, true)); }, "-1"},
        {"SearchTablesByValues",
         [](TOrtanisArchive& a, int) { return R(a.SearchTablesByValues("", strings, strings, ints, {})); }, "-1"},
        {"GetLinkedFields", [](TOrtanisArchive& a, int) { return R(a.GetLinkedFields("T")); }, "''"},
        {"SetLinkedFields", [](TOrtanisArchive& a, int) { a.SetLinkedFields("T", "Nome=X"); return kNone; }, kNone},
        {"SetOrderBy", [](TOrtanisArchive& a, int) { a.SetOrderBy("T", "Nome"); return kNone; }, kNone},
        {"TrimAll", [](TOrtanisArchive& a, int) { return R(a.TrimAll()); }, "true"},
        {"LinkODBC", [](TOrtanisArchive& a, int) { return R(a.LinkODBC()); }, "false"},
        // fields
        {"AddField", [](TOrtanisArchive& a, int) { return R(a.AddField("T", "N", 'T', "")); }, "-1"},
        {"SqlAddField", [](TOrtanisArchive& a, int h) { return R(a.SqlAddField(h, "N", 'T', "", false)); }, "-1"},
        {"RemoveField", [](TOrtanisArchive& a, int) { return R(a.RemoveField("T", "Nome")); }, "-1"},
        {"RenameField", [](TOrtanisArchive& a, int) { return R(a.RenameField("T", "Nome", "N")); }, "-1"},
        {"UpdateField",
         [](TOrtanisArchive& a, int) { return R(a.UpdateField("T", "Nome", "'x'", false, false, true, ints)); }, "-1"},
        {"SqlUpdateField",
         [](TOrtanisArchive& a, int h) { return R(a.SqlUpdateField(h, "Nome", "'x'", false, false, true, ints)); }, "-1"},
        {"SplitColumn", [](TOrtanisArchive& a, int) { return R(a.SplitColumn("T", "Nome", ';', true, ints)); }, "-1"},
        {"SqlSplitColumn", [](TOrtanisArchive& a, int h) { return R(a.SqlSplitColumn(h, "Nome", ';', true, ints)); },
         "-1"},
        {"MergeColumn", [](TOrtanisArchive& a, int) { return R(a.MergeColumn("T", "Nome", ';', true, ints)); }, "-1"},
        {"SqlMergeColumn", [](TOrtanisArchive& a, int h) { return R(a.SqlMergeColumn(h, "Nome", ';', true, ints)); },
         "-1"},
        {"ExchangeFields", [](TOrtanisArchive& a, int) { return R(a.ExchangeFields("T", 1, 2)); }, "false"},
        {"SqlExchangeFields", [](TOrtanisArchive& a, int h) { return R(a.SqlExchangeFields(h, 1, 2)); }, "false"},
        {"SqlMoveField", [](TOrtanisArchive& a, int h) { return R(a.SqlMoveField(h, 1, 2)); }, "false"},
        {"SetAutoInc", [](TOrtanisArchive& a, int) { return R(a.SetAutoInc("T", 0, 50)); }, "true"},
        {"SetAutoIncIndex", [](TOrtanisArchive& a, int) { return R(a.SetAutoIncIndex("T", 1)); }, "true"},
        {"SetAutoIncValue", [](TOrtanisArchive& a, int) { return R(a.SetAutoIncValue("T", 50)); }, "true"},
        {"MoveRow", [](TOrtanisArchive& a, int) { return R(a.MoveRow("T", 0, 1, "Id")); }, "true"},
        // records
        {"AddRow", [](TOrtanisArchive& a, int) { return R(a.AddRow("T", "x")); }, "-1"},
        {"AddRecord", [](TOrtanisArchive& a, int) { return R(a.AddRecord("T", "Nome", "'x'")); }, "-1"},
        {"AddRecords", [](TOrtanisArchive& a, int) { return R(a.AddRecords("T", "Nome", clsCStrings("x", ','))); },
         "-1"},
        {"AddRecordFromStrings",
         [](TOrtanisArchive& a, int) { return R(a.AddRecordFromStrings("T", "Nome", clsCStrings("x", ','))); }, "-1"},
        {"SetIntFields", [](TOrtanisArchive& a, int) { a.SetIntFields("T", "Id", "Id>0", 9); return kNone; }, kNone},
        {"SetTextFields", [](TOrtanisArchive& a, int) { a.SetTextFields("T", "Nome", "Id>0", "x"); return kNone; },
         kNone},
        {"SetTextFieldsByPrimaryKey",
         [](TOrtanisArchive& a, int) { a.SetTextFieldsByPrimaryKey("T", "Nome", cstrings, "x"); return kNone; }, kNone},
        {"ListRecords", [](TOrtanisArchive& a, int) { return R(a.ListRecords("T", "Id", 1, "", ints, "Id")); }, "0"},
        {"DuplicateRecord", [](TOrtanisArchive& a, int) { return R(a.DuplicateRecord("T", "Id", 1, "", 0, false)); },
         "0"},
        {"DuplicateRecords",
         [](TOrtanisArchive& a, int) { return R(a.DuplicateRecords("T", "Id", 1, 0, "Id", ints, "", 0, false)); }, "0"},
        // folders, users and options
        {"AddFolder", [](TOrtanisArchive& a, int) { return R(a.AddFolder("Nuova", -1, 1)); }, "-1"},
        {"GetFolderId", [](TOrtanisArchive& a, int) { return R(a.GetFolderId("Tables")); }, "-1"},
        {"FoldersContains", [](TOrtanisArchive& a, int) { return R(a.FoldersContains("User", "T")); }, "false"},
        {"RemoveUser", [](TOrtanisArchive& a, int) { return R(a.RemoveUser(-2)); }, "false"},
        {"CreateUserTables", [](TOrtanisArchive& a, int) { return R(a.CreateUserTables("T")); }, "true"},
        {"DeleteUserTables", [](TOrtanisArchive& a, int) { return R(a.DeleteUserTables()); }, "true"},
        {"GetOption", [](TOrtanisArchive& a, int) { return R(a.GetOption("Chiave")); }, "'0'"},
        {"SetOption", [](TOrtanisArchive& a, int) { a.SetOption("Chiave", "1", false); return kNone; }, kNone},
        // blobs, mail and statistics
        {"GetBlob", [](TOrtanisArchive& a, int) { return R(a.GetBlob(1)); }, "''"},
        {"GetBlobFileName", [](TOrtanisArchive& a, int) { return R(a.GetBlobFileName(1)); }, "''"},
        {"SetBlob", [](TOrtanisArchive& a, int) { return R(a.SetBlob(0, "dati", "a.txt", 0)); }, "0"},
        {"DeleteBlob", [](TOrtanisArchive& a, int) { return R(a.DeleteBlob(1)); }, "0"},
        {"StoreMail",
         [](TOrtanisArchive& a, int) { return R(a.StoreMail("a@b.it", "", "", "Oggetto", "Testo", "", "", mtInitial, 0)); },
         "-1"},
        {"GetStatistic", [](TOrtanisArchive& a, int) { return R(a.GetStatistic(0)); }, "0"},
    };
    // The calls run one after another on the same archive, so the checks after the loop judge them
    // all together.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(c.call(archive, handle), c.expected);
    }
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(client.kinds.empty());
    EXPECT_FALSE(archive.GetConnected());
    // The engine was left alone.
    EXPECT_EQ(engine.GetStatistic(0), tables);
    EXPECT_EQ(engine.GetStatistic(1), rowSlots);
    EXPECT_NE(engine.GetTableId("T"), 0);
    // Still Id, Nome and Valore: the calls to add and remove fields did not reach the table.
    EXPECT_EQ(engine.FindRowSet("T")->GetFieldCount(), 3);
    // The engine gives an empty text for a key that is not set, so SetOption wrote nothing. The
    // '0' in the table above is the component's own answer, not the engine's.
    EXPECT_EQ(S(engine.GetOption("Chiave")), "");
    EXPECT_EQ(S(info.Name), "Mia");
    EXPECT_EQ(listed.Count(), 1);
}

TEST_F(ArchiveTables, FieldChangesNotifyEvenWhenRefusedAndOnlyWhileConnected)
{
    // The result is an int for all cases, so the bool of MoveRow is turned into 1 or 0. The kind
    // is the one notification the call has to send.
    struct Change {
        const char* operation;
        std::function<int(TOrtanisArchive&)> call;
        int result;
        int kind;
    };
    // The order of the entries matters, as they share one table. Nota is added at index 3, after
    // the three fields at 0 to 2; the second AddField is refused because the name is taken; the
    // rename makes it Note, which RemoveField then takes away.
    const Change changes[] = {
        {"AddField", [](TOrtanisArchive& a) { return a.AddField("T", "Nota", 'T', "'-'"); }, 3, nmFieldsChanged},
        {"AddField taken", [](TOrtanisArchive& a) { return a.AddField("T", "Nota", 'T', ""); }, -1, nmFieldsChanged},
        {"RenameField", [](TOrtanisArchive& a) { return a.RenameField("T", "Nota", "Note"); }, 1, nmFieldsChanged},
        {"RenameField unknown", [](TOrtanisArchive& a) { return a.RenameField("Nessuna", "A", "B"); }, 0,
         nmFieldsChanged},
        {"RemoveField", [](TOrtanisArchive& a) { return a.RemoveField("T", "Note"); }, 1, nmFieldsChanged},
        {"RemoveField unknown", [](TOrtanisArchive& a) { return a.RemoveField("T", "Manca"); }, 0, nmFieldsChanged},
        {"MoveRow", [](TOrtanisArchive& a) { return a.MoveRow("T", 0, 0, "Id") ? 1 : 0; }, 1, nmDataChanged},
        {"MoveRow unknown field", [](TOrtanisArchive& a) { return a.MoveRow("T", 0, 0, "Manca") ? 1 : 0; }, 0,
         nmDataChanged},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.operation);
        client.kinds.clear();
        EXPECT_EQ(c.call(archive), c.result);
        // The whole list is compared, so a call must send exactly one notification, and a refused
        // call sends the same one as a call that worked.
        EXPECT_EQ(client.kinds, (std::vector<int>{c.kind}));
    }
    // Adding, renaming and removing a field next to it left the row's own text as it was.
    EXPECT_EQ(S(archive.QueryStr("select Nome from T", "", false)), "Rossi");

    archive.SetConnected(false);
    // Cleared again, since the disconnect may have sent a notification of its own.
    client.kinds.clear();
    EXPECT_EQ(archive.AddField("T", "Altro", 'T', ""), -1);
    EXPECT_EQ(archive.RemoveField("T", "Nome"), -1);
    EXPECT_EQ(archive.RenameField("T", "Nome", "N"), -1);
    // MoveRow answers true here although nothing is moved, whereas the field operations answer -1.
    // While connected, the same call sends nmDataChanged.
    EXPECT_TRUE(archive.MoveRow("T", 0, 0, "Id"));
    EXPECT_TRUE(client.kinds.empty());
}

TEST_F(ArchiveTables, UpdateFieldNumbersQuotesAndWalksTheChosenRows)
{
    // With the fixture's row the table now holds Rossi, Bianchi, Verdi and Neri as rows 0 to 3.
    for (const char* name : {"Bianchi", "Verdi", "Neri"}) archive.AddRecord("T", "Nome", clsString("'") + name + "'");
    clsCInts rows;
    // Row 2 is put before row 0 on purpose, so that numbering by list order and numbering by table
    // order give different results.
    rows.AddValue(2);
    rows.AddValue(0);
    // Numbering the listed rows in list order.
    EXPECT_EQ(archive.UpdateField("T", "Valore", "", true, false, false, rows), 1);
    // Numbers start from 0. Row 2 is first in the list and gets 0, row 0 is second and gets 1;
    // rows 1 and 3 are not listed and keep their 0. Numbering in table order would have given 0 to
    // row 0 and 1 to row 2.
    EXPECT_EQ(Rows("select Valore from T"), "1|0|0|0");
    // Every row, from a formula over the row's own fields.
    EXPECT_EQ(archive.UpdateField("T", "Nome", "T.Nome & '!'", false, false, true, rows), 1);
    // The last flag takes every row, so the list passed along, which still holds 2 and 0, has no
    // effect.
    EXPECT_EQ(Rows("select Nome from T"), "Rossi!|Bianchi!|Verdi!|Neri!");
    // The current text quoted, the formula not evaluated.
    const int all = archive.SqlQuery("select * from T", "");
    // The list counts again, as the last flag is false: only rows 2 and 0 get their quotes. This
    // cursor selects the whole table in its own order, so its positions are the same as the
    // table's rows.
    EXPECT_EQ(archive.SqlUpdateField(all, "Nome", "ignorata", false, true, false, rows), 1);
    EXPECT_EQ(Rows("select Nome from T"), "\"Rossi!\"|Bianchi!|\"Verdi!\"|Neri!");

    // While connected, an unknown field, a cursor handle that is not open and an unknown table all
    // give 0. The -1 of these calls is kept for an archive that is not connected.
    EXPECT_EQ(archive.UpdateField("T", "Manca", "1", false, false, true, rows), 0);
    EXPECT_EQ(archive.SqlUpdateField(handle + 100, "Nome", "1", false, false, true, rows), 0);
    EXPECT_EQ(archive.UpdateField("Nessuna", "Nome", "1", false, false, true, rows), 0);
}

TEST_F(ArchiveTables, EachFamilyLogsItsLines)
{
    // Static for the lambdas, which capture nothing. The script is emptied before it is filled,
    // because a static list would keep its lines if the test ran again in the same process.
    static clsCInts none;
    static clsStrings script;
    static clsStrings output;
    script.Clear(true);
    script.AddCopy("set x = 1+1");
    script.AddCopy("print x");
    // The join case below names this table, and the call to SqlJoin is expected to fail for its
    // left side and not for want of Note.
    ASSERT_TRUE(archive.CreateTable(Table("Note", "IdT,Testo", "LT")));
    struct Logged {
        const char* operation;
        std::function<void(TOrtanisArchive&, int)> call;
        std::vector<std::string> lines;
    };
    // The expected lines are the whole log of a call. A script logs its first line only, so "print
    // x" does not appear. SqlJoin logs even though it gives -1, and its line puts the table name
    // before the field text as passed: "Note" and "Note.IdT" become "Note.Note.IdT".
    const Logged cases[] = {
        {"UpdateField", [](TOrtanisArchive& a, int) { a.UpdateField("T", "Valore", "1+1", false, false, true, none); },
         {"update field Valore=1+1"}},
        {"SqlUpdateField",
         [](TOrtanisArchive& a, int h) { a.SqlUpdateField(h, "Valore", "2", false, false, true, none); },
         {"update field Valore=2"}},
        {"SqlSplitColumn", [](TOrtanisArchive& a, int h) { a.SqlSplitColumn(h, "Nome", '/', true, none); },
         {"split column Nome by /"}},
        {"SqlMergeColumn", [](TOrtanisArchive& a, int h) { a.SqlMergeColumn(h, "Nome", '/', true, none); },
         {"merge column Nome by /"}},
        {"Solve", [](TOrtanisArchive& a, int) {
             // Nothing in this test defines the name Ignota, and the line logged for it is the
             // expression alone, without a prefix such as the field operations have.
             clsString result;
             a.Solve("Ignota", result, false);
         }, {"Ignota"}},
        {"ExecuteScript", [](TOrtanisArchive& a, int) { EXPECT_EQ(a.ExecuteScript(script, output), 0); },
         {"script: set x = 1+1"}},
        {"SqlJoin",
         [](TOrtanisArchive& a, int) {
             EXPECT_EQ(a.SqlJoin("J", 1, "*", "Id", "Note.IdT", "Note", -1), -1);
         },
         {"SqlJoin J Id Note.Note.IdT"}},
        {"quiet ones", [](TOrtanisArchive& a, int h) {
             // These calls share one entry with an empty list, so a single line from any of them
             // fails it. AddField belongs here: it notifies the clients but logs nothing.
             static clsCInts sizes;
             a.ComputeSheets();
             a.GetSheetColRowDims(1, sizes, true, 0);
             a.LinkODBC();
             a.SetBlob(0, "x", "x.txt", 0);
             a.GetBlob(1);
             a.GetStatistic(1);
             a.AddField("T", "Nuovo", 'T', "");
             a.SetVariables(script);
             a.SqlAddVariables(h, "P");
             a.CreateTables(clsStrings());
         }, {}},
    };
    for (const Logged& c : cases) {
        SCOPED_TRACE(c.operation);
        // Emptied before each call, so that a line left by one operation is not counted for the
        // next.
        log.lines.clear();
        c.call(archive, handle);
        EXPECT_EQ(log.lines, c.lines);
    }
    // The script case above filled this static list: x is set to 1+1, so its value reads "2".
    EXPECT_EQ(S(output.ValueAt(0)), "2");
}

TEST_F(ArchiveTables, TablesFromTextsAreTheTablesOfTheSameItems)
{
    // Two tables of seven texts each, which is why 14 is passed below. The first three are name,
    // fields and types, the fourth names the auto-increment field and the sixth holds the widths.
    const char* const texts[] = {"Gruppi",  "idGruppo,Nome,Quota", "LTF", "idGruppo", "Nome", "40,,60", "+",
                                 "Legami", "idGruppo,idUnita",    "LL",  "",         "",     "",       ""};
    ASSERT_TRUE(archive.CreateTablesFromStrings(texts, 14));

    // A second archive in a folder of its own builds the same tables from a list of items. It
    // serves as the model, so the test need not spell out every property of both tables.
    TempDir other;
    TOrtanisArchive reference(nullptr);
    ASSERT_TRUE(reference.New(other.File("riferimento.qls"), ""));
    clsStrings items;
    for (const char* text : texts) items.AddCopy(text);
    ASSERT_TRUE(reference.CreateTables(items));

    for (const char* name : {"Gruppi", "Legami"}) {
        SCOPED_TRACE(name);
        ortanis::clsTableInfo made, expected;
        ASSERT_TRUE(archive.GetTableInfo(name, made));
        ASSERT_TRUE(reference.GetTableInfo(name, expected));
        EXPECT_EQ(S(made.GetFieldsText()), S(expected.GetFieldsText()));
        EXPECT_EQ(S(made.Types), S(expected.Types));
        EXPECT_EQ(S(made.Widths.Get(",")), S(expected.Widths.Get(",")));
        EXPECT_EQ(made.AutoIncIndex, expected.AutoIncIndex);
        // Folder 2 is the one GetFolderId gives for "User", so tables made without naming a folder
        // land there.
        EXPECT_EQ(made.Folder, 2);
    }
    ortanis::clsTableInfo groups;
    archive.GetTableInfo("Gruppi", groups);
    // The width left out in "40,,60" is filled with 50.
    EXPECT_EQ(S(groups.Widths.Get(",")), "40,50,60");
    // The auto-increment field is given by name and kept as an index: idGruppo is the first field,
    // so 0.
    EXPECT_EQ(groups.AutoIncIndex, 0);
    // Incomplete trailing items make no table.
    EXPECT_TRUE(archive.CreateTablesFromStrings(texts, 6));
}

TEST_F(ArchiveTables, ARecordFromTextsIsOneRowAsAddRecordsMakesIt)
{
    // The values are split at the bar, so the decimal comma in "3,5" stays inside its value. The
    // number is read back as 3.5.
    const clsCStrings values("Bianchi|3,5", '|');
    EXPECT_EQ(archive.AddRecordFromStrings("T", "Nome,Valore", values), 1);
    // The answer is not the index of the new row, which would be 2 for this second call.
    EXPECT_EQ(archive.AddRecords("T", "Nome,Valore", values), 1);
    // The fixture's row took Id 1 from the auto-increment, so Id>1 selects just the two rows added
    // here.
    EXPECT_EQ(Rows("select Nome,Valore from T where Id>1"), "Bianchi,3.5|Bianchi,3.5");
    EXPECT_EQ(archive.SqlExecuteCount("select * from T"), 3);
}

TEST_F(ArchiveTables, ARowIsNeverReadPastTheCallersText)
{
    const int rows = archive.SqlExecuteCount("select * from T");
    // A text too short for a row, a null text and an unknown table are each refused with 0, while
    // -1 means not connected. The row count taken before must still hold afterwards.
    EXPECT_EQ(archive.AddRow("T", "x"), 0);
    EXPECT_EQ(archive.AddRow("T", nullptr), 0);
    EXPECT_EQ(archive.AddRow("Nessuna", "x"), 0);
    EXPECT_EQ(archive.SqlExecuteCount("select * from T"), rows);
}

TEST_F(ArchiveTables, FoldersUsersOptionsAndLinks)
{
    // While connected an unknown folder gives 0; the -1 is for an archive that is not connected.
    EXPECT_EQ(archive.GetFolderId("Nessuna"), 0);
    EXPECT_EQ(archive.GetFolderId("User"), 2);
    // The last argument is the parent, here User with id 2. That is why User is found to contain T
    // once T has moved into Archivi.
    const int code = archive.AddFolder("Archivi", -1, 2);
    EXPECT_GT(code, 6);
    EXPECT_EQ(archive.GetFolderId("Archivi"), code);
    EXPECT_TRUE(archive.MoveTable("T", "Archivi"));
    // The search goes down through subfolders: T lies in Archivi, which lies in User.
    EXPECT_TRUE(archive.FoldersContains("User", "T"));
    EXPECT_FALSE(archive.FoldersContains("System", "T"));

    archive.SetOption("Colore", "rosso", false);
    EXPECT_EQ(S(archive.GetOption("Colore")), "rosso");
    // An option that is not set gives an empty text here, and "0" only when not connected.
    EXPECT_EQ(S(archive.GetOption("Nessuna")), "");

    EXPECT_FALSE(archive.RemoveUser(-1));
    EXPECT_TRUE(archive.CreateUserTables("T"));
    EXPECT_TRUE(archive.DeleteUserTables());

    // No ZSYSODBC rows: nothing to link.
    EXPECT_FALSE(archive.LinkODBC());
    EXPECT_EQ(archive.GetStatistic(0), archive.Engine()->GetStatistic(0));
    EXPECT_EQ(archive.GetStatistic(2), 0);
}

TEST_F(ArchiveTables, AJoinOpensItsCursorAndAScriptPrints)
{
    ASSERT_TRUE(archive.CreateTable(Table("Note", "IdT,Testo", "LT")));
    // IdT 1 is the Id of the fixture's row, so the join finds exactly this pair.
    ASSERT_EQ(archive.AddRecord("Note", "IdT,Testo", "1,'prima'"), 1);
    // The prefix has to be set before the join, which names the cursor's own field as T.Id.
    ASSERT_TRUE(archive.SqlSetPrefix(handle, "T.", false));
    // Given an open cursor, the join extends it and gives back the same handle; with -1, as below,
    // it has to open one itself.
    EXPECT_EQ(archive.SqlJoin("", 1, "*", "T.Id", "Note.IdT", "Note", handle), handle);
    EXPECT_EQ(S(archive.SqlGetTextFieldByName(handle, "Note.Testo", -1)), "prima");
    // A join that fails closes its cursor.
    EXPECT_EQ(archive.SqlJoin("Unione", 1, "*", "Manca", "Note.IdT", "Note", -1), -1);

    clsStrings script, output;
    script.AddCopy("set n = 2*3");
    EXPECT_EQ(archive.ExecuteScript(script, output), 0);
    // The output lists the script's variable under its name with its computed value, 2*3 giving
    // "6", although the script has no print line.
    EXPECT_EQ(S(*output.GetKey(0)), "n");
    EXPECT_EQ(S(output.ValueAt(0)), "6");
}

} // namespace
