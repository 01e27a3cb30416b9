// A report's module read from a module exchange file: only the report's own module comes in,
// over its row, with its cells; nothing else of the file is loaded.
#include "clsStampa.h"

#include "OrtanisArchive.h"
#include "Quilgrid.h"
#include "TempDir.h"
#include "clsArchivio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using quilbase::clsString;

namespace {

// Takes the length from the string itself, so a zero byte inside would not cut the result short.
std::string S(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }
// Wraps a text in single quotes for the value lists below, which are put together as plain text.
clsString Q(const std::string& text) { return clsString(text.c_str()).Quote('\''); }

// An exchange file as another archive writes it.
class ExchangeFile {
public:
    // The id is written as given, even 0, which lets a test add rows that an import has to pass
    // over.
    void Module(int id, const std::string& name, const std::string& configuration, const std::string& note = "")
    {
        EXPECT_TRUE(engine.AddRecord("ZSYSMODULI", "idModulo,Nome,Note,Configurazione,Sql,Rotture,Titolo",
                                     clsString() + id + "," + Q(name) + "," + Q(note) + "," + Q(configuration) +
                                         ",'','',''"));
    }
    // Fixed values fill the columns a test does not choose. Later checks rely on some of them: W
    // is 3, Pagina is 7 and Sfondo is 'sfondo'.
    void Cell(int id, int module, const std::string& style, const std::string& text, int x)
    {
        EXPECT_TRUE(engine.AddRecord("ZSYSCELLEMODULO", "idCellaModulo,idModulo,X,Y,W,H,Stile,Ordine,Testo,Caratteri,Pagina,Sfondo",
                                     clsString() + id + "," + module + "," + x + ",2,3,4," + Q(style) + ",5," + Q(text) +
                                         ",6,7,'sfondo'"));
    }
    void Save(const clsString& path)
    {
        // A failed ASSERT leaves only this method; the calling test goes on and fails again when
        // it reads the file.
        ASSERT_TRUE(engine.SaveAs(path, 0, ortanis::clsArchivio::kDefaultKey, false, false, false, clsString()));
    }

    // Public so that a test can add rows of other tables to the file before saving it.
    ortanis::clsArchivio engine;
};

class ModuleImport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(archive.New(dir.File("archivio.dat"), "")); }

    std::string Query(const std::string& sql) { return S(archive.QueryStr(sql.c_str(), "", false)); }
    int Count(const std::string& sql) { return Count(archive, sql); }
    // Static and given its archive, because one test also counts rows in a second archive. The
    // cursor is closed before returning, so repeated counts leave none open.
    static int Count(TOrtanisArchive& archive, const std::string& sql)
    {
        const int cursor = archive.SqlQuery(sql.c_str(), "");
        const int rows = archive.SqlGetRowCount(cursor);
        archive.SqlClose(cursor);
        return rows;
    }

    // Declared first and so destroyed last, after the archive whose file lies in this directory.
    TempDir dir;
    TOrtanisArchive archive{nullptr};
    TQuilGrid grid{nullptr};
};

TEST_F(ModuleImport, OnlyTheReportsOwnModuleReplacesItsRowAndCells)
{
    clsStampa report(&archive, "Tabelle");
    const int id = report.GetModuleId();
    // An old cell of the same module. It has to be gone after the import, which tells replacing
    // apart from adding.
    archive.SqlExecute("insert into ZSYSCELLEMODULO(idModulo,Testo) values(" + clsString() + id + ",'vecchia')");
    // Binds a grid to the report, so that the styles named by imported cells have somewhere to be
    // created.
    report.Attach(&grid, false, "Mibo", 0);

    ExchangeFile file;
    file.Module(0, "Tabelle", "<Module Name=\"Tabelle\">zero</Module>"); // id 0: never copied
    // The id 40 holds only within the file. On import the module takes over the report's row and
    // its cells are moved to that row's id.
    file.Module(40, "Tabelle", "<Module Name=\"Tabelle\">importato</Module>", "nota");
    file.Module(41, "Altro", "<Module Name=\"Altro\"/>");
    file.Cell(1, 40, "Cornice", "prima", 10);
    file.Cell(0, 40, "Zero", "saltata", 11); // id 0: never copied
    file.Cell(2, 41, "DiAltro", "altro", 12);
    const clsString path = dir.File("Tabelle.mom");
    file.Save(path);

    // The second round imports over the result of the first and must end in the same state,
    // without doubled cells or a new id.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(report.ImportModules(path), id);
        EXPECT_EQ(report.GetModuleId(), id);
        EXPECT_EQ(Count("select * from ZSYSMODULI where Nome='Tabelle'"), 1);
        EXPECT_EQ(Count("select * from ZSYSMODULI where Nome='Altro'"), 0);
        EXPECT_EQ(Query("select Configurazione from ZSYSMODULI where idModulo=" + std::to_string(id)),
                  "<Module Name=\"Tabelle\">importato</Module>");
        EXPECT_EQ(Query("select Note from ZSYSMODULI where idModulo=" + std::to_string(id)), "nota");
        // One cell is left of four candidates: the old one was deleted, the one with id 0 skipped,
        // and the one of module 41 belongs to another module.
        EXPECT_EQ(Count("select * from ZSYSCELLEMODULO"), 1);
        const std::string cell = " from ZSYSCELLEMODULO where idModulo=" + std::to_string(id);
        EXPECT_EQ(Query("select Testo" + cell), "prima");
        // Three values joined into one text: X 10, W 3 and Pagina 7.
        EXPECT_EQ(Query("select X" + cell) + Query("select W" + cell) + Query("select Pagina" + cell), "1037");
        EXPECT_EQ(Query("select Sfondo" + cell), "sfondo");
    }
    // The cells' styles exist in the bound grid; the others' do not.
    EXPECT_GE(grid.GetStyle("Cornice"), 0);
    // GetStyle answers with a negative number for a name the grid does not have.
    EXPECT_LT(grid.GetStyle("Zero"), 0);
    EXPECT_LT(grid.GetStyle("DiAltro"), 0);
}

TEST_F(ModuleImport, AMissingRowIsAddedOnce)
{
    clsStampa report(&archive, "Tabelle");
    // Removes the row after the report was built, so the import finds nothing to replace and has
    // to add one.
    archive.SqlExecute("delete from ZSYSMODULI");
    ExchangeFile file;
    file.Module(7, "Tabelle", "<Module Name=\"Tabelle\"/>");
    const clsString path = dir.File("Tabelle.mom");
    file.Save(path);
    const int first = report.ImportModules(path);
    EXPECT_GT(first, 0);
    // The second import finds the row added by the first and returns its id, so the table still
    // has one row.
    EXPECT_EQ(report.ImportModules(path), first);
    EXPECT_EQ(Count("select * from ZSYSMODULI"), 1);
}

TEST_F(ModuleImport, NothingComesFromAMissingFileOrAFileWithoutTheModule)
{
    clsStampa report(&archive, "Tabelle");
    // Kept to show at the end that none of the three failed imports touched the stored module.
    const std::string before = Query("select Configurazione from ZSYSMODULI");
    EXPECT_EQ(report.ImportModules(dir.File("manca.mom")), 0);

    ExchangeFile file;
    file.Module(3, "Coefficienti", "<Module Name=\"Coefficienti\"/>");
    const clsString path = dir.File("Coefficienti.mom");
    file.Save(path);
    // The file is a valid one, but its only module has another name, which counts as nothing to
    // import.
    EXPECT_EQ(report.ImportModules(path), 0);

    const clsString junk = dir.File("rotto.mom");
    std::FILE* out = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("non un archivio", out);
    std::fclose(out);
    EXPECT_EQ(report.ImportModules(junk), 0);

    EXPECT_EQ(Query("select Configurazione from ZSYSMODULI"), before);
    EXPECT_EQ(Count("select * from ZSYSMODULI"), 1);
}

TEST_F(ModuleImport, AFileLinkingAnOutsideDatabaseLinksNothing)
{
    clsStampa report(&archive, "Tabelle");
    ExchangeFile file;
    file.Module(5, "Tabelle", "<Module Name=\"Tabelle\"/>");
    // A link the engine would open when it loads the file as an archive.
    EXPECT_TRUE(file.engine.AddRecord("ZSYSODBC", "idODBC,Name,Driver,Options",
                                      "1,'esterno','SQLite3','Database=" + dir.File("esterno.db") + ";'"));
    const clsString path = dir.File("Tabelle.mom");
    file.Save(path);
    EXPECT_GT(report.ImportModules(path), 0);
    // SQLite normally creates a missing database file once it is used, so no file here means that
    // the link was not followed. The import itself still has to succeed.
    EXPECT_FALSE(std::filesystem::exists(std::string(dir.File("esterno.db").c_str())));
}

TEST_F(ModuleImport, AnExportedModuleReplacesTheModuleOfItsNameInAnotherArchive)
{
    const clsString path = dir.File(clsStampa::ModuleFileName("Coefficienti").c_str());
    {
        clsStampa source(&archive, "Coefficienti");
        // Has no where clause, which is enough because the archive holds only this module's row.
        archive.SqlExecute("update ZSYSMODULI set Note='esportato', Configurazione='<Module Name=\"Coefficienti\">x</Module>'");
        for (const char* text : {"uno", "due"})
            archive.SqlExecute("insert into ZSYSCELLEMODULO(idModulo,X,Stile,Testo,Pagina) values(" + clsString() +
                               source.GetModuleId() + ",9,'Cornice','" + text + "',3)");
        EXPECT_EQ(source.ExportModules(path), 1);
        // Over an existing file the former one stays as the backup.
        EXPECT_EQ(source.ExportModules(path), 1);
    }
    int backups = 0;
    // Counts the entries that carry the module's name but are not the exported file itself; each
    // comparison adds 0 or 1.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(dir.File("").c_str())))
        backups += entry.path().filename() != "Coefficienti.mom" && entry.path().string().find("Coefficienti") !=
                                                                         std::string::npos;
    EXPECT_GE(backups, 1);
    EXPECT_EQ(clsStampa::ModuleNames(path).size(), 1u);

    TOrtanisArchive other{nullptr};
    ASSERT_TRUE(other.New(dir.File("altro.dat"), ""));
    clsStampa target(&other, "Coefficienti");
    const int id = target.GetModuleId();
    // A cell of the target's own, which the import must remove along with the rest of the module's
    // former content.
    other.SqlExecute("insert into ZSYSCELLEMODULO(idModulo,Testo) values(" + clsString() + id + ",'vecchia')");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(target.ImportModule(path, "Coefficienti"), id);
        EXPECT_EQ(S(other.QueryStr("select Note from ZSYSMODULI where Nome='Coefficienti'", "", false)), "esportato");
        // Both cells arrive with their values, and the next count shows that they are the only
        // ones, so the old cell is gone and the second round added none.
        EXPECT_EQ(Count(other, "select * from ZSYSCELLEMODULO where Pagina=3 and X=9 and Stile='Cornice'"), 2);
        EXPECT_EQ(Count(other, "select * from ZSYSCELLEMODULO"), 2);
        EXPECT_EQ(Count(other, "select * from ZSYSMODULI"), 1);
    }
}

TEST_F(ModuleImport, ModuleNamesAndFileNames)
{
    // A slash would be read as a directory separator, so it becomes an underscore in the file
    // name.
    EXPECT_EQ(S(clsStampa::ModuleFileName("Spese/Rate")), "Spese_Rate.mom");
    ExchangeFile file;
    // A module with id 0 does not exist for the reader: it is absent from the names listed and
    // importing it by name gives 0.
    file.Module(0, "Nascosto", "");
    file.Module(3, "Uno", "");
    file.Module(4, "Due", "");
    const clsString path = dir.File("due.mom");
    file.Save(path);
    const auto names = clsStampa::ModuleNames(path);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(S(names[0]) + S(names[1]), "UnoDue");
    EXPECT_TRUE(clsStampa::ModuleNames(dir.File("manca.mom")).empty());

    clsStampa report(&archive, "Tabelle");
    EXPECT_EQ(report.ImportModule(path, "Nascosto"), 0);
    // A module other than the report's own can be asked for by name. It gets a new row, with an id
    // after the report's, and does not replace the report's module.
    EXPECT_GT(report.ImportModule(path, "Due"), report.GetModuleId());
}

} // namespace
