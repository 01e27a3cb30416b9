/*
 * Gives boxes their shared behaviour: computing along links, hit testing, placing, and drawing
 * links and state flags. A link is stored at both ends, in Links of the source and BackLinks of
 * the target, so Compute can walk either way. Compute leaves its outcome in State, which DrawState
 * turns into a flag. Coordinate sums go through 64 bits and Clamped, because frames may hold
 * extreme values.
 */
#include "clsBox.h"

#include "AnsiString.h"
#include "BoxGeometry.h"
#include "Utilitiesgrafiche.h"
#include "clsGraf.h"

#include <cstdint>

namespace quilgrafica {

namespace {

// The sum is formed in 64 bits: 2000000000 and 2100000000 would overflow an int but give
// 2050000000 here.
int Middle(int a, int b) { return Clamped((static_cast<int64_t>(a) + b) / 2); }

TRect Square(int x, int y, int half) { return Grown(TRect{x, y, x, y}, half); }

} // namespace

clsBox::clsBox(clsGraf* ownerGraf) : OwnerGraf(ownerGraf) {}

clsBox::~clsBox() = default;

bool clsBox::ReadKey(const clsConfig&, const clsString&, const clsString&, int&) { return true; }

// Succeeds without doing anything, so a box kind with no action of its own does not stop a
// computation.
bool clsBox::Execute(clsBox*, bool) { return true; }

void clsBox::Reset() {}

// Computes the linked boxes first and this one after them, stopping at the first failure. State is
// 1 while running, 2 after success, 3 after failure. For A linked to B and B back to A, the second
// entry into A returns false, and both end in 3. A box reached by two separate paths is computed
// twice, since only State 1 stops it.
bool clsBox::Compute(clsBox* caller, bool backward, bool reset)
{
    if (State == 1) {
        // Reached again along a link cycle: entering it again would never end.
        State = 3;
        return false;
    }
    State = 1;
    const LinkList& linked = backward ? BackLinks : Links;
    const int count = linked.Count();
    bool result = true;
    for (int i = 0; i < count && result; ++i)
        if (clsBox* box = linked.GetValue(i)) result = box->Compute(this, backward, reset);
    // Reset runs even when a linked box failed; Execute needs all of them to have succeeded.
    if (reset) Reset();
    else if (result) result = Execute(caller, backward);
    State = result ? 2 : 3;
    return result;
}

void clsBox::Draw(TCanvas* canvas, bool, bool, bool, bool drawFlags)
{
    if (drawFlags) DrawState(canvas);
}

// The right and bottom edges are outside, so boxes that touch do not both claim a point.
bool clsBox::HitTest(int x, int y) const
{
    return Frame.Left <= x && x < Frame.Right && Frame.Top <= y && y < Frame.Bottom;
}

// With a box from 10 to 50 and a new start of 30, size 0 keeps the length and ends at 70, size -1
// keeps the end at 50, and size 25 ends at 55. Both ends are worked out before Frame is
// overwritten, as they need the old edges.
void clsBox::SetPosition(int left, int top, int width, int height)
{
    auto edge = [](int oldStart, int oldEnd, int start, int size) {
        if (size == 0) return Clamped(int64_t{oldEnd} - oldStart + start);
        if (size < 0) return oldEnd;
        return Clamped(int64_t{start} + size);
    };
    const int right = edge(Frame.Left, Frame.Right, left, width);
    const int bottom = edge(Frame.Top, Frame.Bottom, top, height);
    Frame = {left, top, right, bottom};
}

// An empty name or a size of 0 leaves what the canvas already has; the colour is set regardless.
void clsBox::ApplyFont(TCanvas* canvas) const
{
    if (!canvas) return;
    if (!FontName.IsEmpty()) canvas->Font.Name = ToAnsiString(FontName);
    if (FontSize != 0) canvas->Font.Size = FontSize;
    canvas->Font.Color = FontColor;
}

void clsBox::DrawLinks(TCanvas* canvas, const clsGraf* graf) const
{
    if (!canvas) return;
    const TBrush brush = canvas->Brush;
    canvas->Brush.Style = bsSolid;
    // Shifts opposite links apart. With LinkSize 3 and both boxes centred on 150, an upward link
    // runs at 144 and a downward one at 156.
    const int d = Clamped(2 * int64_t{LinkSize});
    auto offset = [](int value, int by) { return Clamped(int64_t{value} + by); };
    const TRect& s = Frame;
    for (int i = 0; i < Links.Count(); ++i) {
        const clsBox* target = Links.GetValue(i);
        if (!target) continue;
        const TRect& t = target->Frame;
        TPoint from, to;
        if (s.Top > t.Bottom) {
            from = {offset(Middle(s.Left, s.Right), -d), s.Top};
            to = {offset(Middle(t.Left, t.Right), -d), t.Bottom};
        } else if (s.Bottom < t.Top) {
            from = {offset(Middle(s.Left, s.Right), d), s.Bottom};
            to = {offset(Middle(t.Left, t.Right), d), t.Top};
        } else if (s.Left > t.Right) {
            from = {s.Left, offset(Middle(s.Top, s.Bottom), -d)};
            to = {t.Right, offset(Middle(t.Top, t.Bottom), -d)};
        } else {
            // Also takes boxes that overlap or touch, as the tests above need a real gap.
            from = {s.Right, offset(Middle(s.Top, s.Bottom), d)};
            to = {t.Left, offset(Middle(t.Top, t.Bottom), d)};
        }
        if (graf) {
            from = {graf->SnapX(from.X), graf->SnapY(from.Y)};
            to = {graf->SnapX(to.X), graf->SnapY(to.Y)};
        }
        canvas->Pen.Color = LinkLineColor;
        DrawLine(canvas, from.X, from.Y, to.X, to.Y);
        canvas->Brush.Color = LinkSrcColor;
        canvas->FillRect(Square(from.X, from.Y, LinkSize));
        canvas->Brush.Color = LinkDstColor;
        const TRect end = Square(to.X, to.Y, LinkSize);
        canvas->Ellipse(end.Left, end.Top, end.Right, end.Bottom);
    }
    canvas->Brush = brush;
}

void clsBox::DrawState(TCanvas* canvas) const
{
    if (!canvas || (State != 2 && State != 3)) return;
    // Sizes scale with the shadow: with width 4 and a corner at (100, 100), the raised flag spans
    // (76, 60) to (100, 76) and its pole rises to y 60.
    const int64_t w = ShadowWidth, l = Frame.Left, t = Frame.Top;
    auto at = [](int64_t x, int64_t y) { return TPoint{Clamped(x), Clamped(y)}; };
    TPoint a, b, c, d;
    TColor fill;
    if (State == 2) {
        // A raised flag on a pole standing on the top-left corner.
        a = at(l - 6 * w, t - 10 * w), b = at(l, t - 6 * w), c = at(l, t), d = at(l, t - 10 * w);
        fill = clLime;
    } else {
        // A lowered flag hanging from a pole to the left of the corner.
        a = at(l - 10 * w, t), b = at(l - 6 * w, t + 6 * w), c = at(l - 10 * w, t), d = at(l, t);
        fill = clRed;
    }
    DrawSmartFrame(canvas, 340, TRect{a.X, a.Y, b.X, b.Y}, 1, 1, ShadowWidth, clGray, fill, 0);
    DrawLine(canvas, c.X, c.Y, d.X, d.Y);
}

void clsBox::AddLink(clsBox* target)
{
    if (!target || Links.Contains(&target->Name)) return;
    // The back link follows only once the forward pair is stored, so a refused pair leaves nothing
    // at the target.
    if (Links.AddPair(&target->Name, target) < 0) return;
    target->AddBackLink(this);
}

void clsBox::AddBackLink(clsBox* source)
{
    if (!source || BackLinks.Contains(&source->Name)) return;
    BackLinks.AddPair(&source->Name, source);
}

// Compares the box itself, not its name, and runs from the end so that removals do not shift
// entries still to be visited.
void clsBox::RemoveLinksTo(const clsBox* box)
{
    if (!box) return;
    for (LinkList* list : {&Links, &BackLinks})
        for (int i = list->Count() - 1; i >= 0; --i)
            if (list->GetValue(i) == box) list->RemoveAt(i, true);
}

// Turns the comma-separated names into links. A name without a box in the graph is skipped, so the
// boxes must be added before this runs.
void clsBox::ResolveLinks(const clsGraf* graf)
{
    if (!graf) return;
    int pos = 0;
    while (pos >= 0 && pos < PendingLinks.Length()) {
        const clsString name = clsString::NextToken(PendingLinks, ',', pos);
        if (name.IsEmpty()) continue;
        if (clsBox* target = graf->GetBox(name)) AddLink(target);
    }
}

} // namespace quilgrafica
