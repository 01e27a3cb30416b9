/*
 * Keeps the look of a named style as plain numbers plus a font, a pen and a brush created on first
 * need, and shows a sample of it in a label that can change its font. A style is filled by the
 * setters, by Assign or from an XML element, and export writes the same child elements that
 * loading reads, so the two must change together. A missing font, pen or brush is a state of its
 * own: copying or loading without one leaves the target's in place. The editor label keeps the
 * pointer it is given and edits that very style, which must therefore live as long as it is set
 * there.
 */
#include "Quilstyle.h"

#include "PrintSupport.h"
#include "PrintText.h"
#include "Utilitiesgrafiche.h"

#include <string_view>

using quilbase::clsString;
using quilbase::clsXML;
using namespace printtext;

namespace {

// A colour some old modules carry for the shadow; it always meant the grey of the 3D border.
constexpr TColor kOldShadowColor = 0x2632256;
// Also the shadow colour passed for the editor's sample text.
constexpr TColor kShadowGrey = 0x808080;
// A TColor has blue in its high byte, so this is red 255, green 251, blue 240.
constexpr TColor clCream = 0xF0FBFF;

// Pairs a font style bit with its word in the XML. Loading looks for the words anywhere in the
// text, so no word may be part of another, and changing one makes files already written lose that
// style.
struct FontWord {
    int style;
    const char* word;
};
constexpr FontWord kFontWords[] = {
    {fsBold, "BOLD"}, {fsItalic, "ITALIC"}, {fsUnderline, "UNDERLINED"}, {fsStrikeOut, "STRIKEOUT"}};

// The first descendant element "Style" whose Name attribute is the name, depth first.
clsXML* FindStyleElement(clsXML* node, const clsString& name)
{
    // Names compare ignoring case. A child is tested before its own descendants, and the starting
    // node itself is not tested.
    const auto& children = node->Children();
    for (int i = 0; i < children.Count(); ++i) {
        clsXML* child = children.Item(i);
        if (!child) continue;
        if (child->Name().CompareNoCase("Style") == 0 && child->Attribute("Name").CompareNoCase(name) == 0)
            return child;
        if (clsXML* found = FindStyleElement(child, name)) return found;
    }
    return nullptr;
}

clsString ChildText(clsXML* node, const char* name)
{
    clsXML* child = node->Child(name);
    return child ? child->Text() : clsString();
}

// A missing element is read as empty text, so it is handled just like an element without a number.
int ChildInt(clsXML* node, const char* name, int fallback = 0)
{
    return LeadingInt(ChildText(node, name), fallback);
}

} // namespace

TQuilStyle::TQuilStyle(const clsString& name) : Name(name) {}

TQuilStyle::~TQuilStyle() = default;

// Once created, the object is written in place and not replaced, so the pointer SetFont returns
// stays good while the style lives. The pen and the brush work the same way.
TFont& TQuilStyle::NeedFont()
{
    if (!font_) font_ = std::make_unique<TFont>();
    return *font_;
}

TPen& TQuilStyle::NeedPen()
{
    if (!pen_) pen_ = std::make_unique<TPen>();
    return *pen_;
}

TBrush& TQuilStyle::NeedBrush()
{
    if (!brush_) brush_ = std::make_unique<TBrush>();
    return *brush_;
}

// Copies the name as well, so a caller that wants only the look has to put the name back. Where
// the source has no font, pen or brush, the one already here stays.
TQuilStyle& TQuilStyle::Assign(const TQuilStyle& source)
{
    if (&source == this) return *this;
    Name = source.Name;
    PenWidthDmm = source.PenWidthDmm;
    DoubleBorderSizeDmm = source.DoubleBorderSizeDmm;
    ShadowSizeDmm = source.ShadowSizeDmm;
    ShadowColor = source.ShadowColor;
    Frame = source.Frame;
    ExtraFrame = source.ExtraFrame;
    FixedWidthDmm = source.FixedWidthDmm;
    xMarginDmm = source.xMarginDmm;
    yMarginDmm = source.yMarginDmm;
    if (source.font_) NeedFont() = *source.font_;
    if (source.pen_) NeedPen() = *source.pen_;
    if (source.brush_) NeedBrush() = *source.brush_;
    return *this;
}

TFont* TQuilStyle::SetFont(const AnsiString& name, int size, int styles, TColor color)
{
    TFont& font = NeedFont();
    font.Name = name;
    font.Size = size;
    font.Style = styles;
    font.Color = color;
    return &font;
}

void TQuilStyle::AssignFont(const TFont& font) { NeedFont() = font; }

void TQuilStyle::SetBrush(TColor color, TBrushStyle style)
{
    TBrush& brush = NeedBrush();
    brush.Color = color;
    brush.Style = style;
}

void TQuilStyle::SetPen(int width, TColor color, TPenMode mode, TPenStyle style)
{
    TPen& pen = NeedPen();
    pen.Width = width;
    pen.Color = color;
    pen.Mode = mode;
    pen.Style = style;
}

// Having nothing to write, because the style is nameless or the parent is null, counts as success.
// False means only that the element could not be added.
bool TQuilStyle::ExportConfiguration(clsXML* parent) const
{
    if (Name.IsEmpty() || !parent) return true;
    // An element with this name is reused at whatever depth it lies, so exporting twice updates it
    // instead of adding a second one.
    clsXML* node = FindStyleElement(parent, Name);
    if (!node) node = parent->AddElement("Style");
    if (!node) return false;
    node->SetAttribute("Name", Name);
    node->SetChildText("PenWidthDmm", DecimalText(PenWidthDmm));
    node->SetChildText("DoubleBorderSizeDmm", DecimalText(DoubleBorderSizeDmm));
    node->SetChildText("ShadowSizeDmm", DecimalText(ShadowSizeDmm));
    node->SetChildText("ShadowColor", ColorText(ShadowColor == kOldShadowColor ? kShadowGrey : ShadowColor));
    node->SetChildText("Frame", DecimalText(Frame));
    node->SetChildText("ExtraFrame", DecimalText(ExtraFrame));
    node->SetChildText("FixedWidthDmm", DecimalText(FixedWidthDmm));
    node->SetChildText("xMarginDmm", DecimalText(xMarginDmm));
    node->SetChildText("yMarginDmm", DecimalText(yMarginDmm));
    // Without a font nothing is written, so a reused element keeps the Font child it already had.
    // The pen and brush blocks below behave alike.
    if (font_) {
        clsXML* font = node->Child("Font", true);
        font->SetChildText("Color", ColorText(font_->Color));
        font->SetChildText("Name", ToClsString(font_->Name));
        font->SetChildText("Size", DecimalText(font_->Size));
        // Bold and underlined together give "BOLD|UNDERLINED".
        clsString words;
        for (const FontWord& w : kFontWords)
            if (font_->Style & w.style) words.AppendSeparated(w.word, "|");
        font->SetChildText("Style", words);
    }
    if (pen_) {
        clsXML* pen = node->Child("Pen", true);
        pen->SetChildText("Color", ColorText(pen_->Color));
        pen->SetChildText("Mode", DecimalText(pen_->Mode));
        pen->SetChildText("Style", DecimalText(pen_->Style));
        pen->SetChildText("Width", DecimalText(pen_->Width));
    }
    if (brush_) {
        clsXML* brush = node->Child("Brush", true);
        brush->SetChildText("Color", ColorText(brush_->Color));
        brush->SetChildText("Type", DecimalText(brush_->Style));
    }
    return true;
}

// A null element leaves the style untouched and still gives true. A missing number becomes 0,
// except for the fixed width. An empty name is accepted here; it is CreateStyle that turns it
// down.
bool TQuilStyle::LoadConfiguration(clsXML* node)
{
    if (!node) return true;
    Name = node->Attribute("Name");
    PenWidthDmm = ChildInt(node, "PenWidthDmm");
    DoubleBorderSizeDmm = ChildInt(node, "DoubleBorderSizeDmm");
    ShadowSizeDmm = ChildInt(node, "ShadowSizeDmm");
    ShadowColor = ColorFromText(ChildText(node, "ShadowColor"));
    // The old colour is replaced on export too, so it does not survive in either direction.
    if (ShadowColor == kOldShadowColor) ShadowColor = kShadowGrey;
    Frame = ChildInt(node, "Frame");
    ExtraFrame = ChildInt(node, "ExtraFrame");
    // A width that is not a number means no fixed width, as an absent one does.
    FixedWidthDmm = ChildInt(node, "FixedWidthDmm", -1);
    xMarginDmm = ChildInt(node, "xMarginDmm");
    yMarginDmm = ChildInt(node, "yMarginDmm");
    if (clsXML* font = node->Child("Font")) {
        TFont& f = NeedFont();
        f.Color = ColorFromText(ChildText(font, "Color"));
        f.Name = ToAnsiString(ChildText(font, "Name"));
        f.Size = ChildInt(font, "Size");
        const clsString words = ChildText(font, "Style");
        // Cleared first, because NeedFont may return a font already in use whose bits would
        // otherwise remain.
        f.Style = 0;
        for (const FontWord& w : kFontWords)
            if (words.Contains(w.word)) f.Style |= w.style;
    }
    if (clsXML* pen = node->Child("Pen")) {
        TPen& p = NeedPen();
        p.Color = ColorFromText(ChildText(pen, "Color"));
        // Modes and styles are stored as the plain numbers of their enumerators, so renumbering
        // those enumerations would change the meaning of files already written.
        p.Mode = static_cast<TPenMode>(ChildInt(pen, "Mode"));
        p.Style = static_cast<TPenStyle>(ChildInt(pen, "Style"));
        p.Width = ChildInt(pen, "Width");
    }
    if (clsXML* brush = node->Child("Brush")) {
        TBrush& b = NeedBrush();
        b.Color = ColorFromText(ChildText(brush, "Color"));
        b.Style = static_cast<TBrushStyle>(ChildInt(brush, "Type"));
    }
    return true;
}

// ChooseFont starts as the standard dialog and can be replaced by another function; when it is
// empty, Click does nothing.
TQuilStyleEditor::TQuilStyleEditor(TComponent* owner) : TLabel(owner), ChooseFont(ExecuteFontDialog) {}

void TQuilStyleEditor::SetQuilStyle(TQuilStyle* style)
{
    style_ = style;
    Invalidate();
}

void TQuilStyleEditor::SetText(const clsString& text)
{
    // Compares by length and content, so setting the same text again causes no repaint.
    if (std::string_view(text.c_str(), text.Length()) == std::string_view(text_.c_str(), text_.Length())) return;
    text_ = text;
    Invalidate();
}

void TQuilStyleEditor::Paint(TCanvas& canvas)
{
    const TRect client{0, 0, Width(), Height()};
    canvas.Brush.Color = clCream;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(client);
    // The cream ground is painted before this test, so without a complete style the label shows an
    // empty field.
    if (!style_ || !style_->Brush() || !style_->Font() || !style_->Pen()) return;
    canvas.Brush = *style_->Brush();
    canvas.Font = *style_->Font();
    canvas.Pen = *style_->Pen();
    TextDraw(&canvas, text_, client, style_->Frame, 0, 0, 2, 2, false, 30, kShadowGrey, clNone, 0);
}

void TQuilStyleEditor::Click()
{
    if (!style_ || !ChooseFont) return;
    // The dialog works on a copy, so cancelling leaves the style as it was. A style without a font
    // starts from a default one and gets its own only when the choice is confirmed.
    TFont font = style_->Font() ? *style_->Font() : TFont();
    if (ChooseFont(font)) style_->AssignFont(font);
}
