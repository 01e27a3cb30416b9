/*
 * Follows a report's module, the text that holds its page, styles and parameters, from row to grid
 * and back. The constructor finds or inserts the row in ZSYSMODULI, Attach loads its text into a
 * grid, and SaveConfiguration or the report's destruction writes the grid's state back. The
 * fixture gives a fresh archive and one grid, and its helpers read and overwrite the row with
 * plain SQL, so the checks see what was really stored. Other tests look at what ends up in the
 * grid: header, note row, export text, repeated title rows and footer cells.
 */
#include "clsStampa.h"

#include "OrtanisArchive.h"
#include "PdfTools.h"
#include "Quilgrid.h"
#include "Quilword.h"
#include "RecordingCanvas.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "WPPDFPrinter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

using quilbase::clsString;

namespace {

// Copies by length and not up to the first zero byte, so a comparison covers the whole text.
std::string S(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }

// A fresh archive; its system tables include ZSYSMODULI and ZSYST_STYLES.
class ReportModule : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on an archive that was not created.
    void SetUp() override { ASSERT_TRUE(archive.New(dir.File("moduli.dat"), "")); }

    // With no name the where clause is left out and the whole table is counted. A name goes
    // through Quote, so one holding an apostrophe still makes a valid query.
    int Rows(const std::string& name = {})
    {
        const std::string where = name.empty() ? "" : " where Nome=" + S(clsString(name.c_str()).Quote('\''));
        const int cursor = archive.SqlQuery(("select * from ZSYSMODULI" + where).c_str(), "");
        const int rows = archive.SqlGetRowCount(cursor);
        archive.SqlClose(cursor);
        return rows;
    }
    std::string Field(int id, const char* field)
    {
        // Starting from a clsString makes each + append to it, the integer id included: for id 3
        // the query ends in "idModulo=3".
        return S(archive.QueryStr(clsString("select ") + field + " from ZSYSMODULI where idModulo=" + id, "", false));
    }
    void SetConfiguration(int id, const std::string& text)
    {
        // Writes behind the report's back, so a test can choose the text that the next Attach
        // finds.
        archive.SqlExecute("update ZSYSMODULI set Configurazione=" + clsString(text.c_str()).Quote('\'') +
                           " where idModulo=" + id);
    }

    // Members are destroyed in reverse order: grid, archive, then the directory, so the archive is
    // gone before its folder. Reports are locals of the tests and go before all three, which
    // matters because a bound report saves from its grid into the archive as it is destroyed.
    TempDir dir;
    TOrtanisArchive archive{nullptr};
    TQuilGrid grid{nullptr};
};

// A second report of the same name must find the first one's row instead of inserting another, so
// three constructions leave two rows.
TEST_F(ReportModule, FirstConstructionInsertsOneRowWithTheDefaultModuleOfItsName)
{
    int tabelle = 0;
    {
        // The inner block ends the three reports before the rows are counted and read, so anything
        // their destruction wrote would show in the checks below.
        clsStampa report(&archive, "Tabelle");
        tabelle = report.GetModuleId();
        EXPECT_GT(tabelle, 0);
        clsStampa again(&archive, "Tabelle");
        EXPECT_EQ(again.GetModuleId(), tabelle);
        clsStampa other(&archive, "Coefficienti");
        EXPECT_NE(other.GetModuleId(), tabelle);
        EXPECT_EQ(Field(other.GetModuleId(), "Configurazione"), S(clsStampa::DefaultModuleText("Coefficienti")));
    }
    EXPECT_EQ(Rows("Tabelle"), 1);
    EXPECT_EQ(Rows(), 2);
    const std::string text = Field(tabelle, "Configurazione"); // never attached: never rewritten
    // A search backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with this prefix.
    EXPECT_EQ(text.rfind("<Module Name=\"Tabelle\"><Page><Orientation>0</Orientation><Width>2100</Width>", 0), 0u);
    EXPECT_NE(text.find("<AutoZoom>Yes</AutoZoom><ZoomWidth>10000</ZoomWidth>"), std::string::npos);
    EXPECT_NE(text.find("</Page><Parameters><versione>1</versione></Parameters></Module>"), std::string::npos);
}

// The name needs two different escapes. The apostrophe matters to the SQL and comes back unchanged
// in Nome, while the double quotes are doubled inside the Name attribute, where a single one would
// end the value.
TEST_F(ReportModule, QuotesInTheNameRoundTrip)
{
    int id = 0;
    {
        clsStampa report(&archive, "L'\"altro\"");
        id = report.GetModuleId();
        ASSERT_GT(id, 0);
        EXPECT_EQ(Field(id, "Nome"), "L'\"altro\"");
        EXPECT_EQ(Field(id, "Configurazione").rfind("<Module Name=\"L'\"\"altro\"\"\">", 0), 0u);
    }
    clsStampa again(&archive, "L'\"altro\"");
    EXPECT_EQ(again.GetModuleId(), id);
    EXPECT_EQ(Rows(), 1);
}

TEST_F(ReportModule, NamesAndTheReportWithoutArchive)
{
    // An empty name is replaced by one made from the row's id, so the row has to exist first: id 1
    // gives "Modulo1".
    clsStampa unnamed(&archive, "");
    EXPECT_EQ(S(unnamed.GetName()), "Modulo" + std::to_string(unnamed.GetModuleId()));
    // Without an archive the id stays 0, yet the report can still be bound to a grid. The final
    // count of one row is the unnamed report's own.
    clsStampa loose(nullptr, "Tabelle");
    EXPECT_EQ(loose.GetModuleId(), 0);
    loose.Attach(&grid, false, "piede", 0);
    EXPECT_EQ(loose.GetGrid(), &grid);
    loose.DeleteModule(); // nothing to delete, nothing thrown
    EXPECT_EQ(Rows(), 1);
}

// Deleting removes the row but leaves the report bound to its grid. The save on destruction must
// not bring the row back, and the next construction inserts a row under a new id with the default
// text.
TEST_F(ReportModule, DeletedModuleIsMadeAgainWithANewRow)
{
    int first = 0;
    {
        clsStampa report(&archive, "Tabelle");
        first = report.GetModuleId();
        report.Attach(&grid, false, {}, 0);
        report.DeleteModule();
        EXPECT_EQ(Rows(), 0);
        EXPECT_GE(grid.GetStyle("STILE_TITOLI"), 0); // the styles are defined again
    } // saving on destruction finds no row
    EXPECT_EQ(Rows(), 0);
    clsStampa again(&archive, "Tabelle");
    EXPECT_NE(again.GetModuleId(), first);
    EXPECT_EQ(Field(again.GetModuleId(), "Configurazione"), S(clsStampa::DefaultModuleText("Tabelle")));
}

TEST_F(ReportModule, AttachLoadsTheStoredModuleAndAddsOnlyTheMissingStandardStyles)
{
    clsStampa report(&archive, "Tabelle");
    // The stored text has one standard style with values of its own, Arial 14, and lacks the
    // others. After attaching, that style must keep its values while STILE_TITOLI and STILE_FOOTER
    // are filled in.
    SetConfiguration(report.GetModuleId(),
                     "<Module Name=\"Tabelle\"><Page><Width>2000</Width><LeftMargin>120</LeftMargin></Page><Styles>"
                     "<Style Name=\"STILE_NOTE\"><Frame>1</Frame><Font><Name>Arial</Name><Size>14</Size></Font></Style>"
                     "</Styles><Parameters><mio>x</mio></Parameters></Module>");
    report.Attach(&grid, false, "piede", 0);
    EXPECT_EQ(grid.PageWidthDmm, 2000);
    EXPECT_EQ(grid.PageLeftMargin, 120);
    const TQuilStyle* note = grid.GetStyleP("STILE_NOTE");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Font()->Name, QStringLiteral("Arial"));
    EXPECT_EQ(note->Font()->Size, 14);
    const TQuilStyle* titles = grid.GetStyleP("STILE_TITOLI");
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(titles->Frame, 0x10954);
    EXPECT_EQ(titles->Font()->Name, QStringLiteral("Verdana"));
    EXPECT_EQ(grid.GetStyleP("STILE_FOOTER")->Font()->Size, 8);
    EXPECT_EQ(S(grid.GetVarStr("mio")), "x");
    // The stored parameters hold just "mio", so this value was added while attaching, next to the
    // stored one and without replacing it.
    EXPECT_EQ(S(grid.GetVarStr("versione")), "1");
    EXPECT_EQ(S(grid.FooterCell()->Text), "piede");
    // Defining the styles again must find them by name and add nothing. The count is taken after
    // Attach, which has already added the missing ones.
    const int styles = grid.GetStylesCount();
    report.DefineStyles();
    EXPECT_EQ(grid.GetStylesCount(), styles); // each standard style once

    // Saving writes the grid's present state, not the text that was loaded: STILE_SPAZI was absent
    // from the stored module and now appears in it.
    report.SaveConfiguration();
    const std::string stored = Field(report.GetModuleId(), "Configurazione");
    EXPECT_NE(stored.find("<Width>2000</Width>"), std::string::npos);
    EXPECT_NE(stored.find("Arial"), std::string::npos);
    EXPECT_NE(stored.find("STILE_SPAZI"), std::string::npos);
    EXPECT_EQ(stored.find('\n'), std::string::npos); // compact
}

TEST_F(ReportModule, EmptyConfigurationTakesThePrintersOwnAndTheNextAttachLoadsIt)
{
    TQuilGrid other{nullptr}; // outlives the report, which saves into it when it goes
    clsStampa report(&archive, "Unita");
    // Construction has already stored a default module, so it is blanked to reach the empty case.
    // The sizes set next can then reach the archive from the grid alone.
    SetConfiguration(report.GetModuleId(), "");
    grid.PageWidthDmm = 1480;
    grid.PageHeightDmm = 2100;
    report.Attach(&grid, false, {}, 0);
    const std::string stored = Field(report.GetModuleId(), "Configurazione");
    EXPECT_NE(stored.find("<Width>1480</Width>"), std::string::npos);
    EXPECT_NE(stored.find("STILE_HEADER"), std::string::npos);

    // The second grid never had its size set by hand. Its width of 1480 therefore comes through
    // the archive, from the text stored by the first Attach.
    report.Attach(&other, false, {}, 0);
    EXPECT_EQ(other.PageWidthDmm, 1480);
    EXPECT_GE(other.GetStyle("STILE_HEADER"), 0);
}

TEST_F(ReportModule, BraceFormModuleIsConvertedAndRenamesTheReport)
{
    clsStampa report(&archive, "Tabelle");
    // The adjacent literals join into one string, in which tabs separate the tokens and braces
    // nest the sections. The word after the first brace is the module's name, and it replaces the
    // report's own "Tabelle".
    const std::string old = "{Vecchio\t{Page\tWidth=1900\tHeight=2700\t}\t{Styles\t{STILE_NOTE\tFrame=1\t"
                            "{Font\tName=Arial\tSize=12\t}\t}\t}\t}";
    SetConfiguration(report.GetModuleId(), old);
    report.Attach(&grid, false, {}, 0);
    EXPECT_EQ(grid.PageWidthDmm, 1900);
    EXPECT_EQ(grid.PageHeightDmm, 2700);
    EXPECT_EQ(grid.GetStyleP("STILE_NOTE")->Font()->Name, QStringLiteral("Arial"));
    EXPECT_EQ(S(report.GetName()), "Vecchio");
    EXPECT_EQ(Field(report.GetModuleId(), "Configurazione"), old); // until saved
    // Loading converts the module in memory only. This save is what replaces the brace form in the
    // row with the tagged form, under the new name.
    report.SaveConfiguration();
    EXPECT_EQ(Field(report.GetModuleId(), "Configurazione").rfind("<Module Name=\"Vecchio\"><Page>", 0), 0u);
}

TEST_F(ReportModule, AttachingWithAllStylesTakesTheArchiveStyleTable)
{
    // The row is inserted before attaching because Attach reads the table at that moment. The
    // Margins value is expected back as the style's Frame, 340, and Color as the font's colour,
    // 255.
    archive.SqlExecute("insert into ZSYST_STYLES(Name,Font,Size,Color,BackColor,Bold,Margins) "
                       "values('Grassetto','Arial',12,255,65535,1,340)");
    clsStampa report(&archive, "Tabelle");
    report.Attach(&grid, true, {}, 0);
    const TQuilStyle* bold = grid.GetStyleP("Grassetto");
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->Font()->Size, 12);
    EXPECT_EQ(bold->Font()->Color, 255);
    // Style is a set of bits, so the test masks out bold instead of comparing the whole value.
    EXPECT_TRUE(bold->Font()->Style & fsBold);
    EXPECT_EQ(bold->Frame, 340);
    EXPECT_LT(grid.GetStyle("STILE_TITOLI"), 0); // this branch defines no standard style
}

TEST_F(ReportModule, HeaderCarriesThePageAndTheDateWhenAsked)
{
    clsStampa report(&archive, "Tabelle");
    report.Attach(&grid, false, {}, 0);
    report.SetHeader("Titolo");
    // Here PRINT_DATE has not been set at all, which must give the same header as the values that
    // switch it off in the loop below. #N# stays in the text as a mark for the page number.
    EXPECT_EQ(S(grid.HeaderRow()->GetText()), "Titolo (pag.#N#)");
    EXPECT_EQ(S(grid.HeaderRow()->GetStyleP()->Name), "STILE_HEADER");
    for (const char* value : {"0", "", "no"}) {
        archive.SetOption("PRINT_DATE", value, false);
        report.SetHeader("Titolo");
        EXPECT_EQ(S(grid.HeaderRow()->GetText()), "Titolo (pag.#N#)") << value;
    }
    // The date is looked up on each SetHeader call, so changing the option takes effect without
    // attaching again. The remark gets the same date suffix, trailing space included, but no page
    // mark.
    archive.SetOption("PRINT_DATE", "1", false);
    report.SetHeader("Titolo");
    const std::string today = S(ToClsString(FormatDate(Now())));
    EXPECT_EQ(S(grid.HeaderRow()->GetText()), "Titolo (pag.#N#) - " + today + " ");
    report.SetRemark("Nota");
    EXPECT_EQ(grid.Remark.toStdString(), "Nota - " + today + " ");
}

TEST_F(ReportModule, BaseFillGridLeavesOneNote)
{
    clsStampa report(&archive, "Tabelle");
    EXPECT_FALSE(report.FillGrid(1)); // no grid
    report.Attach(&grid, false, {}, 0);
    // Two rows of two columns go in first, so the single cell found afterwards proves that
    // FillGrid empties the grid before it writes its note.
    grid.AddRow("a,b", ',');
    grid.AddRow("c,d", ',');
    EXPECT_TRUE(report.FillGrid(1));
    ASSERT_EQ(grid.GetRows(), 1);
    EXPECT_EQ(grid.GetColumns(), 1);
    EXPECT_EQ(S(grid.Row(0)->GetCell(0)->Text), "stampa non definita");
    EXPECT_EQ(grid.GetColumnWidthDmm(0), 2000);
    EXPECT_EQ(grid.GetTitleRows(), 1);
}

TEST_F(ReportModule, ExportGivesTheRowsAndLeavesTheReportUnbound)
{
    clsStampa report(&archive, "Tabelle");
    // No grid is attached here, so Export has to supply one and let go of it afterwards. In the
    // plain form a cell ends in a tab and a row in a newline.
    const clsString plain = report.Export(3, false, {});
    EXPECT_EQ(S(plain), "stampa non definita\t\n");
    EXPECT_EQ(report.GetGrid(), nullptr);
    const std::string styled = S(report.Export(3, true, {}));
    // The styled form puts the module text before the first form feed. After it comes the row,
    // with its style name, another form feed and then the cells, so the split has to be made at
    // the first one.
    const size_t feed = styled.find('\f');
    ASSERT_NE(feed, std::string::npos);
    EXPECT_NE(styled.substr(0, feed).find("<Module Name=\"Tabelle\">"), std::string::npos);
    EXPECT_EQ(styled.substr(feed + 1), "STILE_NOTE\fstampa non definita\t\n");
    EXPECT_EQ(report.GetGrid(), nullptr);
    // A stored module is loaded, not rewritten, and an unbound report saves nothing.
    EXPECT_EQ(Field(report.GetModuleId(), "Configurazione"), S(clsStampa::DefaultModuleText("Tabelle")));
}

TEST_F(ReportModule, UnbindingKeepsTheGridAsItWas)
{
    clsStampa report(&archive, "Tabelle");
    report.Attach(&grid, false, "piede", 0);
    report.FillGrid(0);
    // Unbinding must neither clear the rows nor touch the header. The header is the one an empty
    // title gives, which is why it begins with a space.
    report.Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
    EXPECT_EQ(report.GetGrid(), nullptr);
    EXPECT_EQ(grid.GetRows(), 1);
    EXPECT_EQ(S(grid.HeaderRow()->GetText()), " (pag.#N#)");
    report.SetHeader("altro"); // unbound: nothing happens
    EXPECT_EQ(S(grid.HeaderRow()->GetText()), " (pag.#N#)");
}

// A report's grid begins at its first cell, selected by attaching or by the report itself; the
// rows then added by AddRow have cells without a style of their own. Whether the grid carries the
// report's header style or the report's module is attached, the first row added is the title row,
// drawn again at the top of page 2: its words are there in the PDF's text and in its pixels.
TEST_F(ReportModule, TitleRowsAddedAfterTheFirstCellIsSelectedAreRepeatedOnPageTwo)
{
    // Both ways of preparing the grid must lead to the same result, so the whole print is run
    // twice, with a separate PDF for each.
    for (const bool attached : {false, true}) {
        SCOPED_TRACE(attached ? "module attached" : "header style");
        // Declared before the report, so that it still exists when an attached report saves from
        // it on destruction.
        TQuilGrid pages{nullptr};
        pages.PageWidthDmm = 2100;
        pages.PageHeightDmm = 2970;
        clsStampa report(&archive, "Titoli");
        if (attached) {
            report.Attach(&pages, false, "Mibo", 0);
        } else {
            const int header = pages.NeedStyle("STILE_HEADER", QStringLiteral("Verdana"), 10, 0x41F4, 0, clBlack, 1,
                                               clBlack, clWhite, bsSolid, 0);
            pages.SetHeader("Intestazione (pag.#N#)", header, {});
            // Attaching selects the first cell by itself, so this branch has to do it by hand to
            // start from the same state.
            pages.SelectFirstCell();
        }
        pages.SetTitleRows(1);
        pages.SetColumnWidthDmm(0, 500);
        pages.SetColumnWidthDmm(1, 900);
        pages.AddRow("Intestatario\tRecapito", '\t');
        // With the title row this makes 121 rows, so the title was written into the selected first
        // row. Had that row stayed empty above it there would be 122, and the repeated title row
        // would be blank.
        for (int i = 1; i <= 120; ++i) pages.AddRow(clsString("riga ") + i + "\tvoce " + i, '\t');
        EXPECT_EQ(pages.GetRows(), 121);
        EXPECT_EQ(S(pages.Row(0)->GetText()), "Intestatario\tRecapito");

        // Paged as the preview pages it, on a sheet of its own.
        QImage sheet(794, 1123, QImage::Format_RGB32);
        QPainter painter(&sheet);
        TCanvas canvas(&painter);
        pages.SetCanvas(&canvas);
        pages.Compute(&canvas);
        TWPPDFPrinter pdf;
        const clsString file = dir.File(attached ? "modulo.pdf" : "stile.pdf");
        pdf.Filename = file;
        // Fatal on purpose, since the steps below read page 2 and mean nothing if the rows fit on
        // one page.
        ASSERT_GE(pages.PrintAll(&pdf, 0, false, false), 2);
        // At 72 dpi one pixel is one point, so the word positions can be used directly as pixel
        // coordinates. The page is asked for as 2 here, while its words carry page number 1.
        const QImage page = PdfPageImage(file, 2, 72);
        ASSERT_FALSE(page.isNull());
        int titles = 0;
        for (const PdfWord& word : ReadPdfWords(file)) {
            if (word.page != 1 || (word.text != QLatin1String("Intestatario") && word.text != QLatin1String("Recapito")))
                continue;
            ++titles;
            // Dark pixels where the word stands, in points at 72 dpi.
            int dark = 0;
            // The box is 30 by 8 pixels from the word's corner. More than 10 dark ones of the 240
            // show that the word is painted and not merely present in the text layer.
            for (int y = static_cast<int>(word.y); y < static_cast<int>(word.y) + 8; ++y)
                for (int x = static_cast<int>(word.x); x < static_cast<int>(word.x) + 30; ++x)
                    dark += qGray(page.pixel(x, y)) < 128;
            EXPECT_GT(dark, 10) << word.text.toStdString();
        }
        EXPECT_EQ(titles, 2);
    }
}

TEST_F(ReportModule, AddRowStartsAtTheEmptyFirstRowOnlyWhenItIsAllTheGridHolds)
{
    // Selecting the first cell creates an empty row, which the first AddRow fills. The empty text
    // added next makes a row that stays, since by then the grid holds more than that first row, so
    // "c" lands in row 2.
    grid.SelectFirstCell();
    grid.AddRow("a,b", ',');
    grid.AddRow("", ',');
    grid.AddRow("c", ',');
    ASSERT_EQ(grid.GetRows(), 3);
    EXPECT_EQ(S(grid.Row(0)->GetText()), "a\tb");
    EXPECT_EQ(S(grid.Row(2)->GetText()), "c");
    // A first row that holds a style is a row of its own.
    grid.DestroyRows();
    // The style alone makes the first row count as used, so "d" goes into a second row although
    // the first has no text.
    grid.SelectFirstCell()->SetStyle(grid.NeedStyle("STILE_NOTE", 0x154));
    grid.AddRow("d", ',');
    EXPECT_EQ(grid.GetRows(), 2);
}

TEST(ReportFooterCells, PageNumbersOfTheRightCell)
{
    RecordingCanvas canvas{254, 2100, 2970};
    TQuilWord word{nullptr};
    word.PageWidthDmm = 2100;
    word.PageHeightDmm = 2970;
    word.SetCanvas(&canvas);
    // One small cell on each page index from 0 to 4 gives the document its five pages, the number
    // that #MAXPAGE# must show.
    for (int page = 0; page < 5; ++page) word.AddCell("", -1, {0, 0, 10, 10}, page, 0x01, 0, {}, 1, 0, 0, 0, 0);
    clsStampa report(nullptr, "Documento");
    clsCell* bar = report.AddFooterCells(&word, "Sinistra", "pag. #PAGE# di #MAXPAGE#");
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(word.GetStyle("piede0"), 0);
    EXPECT_EQ(word.GetStyleP("piede2")->Font()->Size, 8);
    word.SetFirstPageNumber(1);
    word.Compute(&canvas);
    ASSERT_EQ(word.TotalPages(), 5);
    // Laying out may have drawn on the canvas too, so the log is emptied to keep just the calls of
    // the page drawn next.
    canvas.log.clear();
    // Pages are drawn by index from 0 while numbering starts at 1, so index 1 must read "pag. 2 di
    // 5".
    word.DrawCustomPage(&canvas, 1);
    bool found = false, left = false;
    for (const std::string& call : canvas.log) {
        found = found || call.find("[pag. 2 di 5]") != std::string::npos;
        left = left || call.find("[Sinistra]") != std::string::npos;
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(left);
    // The right cell is the last one added. It shares the bar's top and right edge and is 400
    // wide, so it lies over the bar's right end.
    const clsCell* right = word.Cells().Get(word.Cells().Count() - 1);
    EXPECT_EQ(right->LaidOut.Right, bar->LaidOut.Right);
    EXPECT_EQ(right->LaidOut.Top, bar->LaidOut.Top);
    EXPECT_EQ(right->LaidOut.Right - right->LaidOut.Left, 400);
}

} // namespace
