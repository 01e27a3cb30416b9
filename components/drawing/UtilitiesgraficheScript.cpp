// The drawing script: a page of one-letter commands, drawn up to the next page break.
#include "Utilitiesgrafiche.h"

#include "SysUtils.h"

#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

using quilbase::clsCStrings;
using quilbase::clsString;

namespace {

constexpr int kLeftText = 0x401, kRightText = 0x1001, kCentredText = 0x801, kUnalignedText = 0x1;
constexpr int kBreakAnywhere = 0x1000000, kNoWrap = 0x20000000, kOneLine = 0x40000000;
constexpr TColor kShadowGrey = 0x808080;
constexpr int kShadowWidth = 30;

// Fields split at every comma; with a limit, the last field is the rest of the line.
std::vector<std::string> Fields(const std::string& line, size_t limit = 0)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        // With a limit of 2, "T,10,20" gives "T" and "10,20". An empty line still gives one empty
        // field, so the result has at least one entry.
        if (comma == std::string::npos || (limit && fields.size() + 1 == limit)) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

// The leading decimal number of field i; 0 when it has none or the line has fewer fields.
int Number(const std::vector<std::string>& fields, size_t i)
{
    if (i >= fields.size()) return 0;
    const std::string& field = fields[i];
    // The parser leaves this 0 untouched when it finds no number or one too big for an int. "12mm"
    // gives 12, but a leading blank or plus sign gives 0.
    int value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

std::string Text(const std::vector<std::string>& fields, size_t i) { return i < fields.size() ? fields[i] : std::string(); }

// Upper and lower case differ here, so style letters must be capitals although the command letter
// need not be.
bool Has(const std::string& field, char letter) { return field.find(letter) != std::string::npos; }

// Carries out one script line at a time and keeps what later lines depend on: F sets the text
// style that T uses, and N the radius that B uses. Font and pen settings are kept on the canvas
// itself.
class clsScriptPainter {
public:
    clsScriptPainter(TCanvas& canvas, TGraphic* picture) : canvas_(canvas), picture_(picture) {}

    // False at a page break.
    bool Run(const std::string& line)
    {
        // This first split only finds the command; each case splits the line again with the limit
        // it needs.
        const std::vector<std::string> head = Fields(line, 2);
        // Blank lines and first fields longer than one character, even a letter with a blank
        // before it, are skipped without ending the page.
        if (head.empty() || head[0].size() != 1) return true;
        const char command = static_cast<char>(std::toupper(static_cast<unsigned char>(head[0][0])));
        switch (command) {
        case 'F': Font(Fields(line)); break;
        case 'N': Pen(Fields(line)); break;
        // Six fields put the text in field 5 with its commas: "T,10,20,300,50,Total, net" keeps
        // "Total, net" whole.
        case 'T': TextBox(Fields(line, 6)); break;
        case 'L': Line(Fields(line)); break;
        case 'B': Box(Fields(line)); break;
        case 'I': Picture(Fields(line, 6)); break;
        case 'P': return false;
        default: break;
        }
        return true;
    }

private:
    // Both directions use the vertical resolution, because DmmToPixels does.
    int Px(int tenths) const { return DmmToPixels(&canvas_, tenths); }
    TRect Area(const std::vector<std::string>& f, bool sized) const
    {
        const int x = Number(f, 1), y = Number(f, 2), a = Number(f, 3), b = Number(f, 4);
        // Position and size are added before converting, so rounding happens once. At 96 pixels
        // per inch, x 4 with width 4 ends at pixel 3, where converting each alone would add up to
        // 4.
        return sized ? TRect{Px(x), Px(y), Px(x + a), Px(y + b)} : TRect{Px(x), Px(y), Px(a), Px(b)};
    }

    void Font(const std::vector<std::string>& f)
    {
        const std::string letters = Text(f, 3);
        const std::string name = Text(f, 5);
        if (!name.empty()) canvas_.Font.Name = QString::fromStdString(name);
        // Only an empty or absent size means 10. An empty name, by contrast, keeps the current
        // font name, while style, colour and alignment are set anew by each F line.
        canvas_.Font.Size = Text(f, 1).empty() ? 10 : Number(f, 1);
        canvas_.Font.Style = (Has(letters, 'B') ? fsBold : 0) | (Has(letters, 'U') ? fsUnderline : 0) |
                             (Has(letters, 'I') ? fsItalic : 0) | (Has(letters, 'S') ? fsStrikeOut : 0);
        canvas_.Font.Color = static_cast<TColor>(Number(f, 2));
        switch (Number(f, 4)) {
        case 0: textStyle_ = kLeftText; break;
        case 1: textStyle_ = kRightText; break;
        case 2: textStyle_ = kCentredText; break;
        default: textStyle_ = kUnalignedText; break;
        }
        // W and C work in reverse: the bit is set when the letter is absent.
        if (!Has(letters, 'W')) textStyle_ |= kBreakAnywhere;
        if (!Has(letters, 'C')) textStyle_ |= kNoWrap;
        if (Has(letters, 'O')) textStyle_ |= kOneLine;
    }

    void Pen(const std::vector<std::string>& f)
    {
        canvas_.Pen.Color = static_cast<TColor>(Number(f, 1));
        // The field is in hundredths, so it is converted as if in tenths and then divided by ten.
        // At 300 pixels per inch, 50 gives 59 and then a width of 5.
        canvas_.Pen.Width = Px(Number(f, 2)) / 10;
        const std::string style = Text(f, 3);
        switch (style.empty() ? ' ' : style[0]) {
        case 'C': canvas_.Pen.Style = psClear; break;
        case 'D': canvas_.Pen.Style = psDot; break;
        case 'F': canvas_.Pen.Style = psInsideFrame; break;
        case 'H': canvas_.Pen.Style = psDash; break;
        case 'W': canvas_.Pen.Style = psDashDotDot; break;
        case 'X': canvas_.Pen.Style = psDashDot; break;
        default: canvas_.Pen.Style = psSolid; break;
        }
        // Kept in tenths of a millimetre until Box converts it; an N line without this field sets
        // it back to 0.
        radius_ = Number(f, 4);
    }

    // This member hides the library function of the same name, so the call needs its leading
    // colons.
    void TextBox(const std::vector<std::string>& f)
    {
        const std::string text = Text(f, 5);
        if (text.empty()) return;
        ::TextBox(&canvas_, clsString(text.c_str()), Area(f, true), textStyle_, clNone, kShadowWidth, kShadowGrey, 0);
    }

    void Line(const std::vector<std::string>& f)
    {
        const TRect ends = Area(f, false);
        DrawLine(&canvas_, ends.Left, ends.Top, ends.Right, ends.Bottom);
    }

    void Box(const std::vector<std::string>& f)
    {
        const TRect corners = Area(f, false);
        canvas_.RoundRect(corners.Left, corners.Top, corners.Right, corners.Bottom, Px(radius_), Px(radius_));
    }

    void Picture(const std::vector<std::string>& f)
    {
        const AnsiString name = QString::fromLocal8Bit(Text(f, 5).c_str());
        if (name.isEmpty()) return;
        const TRect box = Area(f, true);
        const QString extension = QFileInfo(name).suffix().toLower();
        if (extension == "jpg" || extension == "jpeg") {
            if (!picture_) return;
            TMemoryStream stream;
            // The caller's picture is loaded in place, so afterwards it holds the last JPEG of the
            // script.
            if (!stream.LoadFromFile(name) || !picture_->LoadFromStream(stream)) Unreadable(name);
            canvas_.StretchDraw(box, *picture_);
        } else if (extension == "wmf" || extension == "emf") {
            // The answer is ignored, so a metafile is passed over quietly instead of reaching the
            // loader below, where a failure raises an error.
            DrawMetaFile(&canvas_, ToClsString(name), box);
        } else {
            TPicture loaded;
            if (!loaded.LoadFromFile(name)) Unreadable(name);
            canvas_.StretchDraw(box, *loaded.Graphic());
        }
    }

    [[noreturn]] static void Unreadable(const AnsiString& name)
    {
        // Nothing here catches this, so it leaves DrawScript as well and the remaining lines of
        // the page are not drawn.
        throw EConvertError(QStringLiteral("Cannot load the picture %1").arg(name));
    }

    TCanvas& canvas_;
    TGraphic* picture_;
    int textStyle_ = kLeftText;
    int radius_ = 0;
};

} // namespace

int DrawScript(TCanvas* canvas, const TRect&, int, const clsCStrings& script, int firstLine, TGraphic* picture)
{
    if (!canvas) return -1;
    // A new painter for each call means text style and radius start from their defaults on every
    // page, while the canvas keeps its font and pen.
    clsScriptPainter painter(*canvas, picture);
    int i = std::max(0, firstLine);
    // The index also moves on after the page break, so a "P" at index 4 leaves i at 5, the first
    // line of the next page.
    for (bool page = true; page && i < script.Count(); ++i) {
        const clsString line = script.ValueAt(i);
        page = painter.Run(std::string(line.c_str(), static_cast<size_t>(line.Length())));
    }
    // A page break on the last line also gives -1, so no empty page follows.
    return i < script.Count() ? i : -1;
}
