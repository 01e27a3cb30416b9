// The archive server component: its settings file, the registry copy of its settings, the log
// lines of start and stop, and the backup and swap timers.
#include "OrtaBramel.h"
#include "ServerSupport.h"
#include "Utilitiescomuni.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

using namespace servertest;
namespace fs = std::filesystem;

namespace {

// The search resumes one character after each hit, so overlapping matches count separately: "aa"
// occurs twice in "aaa". The callers pass pieces that carry their own tabs and line ends, which
// keeps a hit from being part of a longer log line.
int CountOf(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// Gives each test its own folder with a filled archive on disk, and a server that exists only once
// the test has called Settings or Serving. The server is driven by hand: the tests call Tick
// themselves, so intervals are counted in calls and not in elapsed time.
class Bramel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This component is gone when SetUp returns, so what a server later serves is what it
        // loaded from the file. The tests count on three rows in T.
        TOrtanisArchive archive(nullptr);
        Fill(archive, ArchiveFile());
        ASSERT_TRUE(archive.Save(false));
    }
    void TearDown() override
    {
        // A test may end before it has made a server, hence the check. Disconnecting happens here
        // while the folder still exists.
        if (server) server->SetConnected(false);
    }

    clsString ArchiveFile() const { return dir.File("servito.qls"); }
    clsString LogFile() const { return dir.File("bramel.log"); }
    std::string Log() const { return ReadAll(LogFile()); }
    // A new server component on a settings file of these lines (its section "MAIN").
    void Settings(const std::string& lines, mode_t mode = 0600)
    {
        const clsString file = dir.File("bramel.ini");
        {
            // The inner block closes the stream, so the text has reached the file before a server
            // reads it.
            std::ofstream out(file.c_str(), std::ios::binary | std::ios::trunc);
            out << lines;
        }
        ::chmod(file.c_str(), mode);
        // The new component is built before the assignment destroys the former one, so pointers
        // and references taken from the old server end here. Nothing is read yet: that waits for
        // GetSetting or Start.
        server = std::make_unique<TOrtaBramel>(nullptr);
        server->SetSettingsFile(file);
        server->SetIniSection("MAIN");
    }
    // Settings that serve the test archive, with more lines.
    void Serving(const std::string& more = "")
    {
        // Port=0 lets the system choose a free port; a test that needs the number takes it from
        // the socket's address text. Since the first line of a key wins, as the settings table
        // below shows, the added lines can bring new keys but cannot change these four.
        Settings(":MAIN\nIP=127.0.0.1\nPort=0\nArchive=" + S(ArchiveFile()) + "\nLogFile=" + S(LogFile()) + "\n" +
                 more);
    }
    void StartAndConnect()
    {
        // Start loads the archive but leaves the socket closed and answers false even when all
        // went well, so its result is not checked here; SetConnected then opens the server. A
        // failed ASSERT leaves only this function, not the test that called it.
        server->Start();
        ASSERT_TRUE(Archive().GetConnected());
        server->SetConnected(true);
        ASSERT_TRUE(server->Connected());
    }
    // Needs Init or Start first, because before that the server has no archive component to refer
    // to.
    TOrtanisArchive& Archive() { return *server->GetOrtanisArchive(); }
    int Rows()
    {
        // A connected server may be using the archive too, so a test's own queries and inserts
        // stand between Lock and UnLock.
        server->Lock();
        const int rows = Archive().SqlExecuteCount("select * from T");
        server->UnLock();
        return rows;
    }

    // The order of these members matters: credentials is built from dir.path, and destruction runs
    // backwards, so the server goes first and the folder last.
    TempDir dir;
    ScratchCredentials credentials{dir.path};
    std::unique_ptr<TOrtaBramel> server;
};

} // namespace

TEST_F(Bramel, SettingsFileLinesAreTakenAsTheyStand)
{
    struct Case {
        const char* lines;
        bool read;
        int port;
        const char* archive;
        int32_t key;
    };
    const int32_t builtIn = ortanis::clsArchivio::kDefaultKey;
    // A found section sets every value, with defaults for keys it lacks. A section's name matches
    // in any case but must be whole, and only the first one counts. "Port = 9000" gives 8000
    // because the space keeps the key from matching, while " -12x" is read as -12 and "abc" as 0.
    // A second "=" ends the value, so "y=z" gives "y".
    const Case cases[] = {
        {":Main\nPORT=9000\nArchive=a.qls\n", true, 9000, "a.qls", builtIn},
        {":MAIN\nPort = 9000\n", true, 8000, "", builtIn},
        {":MAIN\nPort=\n", true, 8000, "", builtIn},
        {":MAIN\nPort=abc\n", true, 0, "", builtIn},
        {":MAIN\nPort= -12x\n", true, -12, "", builtIn},
        {":MAIN\nArchive=y=z\n", true, 8000, "y", builtIn},
        {":MAIN\r\nCode=12345\r\n\r\nPort=9001\r\n", true, 9001, "", 12345},
        {"Port=7000\n:MAIN\nIP=10.0.0.1\n", true, 8000, "", builtIn},
        {":MAIN\nPort=9000\nPort=9500\n:main\nPort=9900\n", true, 9000, "", builtIn},
        {":MAIN\n;Port=1\nPort=9002\n", true, 9002, "", builtIn},
        {":MAINS\nPort=9000\n", false, 1234, "prima.qls", 77},
        {":ALTRO\nPort=9000\n", false, 1234, "prima.qls", 77},
    };
    for (const Case& c : cases) {
        Settings(c.lines);
        // Creates the archive component that GetSetting fills and that Archive() refers to.
        ASSERT_TRUE(server->Init());
        // These three values are neither defaults nor in any case's lines, so they tell "not
        // touched" from "set to the default": without its section GetSetting answers false and
        // 1234, "prima.qls" and 77 must survive.
        server->SetPort(1234);
        Archive().SetArchive("prima.qls");
        Archive().SetKey(77);
        EXPECT_EQ(server->GetSetting(), c.read) << c.lines;
        EXPECT_EQ(server->Port(), c.port) << c.lines;
        EXPECT_EQ(S(Archive().GetArchive()), c.archive) << c.lines;
        EXPECT_EQ(Archive().GetKey(), c.key) << c.lines;
    }
    // Settings has just made a fresh server, and Init is left out on purpose to reach this
    // refusal.
    Settings(":MAIN\n");
    EXPECT_FALSE(server->GetSetting()) << "no archive component yet";
}

TEST_F(Bramel, ThePeerLimitsComeFromTheSettingsFileAndHoldFromTheNextConnect)
{
    struct Case {
        const char* more;
        int preLoginSeconds;
        int perAddress;
        int requestSeconds;
    };
    // The first case pins the defaults when the file names no limit. The second shows that a 0 for
    // the connections is kept as 0 and not replaced by the default of 16.
    const Case cases[] = {
        {"", 30, 16, 5},
        {"PreLoginSeconds=5\nConnectionsPerAddress=0\nRequestSeconds=1\n", 5, 0, 1},
    };
    for (const Case& c : cases) {
        Serving(c.more);
        StartAndConnect();
        EXPECT_EQ(server->GetPreLoginSeconds(), c.preLoginSeconds) << c.more;
        EXPECT_EQ(server->GetConnectionsPerAddress(), c.perAddress) << c.more;
        EXPECT_EQ(server->GetRequestSeconds(), c.requestSeconds) << c.more;
        // Socket() hands out a more general type, and the limits in force can be read only from
        // the concrete one. It keeps milliseconds where the settings have seconds: 5 becomes 5000.
        const auto* sockets = static_cast<const qsockets::clsSocketServer*>(server->Socket());
        EXPECT_EQ(sockets->PreLoginMs(), c.preLoginSeconds * 1000) << c.more;
        EXPECT_EQ(sockets->ConnectionsPerAddress(), c.perAddress) << c.more;
        server->SetConnected(false);
    }
}

TEST_F(Bramel, SaveSettingWritesEverythingButTheKey)
{
    Settings(":MAIN\nPort=9000\nArchive=a.qls\nCode=987654321\nBackupTimer=60\nSwapFile=s.qls\n");
    ASSERT_TRUE(server->Init());
    ASSERT_TRUE(server->GetSetting());
    server->SaveSetting();
    const clsString key = "Software\\Quil\\Bramel\\Server\\MAIN";
    EXPECT_EQ(S(ReadRegistryString(key, "Port", "")), "9000");
    EXPECT_EQ(S(ReadRegistryString(key, "Archive", "")), "a.qls");
    EXPECT_EQ(S(ReadRegistryString(key, "BackupTimer", "")), "60");
    EXPECT_EQ(S(ReadRegistryString(key, "SwapFile", "")), "s.qls");
    // The fallback "none" comes back only if no value is stored under that name.
    EXPECT_EQ(S(ReadRegistryString(key, "Code", "none")), "none");
    // Looking up "Code" would miss a key stored under another name, so the digits are searched for
    // in every file below the config folder.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path / "config"))
        if (entry.is_regular_file()) {
            EXPECT_EQ(ReadAll(entry.path().c_str()).find("987654321"), std::string::npos);
        }
    // Without a section name the values go under the key itself.
    server->SetIniSection("");
    server->SaveSetting();
    EXPECT_EQ(S(ReadRegistryString("Software\\Quil\\Bramel\\Server\\", "Port", "")), "9000");
}

TEST_F(Bramel, StartLogsItsLinesNamesTheFileReadAndNeverTheKey)
{
    // The built-in key is written out as Code, so the archive still opens while the log can be
    // searched for a known number.
    const std::string key = std::to_string(ortanis::clsArchivio::kDefaultKey);
    for (const mode_t mode : {mode_t{0600}, mode_t{0644}}) {
        // The comparison below covers the whole log, so the lines of the previous round must be
        // gone.
        fs::remove(fs::path(LogFile().c_str()));
        Settings(":MAIN\nIP=127.0.0.1\nPort=9000\nArchive=" + S(ArchiveFile()) + "\nLogFile=" + S(LogFile()) +
                     "\nCode=" + key + "\nSwapTimer=5\nSwapFile=" + S(dir.File("p.qls")) + "\nBackupTimer=60\n",
                 mode);
        EXPECT_FALSE(server->Start()) << "the host opens the server";
        EXPECT_TRUE(Archive().GetConnected());
        const std::string log = Log();
        std::string lines;
        std::istringstream in(log);
        // The part before the first tab is dropped and the rest compared exactly. getline removes
        // only the "\n", which is why the expected lines still hold "\r". A line without a tab
        // stays whole, as npos + 1 wraps round to 0.
        for (std::string line; std::getline(in, line);) lines += line.substr(line.find('\t') + 1) + "\n";
        std::string expected = "settings\t<---\t" + S(server->GetSettingsFile()) + "\r\n";
        // With mode 0644 one more line is expected, between the settings line and START; the start
        // itself goes on as with 0600.
        if (mode == 0644) expected += "#warning\tsettings file readable by others\t" + S(server->GetSettingsFile()) + "\r\n";
        expected += "START\r\nsocket\t127.0.0.1:9000\r\narchive\t<---\tloaded\t" + S(ArchiveFile()) +
                    "\r\ntimers\tswap=5\tbackup=60 seconds\r\n"
                    "save\tevery 60 seconds: a crash loses at most the changes of the last 60 seconds\r\n";
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(log.find(key), std::string::npos);
    }
}

TEST_F(Bramel, StartRefusesASwapTimerWithoutASwapFileAndSettingsWithoutAnArchive)
{
    // The first settings have a swap timer but no swap file, the second no archive. Both name the
    // log file, since the reason for the refusal is looked for there.
    for (const std::string& lines : {":MAIN\nSwapTimer=5\nArchive=" + S(ArchiveFile()) + "\nLogFile=" + S(LogFile()) + "\n",
                                    ":MAIN\nLogFile=" + S(LogFile()) + "\n"}) {
        fs::remove(fs::path(LogFile().c_str()));
        Settings(lines);
        server->Start();
        EXPECT_FALSE(Archive().GetConnected()) << lines;
        EXPECT_NE(Log().find("\t#error\t"), std::string::npos) << lines;
    }
}

TEST_F(Bramel, StopOfAConnectedServerSavesAndUnloads)
{
    Serving();
    StartAndConnect();
    server->Lock();
    Archive().SqlExecute("insert into T(Nome,Gruppo) values('d',4)");
    server->UnLock();
    server->Stop();
    EXPECT_FALSE(server->Connected());
    EXPECT_FALSE(Archive().GetConnected());
    const std::string log = Log();
    EXPECT_NE(log.find("\tSTOP\r\n"), std::string::npos);
    EXPECT_NE(log.find("\tsave\t->\t" + S(ArchiveFile()) + "\r\n"), std::string::npos);
    // A separate component reads the file again, so the fourth row proves that the insert reached
    // the disk and not just the server's memory.
    TOrtanisArchive reopened(nullptr);
    reopened.SetArchive(ArchiveFile());
    reopened.SetConnected(true);
    EXPECT_EQ(reopened.SqlExecuteCount("select * from T"), 4);
    // Stopped again, it only says so.
    server->Stop();
    // The second stop adds a STOP line but no save line, because the archive was already unloaded.
    EXPECT_EQ(CountOf(Log(), "\tSTOP\r\n"), 2);
    EXPECT_EQ(CountOf(Log(), "\tsave\t->\t"), 1);
}

TEST_F(Bramel, AChangedArchiveIsSavedInPlaceEverySaveIntervalWithoutBackups)
{
    // The engine's own backups of a save are named after the archive with ".~" for its extension.
    const auto backups = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(dir.path))
            count += entry.path().filename().string().starts_with("servito.~");
        return count;
    };
    // Loads the file into a component of its own, so it counts what was saved and not what the
    // server holds in memory.
    const auto rowsOnDisk = [&] {
        TOrtanisArchive copy(nullptr);
        copy.SetArchive(ArchiveFile());
        copy.SetConnected(true);
        return copy.SqlExecuteCount("select * from T");
    };
    const std::string saved = "\tsave\t->\t" + S(ArchiveFile()) + "\r\n";
    Serving("SaveInterval=2\n");
    StartAndConnect();
    // Four ticks pass two save intervals, enough to show that an unchanged archive is not written.
    for (int tick = 0; tick < 4; ++tick) server->Tick();
    EXPECT_EQ(CountOf(Log(), saved), 0) << "nothing changed";
    server->Lock();
    Archive().SqlExecute("insert into T(Nome,Gruppo) values('d',4)");
    server->UnLock();
    // This is the fifth tick, an odd one; the sixth completes the interval and saves.
    server->Tick();
    EXPECT_EQ(CountOf(Log(), saved), 0) << "only every second tick saves";
    server->Tick();
    EXPECT_EQ(CountOf(Log(), saved), 1);
    EXPECT_EQ(rowsOnDisk(), 4);
    EXPECT_EQ(backups(), 0);
    for (int tick = 0; tick < 4; ++tick) server->Tick();
    EXPECT_EQ(CountOf(Log(), saved), 1) << "what was saved is not saved again";
    // Nor by the stop; a change since is, by the save at stop, the one that keeps backups.
    server->Stop();
    EXPECT_EQ(CountOf(Log(), saved), 1);
    EXPECT_EQ(backups(), 0);
    StartAndConnect();
    server->Lock();
    // The file now goes from four rows to five, through the save at stop.
    Archive().SqlExecute("insert into T(Nome,Gruppo) values('f',6)");
    server->UnLock();
    server->Stop();
    EXPECT_EQ(CountOf(Log(), saved), 2);
    EXPECT_EQ(backups(), 1);

    // With 0, only the stop saves.
    Serving("SaveInterval=0\n");
    StartAndConnect();
    EXPECT_NE(Log().find("\tsave\tat stop only: a crash loses every change since the start\r\n"), std::string::npos);
    server->Lock();
    Archive().SqlExecute("insert into T(Nome,Gruppo) values('e',5)");
    server->UnLock();
    for (int tick = 0; tick < 5; ++tick) server->Tick();
    // The new server appends to the same log, so the count still stands at the two earlier saves.
    // The file keeps five rows, the first three with 'd' and 'f', while 'e' is in memory only.
    EXPECT_EQ(CountOf(Log(), saved), 2);
    EXPECT_EQ(rowsOnDisk(), 5);
}

TEST_F(Bramel, AMissingArchiveFileIsServedNewAndEmptyAndTheLogSaysWhere)
{
    const clsString missing = dir.File("nuovo.qls");
    const std::string made = "\t#warning\tno such file: a new, empty archive was made\t" + S(missing) + "\r\n";
    Settings(":MAIN\nIP=127.0.0.1\nPort=0\nArchive=" + S(missing) + "\nLogFile=" + S(LogFile()) + "\n");
    StartAndConnect();
    EXPECT_TRUE(server->MadeNewArchive());
    const std::string log = Log();
    const size_t loaded = log.find("\tarchive\t<---\tloaded\t" + S(missing) + "\r\n");
    ASSERT_NE(loaded, std::string::npos);
    EXPECT_GT(log.find(made), loaded);
    // Nothing was inserted, yet the stop has to write the file: until then the new archive need
    // not exist on disk.
    server->Stop();
    EXPECT_TRUE(fs::exists(missing.c_str()));
    // Started again, the file is there and loaded as it is.
    StartAndConnect();
    EXPECT_FALSE(server->MadeNewArchive());
    // The log holds both starts, so a single warning means that the second one loaded the file.
    EXPECT_EQ(CountOf(Log(), made), 1);
}

TEST_F(Bramel, BackupsComeEveryThirdTickAndKeepTheirGenerations)
{
    const clsString backup = dir.File("copia.qls");
    Serving("BackupTimer=3\nBackupGenerations=2\nBackupFile=" + S(backup) + "\n");
    StartAndConnect();
    // With a timer of 3, nine ticks make three backups, at ticks 3, 6 and 9. Two generations
    // include the newest, so "copia.qls" and "copia.qls.1" remain and the oldest of the three is
    // dropped.
    for (int tick = 0; tick < 9; ++tick) server->Tick();
    EXPECT_EQ(CountOf(Log(), "\tbackup\t--->\t" + S(backup) + "\r\n"), 3);
    EXPECT_TRUE(fs::exists(backup.c_str()));
    EXPECT_TRUE(fs::exists((S(backup) + ".1").c_str()));
    EXPECT_FALSE(fs::exists((S(backup) + ".2").c_str()));
    EXPECT_FALSE(fs::exists((S(backup) + ".tmp").c_str()));
    TOrtanisArchive copy(nullptr);
    copy.SetArchive(backup);
    copy.SetConnected(true);
    EXPECT_EQ(copy.SqlExecuteCount("select * from T"), 3);
    // Ticks while disconnected are not counted.
    server->SetConnected(false);
    server->Tick();
    EXPECT_EQ(server->TickCount(), 9);
}

TEST_F(Bramel, ABackupThatCannotMoveItsGenerationsLeavesThemAsTheyWereAndAnswersFalse)
{
    const std::string backup = S(dir.File("copia.qls"));
    Serving("BackupGenerations=3\nBackupFile=" + backup + "\n");
    StartAndConnect();
    const std::vector<std::string> generations{backup, backup + ".1", backup + ".2"};
    // Each generation holds its own name as its text, so the contents show later which file moved
    // where.
    for (const std::string& generation : generations) WriteAll(generation.c_str(), generation);
    // Where the oldest moves aside while the others move up stands a folder that is not empty.
    fs::create_directories(backup + ".old.tmp/dentro");
    EXPECT_FALSE(server->Backup());
    for (const std::string& generation : generations) EXPECT_EQ(ReadAll(generation.c_str()), generation);
    EXPECT_FALSE(fs::exists(backup + ".tmp"));

    fs::remove_all(backup + ".old.tmp");
    EXPECT_TRUE(server->Backup());
    // Each text has moved up by one: the former newest is in ".1", the former ".1" in ".2", and
    // what ".2" held is gone.
    EXPECT_EQ(ReadAll((backup + ".1").c_str()), backup);
    EXPECT_EQ(ReadAll((backup + ".2").c_str()), backup + ".1");
    EXPECT_FALSE(fs::exists(backup + ".old.tmp"));
    TOrtanisArchive copy(nullptr);
    copy.SetArchive(backup.c_str());
    copy.SetConnected(true);
    EXPECT_EQ(copy.SqlExecuteCount("select * from T"), 3);
}

TEST_F(Bramel, AMissingArchiveFileIsParkedAndBroughtBackWhenItsPlaceReturns)
{
    const clsString swap = dir.File("parcheggio.qls");
    const clsString backup = dir.File("copia.qls");
    Serving("SwapTimer=2\nSwapFile=" + S(swap) + "\nBackupFile=" + S(backup) + "\n");
    StartAndConnect();
    Client client;
    // The client must be logged in before the archive disappears, as it is the one that receives
    // the notice checked below.
    ASSERT_GE(client.LogIn(static_cast<int>(server->Socket()->AddressText().AfterLast(':').ToUInt64(0))), 0);

    // The server goes on with the archive it holds in memory. The check on the second tick finds
    // the file missing, writes that memory to the swap file and unloads.
    fs::remove(ArchiveFile().c_str());
    server->Tick();
    EXPECT_TRUE(Archive().GetConnected()) << "only every second tick checks";
    server->Tick();
    EXPECT_FALSE(Archive().GetConnected());
    EXPECT_TRUE(fs::exists(swap.c_str()));
    EXPECT_NE(Log().find("\tswap\t--->\t" + S(swap) + "\r\n"), std::string::npos);
    qsockets::clsTcpPacket notice;
    ASSERT_TRUE(client.tcp.GetPacket(&notice));
    // The fields come off the packet in the order they were packed, so these reads cannot be
    // rearranged.
    EXPECT_EQ(notice.UnPack_int(), TQuilTcpServer::kNoticeCode);
    EXPECT_EQ(notice.UnPack_int(), 1);
    clsString text;
    notice.UnPack_string(text);
    EXPECT_EQ(S(text), "Connection lost! Please, close this program and retry.");

    // Something is put back at the archive's place: it is kept aside, and the parked archive
    // goes in its place.
    WriteAll(ArchiveFile(), "rimesso");
    server->Tick();
    server->Tick();
    EXPECT_TRUE(Archive().GetConnected());
    EXPECT_FALSE(fs::exists(swap.c_str()));
    EXPECT_EQ(ReadAll(dir.File("servito.qls.1.old")), "rimesso");
    EXPECT_EQ(Rows(), 3);
    EXPECT_NE(Log().find("\tswap\t<---\t" + S(swap) + "\r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(backup.c_str()));
}

// The parked archive comes back ended after each step, by links and by copies: the archive's
// name holds the file put back or the parked archive, whole, and the next check finishes.
TEST_F(Bramel, ASwapInEndedAtAnyStepLeavesTheFilePutBackOrTheParkedArchive)
{
    using namespace ortanis::savefiles;
    // The field replaced says whether the archive's name should already hold the parked archive
    // when the process ends at this step; before that it must still hold the file put back.
    struct Case {
        bool copyOnly;
        ReplaceStep step;
        bool replaced;
    };
    // Only kReplaced expects the parked archive in place. kKeptCopyWritten appears only with
    // copies, as a link needs no copy written first.
    const Case cases[] = {
        {false, kKept, false},          {false, kNewFileWritten, false}, {false, kReplaced, true},
        {true, kKeptCopyWritten, false}, {true, kKept, false},           {true, kNewFileWritten, false},
        {true, kReplaced, true},
    };
    const clsString swap = dir.File("parcheggio.qls");
    for (const Case& c : cases) {
        const std::string what = std::string(c.copyOnly ? "copy " : "link ") + std::to_string(c.step);
        // Clears the files kept aside in earlier rounds, so that this round's is again numbered 1.
        for (const auto& entry : fs::directory_iterator(dir.path))
            if (entry.path().extension() == ".old") fs::remove(entry.path());
        Serving("SwapTimer=1\nSwapFile=" + S(swap) + "\n");
        StartAndConnect();
        fs::remove(ArchiveFile().c_str());
        server->Tick();
        ASSERT_FALSE(Archive().GetConnected()) << what;
        const std::string parked = ReadAll(swap);
        WriteAll(ArchiveFile(), "rimesso");

        ReplaceTesting testing;
        testing.CopyOnly = c.copyOnly;
        testing.Data = const_cast<Case*>(&c);
        // _exit ends the process at once, without destructors or stream flushing, much as a crash
        // would. The code 42 tells this end from the child's plain 0, which would mean that the
        // step was never reached. The lambda captures nothing and gets its case through Data.
        testing.Step = [](int step, void* data) {
            if (step == static_cast<const Case*>(data)->step) ::_exit(42);
        };
        server->SetSwapInTesting(testing);
        // The child works on a copy of the server's memory but on the same files. The parent's
        // server therefore still has its archive parked and meets the half-finished files on disk,
        // as it would after an interruption.
        const pid_t child = ::fork();
        if (child == 0) {
            server->Tick();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child) << what;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << what;
        EXPECT_EQ(ReadAll(ArchiveFile()), c.replaced ? parked : "rimesso") << what;
        if (c.step == kKept || c.replaced) {
            EXPECT_EQ(ReadAll(dir.File("servito.qls.1.old")), "rimesso") << what;
        }

        // Takes the hook away, otherwise the next Tick would end the test process itself.
        server->SetSwapInTesting({});
        server->Tick();
        EXPECT_TRUE(Archive().GetConnected()) << what;
        EXPECT_EQ(Rows(), 3) << what;
        EXPECT_FALSE(fs::exists(swap.c_str())) << what;
        // Whatever step was interrupted, the finished file is byte for byte the parked one, and
        // the loop below sees that no temporary save files remain.
        EXPECT_EQ(ReadAll(ArchiveFile()), parked) << what;
        for (const auto& entry : fs::directory_iterator(dir.path))
            EXPECT_EQ(entry.path().filename().string().find(".~save-"), std::string::npos) << what;
    }
}

TEST_F(Bramel, AFailedSwapOutCopyKeepsServing)
{
    // A plain file stands where the swap path needs a folder, so the swap file cannot be created.
    WriteAll(dir.File("file"), "non una cartella");
    const clsString swap = dir.File("file/parcheggio.qls");
    Serving("SwapTimer=1\nSwapFile=" + S(swap) + "\n");
    StartAndConnect();
    fs::remove(ArchiveFile().c_str());
    const int errors = server->ErrorCount();
    server->Tick();
    EXPECT_TRUE(Archive().GetConnected());
    EXPECT_EQ(Rows(), 3);
    // Counted against the number before the tick, so errors from the start would not matter.
    EXPECT_EQ(server->ErrorCount(), errors + 1);
    EXPECT_NE(Log().find("\t#error\tswap copy failed\t"), std::string::npos);
}

TEST_F(Bramel, AFailedSwapInCopyLeavesTheSwapFileForTheNextCheck)
{
    const clsString swap = dir.File("parcheggio.qls");
    Serving("SwapTimer=1\nSwapFile=" + S(swap) + "\n");
    StartAndConnect();
    fs::remove(ArchiveFile().c_str());
    server->Tick();
    ASSERT_FALSE(Archive().GetConnected());
    // A swap file that cannot be read: a folder stands in its place for one check.
    const fs::path kept = dir.path / "tenuto.qls";
    // The real parked archive is only set aside, since it is the sole copy once the server has
    // unloaded.
    fs::rename(swap.c_str(), kept);
    fs::create_directory(swap.c_str());
    WriteAll(ArchiveFile(), "rimesso");
    server->Tick();
    EXPECT_FALSE(Archive().GetConnected());
    // The file put back keeps its name and no ".1.old" appears: nothing is moved aside while the
    // swap file cannot be read.
    EXPECT_EQ(ReadAll(ArchiveFile()), "rimesso");
    EXPECT_FALSE(fs::exists(dir.path / "servito.qls.1.old"));
    EXPECT_TRUE(fs::exists(swap.c_str()));

    fs::remove(swap.c_str());
    fs::rename(kept, swap.c_str());
    server->Tick();
    EXPECT_TRUE(Archive().GetConnected());
    EXPECT_EQ(Rows(), 3);
}

TEST_F(Bramel, APeerNamesNoFileOfTheServersOwnAndNoLinkLeadsItOutOfTheDataFolder)
{
    Serving("BackupFile=" + S(dir.File("servito.bak")) + "\nSwapFile=" + S(dir.File("servito.swp")) + "\n");
    StartAndConnect();
    Client client;
    ASSERT_GE(client.LogIn(static_cast<int>(server->Socket()->AddressText().AfterLast(':').ToUInt64(0))), 0);
    TOrtanisClient& peer = client.archive;
    const int h = peer.SqlQuery("select * from T", "");
    ASSERT_GE(h, 0);
    const std::string archiveBytes = ReadAll(ArchiveFile());
    quilbase::clsCInts rows;
    // Each way a peer names a file: an export and a text save write it, a merge reads it.
    const std::function<bool(const char*)> uses[] = {
        [&](const char* name) { return peer.ExportArchive(name, ""); },
        [&](const char* name) { return peer.SqlSaveToTxt(h, name, false, 0, false, rows, true); },
        [&](const char* name) { return peer.SqlMergeFromTxt(h, name, false, true, false, false); },
    };

    // A folder beside the data folder, gone with the test.
    struct Outside {
        fs::path path;
        ~Outside() { fs::remove_all(path); }
    } outside{dir.path.string() + "-fuori"};
    fs::create_directories(outside.path);
    // A heading and one row, so a merge that did read this file would have something to add to the
    // three rows counted at the end.
    WriteAll(clsString((outside.path / "dati.txt").c_str()), "Nome\r\nfuori\r\n");
    fs::create_symlink(outside.path, dir.path / "uscita");
    // The target does not exist yet: writing through this link would create a file in the outside
    // folder.
    fs::create_symlink(outside.path / "nuovo.txt", dir.path / "nuovo.txt");
    fs::create_symlink(dir.path / "servito.qls", dir.path / "alias.qls");
    const char* refused[] = {
        // the served archive, its backups and the temporary copies of its saves
        "servito.qls", "./servito.qls", "servito.~1_1", "servito.qls.Ab12Cd",
        // the server's backups, its swap file, its log and its settings
        "servito.bak", "servito.bak.2", "servito.bak.tmp", "servito.swp", "bramel.log", "bramel.ini",
        // links: out of the folder, to a file that is not there yet, to the archive
        "uscita/copia.qls", "uscita/dati.txt", "nuovo.txt", "alias.qls",
    };
    for (const char* name : refused)
        for (const auto& use : uses) EXPECT_EQ(ErrorOf([&] { use(name); }), ortaniscommands::reRefused) << name;
    // Only "dati.txt" may be there; a second entry would mean that something was written through a
    // link.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path), fs::directory_iterator()), 1);
    EXPECT_EQ(ReadAll(ArchiveFile()), archiveBytes);
    EXPECT_EQ(Rows(), 3);

    // A link that stays inside the folder is followed.
    fs::create_directory(dir.path / "dentro");
    fs::create_symlink(dir.path / "dentro", dir.path / "scorciatoia");
    EXPECT_TRUE(peer.ExportArchive("scorciatoia/copia.qls", ""));
    // Looks in the real folder and not through the link, to show where the export arrived.
    EXPECT_TRUE(fs::exists(dir.path / "dentro" / "copia.qls"));
    peer.SqlClose(h);
}
