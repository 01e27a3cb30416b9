/*
 * Checks how a print style moves between its fields and a Style element in an XML tree, and how
 * the editor widget shows and changes a style. The XML tests export a style below a root node,
 * look at the texts written, then load them into a second style and compare the fields. Others
 * start from hand-written XML to pin down what reading makes of absent or odd texts. The editor
 * tests paint into an image through a canvas, or put their own function in ChooseFont and then
 * click. Each test builds its own objects, so they can run in any order.
 */
#include "Quilstyle.h"

#include <QImage>
#include <QTest>
#include <QPainter>

#include <gtest/gtest.h>

using quilbase::clsString;
using quilbase::clsXML;

namespace {

// The path can go down several levels: "Font/Style" gives the text of Style inside Font. The node
// is used unchecked, so it must not be null.
clsString Text(clsXML* node, const char* path) { return node->GetText(path); }

TEST(QuilStyle, WrittenAndReadBackKeepsEveryValue)
{
    TQuilStyle style("Titolo");
    style.PenWidthDmm = 3;
    style.DoubleBorderSizeDmm = 7;
    style.ShadowSizeDmm = 12;
    style.ShadowColor = clWindowText; // a system colour: negative, written as 16 digits
    // The top bit makes this a negative int, so the test also covers a Frame whose sign has to
    // survive being written as text.
    style.Frame = static_cast<int>(0x80000000u) | 0x1554;
    style.ExtraFrame = 0x800001;
    style.FixedWidthDmm = 250;
    style.xMarginDmm = 5;
    style.yMarginDmm = 6;
    // Italic is the one style bit left unset; the text expected below shows that an unset bit
    // leaves no word behind.
    style.SetFont(QStringLiteral("Verdana"), 11, fsBold | fsUnderline | fsStrikeOut, 0x0000FF);
    style.SetPen(2, 0x123456, pmXor, psDot);
    style.SetBrush(0xC0FFEE, bsDiagCross);

    clsXML root(0, nullptr, clsString());
    ASSERT_TRUE(style.ExportConfiguration(&root));
    clsXML* node = root.Child("Style");
    ASSERT_NE(node, nullptr);
    // The colour is the 32-bit value 0xFF000008, and extending its sign to 64 bits gives these 16
    // digits. A colour that is not negative, like the brush's, is padded to eight digits instead.
    EXPECT_STREQ(Text(node, "ShadowColor").c_str(), "#FFFFFFFFFF000008");
    EXPECT_STREQ(Text(node, "Font/Style").c_str(), "BOLD|UNDERLINED|STRIKEOUT");
    EXPECT_STREQ(Text(node, "Brush/Color").c_str(), "#00C0FFEE");

    // Through the text form too, as modules are stored.
    clsXML parsed(root.ToString(), nullptr, nullptr);
    // The braces matter: with round brackets around clsString() this line would declare a
    // function, not a style.
    TQuilStyle back{clsString()};
    ASSERT_TRUE(back.LoadConfiguration(parsed.Child("Style")));
    EXPECT_STREQ(back.Name.c_str(), "Titolo");
    EXPECT_EQ(back.PenWidthDmm, 3);
    EXPECT_EQ(back.DoubleBorderSizeDmm, 7);
    EXPECT_EQ(back.ShadowSizeDmm, 12);
    EXPECT_EQ(back.ShadowColor, clWindowText);
    EXPECT_EQ(back.Frame, style.Frame);
    EXPECT_EQ(back.ExtraFrame, 0x800001);
    EXPECT_EQ(back.FixedWidthDmm, 250);
    EXPECT_EQ(back.xMarginDmm, 5);
    EXPECT_EQ(back.yMarginDmm, 6);
    // Ends the test here if one of the three did not come back, because the lines below follow the
    // pointers.
    ASSERT_TRUE(back.Font() && back.Pen() && back.Brush());
    EXPECT_EQ(back.Font()->Name, QStringLiteral("Verdana"));
    EXPECT_EQ(back.Font()->Size, 11);
    EXPECT_EQ(back.Font()->Style, fsBold | fsUnderline | fsStrikeOut);
    EXPECT_EQ(back.Font()->Color, 0x0000FF);
    EXPECT_EQ(back.Pen()->Width, 2);
    EXPECT_EQ(back.Pen()->Color, 0x123456);
    EXPECT_EQ(back.Pen()->Mode, pmXor);
    EXPECT_EQ(back.Pen()->Style, psDot);
    EXPECT_EQ(back.Brush()->Color, 0xC0FFEE);
    EXPECT_EQ(back.Brush()->Style, bsDiagCross);
}

TEST(QuilStyle, NewStyleRoundTripsWithoutFontPenOrBrush)
{
    TQuilStyle style("Corpo");
    clsXML root(0, nullptr, clsString());
    style.ExportConfiguration(&root);
    EXPECT_STREQ(Text(root.Child("Style"), "ShadowColor").c_str(), "#00C0C0C0");
    // A part the style does not have gets no element at all, which is how reading back can leave
    // it null instead of filled with defaults.
    EXPECT_EQ(root.Child("Style")->Child("Pen"), nullptr);
    TQuilStyle back{clsString()};
    back.LoadConfiguration(root.Child("Style"));
    // 340 is 0x154, or 256 + 64 + 16 + 4, the Frame that a new style starts with.
    EXPECT_EQ(back.Frame, 340);
    EXPECT_EQ(back.PenWidthDmm, 1);
    EXPECT_EQ(back.DoubleBorderSizeDmm, 4);
    EXPECT_EQ(back.ShadowColor, 0xC0C0C0);
    EXPECT_EQ(back.FixedWidthDmm, -1);
    EXPECT_EQ(back.Font(), nullptr);
    EXPECT_EQ(back.Pen(), nullptr);
    EXPECT_EQ(back.Brush(), nullptr);
}

TEST(QuilStyle, ElementWithoutChildrenReadsAsZerosAndNoFixedWidth)
{
    clsXML doc("<Style Name=\"Vuoto\"></Style>", nullptr, nullptr);
    TQuilStyle style("x");
    // Loading does not leave the starting values in place: a new style has a pen width of 1, a
    // double border of 4 and a Frame of 340, and the absent elements turn all of them into 0.
    style.LoadConfiguration(doc.Child("Style"));
    EXPECT_STREQ(style.Name.c_str(), "Vuoto");
    EXPECT_EQ(style.PenWidthDmm, 0);
    EXPECT_EQ(style.DoubleBorderSizeDmm, 0);
    EXPECT_EQ(style.ShadowSizeDmm, 0);
    EXPECT_EQ(style.ShadowColor, 0);
    EXPECT_EQ(style.Frame, 0);
    EXPECT_EQ(style.ExtraFrame, 0);
    // The width is the exception to the zeros, since here -1 stands for no fixed width.
    EXPECT_EQ(style.FixedWidthDmm, -1);
}

TEST(QuilStyle, ReadingToleratesOddTexts)
{
    clsXML doc("<Style Name=\"S\"><Frame>12abc</Frame><FixedWidthDmm>abc</FixedWidthDmm>"
               "<ShadowColor>#02632256</ShadowColor><Font><Style>bold|Italic</Style></Font></Style>",
               nullptr, nullptr);
    TQuilStyle style("S");
    style.LoadConfiguration(doc.Child("Style"));
    // The leading digits count and the rest is dropped, so "12abc" reads as 12.
    EXPECT_EQ(style.Frame, 12);
    EXPECT_EQ(style.FixedWidthDmm, -1); // a non-number width means none
    // This one colour value is replaced by grey on reading; the next test shows the same
    // replacement on writing.
    EXPECT_EQ(style.ShadowColor, 0x808080);
    ASSERT_NE(style.Font(), nullptr);
    // The words are matched without regard to case, although exporting writes them in capitals.
    EXPECT_EQ(style.Font()->Style, fsBold | fsItalic);
}

TEST(QuilStyle, OldShadowColourIsWrittenAsGrey)
{
    TQuilStyle style("S");
    // The same number as #02632256 in the test above, set directly in the field so that only the
    // writing side is exercised.
    style.ShadowColor = 0x2632256;
    clsXML root(0, nullptr, clsString());
    style.ExportConfiguration(&root);
    EXPECT_STREQ(Text(root.Child("Style"), "ShadowColor").c_str(), "#00808080");
}

TEST(QuilStyle, ExportUpdatesItsOwnElementOnlyAndSkipsUnnamedStyles)
{
    clsXML root("<Module Name=\"A\"><Styles><Style Name=\"a\"><Frame>1</Frame></Style></Styles></Module>",
                nullptr, nullptr);
    clsXML* module = root.Child("Module");
    TQuilStyle style("A"); // the module's own name must not be mistaken for a style
    style.Frame = 99;
    style.ExportConfiguration(module);
    clsXML* styles = module->Child("Styles");
    // The style "A" was written into the element named "a", so names are matched ignoring case,
    // and the search went from the module down into Styles. A case-sensitive match would have
    // added a second element.
    EXPECT_EQ(styles->Children().Count(), 1);
    EXPECT_STREQ(Text(styles->Child("Style"), "Frame").c_str(), "99");
    EXPECT_EQ(module->Child("Frame"), nullptr);

    TQuilStyle unnamed{clsString()};
    // Having no name is not a failure: the call returns true and leaves the tree as it was.
    EXPECT_TRUE(unnamed.ExportConfiguration(styles));
    EXPECT_EQ(styles->Children().Count(), 1);
}

TEST(QuilStyle, AssignCopiesWhatTheSourceHasAndKeepsTheRest)
{
    TQuilStyle target("T");
    target.SetBrush(0x00FF00, bsCross);
    TQuilStyle source("S");
    source.Frame = 0x554;
    source.SetFont(QStringLiteral("Arial"), 9, fsItalic, clRed);
    target.Assign(source);
    EXPECT_STREQ(target.Name.c_str(), "S");
    EXPECT_EQ(target.Frame, 0x554);
    ASSERT_NE(target.Brush(), nullptr);
    // The source has no brush, so the target keeps the one it had.
    EXPECT_EQ(target.Brush()->Color, 0x00FF00);
    ASSERT_NE(target.Font(), nullptr);
    // The target must own a separate font object; with a shared one, a change to either style
    // would show in both.
    EXPECT_NE(target.Font(), source.Font());
    EXPECT_EQ(target.Font()->Style, fsItalic);
    EXPECT_EQ(target.Pen(), nullptr);
}

TEST(QuilStyleEditor, PaintsCreamAloneAndTheSampleInTheStyle)
{
    TQuilStyleEditor editor(nullptr);
    editor.Widget()->resize(120, 40);
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The inner block ends this painter before the pixels are read and before the second one
        // starts, as Qt allows one active painter at a time on an image.
        QPainter painter(&image);
        TCanvas canvas(&painter);
        editor.Paint(canvas);
    }
    // The image was filled with black first, so cream in the middle can only come from Paint.
    EXPECT_EQ(image.pixel(60, 20), QColor(0xFF, 0xFB, 0xF0).rgb());

    TQuilStyle style("S");
    style.SetFont(QStringLiteral("DejaVu Sans"), 10, 0, clBlack);
    style.SetPen(1, clRed, pmCopy, psSolid);
    style.SetBrush(clWhite, bsSolid);
    editor.SetQuilStyle(&style);
    editor.SetText("Esempio");
    {
        QPainter painter(&image);
        TCanvas canvas(&painter);
        editor.Paint(canvas);
    }
    // The default frame draws a red line along the top edge.
    EXPECT_EQ(image.pixel(60, 0), QColor(Qt::red).rgb());
}

TEST(QuilStyleEditor, ClickCopiesTheChosenFontIntoTheStyle)
{
    TQuilStyleEditor editor(nullptr);
    TQuilStyle style("S");
    // Stands in for the font dialog: it edits the font it is handed and returns true to accept the
    // change.
    editor.ChooseFont = [](TFont& font) {
        font.Name = QStringLiteral("Liberation Sans");
        font.Size = 14;
        return true;
    };
    editor.Click(); // no style: nothing to change, no dialog
    editor.SetQuilStyle(&style);
    editor.Click();
    ASSERT_NE(style.Font(), nullptr);
    EXPECT_EQ(style.Font()->Size, 14);
    // The size is changed but the choice refused. The style must stay at 14, so the chooser has to
    // work on a copy that is taken over only when it returns true.
    editor.ChooseFont = [](TFont& font) {
        font.Size = 30;
        return false;
    };
    editor.Click();
    EXPECT_EQ(style.Font()->Size, 14);
}

TEST(QuilStyleEditor, AMouseClickOnTheEditorOpensTheChooser)
{
    TQuilStyleEditor editor(nullptr);
    TQuilStyle style("S");
    editor.SetQuilStyle(&style);
    int asked = 0;
    editor.ChooseFont = [&asked](TFont& font) {
        ++asked;
        font.Size = 12;
        return true;
    };
    editor.Widget()->resize(80, 20);
    // Goes through the widget's own mouse handling instead of calling Click, which is what lets
    // the test tell the two buttons apart.
    QTest::mouseClick(editor.Widget(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(asked, 0);
    QTest::mouseClick(editor.Widget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(asked, 1);
    ASSERT_NE(style.Font(), nullptr);
    EXPECT_EQ(style.Font()->Size, 12);
}

} // namespace
