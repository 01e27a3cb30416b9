// System tables, folders and table removal; options, constants, variables, substitutions and the
// query log.
#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsUser.h"
#include "../../support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

using namespace ortanis;
using quilbase::clsString;

namespace {

// The length is passed explicitly, so a value with an embedded zero byte is compared whole rather
// than cut at the first one.
std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

// Smallest table description the tests need: one column x of type L, with no keys, order or links.
// The folder defaults to 1, the code of the default row named Tables; tests about the trash or
// about unused folder codes pass their own.
clsTableInfo Table(const char* name, int folder = 1)
{
    return clsTableInfo(nullptr, name, "x", "L", nullptr, nullptr, clsString(), 0, nullptr, folder, -1, 0, 0, nullptr,
                        clsString(), 0);
}

// Every row of a query, its columns joined with "|", rows with ";".
std::string Rows(clsArchivio& archive, const char* sql)
{
    std::string out;
    // A negative handle means the statement failed. It is reported as the word "failed" so that a
    // test can tell it from a query that ran and found no rows, which gives an empty string.
    const int h = archive.SqlQuery(sql, clsArchivio::omQuery, clsString());
    if (h < 0) return "failed";
    const int columns = archive.SqlGetColCount(h);
    // SqlFirst and SqlNext return a negative number when there is no row, so an empty result skips
    // the loop and still reaches SqlClose.
    for (int r = archive.SqlFirst(h); r >= 0; r = archive.SqlNext(h)) {
        if (!out.empty()) out += ";";
        for (int c = 0; c < columns; ++c) {
            if (c) out += "|";
            out += S(archive.SqlGetTextFieldByColumn(h, c, 0));
        }
    }
    archive.SqlClose(h);
    return out;
}

// Sets an environment variable for one scope and puts the old value back.
struct EnvVar {
    std::string name;
    std::string old;
    // Kept apart from the text because a variable that was unset and one that was set to nothing
    // must be put back differently: the first is unset again, the second is set to an empty
    // string.
    bool had;
    EnvVar(const char* n, const std::string& value) : name(n)
    {
        const char* v = std::getenv(n);
        had = v != nullptr;
        // Copied before setenv runs, since the pointer from getenv may no longer be valid once the
        // environment changes.
        if (had) old = v;
        ::setenv(n, value.c_str(), 1);
    }
    // Objects in one scope are undone in reverse order, so two guards on the same variable nest:
    // the later one puts back the value set by the earlier one, which then puts back the original.
    ~EnvVar()
    {
        if (had)
            ::setenv(name.c_str(), old.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

} // namespace

// Checks the description of each system table against a fixed list, then the default rows, and
// then that creating the tables a second time changes nothing. A change to a system table's
// columns, keys or order has to be repeated in the list.
TEST(clsArchivioSystem, ANewArchiveHasTheSystemTablesAndDefaultRows)
{
    clsArchivio archive;
    // One expected table. The strings are compared exactly, including the case of the type
    // letters, so "l" and "L" are different types here. An autoInc of -1 means that no column is
    // numbered automatically; 0 points at the first column.
    struct Case {
        const char* name;
        const char* fields;
        const char* types;
        const char* keys;
        const char* order;
        int folder;
        int autoInc;
    };
    const Case cases[] = {
        {"ZSYSOPTIONS", "Name,Value", "TT", "Name", "Name", 4, -1},
        {"ZSYSFOLDERS", "Code,Name,Parent,Type", "LTLL", "Parent,Code", "Parent,Code", 4, 0},
        {"ZSYSKOLVENU", "Table,Fields,KeyField,DescField", "TTTT", "Table", "Table", 4, -1},
        {"ZSYSSUBSTS", "Order,Macro,Value", "LTT", "Macro", "Order,Macro", 4, -1},
        {"ZSYSRULES", "idRule,Name,Entry,Text", "LTTT", "idRule", "Name,Entry", 4, 0},
        {"ZSYSPARS", "idPar,Key,Order,Name,Values,Note", "LTLTTT", "idPar", "Key,Order,Name", 4, 0},
        {"ZSYSVARS", "Name,Value", "TT", "Name", "Name", 4, 0},
        {"ZSYSUPDATES", "Batch,Table,Expression,ExpField,CopyField", "TTTTT", "Batch,Table", "Batch,Table", 4, -1},
        {"ZSYSODBC", "idODBC,Name,Driver,Server,Options,DSN,User,Password,Database,Status", "LTTTTTTTTL", "idODBC",
         "Name", 4, 0},
        {"ZSYSBLOBS", "idBlob,Type,FileName,CryptCode,BlobID", "LLTLU", "idBlob", "idBlob", 4, 0},
        {"ZSYSMAILS", "idMail,idUser,Type,Date,To,CC,CCN,Subject,Text,Extra", "LLLDTTTTTT", "idMail", "idMail", 4, 0},
        {"ZSYSMAILATT", "idMailAtt,idMail,idBlob", "LLL", "idMailAtt", "idMailAtt", 4, 0},
        {"ZSYST_STYLES",
         "idStyle,Name,Font,Size,Color,BackColor,Bold,Italic,Strikethrough,Underline,Margins,Align,DrawFormula",
         "LTTFLLLLLLLLT", "idStyle", "Name", 4, 0},
        {"ZSYST_SHEETS", "idSheet,idStyle,Name,Code,Order,ColumnWidths,RowHeights", "LLTTLll", "idSheet", "Order,Name",
         4, 0},
        {"ZSYST_CELLS",
         "idCell,idSheet,Row,Column,Protection,Type,Format,idStyle,Formula,Value,Validation,Reference,Error,Width,"
         "Height",
         "LLLLLLLTTTTTTLL", "idCell", "idSheet,Row,Column", 4, 0},
        {"ZSYSMODULI", "idModulo,idSubKey,Nome,Note,Configurazione,Sistema,Sql,Rotture,Titolo", "LLTTTLTTT",
         "idModulo", "Nome", 3, 0},
        {"ZSYSCELLEMODULO", "idCellaModulo,idModulo,X,Y,W,H,Stile,Ordine,Testo,Caratteri,Sfondo,Pagina,Flags",
         "LLLLLLTLTLTLL", "idCellaModulo", "idModulo,Ordine,Y,X,idCellaModulo", 4, 0},
        {"ZSYSPAGINEMODULO", "idPaginaModulo,idModulo,Pagina,W,H,DX,DY,Rotazione", "LLLLLLLF", "idPaginaModulo",
         "idModulo,Pagina", 4, 0},
        {"ZSYSFILES", "idFile,Key,Name,Source,Data,Size,UserId,Note", "LTTTTLLT", "idFile", "Key,Name", 4, 0},
    };
    EXPECT_EQ(archive.GetMainUser()->GetTables().Count(), 19);
    // Made in this order: the handles follow it.
    for (int i = 0; i < 19; ++i) {
        const Case& c = cases[i];
        clsRowSet* t = archive.FindRowSet(c.name);
        // Stops the test here if a table is absent, because the lines below use the pointer.
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->GetHandle(), i) << c.name;
        const clsTableInfo& info = t->GetTableInfo();
        EXPECT_EQ(S(info.GetFieldsText()), c.fields) << c.name;
        EXPECT_EQ(S(info.Types), c.types) << c.name;
        EXPECT_EQ(S(info.KeyFields), c.keys) << c.name;
        EXPECT_EQ(S(info.OrderBy), c.order) << c.name;
        EXPECT_EQ(info.Folder, c.folder) << c.name;
        EXPECT_EQ(info.AutoIncIndex, c.autoInc) << c.name;
        // The folder rows, inserted with their codes, move the counter on.
        EXPECT_EQ(info.AutoIncValue, std::string(c.name) == "ZSYSFOLDERS" ? 6 : 0) << c.name;
    }
    EXPECT_EQ(archive.FindRowSet("ZSYSOPTIONS")->ObjectId, 2);
    // The text of a link has the form field=table.field:shown field. Here idStyle refers to
    // idStyle in ZSYST_STYLES and shows its Name.
    EXPECT_EQ(S(archive.FindRowSet("ZSYST_SHEETS")->GetTableInfo().GetLinkedFieldsText()),
              "idStyle=ZSYST_STYLES.idStyle:Name");
    EXPECT_EQ(S(archive.FindRowSet("ZSYSPAGINEMODULO")->GetTableInfo().GetLinkedFieldsText()),
              "idModulo=Moduli.idModulo:Nome");
    EXPECT_EQ(archive.FindRowSet("ZSYSUSERS"), nullptr);

    EXPECT_EQ(Rows(archive, "select Name,Value from ZSYSOPTIONS"), "BACKUP_ON_SAVING|true");
    // The third column is the parent's code, and 0 marks the root. ZSYSTRASH therefore hangs under
    // System (4), which hangs under Tables (1); the folder tests below rely on these six codes.
    EXPECT_EQ(Rows(archive, "select Code,Name,Parent from ZSYSFOLDERS order by Code"),
              "1|Tables|0;2|User|1;3|Application|1;4|System|1;5|ZSYSCOPY|4;6|ZSYSTRASH|4");
    EXPECT_TRUE(archive.GetModified());

    // Again: nothing is added, but the archive is marked changed.
    archive.SaveAs(clsString(), 1, 0, false, false, false, clsString());
    // Clear drops the system tables as well, which is why the first call below makes all 19 again
    // and the second finds nothing left to make.
    archive.Clear();
    EXPECT_EQ(archive.CreateSystemTables(), 19);
    EXPECT_EQ(archive.CreateSystemTables(), 0);
    EXPECT_EQ(archive.GetMainUser()->GetTables().Count(), 19);
    EXPECT_EQ(Rows(archive, "select Name from ZSYSOPTIONS"), "BACKUP_ON_SAVING");
    // For a select, the count is the number of rows found. Six, not twelve, shows that the second
    // call did not insert the default folders again.
    EXPECT_EQ(archive.SqlExecuteCount("select * from ZSYSFOLDERS"), 6);
}

TEST(clsArchivioSystem, NewAndLoadingMakeTheSystemTables)
{
    TempDir dir;
    const clsString path = dir.File("n.dat");
    clsArchivio archive;
    ASSERT_TRUE(archive.New(path, dir.File("blobs"), 5, false));
    EXPECT_NE(archive.FindRowSet("ZSYSFILES"), nullptr);

    // A file without them gets them on load, unless the options say no.
    clsArchivio bare;
    // A new archive already has the system tables, so they are cleared first to get a file that
    // holds nothing but T.
    bare.Clear();
    ASSERT_TRUE(bare.CreateTable(Table("T")));
    const clsString barePath = dir.File("b.dat");
    ASSERT_TRUE(bare.SaveAs(barePath, 1, 0, false, false, false, clsString()));
    clsArchivio back;
    clsArchivio::clsLoadArchive options;
    options.Key = 0;
    options.CreateSystemTables = false;
    ASSERT_EQ(back.LoadArchive(barePath, options), 1);
    EXPECT_EQ(back.FindRowSet("ZSYSOPTIONS"), nullptr);
    // Loading by itself does not count as a change. The second load below does set the flag,
    // because it adds tables that the file on disk does not have.
    EXPECT_FALSE(back.GetModified());
    options.CreateSystemTables = true;
    ASSERT_EQ(back.LoadArchive(barePath, options), 1);
    EXPECT_NE(back.FindRowSet("ZSYSOPTIONS"), nullptr);
    EXPECT_NE(back.FindRowSet("T"), nullptr);
    EXPECT_TRUE(back.GetModified());
}

TEST(clsArchivioSystem, FolderTree)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(Table("Prova")));

    // Names are matched without regard to case, so "tables" finds 1, and an unknown name gives 0.
    // The apostrophe in O'Brien would end an SQL text literal early if it were not escaped; such a
    // name has to give 0 like other unknown ones.
    const struct {
        const char* name;
        int code;
    } ids[] = {{"System", 4}, {"tables", 1}, {"ZSYSTRASH", 6}, {"Nessuna", 0}, {"O'Brien", 0}};
    for (const auto& c : ids) EXPECT_EQ(archive.GetFolderId(c.name), c.code) << c.name;

    EXPECT_EQ(S(archive.GetTableFolderPath("Prova")), "Tables");
    // The path is built from the root down, joined with dots: ZSYSVARS is in folder 4, whose
    // parent is 1, giving Tables.System.
    EXPECT_EQ(S(archive.GetTableFolderPath("ZSYSVARS")), "Tables.System");
    EXPECT_TRUE(archive.GetTableFolderPath("Nessuna").IsEmpty());

    const struct {
        const char* folders;
        const char* table;
        bool contains;
    } contains[] = {
        {"Nessuna,System", "ZSYSVARS", true}, // an unknown name is passed over
        {"User", "ZSYSVARS", false},
        {"Tables", "ZSYSVARS", true},       // sub-folders count
        {"Application,System", "ZSYSVARS", false}, // the first folder decides
        {"Nessuna", "ZSYSVARS", false},
        {"System", "Nessuna", false},
    };
    for (const auto& c : contains)
        EXPECT_EQ(archive.FoldersContains(c.folders, c.table), c.contains) << c.folders << " " << c.table;

    // The outer folder comes first and the inner one second. Folder 6 has parent 4, and 4 has
    // parent 1, so 6 is within 1 but not the other way round.
    EXPECT_TRUE(archive.IsFolderWithin(1, 6));
    EXPECT_FALSE(archive.IsFolderWithin(6, 1));
    EXPECT_FALSE(archive.FindRowSet("Prova")->IsInFolder(4));

    // Moving changes only the description and leaves the modified flag alone.
    archive.SaveAs(clsString(), 1, 0, false, false, false, clsString());
    archive.Clear();
    archive.CreateSystemTables();
    ASSERT_TRUE(archive.CreateTable(Table("Prova")));
    ASSERT_TRUE(archive.CreateTable(Table("Altra")));
    // An unknown folder and an unknown table are both refused, and a refused move leaves the table
    // in the folder it had.
    EXPECT_FALSE(archive.MoveTable("Prova", "Nessuna"));
    EXPECT_FALSE(archive.MoveTable("Nessuna", "User"));
    EXPECT_EQ(archive.FindRowSet("Prova")->GetFolder(), 1);
    EXPECT_TRUE(archive.MoveTable("Prova", "User"));
    EXPECT_EQ(S(archive.GetTableFolderPath("Prova")), "Tables.User");
    EXPECT_EQ(archive.MoveTables("Tables", "Nessuna"), 0);
    EXPECT_EQ(archive.FindRowSet("Altra")->GetFolder(), 1);
    // The result is the number of tables moved. Only those directly in the folder count: Altra
    // goes, while Prova, now in the sub-folder User, and the system tables in System stay where
    // they are.
    EXPECT_EQ(archive.MoveTables("Tables", "ZSYSCOPY"), 1);
    EXPECT_EQ(archive.FindRowSet("Altra")->GetFolder(), 5);
    EXPECT_EQ(S(archive.GetTableFolderPath("Altra")), "Tables.System.ZSYSCOPY");

    // A code of -1 asks for the next free one. The default folders end at 6, so this folder gets 7
    // and the one after it 8.
    EXPECT_EQ(archive.AddFolder("Mie", -1, 2), 7);
    EXPECT_EQ(archive.AddFolder("Sotto", -1, 7), 8);
    EXPECT_EQ(Rows(archive, "select Name,Code,Parent from ZSYSFOLDERS where Code>6 order by Code"),
              "Mie|7|2;Sotto|8|7");
    EXPECT_TRUE(archive.MoveTable("Prova", "Sotto"));
    // Four levels are walked here: 8 to 7 to 2 to 1, giving Tables.User.Mie.Sotto.
    EXPECT_EQ(S(archive.GetTableFolderPath("Prova")), "Tables.User.Mie.Sotto");
    EXPECT_TRUE(archive.FoldersContains("User", "Prova"));
}

// A folder code is accepted only if the code after it still fits in 32 bits. INT32_MAX is refused,
// INT32_MAX - 1 is accepted, and then the automatic code would be INT32_MAX itself, so the next
// folder is refused too.
TEST(clsArchivioSystem, AFolderCodeThatLeavesNoRoomForANextOneIsRefused)
{
    clsArchivio archive;
    archive.CreateSystemTables();
    EXPECT_EQ(archive.AddFolder("Ultima", INT32_MAX, 0), -1);
    EXPECT_EQ(archive.AddFolder("Penultima", INT32_MAX - 1, 0), INT32_MAX - 1);
    EXPECT_EQ(archive.AddFolder("Dopo", -1, 0), -1);
    // A statement may store the code; the next code is refused then, never wrapped round.
    ASSERT_EQ(archive.SqlExecuteCount("update ZSYSFOLDERS set Code=2147483647 where Name='Penultima'"), 1);
    EXPECT_FALSE(archive.FolderCodeFits(-1));
    EXPECT_EQ(archive.AddFolder("Dopo", -1, 0), -1);
    // The condition also catches codes below 1, so a number that had wrapped to a negative value
    // would show up here as an extra row.
    EXPECT_EQ(Rows(archive, "select Name,Code from ZSYSFOLDERS where Code<1 or Code>6"), "Penultima|2147483647");
}

// A's parent is B and B's parent is A, so a walk towards the root never meets 0. The calls below
// have to come back all the same; without a stop in the walk this test would hang rather than
// fail.
TEST(clsArchivioSystem, ACycleInTheFolderTreeEnds)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(Table("Prova")));
    // Parent 21 does not exist yet at this point. AddFolder accepts that, which is what lets the
    // two rows form a ring.
    EXPECT_EQ(archive.AddFolder("A", 20, 21), 20);
    EXPECT_EQ(archive.AddFolder("B", 21, 20), 21);
    ASSERT_TRUE(archive.MoveTable("Prova", "A"));
    EXPECT_FALSE(archive.IsFolderWithin(4, 20));
    EXPECT_FALSE(archive.FoldersContains("System", "Prova"));
    // Just the fact that a path comes back is checked; its exact text for a ring is not fixed by
    // this test.
    EXPECT_FALSE(archive.GetTableFolderPath("Prova").IsEmpty());
}

// With the trash on, removing a table renames it and moves it to the trash folder; removing it
// from there, or with the trash off, drops it. The steps share one archive, so their order
// matters.
TEST(clsArchivioSystem, RemoveTableAndTrash)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(Table("Prova")));
    const int id = archive.FindRowSet("Prova")->ObjectId;
    archive.SetUseSystemTrash(true);
    // Makes the next object id 100. The name given to a trashed table ends in that number, so the
    // test can look for Prova_DELETED_100.
    archive.RaiseObjectId(99);

    EXPECT_EQ(archive.RemoveTable("Prova", false), 1);
    EXPECT_EQ(archive.FindRowSet("Prova"), nullptr);
    clsRowSet* trashed = archive.FindRowSet("Prova_DELETED_100");
    ASSERT_NE(trashed, nullptr);
    EXPECT_EQ(trashed->GetFolder(), 6);
    EXPECT_EQ(S(archive.GetTableFolderPath("Prova_DELETED_100")), "Tables.System.ZSYSTRASH");
    // The id the table had before its removal is recorded as deleted, even though its contents
    // live on in the trash under another name.
    ASSERT_EQ(archive.GetDeletedObjects().Count(), 1);
    EXPECT_EQ(*archive.GetDeletedObjects().ItemAt(0), static_cast<uint32_t>(id));

    // From the trash it goes for good.
    const int count = archive.GetRowSetCount();
    EXPECT_EQ(archive.RemoveTable("Prova_DELETED_100", false), 1);
    EXPECT_EQ(archive.FindRowSet("Prova_DELETED_100"), nullptr);
    EXPECT_EQ(archive.GetRowSetCount(), count - 1);
    // Removing a name that does not exist also gives 1, so this result does not tell whether a
    // table was there. RemoveTableById below does tell: it returns false for an unknown id.
    EXPECT_EQ(archive.RemoveTable("Nessuna", false), 1);

    // Without the trash, the first table ever registered leaves the open list too.
    archive.SetUseSystemTrash(false);
    clsRowSet* first = archive.GetRowSet(0);
    ASSERT_NE(first, nullptr);
    // Kept as a separate string because the table is gone when the name is needed again for the
    // lookup.
    const clsString name = first->GetName();
    EXPECT_EQ(archive.RemoveTable(name, false), 1);
    EXPECT_EQ(archive.FindRowSet(name), nullptr);
    // The handle now leads to nothing; the other tables are not shifted down to fill position 0.
    EXPECT_EQ(archive.GetRowSet(0), nullptr);

    ASSERT_TRUE(archive.CreateTable(Table("Tre")));
    EXPECT_TRUE(archive.RemoveTableById(archive.FindRowSet("Tre")->ObjectId));
    EXPECT_EQ(archive.FindRowSet("Tre"), nullptr);
    EXPECT_FALSE(archive.RemoveTableById(123456));
}

// A private table may have the same name as a shared one and then hides it from the current user.
// The flag true limits the removal to private tables, and false reaches the shared one as well.
TEST(clsArchivioSystem, RemoveTablePrefersTheCurrentUsersPrivateTable)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(Table("Dati")));
    clsRowSet* shared = archive.FindRowSet("Dati");
    // Handed to the archive by AddNamedRowSet; the test does not delete it, and the removal below
    // is what takes it out.
    auto* own = new clsRowSet(&archive, clsRowSet::kPrivate);
    ASSERT_GE(archive.AddNamedRowSet("Dati", own), 0);
    own->ApplyTableInfo(Table("Dati"));
    ASSERT_EQ(archive.FindRowSet("Dati"), own);

    EXPECT_EQ(archive.RemoveTable("Dati", true), 1);
    EXPECT_EQ(archive.FindRowSet("Dati"), shared);
    // Only the current user's index is searched with the flag.
    EXPECT_EQ(archive.RemoveTable("Dati", true), 1);
    EXPECT_EQ(archive.FindRowSet("Dati"), shared);
    EXPECT_EQ(archive.RemoveTable("Dati", false), 1);
    EXPECT_EQ(archive.FindRowSet("Dati"), nullptr);
}

// The trash folder gets a new code and the tables in it follow, keeping the trash under System
// (4).
TEST(clsArchivioSystem, RenumberTrashFolder)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(Table("Vecchia", 6)));
    // No folder row has code 9; the rows end at 6. The new code is still 10, so the codes held by
    // tables count as well, otherwise the trash could take over a number already in use.
    ASSERT_TRUE(archive.CreateTable(Table("Alta", 9)));
    EXPECT_TRUE(archive.RenumberTrashFolder());
    EXPECT_EQ(archive.FindRowSet("Vecchia")->GetFolder(), 10);
    EXPECT_EQ(Rows(archive, "select Code,Parent from ZSYSFOLDERS where Code=10"), "10|4");
    EXPECT_EQ(archive.GetFolderId("ZSYSTRASH"), 10);

    clsArchivio empty;
    empty.Clear();
    // After Clear there is no folder table to change, and the call reports that with false.
    EXPECT_FALSE(empty.RenumberTrashFolder());
}

// Options are looked up per user, with the table ZSYSOPTIONS behind them. The test tells values
// kept for one user from values stored as rows, then checks which of them survive a new login and
// a save.
TEST(clsArchivioSystem, Options)
{
    clsArchivio archive;
    archive.LoadOptions();
    // This value and the next come without a row in ZSYSOPTIONS: the list of rows further down
    // shows just the two stored options.
    EXPECT_EQ(S(archive.GetOption("FT_FIELD")), "@0");
    EXPECT_EQ(S(archive.GetOption("ft_fields")), "Valore,NuovoValore");
    EXPECT_EQ(S(archive.GetOption("BACKUP_ON_SAVING")), "true");
    EXPECT_TRUE(archive.GetOption("NESSUNA").IsEmpty());

    // Cache only: seen by this user, not stored.
    archive.SetOption("Colore", "rosso", true);
    EXPECT_EQ(S(archive.GetOption("COLORE")), "rosso");
    EXPECT_EQ(Rows(archive, "select Value from ZSYSOPTIONS where Name='Colore'"), "");

    // Stored: a row, found by another user through the table.
    archive.SetOption("Lingua", "it", false);
    // This option already has a row. Its value is replaced rather than a second row added, as the
    // ordered list below shows.
    archive.SetOption("BACKUP_ON_SAVING", "false", false);
    EXPECT_EQ(Rows(archive, "select Name,Value from ZSYSOPTIONS order by Name"),
              "BACKUP_ON_SAVING|false;Lingua|it");
    const clsString lingua("Lingua");
    // Storing an option does not copy it into the main user's own list, so other users get it from
    // the table when they ask.
    EXPECT_FALSE(archive.GetMainUser()->OptionList().Contains(&lingua));
    const int first = archive.GetCurrentUser()->GetIndex();
    // The new user becomes the current one and starts without the first user's private values, so
    // Lingua is found through its row and Colore is not found.
    ASSERT_GE(archive.Login(), 0);
    EXPECT_EQ(S(archive.GetOption("Lingua")), "it");
    EXPECT_TRUE(archive.GetOption("Colore").IsEmpty());
    archive.SetUserId(first);

    // FT_FIELD also moves the parser's marker.
    archive.SetOption("FT_FIELD", "@1", true);
    EXPECT_EQ(S(archive.GetOption("FT_FIELD")), "@1");

    // A stored option survives saving.
    TempDir dir;
    const clsString path = dir.File("o.dat");
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    clsArchivio back;
    clsArchivio::clsLoadArchive options;
    options.Key = 0;
    ASSERT_EQ(back.LoadArchive(path, options), 1);
    EXPECT_EQ(S(back.GetOption("Lingua")), "it");
    EXPECT_EQ(S(back.GetOption("BACKUP_ON_SAVING")), "false");
    // Back to the built-in value: "@1" was set for the user alone and never written to a row, so
    // the file does not carry it.
    EXPECT_EQ(S(back.GetOption("FT_FIELD")), "@0");

    // No current user: empty, and SetOption still stores nothing through a user.
    back.RemoveUser(-2);
    EXPECT_TRUE(back.GetOption("Lingua").IsEmpty());
    EXPECT_EQ(back.LoadVariables(), 0);
    EXPECT_EQ(back.LoadSubstitutions(), 0);
    quilbase::clsPCollection<clsVariabili> scopes(0);
    EXPECT_EQ(back.ListVariables(scopes), 0);
    EXPECT_TRUE(back.SolveText("1+1", false, false).IsEmpty());
}

// Variables come from the rows of ZSYSVARS and are read when a user's scopes are built. A row
// added later is not seen by an existing user until LoadVariables runs or the scopes are cleared
// and built again.
TEST(clsArchivioSystem, ConstantsAndVariablesReachEveryUser)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.AddRecord("ZSYSVARS", "Name,Value", "'Aliquota', '22'"));
    ASSERT_TRUE(archive.AddRecord("ZSYSVARS", "Name,Value", "'CR', 'ritorno'"));

    // Users made from now on see them.
    ASSERT_GE(archive.Login(), 0);
    // The stored value is text, yet it takes part in arithmetic: 22 * 2 gives 44.
    EXPECT_EQ(S(archive.SolveText("Aliquota*2", false, false)), "44");
    // The row named CR decides what CR gives, while CRLF and TAB keep their built-in lengths of 2
    // and 1.
    EXPECT_EQ(S(archive.SolveText("CR", false, false)), "ritorno");
    EXPECT_EQ(S(archive.SolveText("FLEN(CRLF)", false, false)), "2");
    EXPECT_EQ(S(archive.SolveText("FLEN(TAB)", false, false)), "1");
    EXPECT_EQ(S(archive.SolveText("FLEN(NULL)", false, false)), "0");
    EXPECT_EQ(S(archive.SolveText("LF", false, false)), "\n");
    quilbase::clsPCollection<clsVariabili> scopes(0);
    EXPECT_GE(archive.ListVariables(scopes), 2);

    // A user made before the rows, after LoadVariables; the main user when it rebuilds its scopes.
    ASSERT_TRUE(archive.AddRecord("ZSYSVARS", "Name,Value", "'Sconto', '5'"));
    // The result is a success flag, not a count: there are three rows by now and it is still 1.
    EXPECT_EQ(archive.LoadVariables(), 1);
    EXPECT_EQ(S(archive.SolveText("Aliquota+Sconto", false, false)), "27");
    clsUser* main = archive.GetMainUser();
    // With the scopes emptied, the next SolveText builds them again from the table, so the main
    // user now sees both rows: 5 * 22 is 110.
    main->ClearVariables();
    EXPECT_EQ(S(main->SolveText("Sconto*Aliquota")), "110");

    // Through a save and load.
    TempDir dir;
    const clsString path = dir.File("v.dat");
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
    clsArchivio back;
    clsArchivio::clsLoadArchive options;
    options.Key = 0;
    ASSERT_EQ(back.LoadArchive(path, options), 1);
    EXPECT_EQ(S(back.SolveText("Aliquota-Sconto", false, false)), "17");
}

// A substitution is applied to the result of a formula, not to its text: 2-1 is first worked out
// as 1, and 1 is the macro that stands for "secondo". The second argument of SolveText switches
// this on; with false the plain 1 comes back.
TEST(clsArchivioSystem, Substitutions)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.AddRecord("ZSYSSUBSTS", "Order,Macro,Value", "2, '1', 'secondo'"));
    ASSERT_TRUE(archive.AddRecord("ZSYSSUBSTS", "Order,Macro,Value", "1, 'X', 'prima'"));
    EXPECT_EQ(archive.LoadSubstitutions(), 1);
    EXPECT_EQ(S(archive.SolveText("'X'", true, false)), "prima");
    EXPECT_EQ(S(archive.SolveText("2-1", true, false)), "secondo");
    EXPECT_EQ(S(archive.SolveText("2-1", false, false)), "1");
}

// The query log is kept in memory and mirrored to a file whose place comes from the environment.
// The test goes through the debug levels, the size limit, the file's rights and the case with no
// place to write.
TEST(clsArchivioSystem, QueryLog)
{
    TempDir dir;
    const std::string state = (dir.path / "state").string();
    // Declared after dir, so it is undone first: the variable is restored before the temporary
    // folder goes away.
    EnvVar xdg("XDG_STATE_HOME", state);
    const std::string file = state + "/ortanis_log.txt";
    EXPECT_EQ(S(clsArchivio::GetQueryLogPath()), file);

    clsArchivio archive;
    // The debug switch off: nothing is kept and no file appears.
    archive.SqlExecute("select * from ZSYSOPTIONS", clsArchivio::omQuery);
    archive.LogQuery("direct");
    EXPECT_EQ(archive.GetQueryLog().Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(file));

    archive.SetDebugLogLevel(1);
    // More queries than the log holds. It keeps the last 101, so of the numbers 0 to 149 the first
    // 49 are dropped and 49 to 149 remain.
    for (int i = 0; i < 150; ++i) {
        const std::string sql = "select * from ZSYSOPTIONS where Name='" + std::to_string(i) + "'";
        archive.SqlExecute(sql.c_str(), clsArchivio::omQuery);
    }
    // Formulas only with bit 2.
    archive.SolveText("1+2", false, false);
    EXPECT_EQ(archive.GetQueryLog().Count(), 101);
    std::string expected;
    for (int i = 49; i < 150; ++i) expected += "select * from ZSYSOPTIONS where Name='" + std::to_string(i) + "'\r\n";
    // The file is cut to the same 101 entries as the memory list, oldest first, each ending in a
    // carriage return and line feed.
    EXPECT_EQ(ReadAll(clsString(file.c_str())), expected);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask leaves just the permission bits, without the file type. 0600 lets the owner read
    // and write and gives nothing to others, since logged queries can contain data.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    archive.SetDebugLogLevel(2);
    archive.SolveText("1+2", false, false);
    // The list is full, so a new entry pushes out the oldest and lands in the last place, index
    // 100.
    EXPECT_EQ(S(*archive.GetQueryLog().Get(100)), "1+2");

    // A file left with wider rights is narrowed.
    ::chmod(file.c_str(), 0644);
    archive.LogQuery("again");
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Without a usable state folder the log stays in memory only.
    EnvVar noXdg("XDG_STATE_HOME", "");
    // HOME has to be emptied too, as it is the other place the state folder can be derived from.
    // Both guards are undone at the end of the test, before the earlier one on XDG_STATE_HOME.
    EnvVar noHome("HOME", "");
    EXPECT_TRUE(clsArchivio::GetQueryLogPath().IsEmpty());
    archive.LogQuery("memory");
    EXPECT_EQ(S(*archive.GetQueryLog().Get(100)), "memory");
}
