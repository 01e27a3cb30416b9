// Every cursor and field operation of a disconnected archive component answers its own fixed
// value, leaves the engine alone and sends no log line, even with a cursor that the engine still
// holds from before the disconnection.
#include "ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>

using namespace archivetest;
using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsStrings;

namespace {

// Prepares an archive with one saved row and an open cursor, disconnects it, and checks what the
// component answers from then on. The main test runs a table of calls through the component, then
// asks the engine directly whether the cursor and its row are as before. The second test reads the
// archive's properties while disconnected and again after reconnecting. The last test stands
// apart: it needs no archive, only the static lookup from command codes to operation names. The
// setup's order matters, since the cursor and the row can be made only while connected.
class DisconnectedArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive.New(dir.File("dati.qls"), dir.File("blob")));
        ASSERT_TRUE(archive.CreateTable(Table("T", "Id,Nome,Valore", "LTF", 0)));
        // Opened while connected, as a disconnected SqlQuery gives -1. The engine keeps this
        // cursor after the disconnection, so the tests pass a handle that would work if a call got
        // through, and a refusal cannot be put down to a bad handle.
        handle = archive.SqlQuery("select * from T", "");
        ASSERT_GE(handle, 0);
        // The Id numbers itself to 1 and only Nome is written, so the row to find intact later is
        // Id 1 with Rossi.
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlSetTextFieldByName(handle, "Nome", "Rossi", -1);
        ASSERT_TRUE(archive.Save(false));
        // Comes after all the preparation, since from here on the component refuses calls like
        // those above. The engine object stays and can still be reached through Engine().
        archive.SetConnected(false);
        // Attached only now, so none of the setup's own calls can leave a line and the list starts
        // empty for each test.
        archive.SetTcpLog(&log);
    }

    TempDir dir;
    // Reports itself connected, so an empty list means that the component sent nothing, not that
    // the log client was down. It stands before the archive, which is given its address, and so is
    // destroyed after it.
    RecordingLog log;
    TOrtanisArchive archive{nullptr};
    int handle = -1;
};

// The entries run one after the other on the same archive, and those that need a cursor share one
// live handle. The refusal value depends on the operation: -1, -2, 0, false, true, an empty text
// or the text -1. A caller therefore cannot use one test for all of them, and a changed value
// shows here even if it still looks like a failure.
TEST_F(DisconnectedArchive, EveryCursorAndFieldOperationGivesItsOwnValueAndSendsNothing)
{
    // Nothing creates this file beforehand. SqlMergeFromTxt names it as its source and
    // SqlSaveToTxt as its target, and both answer true all the same, so their result does not tell
    // whether any text was exchanged.
    const clsString outFile = dir.File("rows.txt");
    // Static, so the lambdas can use them without a capture; outFile is a plain local and has to
    // be captured. They serve as shared arguments and start empty. The counts checked at the end
    // rely on no entry putting anything into strings or records.
    static clsCInts ints;
    static clsCStrings cstrings;
    static clsStrings strings;
    static clsString text;
    static ortanis::clsTableInfo info;
    static TOrtanisArchive::clsRecords records;
    // The refused date getters give a date made from -1. Its text comes from the same R as the
    // results, so the table does not depend on the number ToInt64 gives for such a date.
    const std::string unknownDate = R(clsDateTime(-1));

    // The expected text depends on which R the result's type picks. The same -1 reads as 255 from
    // a char, since R casts it to unsigned char, as 18446744073709551615 from a uint64_t, as -1
    // from a double and as -1.00 from an amount with two decimals. Texts come in quotes, so '-1'
    // is a text answer and -1 a number. A call without a result returns kNone, and only the checks
    // after the loop can show that it did nothing.
    const Case cases[] = {
        // running SQL and cursor life
        {"SqlQuery", [](TOrtanisArchive& a, int) { return R(a.SqlQuery("select * from T", "")); }, "-1"},
        {"SqlExecute", [](TOrtanisArchive& a, int) { return R(a.SqlExecute("delete from T")); }, "-1"},
        {"SqlExecuteCount", [](TOrtanisArchive& a, int) { return R(a.SqlExecuteCount("select * from T")); }, "-1"},
        {"ExecuteScript", [](TOrtanisArchive& a, int) { return R(a.ExecuteScript(strings, strings)); }, "-1"},
        {"SqlClose", [](TOrtanisArchive& a, int h) { return R(a.SqlClose(h)); }, "-1"},
        {"SqlReload", [](TOrtanisArchive& a, int h) { return R(a.SqlReload(h)); }, "-1"},
        {"SqlReloadFromMasterSources",
         [](TOrtanisArchive& a, int h) { return R(a.SqlReloadFromMasterSources(h, "select * from T", "")); }, "-1"},
        {"SqlGetQuery", [](TOrtanisArchive& a, int h) { return R(a.SqlGetQuery(h)); }, "''"},
        {"SqlGetQueryWhere", [](TOrtanisArchive& a, int h) { return R(a.SqlGetQueryWhere(h)); }, "''"},
        {"SqlJoin", [](TOrtanisArchive& a, int h) { return R(a.SqlJoin("J", h, "a", "b", "c", "d", -1)); }, "-1"},
        {"SqlSort", [](TOrtanisArchive& a, int h) { return R(a.SqlSort(h, "Nome")); }, "-1"},
        {"SqlFilterRows", [](TOrtanisArchive& a, int h) { return R(a.SqlFilterRows(h, "Id>0")); }, "0"},
        {"SqlDistinctRows", [](TOrtanisArchive& a, int h) { return R(a.SqlDistinctRows(h, "Nome", true, ints)); }, "0"},
        // navigation
        {"SqlFirst", [](TOrtanisArchive& a, int h) { return R(a.SqlFirst(h)); }, "-1"},
        {"SqlLast", [](TOrtanisArchive& a, int h) { return R(a.SqlLast(h)); }, "-1"},
        {"SqlNext", [](TOrtanisArchive& a, int h) { return R(a.SqlNext(h)); }, "-1"},
        {"SqlPrevious", [](TOrtanisArchive& a, int h) { return R(a.SqlPrevious(h)); }, "-1"},
        {"SqlBof", [](TOrtanisArchive& a, int h) { return R(a.SqlBof(h)); }, "true"},
        {"SqlEof", [](TOrtanisArchive& a, int h) { return R(a.SqlEof(h)); }, "true"},
        {"SqlSetCurrentRow", [](TOrtanisArchive& a, int h) { return R(a.SqlSetCurrentRow(h, 0)); }, "-2"},
        {"SqlGetCurrentRow", [](TOrtanisArchive& a, int h) { return R(a.SqlGetCurrentRow(h)); }, "-2"},
        {"SqlGetRowCount", [](TOrtanisArchive& a, int h) { return R(a.SqlGetRowCount(h)); }, "-1"},
        {"SqlGetColCount", [](TOrtanisArchive& a, int h) { return R(a.SqlGetColCount(h)); }, "-1"},
        // finding rows
        {"SqlFindRowByIntColumn",
         [](TOrtanisArchive& a, int h) { return R(a.SqlFindRowByIntColumn(h, 0, 1, false, true)); }, "-1"},
        {"SqlFindRowByStrColumn",
         [](TOrtanisArchive& a, int h) { return R(a.SqlFindRowByStrColumn(h, 1, "Rossi", false, true)); }, "-1"},
        {"SqlFindRowByIntName",
         [](TOrtanisArchive& a, int h) { return R(a.SqlFindRowByIntName(h, "Id", 1, false, true)); }, "-1"},
        {"SqlFindRowByStrName",
         [](TOrtanisArchive& a, int h) { return R(a.SqlFindRowByStrName(h, "Nome", "Rossi", false, true)); }, "-1"},
        {"SqlFindRowByColumns",
         [](TOrtanisArchive& a, int h) { return R(a.SqlFindRowByColumns(h, ints, ints, false, true)); }, "-1"},
        {"SqlGetRowIdObj", [](TOrtanisArchive& a, int h) { return R(a.SqlGetRowIdObj(h, 0)); }, "0"},
        {"SqlFindRowByIdObj", [](TOrtanisArchive& a, int h) { return R(a.SqlFindRowByIdObj(h, 1u)); }, "-1"},
        // rows
        {"SqlNewDataRow", [](TOrtanisArchive& a, int h) { return R(a.SqlNewDataRow(h, false)); }, "-1"},
        {"SqlDeleteRow", [](TOrtanisArchive& a, int h) { return R(a.SqlDeleteRow(h, 0)); }, "false"},
        {"SqlDeleteRows", [](TOrtanisArchive& a, int h) { return R(a.SqlDeleteRows(h, ints)); }, "false"},
        {"SqlGetDeleted", [](TOrtanisArchive& a, int h) { return R(a.SqlGetDeleted(h, -3)); }, "false"},
        {"SqlCopyRow", [](TOrtanisArchive& a, int h) { return R(a.SqlCopyRow(h, 0, 1)); }, "-1"},
        {"SqlDuplicateRow", [](TOrtanisArchive& a, int h) { return R(a.SqlDuplicateRow(h, 0, false)); }, "-1"},
        {"SqlMoveRow", [](TOrtanisArchive& a, int h) { return R(a.SqlMoveRow(h, 0, 1, "Id")); }, "false"},
        // columns, display sizes and table definitions
        {"SqlGetFields", [](TOrtanisArchive& a, int h) { return R(a.SqlGetFields(h, strings, text)); }, "-1"},
        {"SqlGetFieldName", [](TOrtanisArchive& a, int h) { return R(a.SqlGetFieldName(h, 0)); }, "'-1'"},
        {"SqlGetFieldColumn", [](TOrtanisArchive& a, int h) { return R(a.SqlGetFieldColumn(h, "Nome")); }, "-1"},
        {"SqlGetFieldTypeByColumn", [](TOrtanisArchive& a, int h) { return R(a.SqlGetFieldTypeByColumn(h, 0)); }, "255"},
        {"SqlGetMaxColumnWidth", [](TOrtanisArchive& a, int h) { return R(a.SqlGetMaxColumnWidth(h, 1)); }, "-1"},
        {"SqlGetColWidth", [](TOrtanisArchive& a, int h) { return R(a.SqlGetColWidth(h, 1)); }, "-1"},
        {"SqlSetColWidth", [](TOrtanisArchive& a, int h) { return R(a.SqlSetColWidth(h, 1, 99)); }, "-1"},
        {"SqlGetRowHeight", [](TOrtanisArchive& a, int h) { return R(a.SqlGetRowHeight(h, 0)); }, "-1"},
        {"SqlSetRowHeight", [](TOrtanisArchive& a, int h) { a.SqlSetRowHeight(h, 0, 40); return kNone; }, kNone},
        {"SqlGetTableInfo", [](TOrtanisArchive& a, int h) { return R(a.SqlGetTableInfo(h, info)); }, "false"},
        {"SqlSetTableInfo", [](TOrtanisArchive& a, int h) { return R(a.SqlSetTableInfo(h, info)); }, "false"},
        {"SqlGetSourceTableInfo", [](TOrtanisArchive& a, int h) { return R(a.SqlGetSourceTableInfo(h, info)); }, "false"},
        {"SqlSetSourceTableInfo", [](TOrtanisArchive& a, int h) { return R(a.SqlSetSourceTableInfo(h, info)); }, "false"},
        {"SqlSetPrefix", [](TOrtanisArchive& a, int h) { return R(a.SqlSetPrefix(h, "P", false)); }, "false"},
        // linked fields and master sources
        {"SqlGetLinkedFields(list)", [](TOrtanisArchive& a, int h) { return R(a.SqlGetLinkedFields(h, strings)); }, "-1"},
        {"SqlGetLinkedFields(text)", [](TOrtanisArchive& a, int h) { return R(a.SqlGetLinkedFields(h)); }, "''"},
        {"SqlSetLinkedFields", [](TOrtanisArchive& a, int h) { a.SqlSetLinkedFields(h, "Nome=X"); return kNone; }, kNone},
        {"SqlMergeLinkedFields", [](TOrtanisArchive& a, int h) { return R(a.SqlMergeLinkedFields(h, "Nome=X")); }, "-1"},
        {"SqlReloadLinkedField", [](TOrtanisArchive& a, int h) { return R(a.SqlReloadLinkedField(h, "Nome", 0)); }, "-1"},
        {"SqlGetLinkedFieldValue",
         [](TOrtanisArchive& a, int h) { return R(a.SqlGetLinkedFieldValue(h, "Nome", "1")); }, "'-1'"},
        {"SqlGetLinkedFieldKey", [](TOrtanisArchive& a, int h) { return R(a.SqlGetLinkedFieldKey(h, "Nome", "x")); }, "'-1'"},
        {"SqlGetLinkedFieldValues",
         [](TOrtanisArchive& a, int h) { return R(a.SqlGetLinkedFieldValues(h, "Nome", strings)); }, "-1"},
        {"SqlClearMasterSources", [](TOrtanisArchive& a, int h) { a.SqlClearMasterSources(h); return kNone; }, kNone},
        {"SqlAddMasterSource",
         [](TOrtanisArchive& a, int h) { return R(a.SqlAddMasterSource(h, ortanis::clsMaster(h, "Id", "Id"))); }, "-1"},
        {"SqlGetMasterDestFields", [](TOrtanisArchive& a, int h) { return R(a.SqlGetMasterDestFields(h, ints)); }, "0"},
        // text exchange: true, not false
        {"SqlMergeFromTxt",
         [&outFile](TOrtanisArchive& a, int h) { return R(a.SqlMergeFromTxt(h, outFile, false, true, false, false)); },
         "true"},
        {"SqlMergeFromList",
         [](TOrtanisArchive& a, int h) { return R(a.SqlMergeFromList(h, cstrings, false, true, false, false)); }, "true"},
        {"SqlSaveToTxt",
         [&outFile](TOrtanisArchive& a, int h) { return R(a.SqlSaveToTxt(h, outFile, false, 0, false, ints, true)); },
         "true"},
        {"SqlSaveToList",
         [](TOrtanisArchive& a, int h) { return R(a.SqlSaveToList(h, strings, false, 0, false, ints, true)); }, "true"},
        // reading fields
        {"SqlGetTextFieldByColumnRow",
         [](TOrtanisArchive& a, int h) { return R(a.SqlGetTextFieldByColumnRow(h, 1, 0, -1)); }, "''"},
        {"SqlGetTextFieldByColumn", [](TOrtanisArchive& a, int h) { return R(a.SqlGetTextFieldByColumn(h, 1, -1)); }, "''"},
        {"SqlGetTextFieldByNameRow",
         [](TOrtanisArchive& a, int h) { return R(a.SqlGetTextFieldByNameRow(h, 0, "Nome", -1)); }, "''"},
        {"SqlGetTextFieldByName", [](TOrtanisArchive& a, int h) { return R(a.SqlGetTextFieldByName(h, "Nome", -1)); }, "''"},
        {"SqlGetIntFieldByColumn", [](TOrtanisArchive& a, int h) { return R(a.SqlGetIntFieldByColumn(h, 0, -1)); }, "-1"},
        {"SqlGetIntFieldByName", [](TOrtanisArchive& a, int h) { return R(a.SqlGetIntFieldByName(h, "Id", -1)); }, "-1"},
        {"SqlGetIntFieldByNameRow",
         [](TOrtanisArchive& a, int h) { return R(a.SqlGetIntFieldByNameRow(h, 0, "Id", -1)); }, "-1"},
        {"SqlGetU64FieldByColumn", [](TOrtanisArchive& a, int h) { return R(a.SqlGetU64FieldByColumn(h, 0, -1)); },
         "18446744073709551615"},
        {"SqlGetU64FieldByName", [](TOrtanisArchive& a, int h) { return R(a.SqlGetU64FieldByName(h, "Id", -1)); },
         "18446744073709551615"},
        {"SqlGetDoubleFieldByColumn", [](TOrtanisArchive& a, int h) { return R(a.SqlGetDoubleFieldByColumn(h, 2, -1)); }, "-1"},
        {"SqlGetDoubleFieldByName",
         [](TOrtanisArchive& a, int h) { return R(a.SqlGetDoubleFieldByName(h, "Valore", -1)); }, "-1"},
        {"SqlGetCurrFieldByColumn", [](TOrtanisArchive& a, int h) { return R(a.SqlGetCurrFieldByColumn(h, 2, -1)); }, "-1.00"},
        {"SqlGetCurrFieldByName", [](TOrtanisArchive& a, int h) { return R(a.SqlGetCurrFieldByName(h, "Valore", -1)); }, "-1.00"},
        {"SqlGetDateFieldByColumn", [](TOrtanisArchive& a, int h) { return R(a.SqlGetDateFieldByColumn(h, 2, -1)); },
         unknownDate},
        {"SqlGetDateFieldByName", [](TOrtanisArchive& a, int h) { return R(a.SqlGetDateFieldByName(h, "Valore", -1)); },
         unknownDate},
        // writing fields: nothing
        {"SqlSetTextFieldByColumn", [](TOrtanisArchive& a, int h) { a.SqlSetTextFieldByColumn(h, 1, "X", -1); return kNone; }, kNone},
        {"SqlSetTextFieldByName", [](TOrtanisArchive& a, int h) { a.SqlSetTextFieldByName(h, "Nome", "X", -1); return kNone; }, kNone},
        {"SqlSetIntFieldByColumn", [](TOrtanisArchive& a, int h) { a.SqlSetIntFieldByColumn(h, 0, 9, -1); return kNone; }, kNone},
        {"SqlSetIntFieldByName", [](TOrtanisArchive& a, int h) { a.SqlSetIntFieldByName(h, "Id", 9, -1); return kNone; }, kNone},
        {"SqlSetIntFieldByNameRow", [](TOrtanisArchive& a, int h) { a.SqlSetIntFieldByNameRow(h, 0, "Id", 9, -1); return kNone; }, kNone},
        {"SqlSetU64FieldByColumn", [](TOrtanisArchive& a, int h) { a.SqlSetU64FieldByColumn(h, 0, 9, -1); return kNone; }, kNone},
        {"SqlSetU64FieldByName", [](TOrtanisArchive& a, int h) { a.SqlSetU64FieldByName(h, "Id", 9, -1); return kNone; }, kNone},
        {"SqlSetDoubleFieldByColumn", [](TOrtanisArchive& a, int h) { a.SqlSetDoubleFieldByColumn(h, 2, 9, -1); return kNone; }, kNone},
        {"SqlSetDoubleFieldByName", [](TOrtanisArchive& a, int h) { a.SqlSetDoubleFieldByName(h, "Valore", 9, -1); return kNone; }, kNone},
        {"SqlSetCurrFieldByColumn",
         [](TOrtanisArchive& a, int h) { a.SqlSetCurrFieldByColumn(h, 2, clsCurrency(9, 2), -1); return kNone; }, kNone},
        {"SqlSetCurrFieldByName",
         [](TOrtanisArchive& a, int h) { a.SqlSetCurrFieldByName(h, "Valore", clsCurrency(9, 2), -1); return kNone; }, kNone},
        {"SqlSetDateFieldByColumn",
         [](TOrtanisArchive& a, int h) { a.SqlSetDateFieldByColumn(h, 2, clsDateTime(2020, 1, 1), -1); return kNone; }, kNone},
        {"SqlSetDateFieldByName",
         [](TOrtanisArchive& a, int h) { a.SqlSetDateFieldByName(h, "Valore", clsDateTime(2020, 1, 1), -1); return kNone; }, kNone},
        // arrays and several values at once
        {"SqlIsArray", [](TOrtanisArchive& a, int h) { return R(a.SqlIsArray(h, 0)); }, "false"},
        {"SqlSetFieldArrayIndex", [](TOrtanisArchive& a, int h) { return R(a.SqlSetFieldArrayIndex(h, 0, 1)); }, "-1"},
        {"SqlGetFieldArrayIndex", [](TOrtanisArchive& a, int h) { return R(a.SqlGetFieldArrayIndex(h, 0)); }, "-1"},
        {"SqlGetFieldArrayCount", [](TOrtanisArchive& a, int h) { return R(a.SqlGetFieldArrayCount(h, 0, 0)); }, "-1"},
        {"SqlGetFieldValues", [](TOrtanisArchive& a, int h) { return R(a.SqlGetFieldValues(h, "Id,Nome", strings)); }, "-1"},
        {"SqlGetRecords", [](TOrtanisArchive& a, int h) { return R(a.SqlGetRecords(h, "Id,Nome", records)); }, "-1"},
        {"SqlGetAllFieldValues", [](TOrtanisArchive& a, int h) { a.SqlGetAllFieldValues(h, cstrings); return kNone; }, kNone},
        {"SqlSetAllFieldValues",
         [](TOrtanisArchive& a, int h) { a.SqlSetAllFieldValues(h, clsCStrings("9,X,9", ',')); return kNone; }, kNone},
        // single values by SQL: 0, not the default, except for the text
        {"QueryInt", [](TOrtanisArchive& a, int) { return R(a.QueryInt("select Id from T", 5, false)); }, "0"},
        {"QueryDouble", [](TOrtanisArchive& a, int) { return R(a.QueryDouble("select Valore from T", 5.5, true)); }, "0"},
        {"QueryStr", [](TOrtanisArchive& a, int) { return R(a.QueryStr("select Nome from T", "0", true)); }, "'0'"},
    };

    // Taken from the component but then called past it: the engine answers even while the
    // component is disconnected, so it can tell what really became of the cursor.
    ortanis::clsArchivio& engine = *archive.Engine();
    // Counted before the loop as the baseline for the entries that would open or close row sets. A
    // SqlClose let through would also take the handle away from every entry after it.
    const int openRowSets = engine.GetRowSetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(c.call(archive, handle), c.expected);
    }
    EXPECT_TRUE(log.lines.empty());
    // No entry may bring the connection back on its own, which would let the entries after it
    // through to the engine.
    EXPECT_FALSE(archive.GetConnected());
    // The engine still holds the cursor, untouched.
    EXPECT_EQ(engine.GetRowSetCount(), openRowSets);
    // An added or deleted row would show here: the table tries both, with SqlNewDataRow and
    // SqlDuplicateRow on one side and SqlDeleteRow on the other.
    EXPECT_EQ(engine.SqlGetRowCount(handle), 1);
    // The setters tried to put X into Nome and 9 into Id, by column, by name and through
    // SqlSetAllFieldValues. Finding Rossi and 1 here covers those entries, whose own result is
    // just kNone.
    EXPECT_EQ(S(engine.SqlGetTextFieldByNameRow(handle, 0, "Nome", -1)), "Rossi");
    EXPECT_EQ(engine.SqlGetIntFieldByNameRow(handle, 0, "Id", -1), 1);
    // A row that was never given a height reads 0; SqlSetRowHeight asked for 40.
    EXPECT_EQ(engine.SqlGetRowHeight(handle, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(outFile.c_str()));
    // Output arguments stay empty as well: SqlGetRecords adds no record, and calls that take
    // strings, such as SqlGetFields and SqlSaveToList, add no text.
    EXPECT_EQ(records.Count(), 0);
    EXPECT_EQ(strings.Count(), 0);
}

// Reads the values given without a connection, then connects the same archive again to show that
// they came from the missing connection and not from the archive itself.
TEST_F(DisconnectedArchive, PropertiesAndFlagsReadAsNotConnected)
{
    // Without a connection the archive counts as corrupted, yet not as modified, so a caller that
    // wants to tell damage from a missing connection has to ask GetConnected as well.
    EXPECT_TRUE(archive.IsCorrupted());
    EXPECT_FALSE(archive.GetModified());
    EXPECT_EQ(archive.GetUserRelease(), -1);
    EXPECT_EQ(archive.GetOrtanisRelease(), -1);
    EXPECT_EQ(archive.GetIncrementalRelease(), 0);
    EXPECT_EQ(archive.DiscardChanges(), -1);
    EXPECT_EQ(S(archive.GetOption("anything")), "0");
    // Here -1 means no connection; once connected, the same call gives 1 for Tables and 0 for a
    // folder that does not exist.
    EXPECT_EQ(archive.GetFolderId("Tables"), -1);
    EXPECT_FALSE(archive.RemoveUser(-2));
    EXPECT_TRUE(log.lines.empty());

    // An assertion has to follow this call, since without a connection the reads below would only
    // give the refused values again.
    archive.SetConnected(true);
    ASSERT_TRUE(archive.GetConnected());
    EXPECT_FALSE(archive.IsCorrupted());
    EXPECT_EQ(archive.GetOrtanisRelease(), ortanis::clsArchivio::kOrtanisRelease);
    EXPECT_EQ(archive.GetFolderId("Tables"), 1);
    EXPECT_EQ(archive.GetFolderId("Nessuna"), 0);
}

} // namespace

namespace {

// Pins a sample of codes from the first to the last, together with the total. An operation
// inserted in the middle would shift the names after it, so later entries of the sample would fail
// as well as the count.
TEST(ArchiveOperations, KeepTheirCommandCodes)
{
    struct Case {
        int code;
        const char* name;
    };
    // Codes 64 and 65 carry the same name, as SqlGetLinkedFields has two overloads, one filling a
    // list and one returning text. A name therefore does not always lead back to a single code.
    const Case cases[] = {{1, "Reload"},         {9, "ImportArchive"},     {23, "Login"},
                          {36, "CreateTablesFromStrings"}, {37, "StoreMail"}, {64, "SqlGetLinkedFields"},
                          {65, "SqlGetLinkedFields"},      {80, "SqlQuery"},  {100, "SqlSetIntFieldByNameRow"},
                          {131, "SqlMoveRow"},     {156, "AddFolder"},        {157, "SqlSetRowHeight"},
                          {174, "GetError"},       {193, "SqlEof"},           {208, "GetStatistic"}};
    // Codes start at 1, so the count is also the last valid code, 208 for GetStatistic. The
    // neighbours 0 and 209 give an empty name.
    EXPECT_EQ(TOrtanisArchive::OperationCount(), 208);
    for (const Case& c : cases) EXPECT_EQ(TOrtanisArchive::OperationName(c.code), c.name) << c.code;
    EXPECT_EQ(TOrtanisArchive::OperationName(0), "");
    EXPECT_EQ(TOrtanisArchive::OperationName(209), "");
}

} // namespace
