#include "clsBoxKinds.h"

#include "AnsiString.h"
#include "BoxGeometry.h"
#include "Utilitiesgrafiche.h"
#include "clsFile.h"
#include "clsGraf.h"

#include <cmath>
#include <exception>

namespace quilgrafica {

namespace {

// Four single sides, the text centred from the top and broken to the width, a shadow along the
// right and bottom edges.
constexpr int kBoxTextStyle = 0x1A00954;

// Groups nested deeper than this in a text are passed over, so a hostile text cannot exhaust the
// stack (every level of nesting is a level of recursion).
constexpr int kMaxReadNesting = 64;

} // namespace

void clsBoxRectangle::Draw(TCanvas* canvas, bool selected, bool showName, bool showText, bool drawFlags)
{
    if (!canvas) return;
    ApplyFont(canvas);
    clsString text = showName ? Name : clsString();
    if (showText && !Text.IsEmpty()) {
        if (showName) text += "\n";
        text += Text;
    }
    if (selected) DrawFrame(canvas, Grown(Frame, Clamped(2 * int64_t{ShadowWidth})), clBlue, ShadowWidth);
    TextDraw(canvas, text, Frame, kBoxTextStyle, 1, 1, 0, 0, false, ShadowWidth, ShadowColor, FillColor, 0, 0, 0);
    if (drawFlags) DrawState(canvas);
}

void clsBoxLine::Draw(TCanvas* canvas, bool, bool, bool, bool)
{
    DrawLine(canvas, Frame.Left, Frame.Top, Frame.Right, Frame.Bottom);
}

bool clsBoxLine::HitTest(int x, int y) const
{
    const int x1 = Frame.Left, y1 = Frame.Top, x2 = Frame.Right, y2 = Frame.Bottom;
    if ((x < x1 && x < x2) || (x > x1 && x > x2) || (y < y1 && y < y2) || (y > y1 && y > y2)) return false;
    // The half-open span runs from the smaller end, so a line drawn right to left or bottom to top
    // can be hit too.
    if (x1 == x2) return x == x1 && std::min(y1, y2) <= y && y < std::max(y1, y2);
    if (y1 == y2) return y == y1 && std::min(x1, x2) <= x && x < std::max(x1, x2);
    const double m = (double(y2) - y1) / (double(x2) - x1);
    const double q = y1 - x1 * m;
    const double dx = x - (y - q) / m;
    const double dy = (x * m + q) - y;
    const double h = std::sqrt(dx * dx + dy * dy);
    if (h == 0) return true;
    return std::fabs(dx * dy * 0.5) * 2 / h < 5.0;
}

clsBoxGroup::clsBoxGroup(clsGraf* ownerGraf) : clsBoxRectangle(ownerGraf), Graf(std::make_unique<clsGraf>(this)) {}

clsBoxGroup::~clsBoxGroup() = default;

bool clsBoxGroup::ReadKey(const clsConfig& lines, const clsString& key, const clsString& value, int& index)
{
    if (key.CompareNoCase("Graf") != 0) return clsBoxRectangle::ReadKey(lines, key, value, index);
    const std::unique_ptr<clsConfig> block(lines.ExtractBlock(index + 1));
    index += block->Count();
    if (Graf->Depth() <= kMaxReadNesting) Graf->DataFrom(*block);
    else Graf->Clear();
    return true;
}

void clsBoxGroup::DataTo(clsConfig& lines) const
{
    lines.AddOpen();
    clsBoxRectangle::DataTo(lines);
    if (Graf) {
        lines.AddValue("Graf=");
        Graf->DataTo(lines);
    }
    lines.AddClose();
}

void clsBoxPicture::Draw(TCanvas* canvas, bool selected, bool showName, bool showText, bool drawFlags)
{
    clsBoxRectangle::Draw(canvas, selected, showName, showText, drawFlags);
    if (!canvas || PictureFile.IsEmpty() || !quilbase::clsFile::Exists(PictureFile)) return;
    try {
        // Loaded at every drawing, so a file changed on disk shows at the next paint.
        TPicture picture;
        if (picture.LoadFromFile(ToAnsiString(PictureFile))) canvas->StretchDraw(Frame, *picture.Graphic());
    } catch (const std::exception&) {
        // A picture that cannot be shown leaves the rectangle as drawn.
    }
}

} // namespace quilgrafica
