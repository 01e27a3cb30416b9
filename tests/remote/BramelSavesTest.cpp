// The bramel program and what it does with the archive's file and its peers: it serves only an
// archive it can write, writes only a change, says every save that fails and takes no write until
// one succeeds, keeps its backups few, serves a damaged archive once the file as found is kept,
// stops on SIGHUP unless it was ignored at start, warns of missing credentials, and keeps room for
// a peer that logs in however many silent connections come.
#include "BramelProgram.h"
#include "ServerSupport.h"
#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

using namespace servertest;
using loopback::Eventually;
using loopback::kPatienceMs;
namespace fs = std::filesystem;
namespace oc = ortaniscommands;

namespace {

bool Holds(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

int CountOf(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// Texts that packing does not shrink much, so that an archive of them is large beside the log
// and the program's output.
void InsertNoise(TOrtanisArchive& archive, int rows, unsigned seed)
{
    for (int row = 0; row < rows; ++row) {
        std::string text;
        for (int i = 0; i < 2000; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += static_cast<char>('a' + (seed >> 16) % 26);
        }
        archive.SqlExecute(("insert into T(Nome,Gruppo) values('" + text + "',9)").c_str());
    }
}

// The test archive in its file, with noise rows when asked.
void Written(const clsString& file, int noiseRows = 0)
{
    TOrtanisArchive archive(nullptr);
    Fill(archive, file);
    InsertNoise(archive, noiseRows, 1);
    ASSERT_TRUE(archive.Save(false));
}

int Insert(TOrtanisArchive& peer, const char* name)
{
    return ErrorOf([&] { peer.SqlExecute(clsString("insert into T(Nome,Gruppo) values('") + name + "',4)"); });
}

// The archive file's inode, time and bytes, and the names of the folder but the log's: what a
// save that writes nothing leaves as it was.
std::string FilesState(const TempDir& dir, const clsString& file)
{
    struct stat status {};
    ::stat(file.c_str(), &status);
    std::string state = std::to_string(status.st_ino) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
                        std::to_string(status.st_mtim.tv_nsec) + " " + ReadAll(file);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path))
        if (entry.path().filename() != "bramel.log") names.insert(entry.path().filename().string());
    for (const std::string& name : names) state += "\n" + name;
    return state;
}

// The backups of the archive "servito.qls" beside it.
int Backups(const TempDir& dir)
{
    int backups = 0;
    for (const auto& entry : fs::directory_iterator(dir.path))
        backups += entry.path().filename().string().starts_with("servito.~") ? 1 : 0;
    return backups;
}

// A peer that logs in on the port and inserts a row of that name: the insert's error code, -1
// when the login fails.
int InsertAsNewPeer(int port, const char* name)
{
    Client client;
    return client.LogIn(port) >= 0 ? Insert(client.archive, name) : -1;
}

// $XDG_CONFIG_HOME pointed at an empty folder of the test's own for its lifetime.
class NoCredentials {
public:
    explicit NoCredentials(const fs::path& folder)
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
        ::setenv("XDG_CONFIG_HOME", (folder / "vuota").c_str(), 1);
    }
    ~NoCredentials()
    {
        if (old_) ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }
    NoCredentials(const NoCredentials&) = delete;
    NoCredentials& operator=(const NoCredentials&) = delete;

private:
    std::optional<std::string> old_;
};

} // namespace

TEST(BramelSaves, AnArchiveItCannotWriteOrThatMayBeLyingAsideIsNotServed)
{
    struct Case {
        const char* what;
        const char* archive;
        // Prepares the folder; gives the file-size limit to run with, 0 for none.
        std::function<rlim_t(const TempDir&)> prepare;
        std::vector<std::string> said;
    };
    const auto sizeOf = [](const TempDir& dir, const char* name) {
        return static_cast<rlim_t>(fs::file_size(dir.path / name));
    };
    const Case cases[] = {
        {"its folder missing", "manca/servito.qls", [](const TempDir&) { return rlim_t{0}; },
         {"can't write the archive", "manca/servito.qls: No such file or directory"}},
        {"a file-size limit below its size", "servito.qls",
         [&](const TempDir& dir) {
             Written(dir.File("servito.qls"), 20);
             return sizeOf(dir, "servito.qls") / 2;
         },
         {"can't write the archive", "servito.qls: File too large"}},
        {"missing, a copy moved aside by a failed save beside it", "servito.qls",
         [](const TempDir& dir) {
             Written(dir.File("servito.qls.0.bad"));
             return rlim_t{0};
         },
         {"the archive is missing", "servito.qls.0.bad"}},
        {"missing, its backup beside it", "servito.qls",
         [](const TempDir& dir) {
             Written(dir.File("servito.~0_3"));
             return rlim_t{0};
         },
         {"the archive is missing", "servito.~0_3"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ScratchCredentials credentials(dir.path);
        const clsString archive = dir.File(c.archive);
        const rlim_t limit = c.prepare(dir);
        const std::string before = ReadAll(archive);
        const clsString output = dir.File("output.txt");
        {
            Program program(ProgramSettings(dir, archive), output, limit);
            ASSERT_TRUE(program.Started());
            EXPECT_EQ(program.Wait(kPatienceMs), 1) << c.what;
        }
        const std::string said = ReadAll(output);
        for (const std::string& piece : c.said) EXPECT_TRUE(Holds(said, piece)) << c.what << ": " << said;
        EXPECT_TRUE(Holds(ReadAll(dir.File("bramel.log")), "\t#error\t")) << c.what;
        EXPECT_FALSE(Holds(said, "serving")) << c.what;
        // Whatever was there stays as it was; nothing new takes its name.
        EXPECT_EQ(ReadAll(archive), before) << c.what;
        EXPECT_FALSE(fs::exists(dir.path / "manca")) << c.what;
    }
}

// A damaged archive is served as far as it reads, and the file as found is kept beside it
// before the save at start writes the archive whole; without room for that copy it is not served.
TEST(BramelSaves, ADamagedArchiveIsKeptAsFoundAndSaidOrNotServed)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    const clsString file = dir.File("servito.qls");
    Written(file, 20);
    const std::string damaged = ReadAll(file) + std::string(300, '\x9c');
    WriteAll(file, damaged);
    const clsString copy = dir.File("servito.qls.1.bad");
    const std::string kept = "the archive was damaged and now holds ";

    {
        // The copy does not fit: nothing is served, nothing written over.
        const clsString output = dir.File("output.txt");
        Program program(ProgramSettings(dir, file), output, damaged.size() / 2);
        EXPECT_EQ(program.Wait(kPatienceMs), 1);
        const std::string said = ReadAll(output);
        EXPECT_TRUE(Holds(said, "no copy of the file as found can be made, so it is not served: " + S(file) +
                                    ": File too large"))
            << said;
        EXPECT_TRUE(Holds(ReadAll(dir.File("bramel.log")), "\t#error\t" + kept)) << ReadAll(dir.File("bramel.log"));
        EXPECT_EQ(ReadAll(file), damaged);
        EXPECT_FALSE(fs::exists(copy.c_str()));
    }
    for (int start = 0; start < 2; ++start) {
        const clsString output = dir.File("output.txt");
        Program program(ProgramSettings(dir, file), output);
        ASSERT_TRUE(Eventually([&] { return Holds(ReadAll(output), "bramel: serving"); })) << ReadAll(output);
        const std::string said = ReadAll(output);
        const std::string log = ReadAll(dir.File("bramel.log"));
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(kPatienceMs), 0);
        EXPECT_EQ(ReadAll(copy), damaged);
        if (start == 0) {
            // T, with its three rows and the noise, read before the damage.
            EXPECT_TRUE(Holds(said, "bramel: warning: " + kept +
                                        "1 table and 23 rows; the file as found is kept in: " + S(copy) + "\n"))
                << said;
            EXPECT_TRUE(Holds(log, "\t#warning\t" + kept)) << log;
            EXPECT_TRUE(Holds(log, S(copy))) << log;
        } else {
            // Whole again since the save at start: nothing said, no new copy.
            EXPECT_FALSE(Holds(said, "damaged")) << said;
            EXPECT_FALSE(fs::exists(dir.path / "servito.qls.2.bad"));
        }
        fs::remove(dir.File("bramel.log").c_str());
    }
    EXPECT_EQ(RowsNamed(file, "a"), 1);
}

// A field name that no save could write again (a NUL in ZSYSFILES' "Source") is damage: the file
// as found is kept, the archive is served under a name the file carries, and the stop saves it.
TEST(BramelSaves, ANameNoSaveCouldWriteIsDamageAndTheArchiveIsServedAndSaved)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    const clsString file = dir.File("a.dat");
    const std::string found = ReadAll(FUZZ_CORPUS "/ArchiveLoad/nul-in-field-source");
    ASSERT_FALSE(found.empty());
    WriteAll(file, found);
    const clsString output = dir.File("output.txt");
    Program program(ProgramSettings(dir, file, "SaveInterval=0\n"), output);
    const int port = ListeningPort(dir.File("bramel.log"));
    ASSERT_GT(port, 0);
    const std::string said = ReadAll(output);
    EXPECT_TRUE(Holds(said, "bramel: warning: the archive was damaged and now holds ")) << said;
    EXPECT_TRUE(Holds(said, "the file as found is kept in: " + S(file) + ".1.bad")) << said;
    EXPECT_EQ(ReadAll(dir.File("a.dat.1.bad")), found);
    Client client;
    ASSERT_GE(client.LogIn(port), 0);
    const int people = client.archive.SqlExecuteCount("select * from Persone");
    EXPECT_GT(people, 0);
    EXPECT_EQ(client.archive.SqlExecute("insert into Persone(Nome) values('Verdi')"), 1);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kPatienceMs), 0);

    ortanis::clsArchivio back;
    ASSERT_EQ(back.LoadArchiveFile(file), 1);
    EXPECT_FALSE(back.IsCorrupted());
    EXPECT_EQ(back.SqlExecuteCount("select * from Persone"), people + 1);
    ASSERT_NE(back.FindRowSet("ZSYSFILES"), nullptr);
    EXPECT_GE(back.FindRowSet("ZSYSFILES")->GetFieldIndex("Sou_ce"), 0);
    EXPECT_EQ(ReadAll(dir.File("a.dat.1.bad")), found);
}

TEST(BramelSaves, WhileSavesFailPeersOnlyReadAndSaveAndAFailedStopEndsNonZero)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    const clsString file = dir.File("servito.qls");
    const clsString output = dir.File("output.txt");
    const clsString log = dir.File("bramel.log");
    Written(file, 50);
    const auto size = static_cast<rlim_t>(fs::file_size(file.c_str()));
    Program program(ProgramSettings(dir, file, "SaveInterval=0\n"), output);
    const int port = ListeningPort(log);
    ASSERT_GT(port, 0);
    Client client;
    ASSERT_GE(client.LogIn(port), 0);
    TOrtanisArchive& peer = client.archive;

    // The archive grows past what a file may hold, as on a full disk.
    ASSERT_TRUE(program.SetFileSizeLimit(size * 3 / 2));
    InsertNoise(peer, 50, 2);
    EXPECT_FALSE(peer.Save(false));
    const std::string failed = "save failed: " + S(file) + ": File too large";
    EXPECT_TRUE(Eventually([&] { return Holds(ReadAll(output), failed); })) << ReadAll(output);
    EXPECT_TRUE(Holds(ReadAll(log), "\t#error\tsave failed\t" + S(file) + "\t"));
    EXPECT_EQ(Insert(peer, "d"), oc::reRefused);
    const int cursor = peer.SqlQuery("select * from T where Gruppo=9", "");
    EXPECT_EQ(ErrorOf([&] { peer.SqlNewDataRow(cursor, false); }), oc::reRefused);
    EXPECT_EQ(peer.SqlGetRowCount(cursor), 100) << "reads go on";
    EXPECT_EQ(ErrorOf([&] { peer.QueryInt("select Gruppo from T where Nome='a'", 7, true); }), oc::reRefused);
    EXPECT_EQ(peer.QueryInt("select Gruppo from T where Nome='a'", 7, false), 1);
    EXPECT_TRUE(Holds(ReadAll(log), "writes are refused until a save succeeds"));

    // The cause gone, a peer's save is taken, and so are writes after it.
    ASSERT_TRUE(program.SetFileSizeLimit(0));
    EXPECT_TRUE(peer.Save(false));
    EXPECT_EQ(Insert(peer, "d"), 0);
    EXPECT_EQ(RowsNamed(file, "d"), 0);

    // A save at stop that fails leaves the file as the last good save wrote it, and says so.
    ASSERT_TRUE(program.SetFileSizeLimit(size / 2));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kPatienceMs), 1);
    EXPECT_TRUE(Holds(ReadAll(output), "stopped, but the last save failed")) << ReadAll(output);
    EXPECT_EQ(CountOf(ReadAll(output), failed), 2);
    EXPECT_EQ(CountOf(ReadAll(log), "\t#error\tsave failed\t"), 2);
    EXPECT_EQ(RowsNamed(file, "d"), 0);
    EXPECT_EQ(RowsNamed(file, "a"), 1);
}

TEST(BramelSaves, AnIntervalSaveIntoAFolderTakenAwayIsSaidAndWritesWaitForTheNextGoodOne)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    fs::create_directory(dir.path / "dati");
    const clsString file = dir.File("dati/servito.qls");
    const clsString output = dir.File("output.txt");
    Written(file);
    Program program(ProgramSettings(dir, file, "SaveInterval=1\n"), output);
    const int port = ListeningPort(dir.File("bramel.log"));
    ASSERT_GT(port, 0);
    Client client;
    ASSERT_GE(client.LogIn(port), 0);
    TOrtanisArchive& peer = client.archive;

    fs::rename(dir.path / "dati", dir.path / "via");
    EXPECT_EQ(Insert(peer, "d"), 0);
    EXPECT_TRUE(Eventually([&] { return Holds(ReadAll(output), "save failed: " + S(file)); })) << ReadAll(output);
    EXPECT_TRUE(Holds(ReadAll(dir.File("bramel.log")), "\t#error\tsave failed\t" + S(file) + "\t"));
    EXPECT_EQ(Insert(peer, "e"), oc::reRefused);
    EXPECT_EQ(peer.SqlExecuteCount("select * from T where Nome='d'"), 1);

    fs::rename(dir.path / "via", dir.path / "dati");
    EXPECT_TRUE(Eventually([&] { return RowsNamed(file, "d") == 1; }));
    EXPECT_EQ(Insert(peer, "e"), 0);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kPatienceMs), 0);
    EXPECT_EQ(RowsNamed(file, "e"), 1);
}

TEST(BramelSaves, SighupSavesAndStopsAndTheOutputNamesNoSocketNeverOpened)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    const clsString file = dir.File("servito.qls");
    const clsString output = dir.File("output.txt");
    Written(file);
    Program program(ProgramSettings(dir, file, "SaveInterval=0\n"), output);
    const int port = ListeningPort(dir.File("bramel.log"));
    ASSERT_GT(port, 0);
    EXPECT_EQ(InsertAsNewPeer(port, "d"), 0);
    program.Signal(SIGHUP);
    EXPECT_EQ(program.Wait(kPatienceMs), 0);
    EXPECT_EQ(RowsNamed(file, "d"), 1);
    const std::string said = ReadAll(output);
    EXPECT_TRUE(said.ends_with("bramel: stopped\n")) << said;
    // Only sockets that were open say they were closed: none before the server listened.
    EXPECT_GT(said.find("[~/~]"), said.find("bramel: serving")) << said;
    EXPECT_FALSE(Holds(said, "no credentials")) << said;
}

TEST(BramelSaves, AStopSignalIgnoredAtStartStaysIgnoredAndSigtermStillSavesAndStops)
{
    for (const int ignored : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(ignored);
        TempDir dir;
        ScratchCredentials credentials(dir.path);
        const clsString file = dir.File("servito.qls");
        Written(file);
        Program program(ProgramSettings(dir, file, "SaveInterval=0\n"), clsString(), 0, ignored);
        const int port = ListeningPort(dir.File("bramel.log"));
        ASSERT_GT(port, 0);
        program.Signal(ignored);
        // Taken, the signal would stop it at once; it keeps serving instead.
        EXPECT_EQ(program.Wait(300), -1);
        EXPECT_EQ(InsertAsNewPeer(port, "d"), 0);
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(kPatienceMs), 0);
        EXPECT_EQ(RowsNamed(file, "d"), 1);
    }
}

// The save at start proves the file can be written; later an archive that peers only read is
// not written again, by the interval save, a peer's Save or the stop: the file keeps its inode,
// bytes and time, no backup is made and the log names no save.
TEST(BramelSaves, NoSaveWritesAnArchiveThatWasOnlyRead)
{
    const std::pair<const char*, std::function<void(TOrtanisArchive&)>> reads[] = {
        {"a login only", [](TOrtanisArchive&) {}},
        {"a select through SqlExecute",
         [](TOrtanisArchive& peer) { EXPECT_EQ(peer.SqlExecute("select * from T where Gruppo=1"), 1); }},
        {"a select through SqlExecuteCount",
         [](TOrtanisArchive& peer) { EXPECT_EQ(peer.SqlExecuteCount("select * from T"), 3); }},
        {"a cursor opened and closed",
         [](TOrtanisArchive& peer) {
             const int cursor = peer.SqlQuery("select * from T order by Nome", "");
             EXPECT_EQ(peer.SqlGetRowCount(cursor), 3);
             EXPECT_EQ(peer.SqlClose(cursor), 1);
         }},
    };
    for (int round = 0; round <= static_cast<int>(std::size(reads)); ++round) {
        // Round 0 has no peer at all.
        const auto* read = round == 0 ? nullptr : &reads[round - 1];
        SCOPED_TRACE(read ? read->first : "no peer");
        TempDir dir;
        ScratchCredentials credentials(dir.path);
        const clsString file = dir.File("servito.qls");
        Written(file);
        Program program(ProgramSettings(dir, file, "SaveInterval=1\n"));
        const int port = ListeningPort(dir.File("bramel.log"));
        ASSERT_GT(port, 0);
        const std::string before = FilesState(dir, file);
        if (read) {
            Client client;
            ASSERT_GE(client.LogIn(port), 0);
            read->second(client.archive);
            EXPECT_TRUE(client.archive.Save(false));
            // Two interval saves go by.
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        }
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(kPatienceMs), 0);
        EXPECT_EQ(FilesState(dir, file), before);
        EXPECT_FALSE(Holds(ReadAll(dir.File("bramel.log")), "\tsave\t->\t"));
    }
}

// Each real change a peer makes is written once by its Save, with one backup, and is in the file
// the next start loads; a Save after it writes nothing; the stop writes the last change.
TEST(BramelSaves, EachChangeIsWrittenOnceWithOneBackup)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    const clsString file = dir.File("servito.qls");
    Written(file);
    Program program(ProgramSettings(dir, file, "SaveInterval=0\nSaveBackups=0\n"));
    const int port = ListeningPort(dir.File("bramel.log"));
    ASSERT_GT(port, 0);
    Client client;
    ASSERT_GE(client.LogIn(port), 0);
    TOrtanisArchive& peer = client.archive;
    const auto inFile = [&](const char* sql) {
        TOrtanisArchive next(nullptr);
        next.SetArchive(file);
        next.SetConnected(true);
        return next.GetConnected() ? next.SqlExecuteCount(sql) : -1;
    };
    const auto count = [&](const char* sql) { peer.SqlExecuteCount(sql); };
    struct Change {
        const char* what;
        std::function<void()> make;
        const char* check; // a statement that counts rows in the next start's file
        int rows;          // as many once the change is there
    };
    const Change changes[] = {
        {"an insert through SqlExecute", [&] { peer.SqlExecute("insert into T(Nome,Gruppo) values('d',4)"); },
         "select * from T where Nome='d'", 1},
        {"an update through SqlExecute", [&] { peer.SqlExecute("update T set Gruppo=5 where Nome='d'"); },
         "select * from T where Gruppo=5", 1},
        {"a delete through SqlExecute", [&] { peer.SqlExecute("delete from T where Nome='d'"); },
         "select * from T where Nome='d'", 0},
        {"an insert through SqlExecuteCount", [&] { count("insert into T(Nome,Gruppo) values('e',6)"); },
         "select * from T where Nome='e'", 1},
        {"an update through SqlExecuteCount", [&] { count("update T set Gruppo=7 where Nome='e'"); },
         "select * from T where Gruppo=7", 1},
        {"a delete through SqlExecuteCount", [&] { count("delete from T where Nome='a'"); },
         "select * from T where Nome='a'", 0},
        {"a table made", [&] { peer.CreateTable(archivetest::Table("U", "idU", "L", 0)); }, "select * from U", 0},
        {"a folder added", [&] { peer.AddFolder("Cartella", 40, 1); }, "select * from ZSYSFOLDERS where Code=40", 1},
        // A count of a table that is not there fails.
        {"a table dropped", [&] { peer.RemoveTable("U", false); }, "select * from U", -2},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::string before = FilesState(dir, file);
        const int backups = Backups(dir);
        change.make();
        EXPECT_TRUE(peer.Save(false));
        EXPECT_NE(FilesState(dir, file), before);
        EXPECT_EQ(Backups(dir), backups + 1);
        EXPECT_EQ(inFile(change.check), change.rows);
        const std::string written = FilesState(dir, file);
        EXPECT_TRUE(peer.Save(false));
        EXPECT_EQ(FilesState(dir, file), written);
    }
    EXPECT_EQ(Insert(peer, "f"), 0);
    const int backups = Backups(dir);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kPatienceMs), 0);
    EXPECT_EQ(Backups(dir), backups + 1);
    EXPECT_EQ(RowsNamed(file, "f"), 1);
}

TEST(BramelSaves, AStartWithoutCredentialsWarnsAndNamesTheirFile)
{
    TempDir dir;
    NoCredentials credentials(dir.path);
    const clsString file = dir.File("servito.qls");
    const clsString output = dir.File("output.txt");
    Written(file);
    Program program(ProgramSettings(dir, file), output);
    ASSERT_GT(ListeningPort(dir.File("bramel.log")), 0);
    const std::string warning =
        "warning: no credentials stored, every login is refused (add users with mibo --set-password): " +
        S(clsCredentials::DefaultPath());
    EXPECT_TRUE(Eventually([&] { return Holds(ReadAll(output), "bramel: serving"); }));
    EXPECT_TRUE(Holds(ReadAll(output), warning)) << ReadAll(output);
    EXPECT_TRUE(Holds(ReadAll(dir.File("bramel.log")), "\t#warning\tno credentials stored"));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kPatienceMs), 0);
}

TEST(BramelSaves, APeersSavesKeepTheNewestSaveBackupsAndIntervalSavesAddNone)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    const clsString file = dir.File("servito.qls");
    Written(file);
    Program program(ProgramSettings(dir, file, "SaveBackups=3\nSaveInterval=1\n"));
    const int port = ListeningPort(dir.File("bramel.log"));
    ASSERT_GT(port, 0);
    Client client;
    ASSERT_GE(client.LogIn(port), 0);
    // The backups' numbers, each after the last "_" of a name "servito.~<release>_<n>".
    const auto backups = [&] {
        std::set<int> numbers;
        for (const auto& entry : fs::directory_iterator(dir.path)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("servito.~")) numbers.insert(std::atoi(name.c_str() + name.rfind('_') + 1));
        }
        return numbers;
    };
    for (int save = 0; save < 12; ++save) {
        ASSERT_EQ(Insert(client.archive, "g"), 0);
        ASSERT_TRUE(client.archive.Save(false)) << save;
    }
    EXPECT_EQ(backups(), (std::set<int>{10, 11, 12}));
    EXPECT_EQ(Insert(client.archive, "d"), 0);
    EXPECT_TRUE(Eventually([&] { return RowsNamed(file, "d") == 1; }));
    EXPECT_EQ(backups(), (std::set<int>{10, 11, 12}));
}

TEST(BramelSaves, TheServersOwnFilesUnderTheArchivesStemStopNoTrimmingOfItsBackups)
{
    struct Case {
        const char* name;
        std::string settings;
        std::vector<std::string> copies; // archive copies that lie beside it before the start
    };
    const std::vector<Case> cases{
        {"no BackupFile", "", {}},
        {"BackupFile=servito.bak", "BackupFile=servito.bak\n", {"servito.bak"}},
        {"BackupFile=servito and its generations", "BackupFile=servito\nBackupGenerations=3\n",
         {"servito", "servito.1", "servito.2"}},
        {"SwapFile=servito.swp", "SwapFile=servito.swp\n", {"servito.swp"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempDir dir;
        ScratchCredentials credentials(dir.path);
        const clsString file = dir.File("servito.qls");
        Written(file);
        for (const std::string& copy : test.copies) fs::copy_file(file.c_str(), dir.path / copy);
        std::string settings = test.settings;
        // The settings name the files inside the scratch folder.
        for (size_t at = 0; (at = settings.find("=servito", at)) != std::string::npos; at += 1)
            settings.insert(at + 1, S(dir.File("")));
        Program program(ProgramSettings(dir, file, "SaveBackups=2\nSaveInterval=0\n" + settings));
        const int port = ListeningPort(dir.File("bramel.log"));
        ASSERT_GT(port, 0);
        Client client;
        ASSERT_GE(client.LogIn(port), 0);
        for (int save = 0; save < 5; ++save) {
            ASSERT_EQ(Insert(client.archive, "g"), 0);
            ASSERT_TRUE(client.archive.Save(false)) << save;
        }
        int backups = 0;
        for (const auto& entry : fs::directory_iterator(dir.path))
            backups += entry.path().filename().string().starts_with("servito.~") ? 1 : 0;
        EXPECT_EQ(backups, 2);
        for (const std::string& copy : test.copies) EXPECT_TRUE(fs::exists(dir.path / copy)) << copy;
    }
}

TEST(BramelSaves, AFailingBackupOrSwapCopyIsSaidOnceWhenItStartsAndOnceWhenItWorksAgain)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    fs::create_directory(dir.path / "copie");
    fs::create_directory(dir.path / "parco");
    const clsString file = dir.File("servito.qls");
    const clsString backup = dir.File("copie/servito.bak");
    const clsString swap = dir.File("parco/servito.swp");
    const clsString output = dir.File("output.txt");
    Written(file);
    // No log: standard error is all there is.
    {
        std::ofstream settings(dir.File("bramel.ini").c_str());
        settings << ":prova\nIP=127.0.0.1\nPort=0\nArchive=" << S(file) << "\nBackupTimer=1\nBackupFile="
                 << S(backup) << "\nSwapTimer=1\nSwapFile=" << S(swap) << "\n";
    }
    ::chmod(dir.File("bramel.ini").c_str(), 0600);
    Program program(dir.File("bramel.ini"), output);
    const auto said = [&](const std::string& line) { return CountOf(ReadAll(output), "bramel: " + line + "\n"); };
    // Each phase waits for the failure, then for a few ticks that fail again and say nothing.
    const auto failsForAWhile = [&](const std::string& line) {
        EXPECT_TRUE(Eventually([&] { return said(line) == 1; })) << ReadAll(output);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        EXPECT_EQ(said(line), 1) << ReadAll(output);
    };

    ASSERT_TRUE(Eventually([&] { return fs::exists((S(backup) + ".1").c_str()); }));
    fs::rename(dir.path / "copie", dir.path / "via");
    failsForAWhile("backup failed: " + S(backup) + ": No such file or directory");
    fs::rename(dir.path / "via", dir.path / "copie");
    EXPECT_TRUE(Eventually([&] { return said("backup works again: " + S(backup)) == 1; })) << ReadAll(output);

    fs::rename(dir.path / "parco", dir.path / "altrove");
    fs::rename(file.c_str(), dir.path / "tenuto.qls");
    failsForAWhile("swap copy failed: " + S(swap) + ": No such file or directory");
    fs::rename(dir.path / "altrove", dir.path / "parco");
    EXPECT_TRUE(Eventually([&] { return said("swap copy works again: " + S(swap)) == 1; })) << ReadAll(output);
    EXPECT_TRUE(fs::exists(swap.c_str()));
    EXPECT_EQ(said("backup failed: " + S(backup) + ": No such file or directory"), 1);
    program.Signal(SIGTERM);
    EXPECT_GE(program.Wait(kPatienceMs), 0);
}

TEST(BramelSaves, SilentConnectionsFromSixteenAddressesLeaveRoomForAPeerThatLogsIn)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    const clsString file = dir.File("servito.qls");
    Written(file);
    // The lock-out the test guards against: a peer kept out until the silent ones are closed.
    Program program(ProgramSettings(dir, file, "PreLoginSeconds=60\n"), dir.File("output.txt"));
    const int port = ListeningPort(dir.File("bramel.log"));
    ASSERT_GT(port, 0);

    // 16 connections from each of 16 addresses, each within the limits of one address; the
    // ones the server closes are opened again, for a bounded number and for longer than the
    // login's bound, so that the login meets the flood all along.
    constexpr int kAddresses = 16;
    constexpr int kPerAddress = 16;
    std::vector<loopback::Connection> silent(kAddresses * kPerAddress);
    // The peer logs in from 127.0.0.1: the flood comes from 16 other addresses, so that the cap
    // of one address never refuses the peer.
    const auto from = [](size_t i) { return "127.0.0." + std::to_string(i / kPerAddress + 2); };
    for (size_t i = 0; i < silent.size(); ++i) ASSERT_TRUE(silent[i].Connect(port, from(i).c_str())) << from(i);
    std::atomic<bool> done{false};
    std::atomic<int> reopened{0};
    std::thread flood([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(50);
        while (!done && reopened < 20000 && std::chrono::steady_clock::now() < end) {
            std::vector<pollfd> entries;
            for (const auto& connection : silent) entries.push_back({connection.Fd(), POLLIN, 0});
            if (::poll(entries.data(), entries.size(), 10) <= 0) continue;
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].revents != 0 && silent[i].Ended(0) && silent[i].Connect(port, from(i).c_str()))
                    ++reopened;
        }
    });
    const auto stopFlood = [&](void*) {
        done = true;
        flood.join();
    };
    std::unique_ptr<void, decltype(stopFlood)> stop(&done, stopFlood);
    // The server has taken them all in once half of them had to make room for the rest.
    Eventually([&] { return reopened >= kAddresses * kPerAddress / 2; });

    const auto start = std::chrono::steady_clock::now();
    Client client;
    int session = -1;
    try {
        session = client.LogIn(port);
    } catch (quilbase::clsThrowString* error) {
        ADD_FAILURE() << error->Text();
        delete error;
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    stop.reset();
    // What the server said last tells what became of the peer's connection.
    EXPECT_GE(session, 0) << [&] {
        const std::string said = ReadAll(dir.File("output.txt"));
        return said.substr(said.size() > 3000 ? said.size() - 3000 : 0);
    }();
    // Well under the lock-out, and far above a login that hashes its password on a busy machine.
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_GE(reopened, kAddresses * kPerAddress / 2) << "the flood was never held";
    EXPECT_EQ(client.archive.SqlExecuteCount("select * from T"), 3);
}
