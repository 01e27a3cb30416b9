// The printer's named styles and parameters. Styles keep the index they were added at, since
// content refers to a style by index; names compare ignoring case.
#include "PrintText.h"
#include "Quilprinter.h"

#include <cmath>

using quilbase::clsString;
using quilbase::clsXML;

namespace {

// A parameter holding this text counts as missing, and NeedVar writes the default over it.
const clsString kNotSet = "???";
// "Sì" in Windows-1252.
const char kYes[] = "S\xEC";

} // namespace

// Takes ownership of the style and returns its index. Storing under a name already present keeps
// the index but deletes the old object, so a pointer obtained earlier for that name must not be
// used afterwards.
int TQuilPrinter::StoreStyle(std::unique_ptr<TQuilStyle> style)
{
    const clsString name = style->Name;
    // Nameless styles are always added as new entries, so they never replace one another and can
    // be reached only by index.
    if (name.IsEmpty()) return FStyles.AddPair(&name, style.release());
    // Set replaces the value at the index of an existing name and deletes the old style.
    return FStyles.Set(&name, style.release());
}

int TQuilPrinter::CreateStyle(const clsString& name, const AnsiString& fontName, int fontSize, int frame,
                              int fontStyles, TColor fontColor, int penWidthDmm, TColor penColor,
                              TColor brushColor, TBrushStyle brushStyle, int extraFrame)
{
    auto style = std::make_unique<TQuilStyle>(name);
    // Four bits of the frame value also switch font styles on, in addition to those in fontStyles:
    // a frame with 0x30000 set adds bold and italic. The frame is stored whole, these bits
    // included.
    int styles = fontStyles;
    if (frame & 0x10000) styles |= fsBold;
    if (frame & 0x20000) styles |= fsItalic;
    if (frame & 0x40000) styles |= fsUnderline;
    if (frame & 0x2) styles |= fsStrikeOut;
    style->SetFont(fontName, fontSize, styles, fontColor);
    style->SetFrame(frame);
    style->SetExtraFrame(extraFrame);
    style->PenWidthDmm = penWidthDmm;
    style->SetPen(1, penColor, pmCopy, psSolid);
    style->SetBrush(brushColor, brushStyle);
    return StoreStyle(std::move(style));
}

int TQuilPrinter::CreateStyle(const clsString& name, int frame, int extraFrame)
{
    return CreateStyle(name, QStringLiteral("Verdana"), 10, frame, 0, clBlack, 1, clBlack, clWhite, bsSolid,
                       extraFrame);
}

// A null element or one without a name gives -1 and stores nothing. An element whose name is
// already present replaces that style.
int TQuilPrinter::CreateStyle(clsXML* node)
{
    if (!node) return -1;
    auto style = std::make_unique<TQuilStyle>(clsString());
    style->LoadConfiguration(node);
    if (style->Name.IsEmpty()) return -1;
    return StoreStyle(std::move(style));
}

// An existing style is returned as it is; the other arguments matter only when the style has to be
// created. To force a new look, call CreateStyle instead.
int TQuilPrinter::NeedStyle(const clsString& name, const AnsiString& fontName, int fontSize, int frame,
                            int fontStyles, TColor fontColor, int penWidthDmm, TColor penColor, TColor brushColor,
                            TBrushStyle brushStyle, int extraFrame)
{
    const int index = GetStyle(name);
    if (index >= 0) return index;
    return CreateStyle(name, fontName, fontSize, frame, fontStyles, fontColor, penWidthDmm, penColor, brushColor,
                       brushStyle, extraFrame);
}

int TQuilPrinter::NeedStyle(const clsString& name, int frame)
{
    const int index = GetStyle(name);
    return index >= 0 ? index : CreateStyle(name, frame, 0);
}

void TQuilPrinter::NeedStyles(const char** names)
{
    // The list must end with a null pointer, which is the only thing that stops the loop.
    if (!names) return;
    for (; *names; ++names) NeedStyle(clsString(*names), 1364);
}

int TQuilPrinter::NeedStyleSimilarTo(const clsString& name, const clsString& modelName)
{
    int index = GetStyle(name);
    if (index >= 0) return index;
    index = CreateStyle(name, 0, 0);
    TQuilStyle* style = GetStyleP(index);
    // Looked up after the new style is stored. If the model does not exist, the new style keeps
    // the plain look it was created with; the test below also covers a model name equal to the new
    // one.
    const TQuilStyle* model = GetStyleP(GetStyle(modelName));
    if (style && model && model != style) {
        style->Assign(*model);
        // Assign copies the model's name too. Without this line GetStyle would no longer find the
        // new style under its own name.
        style->Name = name;
    }
    return index;
}

int TQuilPrinter::GetStyle(const char* name) const { return GetStyle(clsString(name ? name : "")); }

// Walks the list in order, so the first match wins, and skips entries that hold no style. The
// result is -1 when nothing matches.
int TQuilPrinter::GetStyle(const clsString& name) const
{
    for (int i = 0; i < FStyles.Count(); ++i)
        if (FStyles.Item(i) && FStyles.KeyAt(i).CompareNoCase(name) == 0) return i;
    return -1;
}

void TQuilPrinter::RemoveStyle(const clsString& name)
{
    const int index = GetStyle(name);
    if (index >= 0) FStyles.RemoveAt(index, true);
}

void TQuilPrinter::ClearStyles() { FStyles.Clear(true); }

// Copies the default of the same name into the style itself, so its index and the pointers to it
// remain valid. Null means there was no style or no default for it, and the style is then
// unchanged.
TQuilStyle* TQuilPrinter::SetDefault(TQuilStyle* style)
{
    if (!style) return nullptr;
    for (int i = 0; i < FDefaultStyles.Count(); ++i) {
        const TQuilStyle* model = FDefaultStyles.Item(i);
        if (model && FDefaultStyles.KeyAt(i).CompareNoCase(style->Name) == 0) return &style->Assign(*model);
    }
    return nullptr;
}

void TQuilPrinter::SetDefaultStyles()
{
    for (int i = 0; i < FStyles.Count(); ++i) SetDefault(FStyles.Item(i));
}

// ---- parameters ----

bool TQuilPrinter::NeedVar(const clsString& name, const char* value)
{
    // True means that the parameter already had a value, false that the default has just been
    // written.
    if (VarExists(name) && GetVarStr(name).CompareNoCase(kNotSet) != 0) return true;
    SetVarStr(name, clsString(value ? value : ""));
    return false;
}

// Stores the default when needed and then reads the parameter back, so the value returned is the
// one later reads will give.
int TQuilPrinter::NeedVarInt(const clsString& name, int def)
{
    NeedVar(name, printtext::DecimalText(def).c_str());
    return GetVarInt(name, def);
}

bool TQuilPrinter::NeedVarBool(const clsString& name, bool def)
{
    NeedVar(name, def ? kYes : "No");
    return GetVarBool(name, def);
}

clsString TQuilPrinter::NeedVarStr(const clsString& name, const clsString& def)
{
    NeedVar(name, def.c_str());
    return GetVarStr(name);
}

clsString TQuilPrinter::GetVarStr(const clsString& name) const
{
    const int index = FParameters.Find(&name);
    if (index < 0) return clsString();
    // In stored text the byte A7 stands for a line break and "|" for a tab; they are turned into
    // the real characters on reading.
    return FParameters.ValueAt(index).ReplaceChar('\xA7', '\n').ReplaceChar('|', '\t');
}

int TQuilPrinter::GetVarInt(const clsString& name, int def) const
{
    const int index = FParameters.Find(&name);
    // The default serves only a missing parameter. One that is present but does not begin with a
    // number gives 0.
    return index < 0 ? def : printtext::LeadingInt(FParameters.ValueAt(index), 0);
}

// Only the first character decides: "0", "No" and "n" are false, while "1", "yes" or the text
// NeedVarBool writes for true are true.
bool TQuilPrinter::GetVarBool(const clsString& name, bool def) const
{
    const int index = FParameters.Find(&name);
    if (index < 0) return def;
    const char first = FParameters.ValueAt(index)[0];
    return !(first == '0' || first == 'n' || first == 'N');
}

double TQuilPrinter::GetVarDouble(const clsString& name, double def) const
{
    const int index = FParameters.Find(&name);
    if (index < 0) return def;
    // Accepts a decimal comma: "12,5" is read as 12.5.
    return FParameters.ValueAt(index).ReplaceChar(',', '.').ToDouble(def);
}

int64_t TQuilPrinter::GetVarCurr(const clsString& name, int64_t def) const
{
    const int index = FParameters.Find(&name);
    if (index < 0) return def;
    // The amount is a whole number of ten-thousandths: "12,34" becomes 123400. Text that is not a
    // number counts as 0, not as the default.
    const double value = FParameters.ValueAt(index).ReplaceChar(',', '.').ToDouble(0) * 10000;
    // Rounding to 64 bits is defined only below about 9.22e18, so larger or non-finite values fall
    // back to the default.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return def;
    return static_cast<int64_t>(std::llround(value));
}

// The text is left, top, width and height, placed relative to the origin: "5,5,100,30" with an
// origin at 10,20 gives left 15, top 25, right 115, bottom 55. Fields left out count as 0. A
// missing parameter gives an empty rectangle that ignores the origin.
TRect TQuilPrinter::GetVarRect(const clsString& name, const TRect& origin) const
{
    const int index = FParameters.Find(&name);
    if (index < 0) return {};
    const clsString text = FParameters.ValueAt(index);
    int values[4] = {0, 0, 0, 0};
    int pos = 0;
    for (int& value : values) {
        if (pos < 0) break;
        value = printtext::LeadingInt(clsString::NextToken(text, ',', pos, true, false, '\''), 0);
    }
    return {origin.Left + values[0], origin.Top + values[1], origin.Left + values[0] + values[2],
            origin.Top + values[1] + values[3]};
}

bool TQuilPrinter::VarExists(const clsString& name) const { return FParameters.Find(&name) >= 0; }

bool TQuilPrinter::SetVarStr(const clsString& name, const clsString& value)
{
    return FParameters.Put(name, value, true, false) >= 0;
}

bool TQuilPrinter::SetVarInt(const clsString& name, int value)
{
    return SetVarStr(name, printtext::DecimalText(value));
}

// Removing a name that is not there counts as success too.
bool TQuilPrinter::RemoveVar(const clsString& name)
{
    const int index = FParameters.Find(&name);
    if (index >= 0) FParameters.RemoveAt(index, true);
    return true;
}

bool TQuilPrinter::RenameVar(const clsString& oldName, const clsString& newName)
{
    const int index = FParameters.Find(&oldName);
    // A name already in use is refused, so renaming never overwrites another parameter; renaming
    // one to its own name gives false as well.
    if (index < 0 || FParameters.Find(&newName) >= 0) return false;
    return FParameters.SetKey(index, newName);
}

void TQuilPrinter::ClearParameters()
{
    FParameters.Clear(true);
    FParameterLists.Clear(true);
    FParameterTexts.Clear(true, false);
}
