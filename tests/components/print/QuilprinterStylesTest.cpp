/*
 * Checks the two named collections a printer keeps, styles and parameters, both looked up without
 * regard to case. The Create and Set calls overwrite an entry of the same name, while the Need
 * calls leave an existing one alone and add it only if missing. Styles are addressed by index,
 * parameters are stored as text and converted on reading, with a default for absent names.
 */
#include "Quilprinter.h"

#include <gtest/gtest.h>

using quilbase::clsString;

namespace {

TEST(QuilPrinterStyles, CreatedStyleTakesItsFontFromTheFrameAndReplacesInPlace)
{
    TQuilPrinter printer(nullptr);
    printer.CreateStyle("Primo", 340, 0);
    // A second style gives index 1, so the replacement below cannot pass by merely returning 0.
    // The frame 0x10000 | 340 is 0x10154.
    const int index = printer.CreateStyle("Titolo", 0x10000 | 340, 0);
    TQuilStyle* style = printer.GetStyleP(index);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->Frame, 0x10154);
    EXPECT_EQ(style->Font()->Name, QStringLiteral("Verdana"));
    EXPECT_EQ(style->Font()->Size, 10);
    EXPECT_EQ(style->Font()->Style, fsBold);
    EXPECT_EQ(style->Pen()->Mode, pmCopy);
    EXPECT_EQ(style->Brush()->Color, clWhite);

    EXPECT_EQ(printer.CreateStyle("titolo", 0x2, 0), index); // same name ignoring case: same index
    EXPECT_EQ(printer.GetStylesCount(), 2);
    EXPECT_EQ(printer.GetStyleP(index)->Font()->Style, fsStrikeOut);
    EXPECT_EQ(printer.GetStyle("TITOLO"), index);
    EXPECT_EQ(printer.GetStyle("nessuno"), -1);
    EXPECT_EQ(printer.GetStyleP(7), nullptr);

    // Unnamed styles are always appended.
    EXPECT_EQ(printer.CreateStyle(clsString(), 0, 0), 2);
    EXPECT_EQ(printer.CreateStyle(clsString(), 0, 0), 3);
}

TEST(QuilPrinterStyles, NeedStyleKeepsAnExistingStyle)
{
    TQuilPrinter printer(nullptr);
    const int index = printer.CreateStyle("Corpo", 0x800, 0);
    EXPECT_EQ(printer.NeedStyle("CORPO", 0x1000), index);
    EXPECT_EQ(printer.GetStyleP(index)->Frame, 0x800);
    // The list ends at the null pointer. Styles made from names alone get the frame 1364.
    const char* names[] = {"Uno", "Due", nullptr};
    printer.NeedStyles(names);
    EXPECT_EQ(printer.GetStyleP("Due")->Frame, 1364);
}

TEST(QuilPrinterStyles, RemovingAStyleShiftsThoseAfterIt)
{
    TQuilPrinter printer(nullptr);
    for (const char* name : {"a", "b", "c", "d", "e"}) printer.CreateStyle(name, 0, 0);
    // "c" had index 2, so "d" moves from 3 to 2 and "e" from 4 to 3; an index kept from before a
    // removal has to be looked up again.
    printer.RemoveStyle("C");
    EXPECT_EQ(printer.GetStylesCount(), 4);
    EXPECT_EQ(printer.GetStyle("d"), 2);
    EXPECT_EQ(printer.GetStyle("e"), 3);
    printer.ClearStyles();
    EXPECT_EQ(printer.GetStylesCount(), 0);
}

TEST(QuilPrinterStyles, SimilarStyleCopiesTheModelButKeepsItsName)
{
    TQuilPrinter printer(nullptr);
    printer.CreateStyle("Modello", 0x1800, 7);
    const int index = printer.NeedStyleSimilarTo("Copia", "modello");
    EXPECT_STREQ(printer.GetStyleP(index)->Name.c_str(), "Copia");
    EXPECT_EQ(printer.GetStyleP(index)->Frame, 0x1800);
    EXPECT_EQ(printer.GetStyleP(index)->ExtraFrame, 7);
    EXPECT_EQ(printer.GetStyle("Copia"), index);
    // A missing model does not prevent creation: the new style still takes the next index.
    EXPECT_EQ(printer.NeedStyleSimilarTo("Senza", "assente"), index + 1);
    EXPECT_EQ(printer.SetDefault(printer.GetStyleP(0)), nullptr); // no default styles in this program
}

TEST(QuilPrinterStyles, StyleFromXmlNeedsAName)
{
    TQuilPrinter printer(nullptr);
    quilbase::clsXML doc("<Style Name=\"X\"><Frame>5</Frame></Style><Style><Frame>6</Frame></Style>", nullptr,
                         nullptr);
    EXPECT_EQ(printer.CreateStyle(nullptr), -1);
    EXPECT_EQ(printer.CreateStyle(doc.Children().Item(0)), 0);
    EXPECT_EQ(printer.CreateStyle(doc.Children().Item(1)), -1);
    EXPECT_EQ(printer.GetStylesCount(), 1);
}

TEST(QuilPrinterParameters, NeedVarKeepsAnExistingValue)
{
    TQuilPrinter printer(nullptr);
    printer.SetVarStr("versione", "???");
    EXPECT_FALSE(printer.NeedVar("versione", "1"));
    EXPECT_STREQ(printer.GetVarStr("versione").c_str(), "1");
    printer.SetVarStr("VERSIONE", "2");
    EXPECT_TRUE(printer.NeedVar("versione", "1"));
    EXPECT_STREQ(printer.GetVarStr("versione").c_str(), "2");
    EXPECT_EQ(printer.Parameters().Count(), 1);

    EXPECT_EQ(printer.NeedVarInt("copie", 3), 3);
    EXPECT_TRUE(printer.NeedVarBool("bordo", true));
    EXPECT_STREQ(printer.GetVarStr("bordo").c_str(), "S\xEC");
    // Here false is the value itself, not a sign that the parameter was missing; NeedVar's result
    // has that other meaning.
    EXPECT_FALSE(printer.NeedVarBool("nero", false));
    EXPECT_STREQ(printer.GetVarStr("nero").c_str(), "No");
}

TEST(QuilPrinterParameters, TypedReadings)
{
    TQuilPrinter printer(nullptr);
    struct BoolCase {
        const char* text;
        bool value;
    };
    // Only "No" in any tested case and "0" read as false; other text, even empty, reads as true.
    // Passing the opposite value as default makes a reading that falls back to it fail.
    for (const BoolCase& c : {BoolCase{"No", false}, BoolCase{"0", false}, BoolCase{"no", false},
                              BoolCase{"S\xEC", true}, BoolCase{"1", true}, BoolCase{"forse", true},
                              BoolCase{"", true}}) {
        printer.SetVarStr("b", c.text);
        EXPECT_EQ(printer.GetVarBool("b", !c.value), c.value) << c.text;
    }
    EXPECT_TRUE(printer.GetVarBool("assente", true));

    printer.SetVarStr("i", "12abc");
    EXPECT_EQ(printer.GetVarInt("i", 9), 12);
    printer.SetVarStr("i", "abc");
    // Text without leading digits gives 0; the default of 9 is used only when the name is absent.
    EXPECT_EQ(printer.GetVarInt("i", 9), 0);
    EXPECT_EQ(printer.GetVarInt("assente", 9), 9);

    printer.SetVarStr("d", "1,5");
    EXPECT_DOUBLE_EQ(printer.GetVarDouble("d", 0), 1.5);
    // Currency is a whole number of ten-thousandths: 1.5 becomes 15000.
    EXPECT_EQ(printer.GetVarCurr("d", 0), 15000);

    // Reading turns the byte A7 into a line break and the bar into a tab. The hex escape ends at
    // "y" only because that is no hex digit; a letter from a to f would be taken into it.
    printer.SetVarStr("t", "x\xA7y|z");
    EXPECT_STREQ(printer.GetVarStr("t").c_str(), "x\ny\tz");
    printer.SetVarStr("t", "a\nb");
    const clsString key("t");
    EXPECT_STREQ(printer.Parameters().ValueAt(printer.Parameters().Find(&key)).c_str(), "a\nb");
}

TEST(QuilPrinterParameters, RectangleFromAnOrigin)
{
    TQuilPrinter printer(nullptr);
    EXPECT_EQ(printer.GetVarRect("r", {100, 200, 0, 0}).Right, 0);
    printer.SetVarStr("r", "10,20,30,40");
    const TRect r = printer.GetVarRect("r", {100, 200, 0, 0});
    // The text holds an offset and a size: left is 100 + 10 = 110 and right 110 + 30 = 140; top is
    // 220 and bottom 220 + 40 = 260.
    EXPECT_EQ(r.Left, 110);
    EXPECT_EQ(r.Top, 220);
    EXPECT_EQ(r.Right, 140);
    EXPECT_EQ(r.Bottom, 260);
    // The unreadable "x" and the missing size count as 0, so right equals left.
    printer.SetVarStr("r", "10,x");
    const TRect partial = printer.GetVarRect("r", {0, 0, 0, 0});
    EXPECT_EQ(partial.Left, 10);
    EXPECT_EQ(partial.Right, 10);
    EXPECT_EQ(partial.Bottom, 0);
}

TEST(QuilPrinterParameters, RenameAndRemove)
{
    TQuilPrinter printer(nullptr);
    printer.SetVarStr("uno", "1");
    printer.SetVarStr("Due", "2");
    printer.SetVarStr("tre", "3");
    EXPECT_FALSE(printer.RenameVar("uno", "DUE")); // differs only in case from an existing name
    EXPECT_FALSE(printer.RenameVar("assente", "nuovo"));
    EXPECT_TRUE(printer.RenameVar("uno", "primo"));
    // Renaming keeps the entry's position and its value.
    EXPECT_STREQ(printer.Parameters().KeyAt(0).c_str(), "primo");
    EXPECT_STREQ(printer.GetVarStr("primo").c_str(), "1");
    EXPECT_TRUE(printer.RemoveVar("due"));
    // Removing a name that is already gone still answers true.
    EXPECT_TRUE(printer.RemoveVar("due"));
    EXPECT_STREQ(printer.Parameters().KeyAt(1).c_str(), "tre");
    EXPECT_FALSE(printer.VarExists("Due"));
    printer.ClearParameters();
    EXPECT_EQ(printer.Parameters().Count(), 0);
}

} // namespace
