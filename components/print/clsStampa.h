// clsStampa: a report module, the base of every printed report. It ties a report, known by its
// module name, to one row of the archive's ZSYSMODULI, whose "Configurazione" holds the module
// document (page, styles, parameters) as text; the row is made with a default A4 module the first
// time a name is met. Attach binds the report to a print grid and loads that document into it;
// the standard styles, header, footer and remark give every report the same look; the module
// document is written back into the row when the report goes.
#pragma once

#include "OrtanisArchive.h"
#include "clsCollection.h"
#include "clsString.h"
#include "clsStrings.h"

#include <vector>

class TQuilGrid;
class TQuilPrinter;
class TQuilWord;
class clsCell;

class clsStampa {
public:
    using clsString = quilbase::clsString;

    // Finds or makes the module's row; with a null archive nothing is looked up.
    clsStampa(TOrtanisArchive* archive, const clsString& moduleName);
    clsStampa(const clsStampa&) = delete;
    clsStampa& operator=(const clsStampa&) = delete;

    // Extension points: nothing calls them.
    virtual int HookInt() { return 0; }
    virtual bool HookBool() { return true; }
    // Stores the module document of the bound grid into the module's row.
    virtual ~clsStampa();
    // The report of one record filled into a grid of its own and exported as text (with the
    // format flag, the module document and a form feed first, and each cell's style name).
    virtual clsString Export(int recordId, bool withStyles, const clsString& text);
    virtual void SetHeader(const clsString& title);
    virtual void SetFooter(const clsString& text);
    virtual void SetMemo(const clsString& text);
    virtual void SetRemark(const clsString& text);
    virtual clsString HookText() { return {}; }
    // A footer line on every page of a word component: a bar with a left and a right text.
    virtual clsCell* AddFooterCells(TQuilWord* word, const clsString& left, const clsString& right);
    virtual bool FillGrid(int recordId);
    virtual void DefineStyles();
    virtual void SaveConfiguration();
    // Copies the module of the report's own name, texts and cells, from a module exchange file
    // (an archive file holding ZSYSMODULI and ZSYSCELLEMODULO) into the report's archive, over
    // the row of that name. Only those two tables of the file are read, so nothing in it can
    // link a database or run. The module's id here; 0, with nothing changed, when the file is
    // missing or holds no module of that name. The bound grid is not reloaded.
    virtual int ImportModules(const clsString& fileName);
    // Writes the report's module row and its cells into a new exchange file; an existing file
    // is kept as its backup. 1 when written, 0 when the report has no module row or the file
    // could not be written (errno then says why, and *cut whether a write in place may have left
    // the file cut). The file is written as a direct write of it would be.
    virtual int ExportModules(const clsString& fileName, bool* cut = nullptr);
    // A user's import: the module of that name from the file, over the row of that name here (a
    // new row when there is none). Its id here; 0 when the file has no such module.
    int ImportModule(const clsString& fileName, const clsString& name);
    // The names of the modules an exchange file holds, in the file's order.
    static std::vector<clsString> ModuleNames(const clsString& fileName);
    // The exchange file's name for a module: "/" cannot be part of a file name.
    static clsString ModuleFileName(const clsString& moduleName);

    // A null grid unbinds. A module id other than 0 replaces the report's own.
    void Attach(TQuilGrid* grid, bool loadAllStyles, const clsString& footer, int moduleId);
    // Word components take no report module: nothing happens.
    void Attach(TQuilWord* word, bool loadAllStyles, const clsString& footer, int moduleId);
    clsString GetName() const;
    // Deletes the module's row (not its cells) and defines the standard styles again.
    void DeleteModule();

    // What a print job of the report is called, set by a report that knows its record; empty
    // until then.
    clsString GetJobTitle() const { return FJobTitle; }
    int GetModuleId() const { return FIdModulo; }
    TQuilGrid* GetGrid() const { return FGrid; }
    TOrtanisArchive* GetArchive() const { return FArchive; }
    // What the header carries after the title: " - ", the date and a blank when the archive's
    // option "PRINT_DATE" asks for the date, otherwise nothing.
    clsString DatePart() const;
    // The footer that Export passes to Attach: the product and its version.
    static clsString ProductFooter();

    // The module text stored for a name met for the first time.
    static clsString DefaultModuleText(const clsString& moduleName);

protected:
    // Verdana of that size with no font style of its own, black on a white solid brush, a black
    // pen of 1; the frame word gives lines, alignment and bold. An existing style is kept as it is.
    static int NeedStandardStyle(TQuilPrinter& printer, const char* name, int size, int frame);

    int FIdModulo = 0;
    clsString FModuleName;
    TOrtanisArchive* FArchive; // not owned
    TQuilGrid* FGrid = nullptr; // not owned
    bool FPrintDate = false;
    clsString FJobTitle;
    // A ZSYST_STYLES row's idStyle (as text) to the printer style made from it.
    quilbase::clsCollection<int, clsString> FStylesById{true};
    // For derived reports; the base puts nothing into it.
    quilbase::clsCollection<quilbase::clsStrings, int> FTextLists{true};
    int STILE_TITOLI = -1;
    int STILE_NOTE = -1;
    int STILE_FOOTER = -1;
    int STILE_HEADER = -1;
    int STILE_IMPORTI = -1;
    int STILE_SPAZI = -1;

private:
    int FindModuleRow() const { return FindModuleRow(FModuleName); }
    int FindModuleRow(const clsString& name) const;
    void LoadAllStyles();
    void LoadModule(clsString& title);
};
