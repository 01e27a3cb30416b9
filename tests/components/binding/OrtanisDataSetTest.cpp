// The dataset over a real archive component: moves and their notifications, reads and writes at
// a row, row operations, finds and the refusals without an archive.
#include "Clipbrd.h"
#include "DataSetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace archivetest;

namespace {

// Connects units before registering client, so what connecting sends is not recorded. The tests
// rely on four rows, a to d, with idUnita 1 to 4, and on Nome being column 2 and Gruppo column 3.
// As a row number -3 stands for the current row, while -1 and -2 are positions on no row, -2 being
// the one past the end.
class DataSetTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        ASSERT_TRUE(Connect(units));
        units.Notifier()->AddClient(&client, kNotifyAllKinds);
    }
    // The client goes before the dataset that would tell it so.
    void TearDown() override { units.Notifier()->RemoveClient(&client); }

    // Takes the recorded kinds out of the client by swapping in an empty vector, so each call
    // gives only what arrived since the call before. Tests also call it and drop the result, to
    // forget the notifications of their own preparation.
    std::vector<int> Heard()
    {
        std::vector<int> kinds;
        kinds.swap(client.kinds);
        client.senders.clear();
        return kinds;
    }

    // Reads Nome by explicit row number, which leaves the current row where it was, so a test can
    // call it between moves without disturbing them.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int row = 0; row < units.GetRowCount(); ++row) names.push_back(S(units.GetTextFieldByName("Nome", row, -1)));
        return names;
    }

    Receiver client{"client"};
};

// Without an archive there is no cursor to ask, and the answers differ by operation: row positions
// give -2 or -1, row counts and finds -1, and operations that report success give 0. Eof and Bof
// are both true at once, so a loop that runs until either of them ends immediately.
TEST(DataSetWithoutArchive, EveryOperationGivesItsRefusal)
{
    TOrtanisDataSet data(nullptr);
    quilbase::clsCInts none;
    quilbase::clsCStrings lines;
    quilbase::clsStrings list;
    ortanis::clsTableInfo info;
    // The long long result lets one table hold calls that return int, bool or a text length; false
    // becomes 0 and true becomes 1.
    struct Case {
        const char* operation;
        std::function<long long()> call;
        long long expected;
    };
    // The lambdas capture the locals above by reference, so data, none, lines, list and info have
    // to be declared before the table and outlive it.
    const std::vector<Case> cases = {
        {"GetCurrentRow", [&] { return data.GetCurrentRow(); }, -2},
        {"GetRowCount", [&] { return data.GetRowCount(); }, -1},
        {"Next", [&] { return data.Next(); }, -2},
        {"Last", [&] { return data.Last(); }, -2},
        {"First", [&] { return data.First(); }, -1},
        {"Previous", [&] { return data.Previous(); }, -1},
        {"Eof", [&] { return data.Eof(); }, 1},
        {"Bof", [&] { return data.Bof(); }, 1},
        {"FindRowByIntColumn", [&] { return data.FindRowByIntColumn(0, 1, dsFindFirst); }, -1},
        {"FindRowByStrColumn", [&] { return data.FindRowByStrColumn(0, "a", dsFindNext); }, -1},
        {"FindRowByIntName", [&] { return data.FindRowByIntName("Gruppo", 1, dsFindFirst); }, -1},
        {"FindRowByStrName", [&] { return data.FindRowByStrName("Nome", "a", dsFindFirstNoMove); }, -1},
        {"FindRowByColumns", [&] { return data.FindRowByColumns(none, none, dsFindNextNoMove); }, -1},
        {"NewDataRow", [&] { return data.NewDataRow(true, false); }, -1},
        {"DuplicateRow", [&] { return data.DuplicateRow(0, true, false); }, -1},
        {"CopyRow", [&] { return data.CopyRow(0, 1); }, 0},
        {"DeleteRow", [&] { return data.DeleteRow(0); }, 0},
        {"DeleteRows", [&] { return data.DeleteRows(none); }, 0},
        {"GetDeleted", [&] { return data.GetDeleted(0); }, 0},
        {"MoveRow", [&] { return data.MoveRow(0, 1, "Ordine"); }, 0},
        {"MoveField", [&] { return data.MoveField(0, 1); }, 0},
        {"ExchangeFields", [&] { return data.ExchangeFields(0, 1); }, 0},
        {"AddLocalField", [&] { return data.AddLocalField("X", 'L', "", false); }, 0},
        {"SetTableInfo", [&] { return data.SetTableInfo(info); }, 0},
        {"SetSourceTableInfo", [&] { return data.SetSourceTableInfo(info); }, 0},
        {"GetSourceTableInfo", [&] { return data.GetSourceTableInfo(info); }, 0},
        {"GetTableInfo", [&] { return data.GetTableInfo(info); }, 0},
        {"ReloadTableInfo", [&] { return data.ReloadTableInfo(); }, 0},
        {"Reload", [&] { return data.Reload(true); }, 0},
        {"ReloadFromMasterSources", [&] { return data.ReloadFromMasterSources(); }, -1},
        {"AddMasterSource", [&] { return data.AddMasterSource(ortanis::clsMaster(0, "a", "a")); }, -1},
        {"GetMasterDestFields", [&] { return data.GetMasterDestFields(none); }, 0},
        {"SqlClose", [&] { return data.SqlClose(); }, -1},
        {"GetRowIdObj", [&] { return data.GetRowIdObj(); }, -1},
        {"SelectRowByIdObj", [&] { return data.SelectRowByIdObj(1); }, -1},
        {"AddVariables", [&] { return data.AddVariables("u"); }, 0},
        {"GetIntFieldByName", [&] { return data.GetIntFieldByName("Gruppo", 0, -1); }, 0},
        {"GetDoubleFieldByColumn", [&] { return static_cast<long long>(data.GetDoubleFieldByColumn(0, 0, -1)); }, 0},
        {"GetTextFieldByName", [&] { return data.GetTextFieldByName("Nome", 0, -1).Length(); }, 0},
        {"GetAllFieldValues", [&] { return data.GetAllFieldValues(lines); }, 0},
        {"SetFieldArrayIndex", [&] { return data.SetFieldArrayIndex(0, 1); }, 0},
        {"GetFieldArrayIndex", [&] { return data.GetFieldArrayIndex(0); }, 0},
        {"GetFieldArrayCount", [&] { return data.GetFieldArrayCount(0, 0); }, 0},
        {"IsArray", [&] { return data.IsArray(0); }, 0},
        {"GetColWidth", [&] { return data.GetColWidth(0); }, 0},
        {"SetColWidth", [&] { return data.SetColWidth(0, 9); }, 0},
        {"GetRowHeight", [&] { return data.GetRowHeight(0); }, 0},
        {"GetLinkedFields", [&] { return data.GetLinkedFields(list); }, 0},
        {"GetLinkedFieldValues", [&] { return data.GetLinkedFieldValues("a", list); }, 0},
        {"GetLinkedFieldValue", [&] { return data.GetLinkedFieldValue("a", "1").Length(); }, 0},
        {"MergeFromTxt", [&] { return data.MergeFromTxt("x.txt", false, true, false, false); }, 0},
        {"MergeFromList", [&] { return data.MergeFromList(lines, false, true, false, false); }, 0},
        {"SaveToTxt", [&] { return data.SaveToTxt("x.txt", false, 0, false, none, true); }, 0},
        {"SaveToList", [&] { return data.SaveToList(list, false, 0, false, none, true); }, 0},
        {"GetQuery", [&] { return data.GetQuery().Length(); }, 0},
    };
    // EXPECT rather than ASSERT, with the operation's name in the message, so one wrong answer
    // does not hide the ones after it.
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.operation;
    // Asking for a connection with no archive set is no error: the dataset simply stays
    // disconnected and has no cursor handle.
    data.SetConnected(true);
    EXPECT_FALSE(data.GetConnected());
    EXPECT_EQ(data.GetSqlId(), -1);
}

// Stepping off the last row is a real move and not a refused one. From row 3 of four, Next gives
// -2 and sends the same pair of notifications as a move between rows, so bound controls learn that
// there is no current row any more.
TEST_F(DataSetTest, NextPastTheLastRowNotifiesAndStandsAtTheEnd)
{
    ASSERT_EQ(units.Last(), 3);
    // Drops what the move to the last row sent, so that only Next is measured.
    Heard();
    EXPECT_EQ(units.Next(), -2);
    EXPECT_TRUE(units.Eof());
    EXPECT_EQ(Heard(), (std::vector<int>{nmCursorWillChange, nmCursorChanged}));
}

// A move to the row already current is silent, but a reload makes the dataset forget that it has
// announced this row. Otherwise controls would keep showing what they read before the reload.
TEST_F(DataSetTest, SettingTheSameRowAgainNotifiesOnlyAfterAReload)
{
    std::vector<std::pair<int, int>> moves;
    // The handler refers to a local vector. That holds because TearDown removes the client before
    // anything else can notify it once the test body is over. For a cursor change, First is the
    // cursor's handle and Second the row.
    client.onReceive = [&](const clsNotifyMessage& m) {
        if (m.Kind == nmCursorChanged) moves.emplace_back(m.First, m.Second);
    };
    units.SetCurrentRow(2);
    units.SetCurrentRow(2);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{units.GetSqlId(), 2}}));
    ASSERT_TRUE(units.Reload(true));
    units.SetCurrentRow(2);
    units.SetCurrentRow(2);
    // One change came from the first pair of calls and one more after the reload; the second call
    // of each pair added none.
    EXPECT_EQ(moves.size(), 2u);
    EXPECT_EQ(units.GetCurrentRow(), 2);
}

// Whether a write by name broadcasts depends on the row number passed and not on the row it
// reaches: -3 and 1 both write row 1 here, but only 1 sends nmDataChanged. OnAfterSaveField fires
// in all the cases, so it is the event to use for seeing every one of these writes.
TEST_F(DataSetTest, WritesBroadcastOnlyWhenAddressedToTheCurrentRowsNumber)
{
    std::vector<std::string> saved;
    units.OnAfterSaveField = [&](TOrtanisDataSet*, const quilbase::clsString& field) { saved.push_back(S(field)); };
    units.SetCurrentRow(1);
    Heard();

    // Addressed as -3, the value lands in row 1, as the read by number shows, and no control is
    // told.
    units.SetIntFieldByName("Gruppo", 10, -3, -1);
    EXPECT_EQ(units.GetIntFieldByName("Gruppo", 1, -1), 10);
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(units.GetModified());

    units.SetTextFieldByName("Nome", "bb", 1, -1);
    EXPECT_EQ(Heard(), (std::vector<int>{nmDataChanged}));

    // Row 3 is not current: the dataset goes there, writes and comes back to row 1, without any
    // notification of the two moves.
    units.SetIntFieldByName("Gruppo", 30, 3, -1);
    EXPECT_EQ(units.GetCurrentRow(), 1);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(units.GetIntFieldByName("Gruppo", 3, -1), 30);

    // Writes by column never broadcast, and name the column's field.
    units.SetIntFieldByColumn(3, 40, 1, -1);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(units.GetIntFieldByColumn(3, 1, -1), 40);
    // Four writes give four entries, the silent ones included; the write to column 3 is reported
    // under its name, Gruppo.
    EXPECT_EQ(saved, (std::vector<std::string>{"Gruppo", "Nome", "Gruppo", "Gruppo"}));
}

// Read-only refuses the value but not the broadcast that follows a write to the current row's
// number. Controls therefore read the field again and drop the refused text, here going back to b.
// Adding and deleting rows are refused through their return values, -1 and false.
TEST_F(DataSetTest, ReadOnlyWriteChangesNothingButStillBroadcasts)
{
    units.SetCurrentRow(1);
    units.SetReadOnly(true);
    Heard();
    units.SetTextFieldByName("Nome", "zz", 1, -1);
    EXPECT_EQ(S(units.GetTextFieldByName("Nome", 1, -1)), "b");
    EXPECT_FALSE(units.GetModified());
    EXPECT_EQ(Heard(), (std::vector<int>{nmDataChanged}));
    EXPECT_EQ(units.NewDataRow(true, false), -1);
    EXPECT_FALSE(units.DeleteRow(0));
    EXPECT_EQ(units.GetRowCount(), 4);
}

// Access to another row moves the cursor for a moment and must restore it silently, also when it
// stood on no row. Each round reads rows 3 and 0 and writes row 2, none of which is the starting
// position, so no broadcast is due either.
TEST_F(DataSetTest, ReadsAtAnotherRowPutTheCursorBackWhereverItStood)
{
    for (int standing : {1, -1, -2}) {
        units.SetCurrentRow(standing);
        Heard();
        EXPECT_EQ(units.GetIntFieldByName("idUnita", 3, -1), 4);
        EXPECT_EQ(S(units.GetTextFieldByColumn(2, 0, -1)), "a");
        units.SetIntFieldByName("Gruppo", 5, 2, -1);
        EXPECT_EQ(units.GetCurrentRow(), standing);
        EXPECT_TRUE(Heard().empty());
    }
    // The last round left the cursor at -2, so -3 names no row and the read gives 0.
    EXPECT_EQ(units.GetIntFieldByName("idUnita", -3, -1), 0);
}

// OnBeforeDelete receives the row numbers before anything is removed, and setting its last
// argument stops the whole deletion: the call gives false, the four rows stay and no notification
// is sent.
TEST_F(DataSetTest, CancelledDeleteDeletesNothing)
{
    std::vector<int> offered;
    bool cancel = true;
    units.OnBeforeDelete = [&](TOrtanisDataSet*, quilbase::clsCInts& rows, bool& stop) {
        for (int i = 0; i < rows.Count(); ++i) offered.push_back(rows.ValueAt(i));
        stop = cancel;
    };
    units.SetCurrentRow(0);
    Heard();
    EXPECT_FALSE(units.DeleteRow(1));
    EXPECT_EQ(units.GetRowCount(), 4);
    EXPECT_TRUE(Heard().empty());
    // Compared here, before the second deletion, because the handler appends to the list whenever
    // it runs.
    EXPECT_EQ(offered, (std::vector<int>{1}));

    cancel = false;
    quilbase::clsCInts rows;
    rows.AddValue(1);
    rows.AddValue(2);
    // Both numbers mean rows as they were before the call. Removing 1 and 2 from a, b, c, d leaves
    // a and d; if 2 were counted again after the removal of b, d would go instead of c.
    EXPECT_TRUE(units.DeleteRows(rows));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(units.GetCurrentRow(), 0);
}

// Fixes the order of events around a new row: OnBeforeNewRecord comes before the first
// notification and OnNewRecord after the last one, when the new row is already current and can be
// given its starting values.
TEST_F(DataSetTest, NewDataRowNotifiesInItsOrder)
{
    std::vector<std::string> log;
    client.onReceive = [&](const clsNotifyMessage& m) { log.push_back(std::to_string(m.Kind)); };
    units.OnBeforeNewRecord = [&](TOrtanisDataSet*) { log.push_back("before"); };
    units.OnNewRecord = [&](TOrtanisDataSet* data) {
        log.push_back("new");
        // Written through -3, which reaches the new row without a broadcast; that is why no
        // further number follows "new" in the expected log.
        data->SetTextFieldByName("Nome", "e", -3, -1);
    };
    units.SetCurrentRow(4 - 1);
    // The move to row 3 was logged as well and is dropped here.
    log.clear();
    const int row = units.NewDataRow(true, false);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "32", "32", "64", "32", "64", "256", "new"}));
    EXPECT_EQ(units.GetCurrentRow(), 4);
    EXPECT_EQ(S(units.GetTextFieldByName("Nome", 4, -1)), "e");
}

// The position of the copy is not assumed: the returned number is used to look at it after the
// reload. The copy takes the name of row 1 but not its key 2, since two rows must not share
// idUnita.
TEST_F(DataSetTest, DuplicateRowWithReloadLandsOnTheCopy)
{
    units.SetCurrentRow(1);
    Heard();
    const int copy = units.DuplicateRow(-3, true, false);
    // The value is used as a row number below, so a refusal has to end the test here.
    ASSERT_GE(copy, 0);
    EXPECT_EQ(units.GetCurrentRow(), copy);
    EXPECT_EQ(S(units.GetTextFieldByName("Nome", copy, -1)), "b");
    EXPECT_NE(units.GetIntFieldByName("idUnita", copy, -1), 2);
    EXPECT_EQ(units.GetRowCount(), 5);
    const std::vector<int> heard = Heard();
    EXPECT_NE(std::find(heard.begin(), heard.end(), nmRowAdded), heard.end());
    // -1 is on no row, so there is nothing to copy and the answer is -1.
    EXPECT_EQ(units.DuplicateRow(-1, false, false), -1);
}

// A first-mode search starts at the top and a next-mode search after the current row. With row 1
// current and matches on 0, 2 and 3 they give 0 and 2. The NoMove modes give the same numbers but
// leave the cursor on row 1 and send nothing.
TEST_F(DataSetTest, FindModesMoveOrLeaveTheCurrentRow)
{
    struct Case {
        dsFindOptions mode;
        int found;
        int current;
        bool notified;
    };
    // Gruppo 1 is on rows 0, 2 and 3; the search starts with row 1 current.
    const Case cases[] = {
        {dsFindFirst, 0, 0, true},
        {dsFindNext, 2, 2, true},
        {dsFindFirstNoMove, 0, 1, false},
        {dsFindNextNoMove, 2, 1, false},
    };
    for (const Case& c : cases) {
        // Put back for each mode, because the moving ones leave the cursor on the row they found.
        units.SetCurrentRow(1);
        Heard();
        EXPECT_EQ(units.FindRowByIntName("Gruppo", 1, c.mode), c.found) << c.mode;
        EXPECT_EQ(units.GetCurrentRow(), c.current) << c.mode;
        EXPECT_EQ(!Heard().empty(), c.notified) << c.mode;
    }
    units.SetCurrentRow(1);
    // A search without a match gives -2, which differs from the -1 given when there is no archive.
    // Only the moving mode also takes the cursor to -2, with the usual pair of notifications, so a
    // caller that wants to keep its row has to use a NoMove mode.
    EXPECT_EQ(units.FindRowByStrName("Nome", "zz", dsFindFirstNoMove), -2);
    EXPECT_EQ(units.GetCurrentRow(), 1);
    Heard();
    EXPECT_EQ(units.FindRowByStrName("Nome", "zz", dsFindFirst), -2);
    EXPECT_EQ(units.GetCurrentRow(), -2);
    EXPECT_EQ(Heard(), (std::vector<int>{nmCursorWillChange, nmCursorChanged}));
}

// Column numbers count from 0, so with four fields 4 is the first number out of range and its type
// is the null character. The local field added afterwards takes exactly that number.
TEST_F(DataSetTest, TableDescriptionFollowsTheCursor)
{
    quilbase::clsStrings names;
    EXPECT_EQ(units.GetFieldNames(names), 4);
    EXPECT_EQ(S(names.ValueAt(2)), "Nome");
    EXPECT_EQ(units.GetColCount(), 4);
    EXPECT_EQ(units.GetFieldColumn("Gruppo"), 3);
    EXPECT_EQ(units.GetFieldTypeByColumn(2), 'T');
    EXPECT_EQ(units.GetFieldTypeByColumn(4), '\0');
    EXPECT_EQ(S(units.GetFieldTypes()), "LLTL");
    EXPECT_EQ(units.AddLocalField("Nota", 'T', "", false) >= 0, true);
    EXPECT_EQ(units.GetFieldColumn("Nota"), 4);
}

// The whole-row write follows other rules than the single-field ones: it goes through while
// read-only is set, reports itself once as "*" instead of naming fields, and does not mark the
// dataset as modified.
TEST_F(DataSetTest, WholeRowArrayIndexAndLinkedFieldOperations)
{
    std::vector<std::string> saved;
    units.OnAfterSaveField = [&](TOrtanisDataSet*, const quilbase::clsString& field) { saved.push_back(S(field)); };
    units.SetCurrentRow(0);
    units.SetReadOnly(true);
    quilbase::clsCStrings values;
    ASSERT_TRUE(units.GetAllFieldValues(values));
    // Position 2 in the list is column 2, Nome.
    values.SetValue(2, "zz");
    units.SetAllFieldValues(values);
    EXPECT_EQ(S(units.GetTextFieldByName("Nome", 0, -1)), "zz");
    EXPECT_EQ(saved, (std::vector<std::string>{"*"}));
    EXPECT_FALSE(units.GetModified());
    units.SetReadOnly(false);

    Heard();
    // Choosing an array element is announced as nmCursorWillChange and then nmArrayIndexChanged,
    // so a control gets the chance to store pending input before the element under it changes.
    units.SetFieldArrayIndex(3, 0);
    EXPECT_EQ(Heard(), (std::vector<int>{nmCursorWillChange, nmArrayIndexChanged}));

    // Linked fields are given to the cursor only while connected, and read back from it.
    units.SetConnected(false);
    // Set while disconnected, the text is not kept for later: it reads back empty and has to be
    // set again after connecting.
    units.SetLinkedFields("idCondominio=Unita.idUnita:Nome");
    EXPECT_EQ(S(units.GetLinkedFields()), "");
    ASSERT_TRUE(Connect(units));
    units.SetLinkedFields("idCondominio=Unita.idUnita:Nome");
    EXPECT_EQ(S(units.GetLinkedFields()), S(archive.SqlGetLinkedFields(units.GetSqlId())));
    // Without this check the comparison above would also hold if both sides were empty.
    EXPECT_NE(S(units.GetLinkedFields()), "");
}

// The clipboard text has no header line of its own; the third argument names the columns instead.
// The two lines become rows 4 and 5 after the existing four, and an empty clipboard makes the
// merge give false.
TEST_F(DataSetTest, ClipboardTextIsMergedUnderTheGivenHeader)
{
    Clipboard()->SetAsText("x\t5\ny\t6\n");
    // Some platforms keep no clipboard text, and there the merge would have nothing to read.
    if (!Clipboard()->HasText()) GTEST_SKIP() << "no clipboard on this platform";
    EXPECT_TRUE(units.MergeFromClipboard(false, false, "Nome\tGruppo"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d", "x", "y"}));
    EXPECT_EQ(units.GetIntFieldByName("Gruppo", 5, -1), 6);
    Clipboard()->Clear();
    EXPECT_FALSE(units.MergeFromClipboard(false, false, "Nome"));
}

// Lines merged under a header into one condominium's rows: numbers read as typed ones, a key of
// a row this cursor does not show (another condominium's) dropped so the row is a new one, a
// piece that is no number of its column's kind kept out and listed by its row's number among the
// rows (an empty line is none); every row counts as written.
TEST_F(DataSetFixture, MergedLinesReadNumbersAsTypedAndNeverTakeAnotherCondominiumsRow)
{
    // The query has to be set before connecting, which is why this test uses the plain fixture. It
    // shows keys 1 to 3 and leaves out key 4.
    units.SetSql("select * from Unita where idCondominio=1 order by idUnita");
    ASSERT_TRUE(Connect(units));
    const quilbase::clsCStrings lines("idUnita\tNome\tGruppo\n4\tx\t3\n1\ty\t2,0\n\n2\tw\t2,5\n\tz\tabc\n");
    EXPECT_TRUE(units.MergeFromList(lines, false, true, false, false));
    // Lines x, y, w and z are rows 1 to 4, the empty line taking no number. "2,0" is accepted as
    // the whole number 2, while "2,5" and "abc" are refused as rows 3 and 4, yet both rows are
    // still written with their other fields.
    EXPECT_EQ(units.GetMergeWritten(), 4);
    ASSERT_EQ(units.GetMergeRefusals().size(), 2u);
    EXPECT_EQ(units.GetMergeRefusals()[0].line, 3);
    EXPECT_EQ(units.GetMergeRefusals()[0].column, "Gruppo");
    EXPECT_EQ(units.GetMergeRefusals()[0].piece, "2,5");
    EXPECT_EQ(units.GetMergeRefusals()[1].line, 4);
    EXPECT_EQ(units.GetMergeRefusals()[1].piece, "abc");

    std::set<int> keys;
    std::vector<std::string> rows;
    // Read through a separate cursor over the whole table, because units cannot see the other
    // condominium's row.
    const int handle = archive.SqlQuery("select * from Unita order by idUnita", "");
    for (int r = 0; r < archive.SqlGetRowCount(handle); ++r) {
        archive.SqlSetCurrentRow(handle, r);
        keys.insert(archive.SqlGetIntFieldByName(handle, "idUnita", -1));
        rows.push_back(S(archive.SqlGetTextFieldByName(handle, "Nome", -1)) + "=" +
                       std::to_string(archive.SqlGetIntFieldByName(handle, "Gruppo", -1)));
    }
    archive.SqlClose(handle);
    // The other condominium's "d" (key 4) is as it was; "x" and "z" are new rows.
    EXPECT_EQ(rows, (std::vector<std::string>{"y=2", "w=2", "c=1", "d=1", "x=3", "z=0"}));
    // A set drops duplicates, so equal sizes mean that x and z received keys of their own.
    EXPECT_EQ(keys.size(), rows.size());
}

// The archive goes first while the dataset is still connected to it. The dataset must let go of
// both pointer and handle, answer like one without an archive, and remain usable: its query is
// kept and runs on the next archive.
TEST_F(DataSetTest, DestroyedArchiveIsForgotten)
{
    auto own = std::make_unique<TOrtanisArchive>(nullptr);
    ASSERT_TRUE(own->New(dir.File("altro.qls"), ""));
    ASSERT_TRUE(own->CreateTable(Table("Unita", "idUnita,Nome", "LT", 0)));
    TOrtanisDataSet data(nullptr);
    data.SetOrtanisArchive(own.get());
    data.SetSql("select * from Unita");
    ASSERT_TRUE(Connect(data));
    own.reset();
    EXPECT_FALSE(data.GetConnected());
    EXPECT_EQ(data.GetOrtanisArchive(), nullptr);
    EXPECT_EQ(data.GetSqlId(), -1);
    EXPECT_EQ(data.GetCurrentRow(), -2);
    data.SetOrtanisArchive(&archive);
    EXPECT_TRUE(Connect(data));
}

} // namespace

namespace {

// Closing the archive takes the handle from each dataset, and opening it again reconnects both
// without a call on them. Each must end up with a handle from its own query and not with a
// remembered number that now belongs to the other.
TEST_F(DataSetFixture, ReconnectedArchiveLeavesEveryDataSetItsOwnCursor)
{
    ASSERT_TRUE(archive.CreateTable(Table("Condomini", "idCondominio,Nome", "LT", 0)));
    TOrtanisDataSet condominiums(nullptr);
    condominiums.SetOrtanisArchive(&archive);
    condominiums.SetSql("select * from Condomini");
    // Registered after the units, but with the older cursor: the units reconnect first and may
    // get the handle the condominiums held before.
    ASSERT_TRUE(Connect(condominiums));
    ASSERT_TRUE(Connect(units));
    ASSERT_TRUE(archive.Save(false));
    archive.SetConnected(false);
    EXPECT_EQ(units.GetSqlId(), -1);
    archive.SetConnected(true);
    ASSERT_TRUE(units.GetConnected());
    ASSERT_TRUE(condominiums.GetConnected());
    EXPECT_NE(units.GetSqlId(), condominiums.GetSqlId());
    // Four rows against none: if the two datasets shared a cursor, their counts would be equal.
    EXPECT_EQ(units.GetRowCount(), 4);
    EXPECT_EQ(S(units.GetTextFieldByName("Nome", 3, -1)), "d");
    EXPECT_EQ(condominiums.GetRowCount(), 0);
}

} // namespace
