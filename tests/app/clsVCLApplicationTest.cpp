// The application shell: its one application pointer, its boxes, its command line, settings,
// the archive hooks, orphan deletion and the default archive.
#include "AppTestSupport.h"
#include "OpenedUrls.h"
#include "Utilitiescomuni.h"
#include "clsMibo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// These tests drive the application shell through `clsMibo` and plain `clsVCLApplication` objects
// and check what can be seen from outside: message boxes, parsed arguments, stored settings,
// opened addresses and archive files. The first test follows the shared application pointer, which
// a second shell neither takes over nor clears when it dies. The archive tests use the `Shell`
// fixture, which hands a `RecordingArchive` to the program, so that its logged calls and save
// count show what the shell asked of it. Several tests reset those records after their
// preparation, so only the step under test is counted.
TEST(ApplicationPointer, TheFirstShellKeepsItAndOnlyItClearsIt)
{
    ASSERT_EQ(clsVCLApplication::Current(), nullptr);
    {
        clsMibo first;
        EXPECT_EQ(clsVCLApplication::Current(), &first);
        {
            clsVCLApplication second("Altro", "ALT", "");
            EXPECT_EQ(clsVCLApplication::Current(), &first);
        }
        EXPECT_EQ(clsVCLApplication::Current(), &first);
        EXPECT_EQ(S(first.ProductName()), "Mibo");
        EXPECT_EQ(S(first.ProductCode()), "MIB");
    }
    EXPECT_EQ(clsVCLApplication::Current(), nullptr);
}

TEST(Ask, ShowsTheIconAndButtonsAskedForAndIsTrueOnlyForYes)
{
    struct Case {
        bool warning;
        bool question;
        int answer;
        int flags;
        bool result;
    };
    // The warning flag picks the icon and the question flag picks the buttons. The second row
    // answers `IDYES` to a plain OK box and still expects false, so the result depends on the
    // question flag as well as on the answer.
    const Case cases[] = {
        {true, false, IDOK, MB_OK | MB_ICONWARNING, false},
        {true, false, IDYES, MB_OK | MB_ICONWARNING, false},
        {false, true, IDYES, MB_YESNO | MB_ICONINFORMATION, true},
        {false, true, IDNO, MB_YESNO | MB_ICONINFORMATION, false},
        {true, true, IDYES, MB_YESNO | MB_ICONWARNING, true},
        {false, false, IDOK, MB_OK | MB_ICONINFORMATION, false},
    };
    clsMibo program;
    for (const Case& c : cases) {
        // A new script for each case keeps `shown` to that case's single box; the size is asserted
        // before element 0 is read.
        ScriptedBoxes boxes({c.answer});
        EXPECT_EQ(program.Ask("Procedo?", c.warning, c.question), c.result);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].flags, c.flags);
        EXPECT_EQ(boxes.shown[0].caption, "Mibo");
        EXPECT_EQ(boxes.shown[0].text, "Procedo?");
    }
}

TEST(CommandLine, ArgumentsBecomeKeyValuePairsInOrder)
{
    // Six arguments give five pairs, because the program name is skipped. The split is at the
    // first equals sign, so `a=b=c` becomes `a` and `b=c`. An argument without a sign gets an
    // empty value, an empty key is kept, and the repeated `a` stays as a second pair rather than
    // replacing the first.
    const char* arguments[] = {"mibo", "-hide=TRUE", "a=b=c", "solo", "a=secondo", "=vuoto"};
    clsVCLApplication shell("Mibo", "MIB", "", 6, arguments);
    const quilbase::clsStrings& pairs = shell.CommandLine();
    ASSERT_EQ(pairs.Count(), 5);
    const std::pair<const char*, const char*> expected[] = {
        {"-hide", "TRUE"}, {"a", "b=c"}, {"solo", ""}, {"a", "secondo"}, {"", "vuoto"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(S(*pairs.GetKey(i)), expected[i].first);
        EXPECT_EQ(S(pairs.ValueAt(i)), expected[i].second);
    }
    EXPECT_TRUE(shell.IsHidden());
}

TEST(CommandLine, OnlyHideEqualToTrueHides)
{
    // The value is compared without regard to case, but the key needs its leading dash, and the
    // bare switch without a value does not hide.
    const std::pair<const char*, bool> cases[] = {
        {"-hide=true", true}, {"-hide=True", true}, {"-hide", false}, {"-hide=yes", false}, {"hide=true", false}};
    for (const auto& [argument, hidden] : cases) {
        const char* arguments[] = {"mibo", argument};
        clsVCLApplication shell("Mibo", "MIB", "", 2, arguments);
        EXPECT_EQ(shell.IsHidden(), hidden) << argument;
    }
}

class Shell : public ScratchHome {
protected:
    void SetUp() override { program.SetArchiveComponent(&archive); }

    // Builds three parents and `rows` children, with the listed child keys left as orphans. The
    // tests rely on new rows being numbered from 1, so that the loop's `key` is also the row's
    // `idFiglio`.
    void MakeTable(int rows, std::initializer_list<int> orphans)
    {
        ASSERT_TRUE(archive.New(dir.File("orfani.dat"), ""));
        archive.CreateTable(ortanis::clsTableInfo(nullptr, "Padre", "idPadre", "L", "idPadre", nullptr, clsString(), 0,
                                                  nullptr, 2, 0, 0, 0, nullptr, clsString(), 0));
        archive.CreateTable(ortanis::clsTableInfo(nullptr, "Figlio", "idFiglio,idPadre,Tipo", "LLL", "idFiglio",
                                                  nullptr, clsString(), 0, nullptr, 2, 0, 0, 0, nullptr, clsString(),
                                                  0));
        const int parents = archive.SqlQuery("select * from Padre", "");
        for (int i = 0; i < 3; ++i) archive.SqlNewDataRow(parents, false);
        const int children = archive.SqlQuery("select * from Figlio", "");
        for (int key = 1; key <= rows; ++key) {
            archive.SqlNewDataRow(children, false);
            const bool orphan = std::find(orphans.begin(), orphans.end(), key) != orphans.end();
            // Parents have keys 1 to 3, and `1 + key % 3` stays in that range: child 5 gets 1 + 2
            // = 3. Key 7 belongs to no parent, which is what makes a row an orphan.
            archive.SqlSetIntFieldByName(children, "idPadre", orphan ? 7 : 1 + key % 3, -1);
            // Odd keys get type 1 and even keys type 0, which gives the extra condition something
            // to separate.
            archive.SqlSetIntFieldByName(children, "Tipo", key % 2, -1);
        }
        archive.SqlClose(parents);
        archive.SqlClose(children);
        // Drops what the preparation logged, so a test can compare `calls` with the exact
        // statements of the program.
        archive.calls.clear();
    }

    clsMibo program;
    RecordingArchive archive;
};

TEST_F(Shell, DeleteOrphansRemovesThemWithOneStatementListingTheirKeys)
{
    MakeTable(14, {4, 9, 12});
    program.DeleteOrphans("Figlio", "idFiglio", "Padre", "idPadre", "");
    // The keys go into one condition, separated by semicolons; 14 rows less these 3 leave the 11
    // counted below.
    EXPECT_EQ(archive.calls, (std::vector<std::string>{"execute delete from Figlio where idFiglio=4;9;12"}));
    EXPECT_EQ(RowCount(archive, "select * from Figlio"), 11);
    EXPECT_EQ(RowCount(archive, "select * from Figlio where idFiglio=4"), 0);

    // With the orphans gone, a second run must send no statement at all, not one with an empty key
    // list.
    archive.calls.clear();
    program.DeleteOrphans("Figlio", "idFiglio", "Padre", "idPadre", "");
    EXPECT_TRUE(archive.calls.empty());
}

TEST_F(Shell, DeleteOrphansHonoursTheExtraCondition)
{
    MakeTable(14, {4, 9, 12});
    program.DeleteOrphans("Figlio", "idFiglio", "Padre", "idPadre", "Figlio.Tipo=0");
    // Orphan 9 has an odd key and so type 1; only 4 and 12 meet the condition.
    EXPECT_EQ(archive.calls, (std::vector<std::string>{"execute delete from Figlio where idFiglio=4;12"}));
}

TEST_F(Shell, DeleteOrphansOnADisconnectedArchiveDoesNothing)
{
    // Child 4 really is an orphan, so the empty log can only come from the lost connection and not
    // from a lack of work.
    MakeTable(14, {4});
    archive.SetConnected(false);
    program.DeleteOrphans("Figlio", "idFiglio", "Padre", "idPadre", "");
    EXPECT_TRUE(archive.calls.empty());
}

TEST_F(Shell, ClosingSavesTheOpenArchiveFirst)
{
    program.NewArchive(dir.File("chiudi.dat"));
    program.OpenArchive(archive.GetArchive());
    ASSERT_TRUE(archive.GetConnected());
    archive.SqlExecute("delete from Categorie where idCategoria=1");
    // Saves made while creating and opening the archive must not count towards the one expected
    // from closing.
    archive.saves = 0;
    program.CloseArchive();
    EXPECT_EQ(archive.saves, 1);
    EXPECT_FALSE(archive.GetConnected());
    // Once the archive is closed, neither a second close nor an explicit save may write again.
    program.CloseArchive();
    program.SaveArchive();
    EXPECT_EQ(archive.saves, 1);

    // Reopening reads the file back: 49 of the 50 initial categories shows that the deletion
    // reached the disk.
    program.OpenArchive(dir.File("chiudi.dat"));
    EXPECT_EQ(RowCount(archive, "select * from Categorie"), 49);
}

TEST_F(Shell, SettingsLiveUnderTheProductsKey)
{
    EXPECT_EQ(S(program.ReadSetting("Archive", "nessuno")), "nessuno");
    EXPECT_TRUE(program.WriteSetting("Archive", "/dati/condomini.dat"));
    EXPECT_EQ(S(program.ReadSetting("Archive", "nessuno")), "/dati/condomini.dat");
    // Reads the stored value without the shell, to pin the key itself: the product name is its
    // last part.
    EXPECT_EQ(S(ReadRegistryString("Software\\Quil\\Mibo", "Archive", "")), "/dati/condomini.dat");
}

TEST_F(Shell, WriteSettingIsFalseWhenTheSettingsFolderCannotBeMade)
{
    // A plain file where the settings folder goes: neither the folder nor the file can be made.
    const fs::path folder = fs::path(TRegistry::FileOf(HKEY_CURRENT_USER).toStdString()).parent_path();
    fs::remove_all(folder);
    fs::create_directories(folder.parent_path());
    WriteAll(folder.c_str(), "");
    ASSERT_TRUE(fs::is_regular_file(folder));
    EXPECT_FALSE(program.WriteSetting("Archive", "/dati/condomini.dat"));
    EXPECT_EQ(S(program.ReadSetting("Archive", "nessuno")), "nessuno");

    // With the blocking file gone the same shell can write again, so an earlier failure is not
    // remembered.
    fs::remove(folder);
    EXPECT_TRUE(program.WriteSetting("Archive", "/dati/condomini.dat"));
    EXPECT_EQ(S(program.ReadSetting("Archive", "nessuno")), "/dati/condomini.dat");
}

TEST_F(Shell, TheProductPageIsTheSiteSettingWithProductAndReseller)
{
    ASSERT_TRUE(WriteRegistryString("Software\\Quil\\Mibo", "SiteAddress", "https://www.esempio.it/mibo"));
    clsMibo withSite; // the site is read when the shell is made
    RecordingOpener opener(true);
    ScriptedBoxes boxes;
    withSite.OpenProductPage();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].toString().toStdString(), "https://www.esempio.it/mibo?application=Mibo&k=1");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Shell, TheDefaultArchiveLivesInTheApplicationDataFolder)
{
    // The product name serves both as the folder and as the file name.
    EXPECT_EQ(S(program.DefaultArchivePath()), (dir.path / "data" / "QUIL" / "Mibo" / "Mibo.dat").string());
}

TEST_F(Shell, ASmallOrMissingLastArchiveGivesWayToTheDefaultOne)
{
    struct Case {
        const char* name;
        int size; // -1: no file
        bool switches;
    };
    // The limit lies at 1000 bytes: 999 is too small and 1000 is kept. The content is only filler,
    // so size alone decides.
    const Case cases[] = {{"piccolo.dat", 999, true}, {"giusto.dat", 1000, false}, {"manca.dat", -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const clsString last = dir.File(c.name);
        if (c.size >= 0) WriteAll(last, std::string(static_cast<size_t>(c.size), 'x'));
        archive.SetArchive(last);
        EXPECT_TRUE(program.PrepareDefaultArchive());
        EXPECT_EQ(S(archive.GetArchive()), S(c.switches ? program.DefaultArchivePath() : last));
    }
}

TEST_F(Shell, AMissingDefaultArchiveIsMadeWithTheSchemaAndAnExistingOneIsKept)
{
    const clsString path = program.DefaultArchivePath();
    ASSERT_FALSE(fs::exists(path.c_str()));
    archive.SetArchive("");
    ASSERT_TRUE(program.PrepareDefaultArchive());
    program.OpenArchive(archive.GetArchive());
    ASSERT_TRUE(archive.GetConnected());
    EXPECT_EQ(archive.GetUserRelease(), 37);
    EXPECT_EQ(RowCount(archive, "select * from Categorie"), 50);
    // Emptying the table marks this archive: one made afresh would hold 50 categories again, while
    // the kept one still has none at the end.
    archive.SqlExecute("delete from Categorie");
    program.CloseArchive();

    const std::string kept = ReadAll(path);
    archive.SetArchive(dir.File("manca.dat"));
    ASSERT_TRUE(program.PrepareDefaultArchive());
    EXPECT_EQ(S(archive.GetArchive()), S(path));
    EXPECT_EQ(ReadAll(path), kept);
    program.OpenArchive(archive.GetArchive());
    EXPECT_EQ(RowCount(archive, "select * from Categorie"), 0);
}

TEST_F(Shell, TheDefaultArchiveIsCopiedFromTheModelWhenThereIsOne)
{
    // A product name of its own keeps the model apart from other tests' runs.
    const std::string product = "Modello" + std::to_string(::getpid());
    clsVCLApplication shell(product.c_str(), "MOD", "");
    shell.SetArchiveComponent(&archive);
    const fs::path models = fs::path(ProgramFolder().c_str()) / "Modelli";
    fs::create_directories(models);
    const fs::path model = models / (product + ".dat");
    // These bytes are no real archive, so finding the same 1500 at the default path proves a plain
    // copy of the model.
    WriteAll(model.c_str(), std::string(1500, 'm'));

    archive.SetArchive("");
    EXPECT_TRUE(shell.PrepareDefaultArchive());
    fs::remove(model);
    // The folder goes only if it is empty. The error code overload keeps `remove` from throwing
    // when models of other runs are still there.
    std::error_code notEmpty;
    fs::remove(models, notEmpty);
    EXPECT_EQ(S(archive.GetArchive()), S(shell.DefaultArchivePath()));
    EXPECT_EQ(ReadAll(shell.DefaultArchivePath()), std::string(1500, 'm'));
}

TEST(ShellWithout, AComponentLeavesEveryArchiveHookAlone)
{
    clsMibo program;
    program.OpenArchive("/nonexistent/a.dat");
    program.SaveArchive();
    program.CloseArchive();
    program.DeleteOrphans("A", "idA", "B", "idB", "");
    // Unlike the hooks above, which just return, this one reports that there is no archive to
    // prepare.
    EXPECT_FALSE(program.PrepareDefaultArchive());
    EXPECT_EQ(program.ArchiveComponent(), nullptr);
}

} // namespace
