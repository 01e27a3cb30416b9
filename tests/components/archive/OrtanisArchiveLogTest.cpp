// The operation log's lines, and what the archive component does with the notifications it
// receives.
#include "ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace archivetest;
using quilbase::clsCInts;
using quilbase::clsStrings;

namespace {

// Pins down the exact lines that operations send to the log client, and how the archive reacts to
// connection records from other receivers. The set-up creates table T with one row and keeps a
// query on it open as the shared handle; the log is attached last, so none of that is recorded.
// One test runs a table of operations and compares the lines of each, another switches off either
// end of the log. The last registers a dataset as a client of the archive's notifier and follows
// which records reach it, from which sender and in what order.
class ArchiveLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.File("log.qls");
        ASSERT_TRUE(archive.New(path, ""));
        ASSERT_TRUE(archive.CreateTable(Table("T", "Id,Nome", "LT", 0)));
        handle = archive.SqlQuery("select * from T", "");
        archive.SqlNewDataRow(handle, false);
        // The semicolon gives the split and merge cases a value that really comes apart, into a
        // and b.
        archive.SqlSetTextFieldByName(handle, "Nome", "a;b", -1);
        archive.SetTcpLog(&log);
    }

    TempDir dir;
    // Kept as a member because the expected "save as" line contains the full path.
    clsString path;
    RecordingLog log;
    TOrtanisArchive archive{nullptr};
    int handle = -1;
};

TEST_F(ArchiveLog, EachLoggingOperationSendsItsLineBeforeItRuns)
{
    struct Case {
        const char* operation;
        std::function<void(TOrtanisArchive&, int)> call;
        std::vector<std::string> lines;
    };
    // Static storage lets the lambdas below use these two without capturing them; the local paths
    // are captured by reference instead.
    static clsCInts none;
    static clsStrings variables;
    const std::string copy = S(dir.File("copia.qls"));
    const std::string text = S(dir.File("righe.txt"));
    // The cases share one archive and run in this order. The text file written by the save case is
    // the one the merge case reads, so those two cannot be swapped. An empty list means that the
    // operation must stay silent.
    const Case cases[] = {
        {"SqlQuery", [](TOrtanisArchive& a, int) { a.SqlClose(a.SqlQuery("select Nome from T", "")); },
         {"select Nome from T"}},
        {"SqlExecute", [](TOrtanisArchive& a, int) { a.SqlExecute("select * from T where Id=1"); },
         {"select * from T where Id=1"}},
        {"SqlExecuteCount", [](TOrtanisArchive& a, int) { a.SqlExecuteCount("select * from T"); }, {"select * from T"}},
        {"QueryInt", [](TOrtanisArchive& a, int) { a.QueryInt("select Id from T", 0, false); }, {"select Id from T"}},
        {"QueryDouble", [](TOrtanisArchive& a, int) { a.QueryDouble("select Id from T", 0, false); },
         {"select Id from T"}},
        {"QueryStr", [](TOrtanisArchive& a, int) { a.QueryStr("select Nome from T", "", false); },
         {"select Nome from T"}},
        {"Compute", [](TOrtanisArchive& a, int) { EXPECT_EQ(S(a.Compute("1+2")), "3"); }, {"1+2"}},
        {"Save", [](TOrtanisArchive& a, int) { a.Save(false); }, {"save", "save as " + S(path)}},
        {"CopyToQls", [&copy](TOrtanisArchive& a, int) { a.CopyToQls(copy.c_str(), false); }, {"copy to " + copy}},
        {"ExportArchive", [&copy](TOrtanisArchive& a, int) { a.ExportArchive(copy.c_str(), ""); }, {"export"}},
        {"AddFolder", [](TOrtanisArchive& a, int) { a.AddFolder("Nuova", -1, 1); }, {"add folder Nuova"}},
        {"SetOption", [](TOrtanisArchive& a, int) { a.SetOption("Chiave", "Valore", true); },
         {"set option Chiave=Valore"}},
        {"SqlSaveToTxt", [&text](TOrtanisArchive& a, int h) { a.SqlSaveToTxt(h, text.c_str(), false, 0, false, none, true); },
         {}},
        {"SqlMergeFromTxt",
         [&text](TOrtanisArchive& a, int h) { a.SqlMergeFromTxt(h, text.c_str(), false, true, false, false); },
         {"merge from " + text}},
        {"SplitColumn", [](TOrtanisArchive& a, int) { a.SplitColumn("T", "Nome", ';', true, none); },
         {"split column Nome by ;"}},
        {"MergeColumn", [](TOrtanisArchive& a, int) { a.MergeColumn("T", "Nome", ';', true, none); },
         {"merge column Nome by ;"}},
        {"ListVariables", [](TOrtanisArchive& a, int) { a.ListVariables(variables); }, {"list variables"}},
        {"reads and moves", [](TOrtanisArchive& a, int h) {
             // Moving the cursor, reading and writing fields and reading an option send nothing,
             // whereas setting an option does.
             a.SqlFirst(h);
             a.SqlGetTextFieldByName(h, "Nome", -1);
             a.SqlSetIntFieldByName(h, "Id", 1, -1);
             a.GetOption("Chiave");
         }, {}},
    };
    for (const Case& c : cases) {
        // Names the operation in a failure message, since all cases share the same comparison.
        SCOPED_TRACE(c.operation);
        log.lines.clear();
        c.call(archive, handle);
        EXPECT_EQ(log.lines, c.lines);
    }
}

TEST_F(ArchiveLog, SaveLogsWhileDisconnectedAndNothingGoesToAClientThatIsNotConnected)
{
    archive.SetConnected(false);
    archive.Save(false);
    archive.SqlQuery("select * from T", "");
    // The query is absent from the list: while the archive is disconnected, saving still sends its
    // two lines but a query sends none.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"save", "save as " + S(path)}));

    log.lines.clear();
    // Now the other end is down: the archive is connected but its client is not, and then even
    // saving is silent.
    log.connected = false;
    archive.SetConnected(true);
    archive.Save(false);
    archive.SqlQuery("select * from T", "");
    EXPECT_TRUE(log.lines.empty());

    TNullLogClient null;
    archive.SetTcpLog(&null);
    // The statement still runs with this client attached and counts the one row of T.
    EXPECT_EQ(archive.SqlExecuteCount("select * from T"), 1);
}

// A stand-in for a dataset: a receiver with a notifier of its own, linked to the archive.
struct DataSet : Receiver {
    explicit DataSet(TOrtanisArchive& archive) : Receiver("dataset"), notify(std::make_unique<clsComponentNotify>(this))
    {
        // Registers for all kinds of record, so the lists in the test show everything the archive
        // passes on.
        archive.Notifier()->AddClient(this, kNotifyAllKinds);
        // The link lets this object's notifier know the archive, so that destroying the notifier
        // also removes the registration above.
        notify->Link("FOrtanisArchive", &archive);
    }
    // Held by pointer so that the test can destroy the notifier alone while the dataset itself
    // lives on.
    std::unique_ptr<clsComponentNotify> notify;
};

TEST_F(ArchiveLog, NotificationsReceivedByTheArchive)
{
    Receiver other("other");
    DataSet dataSet(archive);
    clsComponentNotify& own = *archive.Notifier();
    ASSERT_EQ(own.ClientCount(), 1);

    // Disconnected is acted on and passed on unchanged, the sender kept.
    archive.ReceiveNotification({&other, nmDisconnected, 0, 0});
    EXPECT_FALSE(archive.GetConnected());
    // Two records arrive for one disconnection: first the archive's own, sent as it disconnects,
    // then the one it received.
    EXPECT_EQ(dataSet.kinds, (std::vector<int>{nmDisconnected, nmDisconnected}));
    EXPECT_EQ(dataSet.senders, (std::vector<clsNotifyReceiver*>{&archive, &other}));

    const clsNotifyMessage connected{&other, nmConnected, 0, 0};
    // Connected connects, and only the archive's own record reaches the clients.
    dataSet.kinds.clear();
    dataSet.senders.clear();
    EXPECT_TRUE(archive.NotifyMe(&connected));
    EXPECT_TRUE(archive.GetConnected());
    EXPECT_EQ(dataSet.kinds, (std::vector<int>{nmConnected}));
    EXPECT_EQ(dataSet.senders, (std::vector<clsNotifyReceiver*>{&archive}));
    // A null record is refused with false instead of being read.
    EXPECT_FALSE(archive.NotifyMe(nullptr));

    // While the archive broadcasts, a record sent back to it is dropped.
    dataSet.onReceive = [&](const clsNotifyMessage& m) {
        // Answers from inside the broadcast. If the archive acted on this record it would
        // disconnect, and the check after the broadcast would fail.
        if (m.Kind == nmDataChanged) archive.ReceiveNotification({&dataSet, nmDisconnected, 0, 0});
    };
    own.BroadcastKind(nmDataChanged);
    EXPECT_TRUE(archive.GetConnected());
    // The handler is taken off before the next step, so it cannot answer any later record.
    dataSet.onReceive = nullptr;

    // A dataset that goes away takes its registration with it.
    dataSet.notify.reset();
    EXPECT_EQ(own.ClientCount(), 0);
}

} // namespace
