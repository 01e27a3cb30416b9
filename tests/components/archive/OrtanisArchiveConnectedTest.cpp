// A connected archive component hands each operation's arguments to the engine in the right
// order and gives back the engine's answers; a few operations also notify.
#include "ArchiveTestSupport.h"

#include <gtest/gtest.h>

using namespace archivetest;

namespace {

// Runs a real archive in a scratch folder through the component and compares the answers with a
// table of four known rows. The fixture opens one cursor on that table and leaves its handle to
// the tests, which pass it to the cursor calls. The receiver joins the notifier last, so what it
// records comes from the test's own calls. Two of the tests end by disconnecting, to show which
// calls then go quiet.
class ConnectedArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive.New(dir.File("aperto.qls"), ""));
        ASSERT_TRUE(archive.CreateTable(Table("T", "Id,Nome,Gruppo", "LTL", 0)));
        handle = archive.SqlQuery("select * from T", "");
        // The ids number themselves from 1, so row 0 is a with Id 1 and row 3 is d with Id 4.
        // Group 1 falls on rows 0, 2 and 3, with a gap at row 1 that a search has to pass over.
        for (const auto& [name, group] : {std::pair{"a", 1}, {"b", 2}, {"c", 1}, {"d", 1}}) {
            ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
            archive.SqlSetTextFieldByName(handle, "Nome", name, -1);
            archive.SqlSetIntFieldByName(handle, "Gruppo", group, -1);
        }
        archive.Notifier()->AddClient(&client, kNotifyAllKinds);
    }

    TempDir dir;
    // Declared before the archive, so it is destroyed after it and outlives the notifier that
    // holds its address.
    Receiver client{"client"};
    TOrtanisArchive archive{nullptr};
    int handle = -1;
};

TEST_F(ConnectedArchive, RowAndColumnArgumentsReachTheEngineInTheirPlaces)
{
    ASSERT_EQ(archive.SqlSetCurrentRow(handle, 0), 0);
    // Column 1 of row 2 is c; with the two numbers swapped the call would read Gruppo of row 1,
    // which is 2.
    EXPECT_EQ(S(archive.SqlGetTextFieldByColumnRow(handle, 1, 2, -1)), "c");
    EXPECT_EQ(S(archive.SqlGetTextFieldByNameRow(handle, 2, "Nome", -1)), "c");
    EXPECT_EQ(archive.SqlGetIntFieldByNameRow(handle, 3, "Id", -1), 4);
    EXPECT_EQ(S(archive.SqlGetTextFieldByColumn(handle, 1, -1)), "a");
    EXPECT_EQ(S(archive.SqlGetFieldName(handle, 2)), "Gruppo");
    EXPECT_EQ(archive.SqlGetFieldColumn(handle, "Nome"), 1);

    archive.SqlSetRowHeight(handle, 2, 55);
    EXPECT_EQ(archive.SqlGetRowHeight(handle, 2), 55);
    EXPECT_EQ(archive.SqlGetRowHeight(handle, 1), 0);

    // A write by row leaves the current row where it was.
    archive.SqlSetIntFieldByNameRow(handle, 3, "Gruppo", 9, -1);
    EXPECT_EQ(archive.SqlGetCurrentRow(handle), 0);
    EXPECT_EQ(archive.SqlGetIntFieldByNameRow(handle, 3, "Gruppo", -1), 9);

    // An unknown field writes nothing and raises nothing.
    archive.SqlSetIntFieldByName(handle, "Manca", 7, -1);
    archive.SqlSetTextFieldByName(handle, "Manca", "x", -1);
    EXPECT_EQ(archive.SqlGetColCount(handle), 3);
    EXPECT_EQ(S(archive.SqlGetTextFieldByName(handle, "Manca", -1)), "");
}

TEST_F(ConnectedArchive, FindingWithFindNextWalksEveryMatch)
{
    std::vector<int> found;
    // The first call starts from the top and the later ones go on from the current row, which each
    // match moves: 0, 2, 3, then -2 when no match is left. That miss also sets the current row to
    // -2.
    found.push_back(archive.SqlFindRowByIntName(handle, "Gruppo", 1, false, true));
    for (int i = 0; i < 3; ++i) found.push_back(archive.SqlFindRowByIntName(handle, "Gruppo", 1, true, true));
    EXPECT_EQ(found, (std::vector<int>{0, 2, 3, -2}));
    EXPECT_EQ(archive.SqlGetCurrentRow(handle), -2);
    EXPECT_EQ(archive.SqlFindRowByStrName(handle, "Nome", "b", false, false), 1);
    EXPECT_EQ(archive.SqlGetCurrentRow(handle), -2);
}

TEST_F(ConnectedArchive, FailingStatementsAndQueriesGiveTheirFailureValues)
{
    // The failure value differs by call: -2 for a count, 0 for a plain statement, -1 for a cursor
    // and the caller's default for a single value.
    EXPECT_EQ(archive.SqlExecuteCount("select * from T"), 4);
    EXPECT_EQ(archive.SqlExecuteCount("select * from Nessuna"), -2);
    EXPECT_EQ(archive.SqlExecute("select * from Nessuna"), 0);
    EXPECT_EQ(archive.SqlQuery("select * from Nessuna", ""), -1);
    EXPECT_EQ(archive.QueryInt("select Id from Nessuna", 5, false), 5);
    EXPECT_EQ(S(archive.QueryStr("select Nome from Nessuna", "nulla", false)), "nulla");
    EXPECT_EQ(S(archive.QueryStr("select Nome from T where Id=2", "nulla", false)), "b");
    EXPECT_EQ(archive.SqlClose(handle), 1);
    EXPECT_EQ(archive.SqlClose(handle), 0);
}

TEST_F(ConnectedArchive, FieldChangesAndRowMovesNotifyTheClients)
{
    EXPECT_GE(archive.AddField("T", "Nota", 'T', ""), 0);
    // Refused, and still announced.
    EXPECT_EQ(archive.AddField("T", "Nota", 'T', ""), -1);
    archive.RenameField("T", "Nota", "Note");
    archive.RemoveField("T", "Note");
    archive.MoveRow("T", 0, 2, "Gruppo");
    EXPECT_EQ(client.kinds, (std::vector<int>{nmFieldsChanged, nmFieldsChanged, nmFieldsChanged, nmFieldsChanged,
                                              nmDataChanged}));

    archive.SetConnected(false);
    // Cleared after the disconnection, so only the refused AddField below could fill it.
    client.kinds.clear();
    EXPECT_EQ(archive.AddField("T", "Altro", 'T', ""), -1);
    EXPECT_TRUE(client.kinds.empty());
}

TEST_F(ConnectedArchive, UsersDebugLevelAndVariables)
{
    EXPECT_FALSE(archive.RemoveUser(-1));
    // Quota stands for 12 in later expressions, hence 24. An unknown name makes Solve give a
    // nonzero code and Compute an empty text.
    EXPECT_EQ(archive.AddVariable("Quota=12"), 1);
    EXPECT_EQ(S(archive.Compute("Quota*2")), "24");
    quilbase::clsString result;
    EXPECT_NE(archive.Solve("Ignota+1", result, false), 0);
    EXPECT_EQ(S(archive.Compute("Ignota+1")), "");
    quilbase::clsString message;
    EXPECT_NE(archive.GetError(message), 0);
    EXPECT_NE(S(message).find(": "), std::string::npos);

    // The debug level needs only the engine object.
    archive.SetConnected(false);
    archive.EnableDebugLog(1);
    EXPECT_EQ(archive.Engine()->GetDebugLogLevel(), 1);
    EXPECT_EQ(S(archive.Compute("1+1")), "");
}

} // namespace
