// clsStampa: reading a report's module from a module exchange file.
#include "clsStampa.h"

#include "PrintText.h"
#include "Quilgrid.h"
#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsFile.h"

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

} // namespace

int clsStampa::ImportModules(const clsString& fileName)
{
    if (!FArchive || FModuleName.IsEmpty() || !quilbase::clsFile::Exists(fileName)) return 0;
    ortanis::clsArchivio engine;
    ortanis::clsArchivio::clsLoadArchive options;
    options.TableFilter = KeepModuleTables;
    // A damaged file is read as far as the engine got.
    engine.LoadArchive(fileName, options);

    int sourceId = 0;
    clsString texts;
    const clsString byName = "select * from ZSYSMODULI where Nome=" + FModuleName.Quote('\'');
    for (FileCursor module(engine, byName); !module.Eof(); module.Next()) {
        const int id = module.Int("idModulo");
        if (id == 0) continue;
        sourceId = id;
        texts = "Note=" + module.Quoted("Note") + ",Configurazione=" + module.Quoted("Configurazione") +
                ",Sql=" + module.Quoted("Sql") + ",Rotture=" + module.Quoted("Rotture") +
                ",Titolo=" + module.Quoted("Titolo");
    }
    if (sourceId == 0) return 0;

    int targetId = FindModuleRow();
    if (targetId == 0) {
        FArchive->SqlExecute("insert into ZSYSMODULI(Nome) values(" + FModuleName.Quote('\'') + ")");
        targetId = FindModuleRow();
        if (targetId == 0) return 0;
    }
    const clsString target = DecimalText(targetId);
    FArchive->SqlExecute("update ZSYSMODULI set " + texts + " where idModulo=" + target);
    FArchive->SqlExecute("delete from ZSYSCELLEMODULO where idModulo=" + target);
    for (FileCursor cell(engine, "select * from ZSYSCELLEMODULO where idModulo=" + DecimalText(sourceId)); !cell.Eof();
         cell.Next()) {
        if (cell.Int("idCellaModulo") == 0) continue;
        const clsString style = cell.Text("Stile");
        if (FGrid) FGrid->NeedStyle(style, "Verdana", 10, 340, 0, clBlack, 1, clBlack, clWhite, bsSolid, 0);
        clsString values = target;
        for (const char* field : {"X", "Y", "W", "H"}) values += "," + DecimalText(cell.Int(field));
        values += "," + style.Quote('\'') + "," + DecimalText(cell.Int("Ordine")) + "," + cell.Quoted("Testo") + "," +
                  DecimalText(cell.Int("Caratteri")) + "," + DecimalText(cell.Int("Pagina")) + "," +
                  cell.Quoted("Sfondo");
        FArchive->SqlExecute("insert into ZSYSCELLEMODULO(idModulo,X,Y,W,H,Stile,Ordine,Testo,Caratteri,Pagina,Sfondo) "
                             "values(" + values + ")");
    }
    return targetId;
}
