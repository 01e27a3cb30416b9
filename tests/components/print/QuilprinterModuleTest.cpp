/*
 * Feeds a TQuilPrinter small XML modules and checks what it reads, then lets it write modules and
 * checks the elements produced. LoadConfiguration finds a Module by name, clears styles and
 * parameters, and fills the page fields, giving a default where a value is absent or unusable.
 * ExportConfiguration is the way back, and one test runs both through text to compare the two
 * ends. Lengths are in tenths of a millimetre, so 2100 by 2970 is an A4 sheet. Zooms are stored as
 * percentages but held as factors.
 */
#include "Quilprinter.h"

#include <gtest/gtest.h>

using quilbase::clsString;
using quilbase::clsXML;

namespace {

// The module a report stores the first time its name is used.
clsString DefaultModule(const char* name)
{
    // Quote supplies the quotation marks around the attribute value, so the name is passed bare.
    // The zooms of 10000 are deliberate test data: they mean a factor of 100, which lies above the
    // accepted range.
    return clsString("<Module Name=") + clsString(name).Quote('"') +
           "><Page><Orientation>0</Orientation><Width>2100</Width><Height>2970</Height><LeftMargin>50</LeftMargin>"
           "<RightMargin>50</RightMargin><TopMargin>50</TopMargin><BottomMargin>50</BottomMargin><AutoZoom>Yes"
           "</AutoZoom><ZoomWidth>10000</ZoomWidth><ZoomHeight>10000</ZoomHeight><VerticalBands>0</VerticalBands>"
           "<VerticalBandDmm>0</VerticalBandDmm><PageFrame>0</PageFrame></Page><Parameters><versione>1"
           "</versione></Parameters></Module>";
}

// The fragment goes into Page unchanged, so it must be well-formed XML by itself. Tests load the
// result under the fixed name M.
clsString PageModule(const char* page)
{
    return clsString("<Module Name=\"M\"><Page>") + page + "</Page></Module>";
}

TEST(QuilPrinterModule, DefaultModuleLoadsAsA4)
{
    TQuilPrinter printer(nullptr);
    // This style exists so that the count of 0 after loading proves that old styles are dropped;
    // the module has no Styles element.
    printer.CreateStyle("vecchio", 0, 0);
    clsXML root(DefaultModule("Stampa Unit\xE0"), nullptr, nullptr);
    // The name is matched ignoring the case of its letters. The byte 0xE0 is the same on both
    // sides, so the test does not cover case folding of accented letters.
    ASSERT_TRUE(printer.LoadConfiguration(&root, "STAMPA unit\xE0"));
    EXPECT_EQ(printer.PageWidthDmm, 2100);
    EXPECT_EQ(printer.PageHeightDmm, 2970);
    EXPECT_EQ(printer.PageOrientation, 0);
    for (int margin : {printer.PageLeftMargin, printer.PageRightMargin, printer.PageTopMargin,
                       printer.PageBottomMargin})
        EXPECT_EQ(margin, 50);
    EXPECT_TRUE(printer.GetAutoZoom());
    // 10000 / 100 gives 100, which is above the limit of 2, so the factor falls back to 1.
    EXPECT_DOUBLE_EQ(printer.GetPageZoomWidth(), 1.0);
    EXPECT_DOUBLE_EQ(printer.GetPageZoomHeight(), 1.0);
    EXPECT_EQ(printer.GetPageFrame(), 0);
    EXPECT_EQ(printer.GetStylesCount(), 0);
    EXPECT_EQ(printer.Parameters().Count(), 1);
    EXPECT_STREQ(printer.GetVarStr("versione").c_str(), "1");
}

TEST(QuilPrinterModule, MissingPageValuesTakeTheirDefaults)
{
    TQuilPrinter printer(nullptr);
    // Set to something other than the default, so that the 0 expected below shows that a missing
    // element resets the field and does not leave it alone.
    printer.PageOrientation = 1;
    clsXML root(PageModule("<Width>2970</Width>"), nullptr, nullptr);
    ASSERT_TRUE(printer.LoadConfiguration(&root, "M"));
    // 2970 differs from the default width of 2100, which proves that the value was read from the
    // element.
    EXPECT_EQ(printer.PageWidthDmm, 2970);
    EXPECT_EQ(printer.PageHeightDmm, 2970);
    EXPECT_EQ(printer.PageTopMargin, 50);
    EXPECT_EQ(printer.PageOrientation, 0);
    EXPECT_FALSE(printer.GetAutoZoom());
}

TEST(QuilPrinterModule, ZoomAndSheetReadings)
{
    // A row gives the inside of Page, the zoom factor and the width expected from it. The column a
    // row does not set holds its default, 1.0 or 2100.
    struct Case {
        const char* page;
        double zoom;
        int width;
    };
    // The percentage is divided by 100: 55 gives 0.55, and 200 gives 2.0, which is still accepted.
    // Above that the factor returns to 1.0, while zero and negative values are raised to 0.01. A
    // number followed by letters keeps its leading digits, so 12abc is 12.
    const Case cases[] = {
        {"<ZoomWidth>55</ZoomWidth>", 0.55, 2100},
        {"<ZoomWidth>250</ZoomWidth>", 1.0, 2100}, // above 2
        {"<ZoomWidth>200</ZoomWidth>", 2.0, 2100},
        {"<ZoomWidth>1,000</ZoomWidth>", 1.0, 2100}, // a grouping comma is skipped: 10 is above 2
        {"<ZoomWidth>0</ZoomWidth>", 0.01, 2100},   // no zoom would make every length infinite
        {"<ZoomWidth>-40</ZoomWidth>", 0.01, 2100},
        {"<Width>0</Width>", 1.0, 2100}, // a sheet of no size is refused
        {"<Width>-5</Width>", 1.0, 2100},
        {"<Width>12abc</Width>", 1.0, 12},
    };
    for (const Case& c : cases) {
        TQuilPrinter printer(nullptr);
        clsXML root(PageModule(c.page), nullptr, nullptr);
        ASSERT_TRUE(printer.LoadConfiguration(&root, "M"));
        EXPECT_DOUBLE_EQ(printer.GetPageZoomWidth(), c.zoom) << c.page;
        EXPECT_EQ(printer.PageWidthDmm, c.width) << c.page;
    }
}

TEST(QuilPrinterModule, WritesZoomTimesAHundredAndTheSi)
{
    TQuilPrinter printer(nullptr);
    // A factor with a fraction of a percent: 0.255 times 100 must come out as 25.5, neither
    // rounded nor padded with zeros, while 0.5 gives a plain 50.
    printer.SetPageZoomWidth(0.255);
    printer.SetPageZoomHeight(0.5);
    printer.SetAutoZoom(true);
    clsXML root(0, nullptr, clsString());
    ASSERT_TRUE(printer.ExportConfiguration(&root, "M"));
    EXPECT_STREQ(root.GetText("Module/Page/ZoomWidth").c_str(), "25.5");
    EXPECT_STREQ(root.GetText("Module/Page/ZoomHeight").c_str(), "50");
    // The exported word ends in the single byte 0xEC. DefaultModule says Yes instead, and that is
    // also read as true, so the reader must go on accepting a spelling the writer does not use.
    EXPECT_STREQ(root.GetText("Module/Page/AutoZoom").c_str(), "S\xEC");
}

TEST(QuilPrinterModule, ExportAndLoadKeepPageStylesAndParameters)
{
    TQuilPrinter printer(nullptr);
    // The page values differ from the defaults, and the four margins from one another, so a field
    // that is lost or swapped on the way shows up below.
    printer.PageWidthDmm = 2970;
    printer.PageHeightDmm = 4200;
    printer.PageOrientation = 1;
    printer.PageLeftMargin = 11;
    printer.PageRightMargin = 12;
    printer.PageTopMargin = 13;
    printer.PageBottomMargin = 14;
    printer.PageVerticalBands = 2;
    printer.PageVerticalBandDmm = 300;
    printer.SetPageFrame(3);
    printer.CreateStyle("Titolo", 0x10154, 0);
    printer.CreateStyle("Corpo", 0x800, 4);
    printer.SetVarStr("versione", "2");
    // The byte 0xA7 must survive inside a value, with and without spaces around it. A hex escape
    // swallows any hex digits that follow, so the character after it has to be something else,
    // here an R or a space.
    printer.SetVarStr("intestazione", "Riga 1\xA7Riga 2 \xA7 fine");

    clsXML root(0, nullptr, clsString());
    ASSERT_TRUE(printer.ExportConfiguration(&root, "Unita"));
    // Writing to text and parsing again tests the serialised form as well, which handing the first
    // tree straight to the second printer would not.
    clsXML parsed(root.ToString(), nullptr, nullptr);

    TQuilPrinter back(nullptr);
    ASSERT_TRUE(back.LoadConfiguration(&parsed, "UNITA"));
    EXPECT_EQ(back.PageWidthDmm, 2970);
    EXPECT_EQ(back.PageHeightDmm, 4200);
    EXPECT_EQ(back.PageOrientation, 1);
    EXPECT_EQ(back.PageLeftMargin, 11);
    EXPECT_EQ(back.PageBottomMargin, 14);
    EXPECT_EQ(back.PageVerticalBands, 2);
    EXPECT_EQ(back.PageVerticalBandDmm, 300);
    EXPECT_EQ(back.GetPageFrame(), 3);
    EXPECT_FALSE(back.GetAutoZoom());
    ASSERT_EQ(back.GetStylesCount(), 2);
    // Styles are found ignoring case and keep their order: Corpo was created second, so its index
    // is 1.
    EXPECT_EQ(back.GetStyle("corpo"), 1);
    EXPECT_EQ(back.GetStyleP(0)->Font()->Style, fsBold);
    EXPECT_EQ(back.GetStyleP(1)->ExtraFrame, 4);
    // Parameters keep the order in which they were set, so index 1 is the second one.
    EXPECT_STREQ(back.Parameters().KeyAt(1).c_str(), "intestazione");
    EXPECT_STREQ(back.Parameters().ValueAt(1).c_str(), "Riga 1\xA7Riga 2 \xA7 fine");
}

TEST(QuilPrinterModule, ExportingTwiceGivesOneElementOfEachKind)
{
    TQuilPrinter printer(nullptr);
    printer.CreateStyle("S", 0, 0);
    printer.SetVarStr("p", "1");
    clsXML root(0, nullptr, clsString());
    ASSERT_TRUE(printer.ExportConfiguration(&root, "M"));
    // The changed value shows that the second export replaces the old parameter instead of adding
    // another p beside it.
    printer.SetVarStr("p", "2");
    printer.SetVarStr("a/b", "3"); // a name, not a path
    ASSERT_TRUE(printer.ExportConfiguration(&root, "M"));
    ASSERT_EQ(root.Children().Count(), 1);
    clsXML* module = root.Child("Module");
    ASSERT_EQ(module->Children().Count(), 3);
    // The same 13 elements that DefaultModule lists inside Page; adding a page setting to the
    // export changes this number.
    EXPECT_EQ(module->Child("Page")->Children().Count(), 13);
    EXPECT_EQ(module->Child("Styles")->Children().Count(), 1);
    EXPECT_EQ(module->Child("Parameters")->Children().Count(), 2);
    EXPECT_STREQ(module->GetText("Parameters/p").c_str(), "2");
    // Fetched by position, because GetText would take the slash as a step down to a child element.
    EXPECT_STREQ(module->Child("Parameters")->Children().Item(1)->Name().c_str(), "a/b");
}

TEST(QuilPrinterModule, UnknownNameClearsStylesAndParametersButKeepsThePage)
{
    TQuilPrinter printer(nullptr);
    // Neither the default width nor the one in the module, so finding it unchanged proves that the
    // page was not touched.
    printer.PageWidthDmm = 1000;
    printer.CreateStyle("S", 0, 0);
    printer.SetVarStr("p", "1");
    clsXML root(DefaultModule("Altro"), nullptr, nullptr);
    // False does not mean that nothing happened: styles and parameters are already gone when the
    // name turns out to be unknown.
    EXPECT_FALSE(printer.LoadConfiguration(&root, "Nessuno"));
    EXPECT_EQ(printer.GetStylesCount(), 0);
    EXPECT_EQ(printer.Parameters().Count(), 0);
    EXPECT_EQ(printer.PageWidthDmm, 1000);
}

} // namespace
