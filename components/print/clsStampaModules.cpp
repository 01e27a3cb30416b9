// clsStampa: reading a report's module from a module exchange file.
#include "clsStampa.h"

#include "PrintText.h"
#include "Quilgrid.h"
#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsFile.h"

#include <cerrno>

using quilbase::clsString;
using printtext::DecimalText;

namespace {

// An exchange file is an ordinary archive: of its tables only the modules and their cells are
// taken, so its links to outside databases, its variables and its scripts never load.
void KeepModuleTables(ortanis::clsRowSet* table, bool& drop, void*)
{
    const clsString name = table->GetName();
    drop = name.CompareNoCase("ZSYSMODULI") != 0 && name.CompareNoCase("ZSYSCELLEMODULO") != 0;
}

// A cursor of the exchange file's engine, closed when it goes.
class FileCursor {
public:
    FileCursor(ortanis::clsArchivio& engine, const clsString& sql)
        : engine_(engine), handle_(engine.SqlQuery(sql, ortanis::clsArchivio::omQuery, clsString()))
    {
        if (handle_ >= 0) engine_.SqlFirst(handle_);
    }
    ~FileCursor()
    {
        if (handle_ >= 0) engine_.SqlClose(handle_);
    }
    FileCursor(const FileCursor&) = delete;
    FileCursor& operator=(const FileCursor&) = delete;

    bool Eof() const { return handle_ < 0 || engine_.SqlEof(handle_); }
    void Next() { engine_.SqlNext(handle_); }
    int Int(const char* name) const { return engine_.SqlGetIntFieldByName(handle_, name, -1); }
    clsString Text(const char* name) const { return engine_.SqlGetTextFieldByName(handle_, name, -1); }
    clsString Quoted(const char* name) const { return Text(name).Quote('\''); }

private:
    ortanis::clsArchivio& engine_;
    int handle_;
};

// A row of the report's own archive, read like a file cursor.
struct ArchiveRow {
    TOrtanisArchive& archive;
    int handle;
    int Int(const char* name) const { return archive.SqlGetIntFieldByName(handle, name, -1); }
    clsString Text(const char* name) const { return archive.SqlGetTextFieldByName(handle, name, -1); }
    clsString Quoted(const char* name) const { return Text(name).Quote('\''); }
};

// A module exchange file read by an engine that keeps only the module tables.
class ExchangeFile {
public:
    explicit ExchangeFile(const clsString& fileName)
    {
        ortanis::clsArchivio::clsLoadArchive options;
        options.TableFilter = KeepModuleTables;
        // A damaged file is read as far as the engine got.
        engine.LoadArchive(fileName, options);
    }
    ortanis::clsArchivio engine;
};

// The quoted texts of a module row, as "Field='text'" assignments or as a value list.
const char* const kModuleTexts[] = {"Note", "Configurazione", "Sql", "Rotture", "Titolo"};

const clsString kCellFields = "X,Y,W,H,Stile,Ordine,Testo,Caratteri,Pagina,Sfondo";

// The values of a cell in the order of kCellFields; the cell's style is made sure to exist in
// the bound grid, so the module shows with it.
template <class Row>
clsString CellValues(const Row& cell, TQuilGrid* grid)
{
    const clsString style = cell.Text("Stile");
    if (grid) grid->NeedStyle(style, "Verdana", 10, 340, 0, clBlack, 1, clBlack, clWhite, bsSolid, 0);
    clsString values;
    for (const char* field : {"X", "Y", "W", "H"}) values += DecimalText(cell.Int(field)) + ",";
    return values + style.Quote('\'') + "," + DecimalText(cell.Int("Ordine")) + "," + cell.Quoted("Testo") + "," +
           DecimalText(cell.Int("Caratteri")) + "," + DecimalText(cell.Int("Pagina")) + "," + cell.Quoted("Sfondo");
}

} // namespace

int clsStampa::ImportModules(const clsString& fileName) { return ImportModule(fileName, FModuleName); }

std::vector<clsString> clsStampa::ModuleNames(const clsString& fileName)
{
    std::vector<clsString> names;
    if (!quilbase::clsFile::Exists(fileName)) return names;
    ExchangeFile file(fileName);
    for (FileCursor module(file.engine, "select * from ZSYSMODULI"); !module.Eof(); module.Next())
        if (module.Int("idModulo") != 0) names.push_back(module.Text("Nome"));
    return names;
}

clsString clsStampa::ModuleFileName(const clsString& moduleName) { return moduleName.ReplaceChar('/', '_') + ".mom"; }

int clsStampa::ImportModule(const clsString& fileName, const clsString& name)
{
    if (!FArchive || name.IsEmpty() || !quilbase::clsFile::Exists(fileName)) return 0;
    ExchangeFile file(fileName);

    int sourceId = 0;
    clsString texts;
    for (FileCursor module(file.engine, "select * from ZSYSMODULI where Nome=" + name.Quote('\'')); !module.Eof();
         module.Next()) {
        const int id = module.Int("idModulo");
        if (id == 0) continue;
        sourceId = id;
        texts.Clear();
        for (const char* field : kModuleTexts)
            texts += clsString(texts.IsEmpty() ? "" : ",") + field + "=" + module.Quoted(field);
    }
    if (sourceId == 0) return 0;

    int targetId = FindModuleRow(name);
    if (targetId == 0) {
        FArchive->SqlExecute("insert into ZSYSMODULI(Nome) values(" + name.Quote('\'') + ")");
        targetId = FindModuleRow(name);
        if (targetId == 0) return 0;
    }
    const clsString target = DecimalText(targetId);
    FArchive->SqlExecute("update ZSYSMODULI set " + texts + " where idModulo=" + target);
    FArchive->SqlExecute("delete from ZSYSCELLEMODULO where idModulo=" + target);
    for (FileCursor cell(file.engine, "select * from ZSYSCELLEMODULO where idModulo=" + DecimalText(sourceId));
         !cell.Eof(); cell.Next()) {
        if (cell.Int("idCellaModulo") == 0) continue;
        FArchive->SqlExecute("insert into ZSYSCELLEMODULO(idModulo," + kCellFields + ") values(" + target + "," +
                             CellValues(cell, FGrid) + ")");
    }
    return targetId;
}

int clsStampa::ExportModules(const clsString& fileName, bool* cut)
{
    if (cut) *cut = false;
    if (!FArchive || FIdModulo == 0) return 0;
    const clsString id = DecimalText(FIdModulo);
    ortanis::clsArchivio engine;
    clsString values = id + "," + FArchive->QueryStr("select Nome from ZSYSMODULI where idModulo=" + id, "", false)
                                      .Quote('\'');
    const int module = FArchive->SqlQuery("select * from ZSYSMODULI where idModulo=" + id, "");
    for (const char* field : kModuleTexts)
        values += "," + FArchive->SqlGetTextFieldByName(module, field, -1).Quote('\'');
    FArchive->SqlClose(module);
    engine.AddRecord("ZSYSMODULI", "idModulo,Nome,Note,Configurazione,Sql,Rotture,Titolo", values);

    const int cells = FArchive->SqlQuery("select * from ZSYSCELLEMODULO where idModulo=" + id, "");
    for (FArchive->SqlFirst(cells); !FArchive->SqlEof(cells); FArchive->SqlNext(cells)) {
        ArchiveRow cell{*FArchive, cells};
        engine.AddRecord("ZSYSCELLEMODULO", "idCellaModulo,idModulo," + kCellFields,
                         DecimalText(cell.Int("idCellaModulo")) + "," + id + "," + CellValues(cell, FGrid));
    }
    FArchive->SqlClose(cells);
    if (engine.SaveAsOutputFile(fileName, 0, ortanis::clsArchivio::kDefaultKey, true, cut)) return 1;
    errno = engine.GetSaveError();
    return 0;
}
