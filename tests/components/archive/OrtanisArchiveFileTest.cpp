// The archive component's file life cycle against the real engine: new, connect, set archive,
// save with its attempts and notices (only a change is written), export, reload, discard, import
// and merge.
#include "ArchiveTestSupport.h"
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

using namespace archivetest;
using quilbase::clsCStrings;
namespace fs = std::filesystem;

namespace {

// Files a failed save set aside under another name, anywhere below the folder.
std::vector<std::string> MovedAside(const TempDir& dir)
{
    // The directory walk gives no fixed order and only bare file names are kept, so the result
    // suits a comparison with an empty list, which is how the tests use it. Comparing several
    // names would need a sort first.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path))
        if (entry.path().extension() == ".bad") names.push_back(entry.path().filename().string());
    return names;
}

// Each test gets a fresh folder, a notice recorder and a component that has no file yet. The
// recorder hears the component from SetUp on, so a test that cares only about later notices has to
// clear client.kinds itself.
class ArchiveFile : public ::testing::Test {
protected:
    void SetUp() override { archive.Notifier()->AddClient(&client, kNotifyAllKinds); }

    // A component of its own over the file, connected, for looking at what was saved.
    std::string OptionInFile(const clsString& path, const char* option)
    {
        // The answer comes from the file and not from the memory of the archive under test,
        // because this second component loads the path by itself. An option that was not saved
        // reads as an empty text, which the tests use to show that nothing was written.
        TOrtanisArchive other(nullptr);
        other.SetArchive(path);
        other.SetConnected(true);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
        // only in a function returning void.
        EXPECT_TRUE(other.GetConnected());
        return S(other.GetOption(option));
    }

    // The order of these three matters: members are destroyed last to first, so the archive goes
    // while the client it notifies and the folder holding its files still exist. An archive sends
    // nmDestroyed as it goes, and that must find a living receiver.
    TempDir dir;
    Receiver client{"client"};
    TOrtanisArchive archive{nullptr};
};

TEST_F(ArchiveFile, NewCreatesTheFileConnectsAndBroadcastsConnected)
{
    const clsString path = dir.File("nuovo.qls");
    ASSERT_TRUE(archive.New(path, dir.File("blob")));
    EXPECT_TRUE(archive.GetConnected());
    EXPECT_EQ(S(archive.GetArchive()), S(path));
    EXPECT_EQ(S(archive.GetBlobFolder()), S(dir.File("blob")));
    EXPECT_TRUE(fs::exists(path.c_str()));
    // Comparing the whole list shows that exactly one notice was sent: a new file brings no
    // nmDisconnected before its nmConnected.
    EXPECT_EQ(client.kinds, (std::vector<int>{nmConnected}));
    EXPECT_EQ(client.senders.front(), &archive);
}

TEST_F(ArchiveFile, NewThatCannotCreateItsFileStaysDisconnectedUnderTheBadName)
{
    ASSERT_TRUE(archive.New(dir.File("primo.qls"), ""));
    // The folder "manca" does not exist, so the file cannot be created. By then New has already
    // let go of primo.qls: the component does not fall back to it, and the client gets
    // nmDisconnected for the connection that was lost.
    EXPECT_FALSE(archive.New(dir.File("manca/secondo.qls"), ""));
    EXPECT_FALSE(archive.GetConnected());
    EXPECT_EQ(S(archive.GetArchive()), TOrtanisArchive::kBadArchiveName);
    EXPECT_EQ(client.kinds, (std::vector<int>{nmConnected, nmDisconnected}));
}

TEST_F(ArchiveFile, SetArchiveSavesToTheOldFileFirstOnlyWithAutoSave)
{
    // Both rounds run on the same component, so what the first leaves behind (disconnected, named
    // next.qls, AutoSave on) is where the second starts. New and SetAutoSave put that right before
    // the option is changed.
    for (const bool autoSave : {true, false}) {
        SCOPED_TRACE(autoSave);
        const clsString old = dir.File(autoSave ? "auto.qls" : "manual.qls");
        const clsString next = dir.File("next.qls");
        // Drops the notices of the previous round; the check on the last kind below then concerns
        // this round alone.
        client.kinds.clear();
        ASSERT_TRUE(archive.New(old, ""));
        archive.SetAutoSave(autoSave);
        archive.SetOption("Colore", "blu", false);
        ASSERT_TRUE(archive.GetModified());

        archive.SetArchive(next);
        EXPECT_FALSE(archive.GetConnected());
        EXPECT_EQ(S(archive.GetArchive()), S(next));
        EXPECT_EQ(client.kinds.back(), nmDisconnected);
        // SetArchive only takes the name: it neither creates nor opens the new file. Connecting is
        // a separate step.
        EXPECT_FALSE(fs::exists(next.c_str()));
        // With AutoSave the pending "blu" is written to auto.qls before the name changes. Without
        // it the change is lost, and manual.qls has no "Colore" at all.
        EXPECT_EQ(OptionInFile(old, "Colore"), autoSave ? "blu" : "");
    }
}

TEST_F(ArchiveFile, AFileThatDoesNotLoadLeavesTheComponentDisconnected)
{
    const clsString path = dir.File("rotto.qls");
    WriteAll(path, "questo non e' un archivio");
    archive.SetArchive(path);
    // A load that fails does not throw. It shows only in GetConnected and in one nmDisconnected,
    // which is sent although the component had not been connected before.
    archive.SetConnected(true);
    EXPECT_FALSE(archive.GetConnected());
    EXPECT_EQ(client.kinds, (std::vector<int>{nmDisconnected}));
    // Asking again with Reload fails in the same way and reports it through its return value.
    EXPECT_FALSE(archive.Reload(true));
    EXPECT_FALSE(archive.GetConnected());
}

TEST_F(ArchiveFile, SaveAsFailingThreeTimesKeepsTheFileWhereItIsAndMailsOnlyWhenAsked)
{
    // One round: whether moNotifyBadArchive is set, the address to write to, and the mails
    // expected. Mail needs both the option and an address, and then each of the three failed
    // attempts hands over one, which gives 3, 0 and 0.
    struct Case {
        bool option;
        const char* mail;
        size_t mails;
    };
    const Case cases[] = {{true, "admin@example.org", 3}, {true, "", 0}, {false, "admin@example.org", 0}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(round);
        // The number goes up here, after the trace has used it, so round 0 works on archivio0.qls
        // and is traced as 0. A file per round keeps the rounds apart.
        const clsString path = dir.File(("archivio" + std::to_string(round++) + ".qls").c_str());
        ASSERT_TRUE(archive.New(path, ""));
        // The bytes as New left them, to be compared after the failed attempts.
        const std::string saved = ReadAll(path);
        TOrtanisArchiveOptions options;
        options.set(moNotifyBadArchive, c.option);
        archive.SetOptions(options);
        archive.SetNotifyMail(c.mail);
        archive.SetNotifyCC("cc@example.org");
        archive.SetNotifySubject("Salvataggio fallito");
        // The placeholder is written in two spellings on purpose: the expected body below has the
        // archive's path in both places, so upper and lower case must be treated alike.
        archive.SetNotifyBody("Spostato #ARCHIVE#, vedi #archive#.");
        // Declared inside the loop, so each round counts its mails from zero.
        std::vector<std::vector<std::string>> mails;
        archive.SetMailHandOff([&mails](const clsString& to, const clsString& cc, const clsString& hidden,
                                        const clsString& subject, const clsString& body) {
            mails.push_back({S(to), S(cc), S(hidden), S(subject), S(body)});
            return true;
        });

        // A delta over the archive's own file is always refused.
        EXPECT_FALSE(archive.SaveAs(path, false, true));

        EXPECT_EQ(S(archive.GetArchive()), S(path));
        EXPECT_EQ(ReadAll(path), saved);
        EXPECT_EQ(MovedAside(dir), std::vector<std::string>{});
        // Fatal, so that a wrong number of mails ends the test here; with an empty list the loop
        // below would check nothing and pass.
        ASSERT_EQ(mails.size(), c.mails);
        for (const auto& mail : mails)
            EXPECT_EQ(mail, (std::vector<std::string>{c.mail, "cc@example.org", "", "Salvataggio fallito",
                                                       "Spostato " + S(path) + ", vedi " + S(path) + "."}));
    }
}

TEST_F(ArchiveFile, AFailedSaveUnderAnotherNameLeavesTheOpenArchiveWhereItIs)
{
    const clsString path = dir.File("aperto.qls");
    ASSERT_TRUE(archive.New(path, ""));
    const clsString target = dir.File("manca/copia.qls");
    // The target's folder is missing, so all attempts fail. The open archive is not the file being
    // written, and it must be neither renamed nor given up for a fault of the target.
    EXPECT_FALSE(archive.SaveAs(target, false, false));
    EXPECT_TRUE(fs::exists(path.c_str()));
    // These are the names the open file would have if it had been set aside, one for each of three
    // attempts.
    for (const char* ending : {".0.bad", ".1.bad", ".2.bad"}) EXPECT_FALSE(fs::exists((S(path) + ending).c_str()));
    EXPECT_EQ(S(archive.GetArchive()), S(path));

    // A save that works takes the new name.
    const clsString other = dir.File("altro.qls");
    EXPECT_TRUE(archive.SaveAs(other, false, false));
    EXPECT_EQ(S(archive.GetArchive()), S(other));
}

TEST_F(ArchiveFile, ASaveTheDiskRefusesKeepsEveryFileAsItWasAndSaysWhy)
{
    const clsString path = dir.File("pieno.qls");
    const clsString other = dir.File("altro.qls");
    // Two files come out of this: altro.qls is left behind as an existing archive to save over,
    // and pieno.qls, created last, is the one that stays open.
    ASSERT_TRUE(archive.New(other, ""));
    ASSERT_TRUE(archive.New(path, ""));
    archive.SetBackupOnSaving(true);
    ASSERT_TRUE(archive.CreateTable(Table("Condomini", "idCondominio,Nome", "LT", 0)));
    const std::string saved = ReadAll(path);
    const std::string otherSaved = ReadAll(other);
    // With 8000 characters in one option the file cannot fit under the 4096 byte limit set below,
    // so the write has to break off partway.
    archive.SetOption("Nota", clsString::Fill('x', 8000), false);
    {
        // The limit lasts as long as this object, which is why the failing saves have a block of
        // their own: the retry further down must run after the closing brace.
        FileSizeLimit full(4096);
        EXPECT_FALSE(archive.Save(false));
        EXPECT_EQ(archive.GetSaveError(), EFBIG);
        // Over another archive that is there already.
        EXPECT_FALSE(archive.SaveAs(other, false, false));
        EXPECT_EQ(archive.GetSaveError(), EFBIG);
    }
    EXPECT_EQ(S(archive.GetArchive()), S(path));
    EXPECT_TRUE(archive.GetConnected());
    EXPECT_EQ(ReadAll(path), saved);
    EXPECT_EQ(ReadAll(other), otherSaved);
    EXPECT_EQ(MovedAside(dir), std::vector<std::string>{});
    // The engine keeps a file name of its own. After the refused SaveAs over altro.qls it must
    // still agree with the component, or the next Save would go to the wrong file.
    EXPECT_EQ(S(archive.Engine()->GetFileName()), S(path));

    // The disk has room again: the same save goes through, and the next load has the change.
    EXPECT_TRUE(archive.Save(false));
    // A save that succeeds clears the error, so GetSaveError speaks of the latest save and not of
    // an earlier failure.
    EXPECT_EQ(archive.GetSaveError(), 0);
    EXPECT_EQ(OptionInFile(path, "Nota").size(), 8000u);

    // A folder that is gone says so too, and the archive stays open.
    const clsString gone = dir.File("sparita/a.qls");
    EXPECT_FALSE(archive.SaveAs(gone, false, false));
    // The error is the plain errno value of the cause: EFBIG when the file may not grow, ENOENT
    // when the folder is missing.
    EXPECT_EQ(archive.GetSaveError(), ENOENT);
    EXPECT_TRUE(archive.GetConnected());
    EXPECT_EQ(S(archive.GetArchive()), S(path));
}

TEST_F(ArchiveFile, ExportLeavesTheArchiveNameForTheNextSave)
{
    const clsString path = dir.File("principale.qls");
    const clsString exported = dir.File("export.qls");
    ASSERT_TRUE(archive.New(path, ""));
    ASSERT_TRUE(archive.CreateTable(Table("Condomini", "idCondominio,Nome", "LT", 0)));
    EXPECT_TRUE(archive.ExportArchive(exported, "Condomini"));
    EXPECT_EQ(S(archive.GetArchive()), S(path));
    EXPECT_TRUE(fs::exists(exported.c_str()));

    // Changed after the export, so the option tells the two files apart: it must reach
    // principale.qls and be missing from export.qls, which keeps the state of the moment it was
    // written.
    archive.SetOption("Dopo", "si", false);
    EXPECT_TRUE(archive.Save(false));
    EXPECT_EQ(OptionInFile(path, "Dopo"), "si");
    EXPECT_EQ(OptionInFile(exported, "Dopo"), "");
}

// What runs before a save is in the file it writes, whichever operation writes it.
TEST_F(ArchiveFile, EveryWriteToAFileRunsTheWorkBeforeSaveFirst)
{
    ASSERT_TRUE(archive.New(dir.File("principale.qls"), ""));
    int runs = 0;
    // The work changes the archive itself, with a higher number at each run. For Save this is the
    // only change made since New, so the work has to run before it is decided whether there is
    // anything to write.
    archive.SetBeforeSave([&] { archive.SetOption("Prima", std::to_string(++runs).c_str(), false); });
    // SaveAs moves the archive to altro.qls, so the two operations after it start from that file.
    // Each lambda brings its result to a bool; CopyToQls reports success as 1.
    const struct {
        const char* file;
        std::function<bool(const clsString&)> write;
    } writes[] = {
        {"principale.qls", [&](const clsString&) { return archive.Save(false); }},
        {"altro.qls", [&](const clsString& path) { return archive.SaveAs(path, false, false); }},
        {"export.qls", [&](const clsString& path) { return archive.ExportArchive(path, ""); }},
        {"copia.qls", [&](const clsString& path) { return archive.CopyToQls(path, false) == 1; }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.file);
        const int before = runs;
        ASSERT_TRUE(w.write(dir.File(w.file)));
        // The number in the file must be exactly one above the count before the call. With 1 run
        // so far, the next file has to hold "2": a "1" would mean the work ran after the write, a
        // "3" that it ran twice before it.
        EXPECT_EQ(OptionInFile(dir.File(w.file), "Prima"), std::to_string(before + 1));
    }
}

// Every entry of the folder with its inode, time and bytes: what a save that writes nothing leaves.
std::vector<std::string> FolderState(const TempDir& dir)
{
    std::vector<std::string> state;
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        // Zeroed first, so an entry whose stat fails gives zeros and not random values that would
        // differ between two calls.
        struct stat status {};
        ::stat(entry.path().c_str(), &status);
        // The inode shows a file replaced by one with the same bytes, the time shows one rewritten
        // in place. The nanoseconds are not padded, which is enough because these texts are only
        // compared for equality.
        state.push_back(entry.path().filename().string() + " " + std::to_string(status.st_ino) + " " +
                        std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) + " " +
                        ReadAll(entry.path().c_str()));
    }
    // Directory order is not fixed; without the sort two equal folders could compare as different.
    std::sort(state.begin(), state.end());
    return state;
}

int Backups(const TempDir& dir)
{
    // Counts by the start of the name, "conti.~", so it fits only the archive conti.qls of the
    // test below. The archive itself does not match, as its name goes on with "q" after the dot.
    int backups = 0;
    for (const auto& entry : fs::directory_iterator(dir.path))
        backups += entry.path().filename().string().starts_with("conti.~") ? 1 : 0;
    return backups;
}

// Only a change is written, by Save and by SaveAs onto the archive's own file: a read leaves the
// file, its time and its inode as they were and makes no backup; one real change writes once,
// with one backup, and the next load has it.
TEST_F(ArchiveFile, OnlyAChangeIsWrittenAndAReadIsNone)
{
    const clsString path = dir.File("conti.qls");
    // Takes the component as an argument because the same queries run on the archive under test
    // and on a second one that has loaded the file anew.
    const auto count = [&](TOrtanisArchive& a, const char* sql) { return a.SqlExecuteCount(sql); };
    // Every case starts from a fresh load, so a change pending from the case before cannot be
    // taken for one of its own. The ASSERT inside leaves only the lambda, not the test.
    const auto reopen = [&] {
        archive.SetConnected(false);
        archive.SetArchive(path);
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
    };
    ASSERT_TRUE(archive.New(path, ""));
    archive.SetBackupOnSaving(true);
    ASSERT_TRUE(archive.CreateTable(Table("T", "idT,Nome,Gruppo", "LTL", 0)));
    // The single row ('a',1) is what the reads below count on: the selects find 1 row and the
    // cursor reads "a".
    ASSERT_EQ(archive.SqlExecute("insert into T(Nome,Gruppo) values('a',1)"), 1);
    ASSERT_TRUE(archive.Save(false));

    const std::pair<const char*, std::function<void()>> reads[] = {
        {"nothing after the load", [] {}},
        {"a select through SqlExecute", [&] { EXPECT_EQ(archive.SqlExecute("select * from T where Gruppo=1"), 1); }},
        {"a select through SqlExecuteCount", [&] { EXPECT_EQ(count(archive, "select * from T order by Nome"), 1); }},
        {"a cursor opened, read and closed",
         [&] {
             const int cursor = archive.SqlQuery("select * from T order by Nome", "");
             EXPECT_EQ(S(archive.SqlGetTextFieldByName(cursor, "Nome", -1)), "a");
             EXPECT_EQ(archive.SqlClose(cursor), 1);
         }},
        {"a login", [&] { EXPECT_GE(archive.LoginChecked("127.0.0.1:1", true), 0); }},
    };
    for (const auto& [what, read] : reads) {
        SCOPED_TRACE(what);
        reopen();
        // Taken after the reopening, so the comparison covers just the read and the three saves
        // that follow it.
        const auto before = FolderState(dir);
        read();
        EXPECT_FALSE(archive.HasUnsavedChanges());
        EXPECT_TRUE(archive.Save(false));
        EXPECT_TRUE(archive.SaveAs(path, false, false));
        // The same file spelled another way. SaveAs must recognise it as the archive's own, since
        // a plain comparison of the names would take it for a new target and write it.
        EXPECT_TRUE(archive.SaveAs(dir.File("./conti.qls"), false, false));
        EXPECT_EQ(FolderState(dir), before);
    }

    // One change and the query that proves it. The change runs on the open archive, the query on a
    // component that loads the saved file afterwards.
    struct Write {
        const char* what;
        std::function<void()> change;
        // What the next load reads back: 1 when the change is there.
        std::function<int(TOrtanisArchive&)> seen;
    };
    // The order counts, as each case builds on the file saved by the one before: row 'b' is
    // inserted, updated to Gruppo 3 and deleted, then 'c' likewise, and table U is made before it
    // is dropped. For a delete the count is turned round: no row left gives 1 - 0 = 1, a row still
    // there 1 - 1 = 0.
    const Write writes[] = {
        {"an insert through SqlExecute", [&] { archive.SqlExecute("insert into T(Nome,Gruppo) values('b',2)"); },
         [&](TOrtanisArchive& a) { return count(a, "select * from T where Nome='b'"); }},
        {"an update through SqlExecute", [&] { archive.SqlExecute("update T set Gruppo=3 where Nome='b'"); },
         [&](TOrtanisArchive& a) { return count(a, "select * from T where Gruppo=3"); }},
        {"a delete through SqlExecute", [&] { archive.SqlExecute("delete from T where Nome='b'"); },
         [&](TOrtanisArchive& a) { return 1 - count(a, "select * from T where Nome='b'"); }},
        {"an insert through SqlExecuteCount", [&] { count(archive, "insert into T(Nome,Gruppo) values('c',4)"); },
         [&](TOrtanisArchive& a) { return count(a, "select * from T where Nome='c'"); }},
        {"an update through SqlExecuteCount", [&] { count(archive, "update T set Gruppo=5 where Nome='c'"); },
         [&](TOrtanisArchive& a) { return count(a, "select * from T where Gruppo=5"); }},
        {"a delete through SqlExecuteCount", [&] { count(archive, "delete from T where Nome='c'"); },
         [&](TOrtanisArchive& a) { return 1 - count(a, "select * from T where Nome='c'"); }},
        {"a table made", [&] { archive.CreateTable(Table("U", "idU", "L", 0)); },
         [&](TOrtanisArchive& a) { return a.FindRowSet("U") ? 1 : 0; }},
        {"a table dropped", [&] { archive.RemoveTable("U", false); },
         [&](TOrtanisArchive& a) { return a.FindRowSet("U") ? 0 : 1; }},
        {"a folder added", [&] { archive.AddFolder("Archivi", 40, 1); },
         [&](TOrtanisArchive& a) { return a.GetFolderId("Archivi") == 40 ? 1 : 0; }},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        reopen();
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        const int backups = Backups(dir);
        w.change();
        EXPECT_TRUE(archive.HasUnsavedChanges());
        EXPECT_TRUE(archive.Save(false));
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // A different inode means the save put a new file in the place of the old one, and did not
        // write into it.
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(Backups(dir), backups + 1);
        // Once written, the same change is not written again.
        const auto written = FolderState(dir);
        EXPECT_TRUE(archive.Save(false));
        EXPECT_EQ(FolderState(dir), written);
        // A separate component, so that the change is read from the disk; the open archive would
        // show it even if it had not been saved.
        TOrtanisArchive next(nullptr);
        next.SetArchive(path);
        next.SetConnected(true);
        EXPECT_EQ(w.seen(next), 1);
    }
}

// A caller that undid its changes puts the count and the flag back as they were.
TEST_F(ArchiveFile, TheChangeStateComesBackAsItWasRead)
{
    // Before any file is open the count is zero. After New the test compares with the state it
    // read, and so does not depend on what New itself adds to the count.
    EXPECT_EQ(archive.GetChangeState().changes, 0u);
    ASSERT_TRUE(archive.New(dir.File("conta.qls"), ""));
    const TOrtanisChangeState before = archive.GetChangeState();
    archive.SetOption("Prova", "1", false);
    EXPECT_GT(archive.GetChangeState().changes, before.changes);
    EXPECT_TRUE(archive.GetChangeState().modified);
    // Only the count and the flag are put back. The option is not removed by the test, so undoing
    // the changes themselves remains the caller's task.
    archive.RestoreChangeState(before);
    EXPECT_EQ(archive.GetChangeState().changes, before.changes);
    EXPECT_EQ(archive.GetChangeState().modified, before.modified);
}

TEST_F(ArchiveFile, TestForSaveReloadAndDiscardChanges)
{
    const clsString path = dir.File("ciclo.qls");
    ASSERT_TRUE(archive.New(path, ""));
    // Forgets the nmConnected of New, so that the empty lists checked below mean no notice since
    // this point.
    client.kinds.clear();

    // Unsaved changes are thrown away, without notice.
    archive.SetOption("Prova", "1", false);
    EXPECT_EQ(archive.DiscardChanges(), 1);
    EXPECT_EQ(S(archive.GetOption("Prova")), "");
    EXPECT_TRUE(client.kinds.empty());

    // Nothing to save without AutoSave, and nothing without changes.
    archive.SetOption("Prova", "2", false);
    // The refused save keeps "2" pending in memory, which is why switching AutoSave on is enough
    // for the next TestForSave to write it, with no further change.
    EXPECT_FALSE(archive.TestForSave());
    EXPECT_EQ(OptionInFile(path, "Prova"), "");
    archive.SetAutoSave(true);
    EXPECT_TRUE(archive.TestForSave());
    EXPECT_EQ(OptionInFile(path, "Prova"), "2");

    // Reload saves first, then reads the file again; a connected reload broadcasts nothing.
    archive.SetOption("Prova", "3", false);
    EXPECT_TRUE(archive.Reload(true));
    EXPECT_TRUE(archive.GetConnected());
    EXPECT_EQ(S(archive.GetOption("Prova")), "3");
    EXPECT_TRUE(client.kinds.empty());

    // Reload without connecting loads, but leaves a disconnected component disconnected.
    archive.SetConnected(false);
    EXPECT_TRUE(archive.Reload(false));
    EXPECT_FALSE(archive.GetConnected());
    EXPECT_TRUE(archive.Reload(true));
    EXPECT_TRUE(archive.GetConnected());
    // Three calls, two notices: SetConnected(false) sends nmDisconnected, Reload(false) sends
    // nothing, and the Reload that connects again sends nmConnected.
    EXPECT_EQ(client.kinds, (std::vector<int>{nmDisconnected, nmConnected}));
}

// Condomini and Unita with a few rows each, through the component's own operations.
void AddCondominio(TOrtanisArchive& archive, const char* name)
{
    // The id is left to the engine, which numbers the rows 1, 2 and so on in the order they are
    // added. The expected texts of the import test rely on that. Row -1 in the setter means the
    // row just added.
    const int cursor = archive.SqlQuery("select * from Condomini", "");
    ASSERT_GE(archive.SqlNewDataRow(cursor, false), 0);
    archive.SqlSetTextFieldByName(cursor, "Nome", name, -1);
    archive.SqlClose(cursor);
}

void AddUnita(TOrtanisArchive& archive, const char* name, int condominio)
{
    const int cursor = archive.SqlQuery("select * from Unita", "");
    ASSERT_GE(archive.SqlNewDataRow(cursor, false), 0);
    archive.SqlSetTextFieldByName(cursor, "Nome", name, -1);
    // The reference is written as given and nothing checks that such a condominium exists; the
    // import test uses this for a unit that points to 7.
    archive.SqlSetIntFieldByName(cursor, "idCondominio", condominio, -1);
    archive.SqlClose(cursor);
}

// "name=value" of two fields of every row, in order.
std::string Rows(TOrtanisArchive& archive, const char* table, const char* key, const char* value)
{
    std::string out;
    const int cursor = archive.SqlQuery(clsString("select * from ") + table, "");
    // SqlFirst and SqlNext give a negative row when there is none left, so an empty table comes
    // out as an empty text. Each row ends with a space, the last one too, and the expected texts
    // include it.
    for (int row = archive.SqlFirst(cursor); row >= 0; row = archive.SqlNext(cursor))
        out += S(archive.SqlGetTextFieldByName(cursor, key, -1)) + "=" + S(archive.SqlGetTextFieldByName(cursor, value, -1)) + " ";
    archive.SqlClose(cursor);
    return out;
}

TEST_F(ArchiveFile, ImportGivesNewIdsRemapsReferencesAndSkipsTablesWhoseFieldsDiffer)
{
    TOrtanisArchive source(nullptr);
    ASSERT_TRUE(archive.New(dir.File("destinazione.qls"), ""));
    ASSERT_TRUE(source.New(dir.File("sorgente.qls"), ""));
    for (TOrtanisArchive* a : {&archive, &source}) {
        ASSERT_TRUE(a->CreateTable(Table("Condomini", "idCondominio,Nome", "LT", 0)));
        ASSERT_TRUE(a->CreateTable(Table("Unita", "idUnita,idCondominio,Nome", "LLT", 0)));
    }
    // Moduli has one field more here than in the source, so the import has to leave it out
    // although a line names it.
    ASSERT_TRUE(archive.CreateTable(Table("Moduli", "idModulo,Nome,Extra", "LTT", 0)));
    ASSERT_TRUE(source.CreateTable(Table("Moduli", "idModulo,Nome", "LT", 0)));

    // "Altro" comes first so that Esistente has id 2 here but 1 in the source. With equal ids a
    // reference that was not remapped would go unnoticed.
    AddCondominio(archive, "Altro");
    AddCondominio(archive, "Esistente");
    AddCondominio(source, "Esistente");
    AddCondominio(source, "Nuovo");
    AddUnita(archive, "u0", 1);
    AddUnita(source, "u1", 1);
    AddUnita(source, "u2", 2);
    AddUnita(source, "u3", 7);
    {
        const int cursor = source.SqlQuery("select * from Moduli", "");
        source.SqlNewDataRow(cursor, false);
        source.SqlSetTextFieldByName(cursor, "Nome", "m", -1);
        source.SqlClose(cursor);
    }
    ASSERT_EQ(Rows(source, "Condomini", "idCondominio", "Nome"), "1=Esistente 2=Nuovo ");

    // The numbers of open row sets on both sides before the import, to find a cursor that the
    // import leaves open.
    const int openHere = archive.Engine()->GetRowSetCount();
    const int openThere = source.Engine()->GetRowSetCount();
    clsCStrings lines;
    // A line gives the table, its id field and, if wanted, the field by which a row already here
    // is recognised. Condomini is matched on Nome; Unita has no such field, so all its rows are
    // appended.
    lines.AddValue("Condomini,idCondominio,Nome");
    lines.AddValue("Moduli,idModulo");
    lines.AddValue("Unita,idUnita");
    EXPECT_EQ(archive.ImportArchive(&source, lines), 1);

    // Found by its name, Esistente keeps its id here; Nuovo is appended with a new one.
    EXPECT_EQ(Rows(archive, "Condomini", "idCondominio", "Nome"), "1=Altro 2=Esistente 3=Nuovo ");
    // Units follow their condominium; one whose condominium was not imported keeps its id.
    EXPECT_EQ(Rows(archive, "Unita", "Nome", "idCondominio"), "u0=1 u1=2 u2=3 u3=7 ");
    // Units get ids of their own here: u1, which was 1 in the source, becomes 2 because u0 already
    // has 1.
    EXPECT_EQ(Rows(archive, "Unita", "Nome", "idUnita"), "u0=1 u1=2 u2=3 u3=4 ");
    EXPECT_EQ(Rows(archive, "Moduli", "idModulo", "Nome"), "");
    // Both sides' cursors are closed again.
    EXPECT_EQ(archive.Engine()->GetRowSetCount(), openHere);
    EXPECT_EQ(source.Engine()->GetRowSetCount(), openThere);

    // Without a source, or with the receiving archive disconnected, the import returns 0 and does
    // not throw.
    EXPECT_EQ(archive.ImportArchive(nullptr, lines), 0);
    archive.SetConnected(false);
    EXPECT_EQ(archive.ImportArchive(&source, lines), 0);
}

TEST_F(ArchiveFile, MergeTakesEveryTableOfTheOtherFileAndRefusesTheVirtualFlag)
{
    const clsString otherPath = dir.File("altro.qls");
    {
        // Saved and destroyed before the merge, so the rows can reach the archive only through the
        // file.
        TOrtanisArchive other(nullptr);
        ASSERT_TRUE(other.New(otherPath, ""));
        ASSERT_TRUE(other.CreateTable(Table("Condomini", "idCondominio,Nome", "LT", 0)));
        AddCondominio(other, "Dal file");
        ASSERT_TRUE(other.Save(false));
    }
    ASSERT_TRUE(archive.New(dir.File("qui.qls"), ""));
    // Caught by hand, and not with EXPECT_THROW, because the text of the exception is checked too.
    // ADD_FAILURE is reached only when the call returns normally.
    try {
        archive.MergeArchive(otherPath, "", true);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TOrtanisArchive::MergeArchive called with bVirtual=true!");
    }
    // The refusal comes before any work: no table of the other file has been taken over.
    EXPECT_EQ(archive.FindRowSet("Condomini"), nullptr);

    // The second text names no table, and is not used.
    EXPECT_EQ(archive.MergeArchive(otherPath, "Nessuna", false), 1);
    EXPECT_EQ(Rows(archive, "Condomini", "idCondominio", "Nome"), "1=Dal file ");
}

TEST_F(ArchiveFile, DestructionSendsDestroyedWithoutDisconnected)
{
    // Declared outside the block, so it outlives the component whose last notice it has to record.
    Receiver watcher("watcher");
    {
        TOrtanisArchive dying(nullptr);
        ASSERT_TRUE(dying.New(dir.File("breve.qls"), ""));
        // Added after New, so nmConnected is not in the list. The component is still connected
        // when the block ends, and even so nmDestroyed is the only notice.
        dying.Notifier()->AddClient(&watcher, kNotifyAllKinds);
    }
    EXPECT_EQ(watcher.kinds, (std::vector<int>{nmDestroyed}));
}

} // namespace
