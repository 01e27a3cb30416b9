// clsStampa: the module row, attaching to the print grid, and the standard look of every report.
#include "clsStampa.h"

#include "OrtanisCursor.h"
#include "PrintText.h"
#include "Quilgrid.h"
#include "Quilword.h"
#include "SysUtils.h"
#include "Utilitiescomuni.h"
#include "Utilitiesgrafiche.h"
#include "clsXML.h"

#include <memory>

using quilbase::clsString;
using quilbase::clsXML;

namespace {

// Everything of the default module after its name: A4 portrait with 5 mm margins, automatic
// zoom, no bands, no page frame, and the parameter "versione".
constexpr const char* kDefaultModuleBody =
    "><Page><Orientation>0</Orientation><Width>2100</Width><Height>2970</Height><LeftMargin>50</LeftMargin>"
    "<RightMargin>50</RightMargin><TopMargin>50</TopMargin><BottomMargin>50</BottomMargin><AutoZoom>Yes</AutoZoom>"
    "<ZoomWidth>10000</ZoomWidth><ZoomHeight>10000</ZoomHeight><VerticalBands>0</VerticalBands>"
    "<VerticalBandDmm>0</VerticalBandDmm><PageFrame>0</PageFrame></Page><Parameters><versione>1</versione>"
    "</Parameters></Module>";

// The program's settings, where the company line of the remark lives.
constexpr const char* kSettingsKey = "Software\\Quil\\Mibo";

} // namespace

// With no row for the name, the default module is inserted and the lookup runs a second time,
// since the insert itself yields no id here. FIdModulo stays 0 with a null archive, and that value
// makes SaveConfiguration and DeleteModule do nothing.
clsStampa::clsStampa(TOrtanisArchive* archive, const clsString& moduleName)
    : FModuleName(moduleName), FArchive(archive)
{
    if (!FArchive) return;
    FIdModulo = FindModuleRow();
    if (FIdModulo != 0) return;
    FArchive->SqlExecute("insert into ZSYSMODULI(Nome,Configurazione) values(" + FModuleName.Quote('\'') + "," +
                         DefaultModuleText(FModuleName).Quote('\'') + ")");
    FIdModulo = FindModuleRow();
}

// A grid still bound at this point is read by SaveConfiguration, so it must outlive the report or
// be unbound first with a null Attach. Called from a destructor, SaveConfiguration is this class's
// version, not a derived override.
clsStampa::~clsStampa()
{
    FTextLists.Clear(true);
    SaveConfiguration();
}

int clsStampa::FindModuleRow(const clsString& name) const
{
    return FArchive->QueryInt("select idModulo from ZSYSMODULI where Nome=" + name.Quote('\''), 0, false);
}

clsString clsStampa::DefaultModuleText(const clsString& moduleName)
{
    return "<Module Name=" + moduleName.Quote('"') + kDefaultModuleBody;
}

clsString clsStampa::GetName() const
{
    if (!FModuleName.IsEmpty()) return FModuleName;
    return "Modulo" + printtext::DecimalText(FIdModulo);
}

// The row is updated only when the grid's export succeeds, so a failed export leaves the stored
// module as it was.
void clsStampa::SaveConfiguration()
{
    if (!FGrid || !FArchive || FIdModulo == 0) return;
    clsXML root(quilbase::xkDocument, nullptr, {});
    if (!FGrid->ExportConfiguration(&root, FModuleName)) return;
    FArchive->SqlExecute("update ZSYSMODULI set Configurazione=" + root.ToString({}, true).Quote('\'') +
                         " where idModulo=" + printtext::DecimalText(FIdModulo));
}

// FIdModulo keeps its value, so a later SaveConfiguration is an update that matches no row and
// does not bring the module back.
void clsStampa::DeleteModule()
{
    if (!FArchive || FIdModulo == 0) return;
    FArchive->SqlExecute("delete from ZSYSMODULI where idModulo=" + printtext::DecimalText(FIdModulo));
    DefineStyles();
}

// ---- attaching ----

void clsStampa::Attach(TQuilWord*, bool, const clsString&, int) {}

void clsStampa::Attach(TQuilGrid* grid, bool loadAllStyles, const clsString& footer, int moduleId)
{
    FGrid = grid;
    if (!FGrid) return;
    // This must come before LoadModule, which reads the row by FIdModulo and not by name.
    if (moduleId != 0) FIdModulo = moduleId;
    FGrid->DestroyRows();
    FGrid->SelectFirstCell();
    clsString title;
    // Loading comes before the header because LoadModule fills in the title and, through
    // DefineStyles, the style index that SetHeader uses. With loadAllStyles or without an archive
    // the title stays empty and the header begins with the page number part.
    if (FArchive) {
        if (loadAllStyles) LoadAllStyles();
        else LoadModule(title);
    }
    SetHeader(title);
    SetFooter(footer);
}

void clsStampa::LoadAllStyles()
{
    // The stored indices belong to the printer they were created in, so those of an earlier grid
    // are dropped first.
    FStylesById.Clear(true);
    clsOrtanisCursor row(FArchive, "select * from ZSYST_STYLES");
    for (; !row.Eof(); row.Next()) {
        const int fontStyles = FlagsToFontStyles(FArchive->SqlGetSheetFontStyles(row.handle));
        const int index = FGrid->CreateStyle(row.Text("Name"), ToAnsiString(row.Text("Font")), row.Int("Size"),
                                             row.Int("Margins"), fontStyles, row.Int("Color"), 1, clBlack,
                                             row.Int("BackColor"), bsSolid, 0);
        const clsString id = row.Text("idStyle");
        FStylesById.AddPair(&id, new int(index));
    }
}

// The title is left untouched when the query fails. FModuleName may change here: the document's
// own Name comes first, then the row's "Nome", then a name made from the id, such as "Modulo12"
// for id 12.
void clsStampa::LoadModule(clsString& title)
{
    clsOrtanisCursor row(FArchive, "select * from ZSYSMODULI where idModulo=" + printtext::DecimalText(FIdModulo));
    if (row.handle < 0) return;
    title = row.Text("Titolo");
    clsString configuration = row.Text("Configurazione");
    // The styles are defined before saving so that the exported document already contains them.
    if (configuration.IsEmpty()) {
        // The row then receives the printer's full module.
        DefineStyles();
        SaveConfiguration();
        return;
    }
    // Modules written by older versions are brace-structured text.
    if (configuration[0] == '{') configuration.BraceTextToXml(0);
    clsXML tree(configuration, nullptr, nullptr);
    if (clsXML* module = tree.Child("Module")) FModuleName = module->Attribute("Name");
    if (FModuleName.IsEmpty()) FModuleName = row.Text("Nome");
    if (FModuleName.IsEmpty()) FModuleName = "Modulo" + printtext::DecimalText(FIdModulo);
    FGrid->LoadConfiguration(&tree, FModuleName);
    // Runs after the document is loaded: styles it brought keep their look, and only the missing
    // standard ones are created.
    DefineStyles();
}

// ---- the standard look ----

void clsStampa::DefineStyles()
{
    if (!FGrid) return;
    STILE_TITOLI = NeedStandardStyle(*FGrid, "STILE_TITOLI", 10, 0x10954);
    STILE_NOTE = NeedStandardStyle(*FGrid, "STILE_NOTE", 10, 0x154);
    STILE_FOOTER = NeedStandardStyle(*FGrid, "STILE_FOOTER", 8, 0x4004);
    STILE_HEADER = NeedStandardStyle(*FGrid, "STILE_HEADER", 10, 0x41F4);
    STILE_IMPORTI = NeedStandardStyle(*FGrid, "STILE_IMPORTI", 10, 0x1154);
    STILE_SPAZI = NeedStandardStyle(*FGrid, "STILE_SPAZI", 10, 0x1);
    FGrid->NeedVar("versione", "1");
}

int clsStampa::NeedStandardStyle(TQuilPrinter& printer, const char* name, int size, int frame)
{
    return printer.NeedStyle(name, QStringLiteral("Verdana"), size, frame, 0, clBlack, 1, clBlack, clWhite, bsSolid, 0);
}

clsString clsStampa::DatePart() const
{
    if (!FPrintDate) return {};
    return " - " + ToClsString(FormatDate(Now())) + " ";
}

void clsStampa::SetHeader(const clsString& title)
{
    if (!FGrid) return;
    // Set before DatePart is called below, which reads it. SetRemark relies on the same flag, so a
    // remark set before any header carries no date.
    FPrintDate = FArchive && printtext::LeadingInt(FArchive->GetOption("PRINT_DATE"), 0) != 0;
    FGrid->SetHeader(title + " (pag.#N#)" + DatePart(), STILE_HEADER, {});
}

void clsStampa::SetFooter(const clsString& text)
{
    if (!FGrid) return;
    FGrid->SetFooter(text, STILE_FOOTER);
    // Goes through the virtual SetMemo, so a derived report's memo is set again with each footer.
    SetMemo({});
}

void clsStampa::SetMemo(const clsString&)
{
    if (!FGrid) return;
    FGrid->SetMemo({}, STILE_NOTE);
}

void clsStampa::SetRemark(const clsString& text)
{
    if (!FGrid) return;
    const clsString company = ReadRegistryString(kSettingsKey, "CompanyLine", {});
    FGrid->Remark = ToAnsiString(text + company + DatePart());
}

bool clsStampa::FillGrid(int)
{
    if (!FGrid) return false;
    FGrid->DestroyRows();
    FGrid->SetTitleRows(1);
    FGrid->SelectFirstCell();
    // 2000 tenths of a millimetre fill the default page: 2100 wide less two margins of 50.
    FGrid->SetColumnWidthDmm(0, 2000);
    FGrid->AddCell("stampa non definita", STILE_NOTE);
    return true;
}

clsString clsStampa::ProductFooter() { return "Mibo " + ProgramVersion(true); }

// Binds a temporary grid in place of any bound one, and leaves the report unbound afterwards. An
// empty text comes back when the grid cannot be allocated; errors while filling or exporting are
// passed on.
clsString clsStampa::Export(int recordId, bool withStyles, const clsString&)
{
    std::unique_ptr<TQuilGrid> grid;
    try {
        grid = std::make_unique<TQuilGrid>(nullptr);
    } catch (const std::bad_alloc&) {
        return {};
    }
    grid->IniSection = ToAnsiString(GetName());
    Attach(grid.get(), false, ProductFooter(), 0);
    clsString result;
    try {
        FillGrid(recordId);
        // GetName is asked again because Attach may have taken another name from the stored
        // module.
        result = grid->Export(withStyles, GetName());
    } catch (...) {
        // Unbinding comes before the temporary grid is destroyed, otherwise the destructor's
        // SaveConfiguration would read a dead grid.
        Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
        throw;
    }
    Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
    return result;
}

clsCell* clsStampa::AddFooterCells(TQuilWord* word, const clsString& left, const clsString& right)
{
    if (!word) return nullptr;
    // The styles are made in the word component itself, since the STILE_ indices refer to the
    // grid's own style list.
    const int bar = NeedStandardStyle(*word, "piede0", 6, 4);
    const int leftStyle = NeedStandardStyle(*word, "piede1", 6, 4);
    const int rightStyle = NeedStandardStyle(*word, "piede2", 8, 4);
    // The bar is created first because both text cells link to it and take their place from it;
    // the links do not own it.
    clsCell* barCell = word->AddCell({}, bar, {0, 0, 10, 10}, 0, 0x42A4, 0, {}, 1, 0, 0, 0, 0);
    word->AddCell(left, leftStyle, {0, 0, 1400, 10}, 0, 0x20, 0, {}, 1, 0, 0, 0, 0)->AddLink(barCell, 0xD00, 0);
    word->AddCell(right, rightStyle, {0, 0, 400, 10}, 0, 0x8020, 0, {}, 1, 0, 0, 0, 0)->AddLink(barCell, 0xC20, 0);
    return barCell;
}
