/*
 * Keeps a graph's boxes in one owning list and carries out what concerns them together: painting,
 * hit tests, removal, grid snapping and starting a computation. List order is the painting order,
 * so hit tests walk it backwards. Links and the selection are plain pointers into that list and
 * must be dropped before a box is deleted. Box classes come from a registry shared by all graphs,
 * which has to be filled through RegisterBoxType or RegisterStandardBoxes before CreateBox can
 * make anything, and so before a text can be read.
 */
#include "clsGraf.h"

#include "BoxGeometry.h"
#include "Utilitiesgrafiche.h"
#include "clsBoxKinds.h"

#include <exception>

namespace quilgrafica {

namespace {

using Registry = quilbase::clsCollection<clsBoxFunction, clsString>;

Registry& TheRegistry()
{
    // Built on the first call, so types may be registered from static initialisers in other source
    // files whatever their order. The registry owns its entries.
    static Registry registry(true);
    return registry;
}

// value × count / side, or the value itself while the axis has no cells.
int ToCells(int value, int count, int side)
{
    if (count <= 0 || side <= 0) return value;
    // The product is formed in 64 bits so that it cannot overflow before the division. With the
    // default 97 columns on 2100 units, 100 gives 9700 / 2100 = column 4.
    return Clamped(int64_t{value} * count / side);
}

// cells × side / count + 1, one unit past the cell's edge.
int FromCells(int cells, int count, int side)
{
    if (count <= 0 || side <= 0) return cells;
    // The extra unit makes up for the division rounding down: column 4 of 97 on 2100 gives 86 + 1
    // = 87, which converts back to column 4, while 86 would give 3.
    return Clamped(int64_t{cells} * side / count + 1);
}

template <typename Edge>
int LargestEdge(const clsGraf& graf, Edge edge)
{
    // Starting from 0 means that boxes lying wholly at negative coordinates, or an empty graph,
    // give 0.
    int largest = 0;
    for (int i = 0; i < graf.GetBoxCount(); ++i)
        if (const clsBox* box = graf.GetBox(i)) largest = std::max(largest, edge(box->Frame));
    return largest;
}

} // namespace

clsGraf::clsGraf(clsBox* owner) : clsCollection(true), Owner(owner) {}

clsGraf::~clsGraf() = default;

void clsGraf::Clear()
{
    // The selection points into the list, so it is dropped before the boxes are deleted.
    Selected = nullptr;
    clsCollection::Clear(true);
}

int clsGraf::AddBox(const clsString& name, std::unique_ptr<clsBox> box)
{
    if (!box) return -1;
    const int index = AddPair(&name, box.get());
    // Ownership passes over only once the list has accepted the box; after a refusal the
    // unique_ptr still holds it and destroys it on return.
    if (index >= 0) box.release();
    return index;
}

clsBox* clsGraf::FindBoxAt(int x, int y) const
{
    // Walks from the last drawn box to the first, so the one seen on top wins. A locked box is
    // passed over, and a box beneath it can still be found.
    for (int i = Count() - 1; i >= 0; --i) {
        clsBox* box = GetValue(i);
        if (box && (UnlockAll || !box->Locked) && box->HitTest(x, y)) return box;
    }
    return nullptr;
}

int clsGraf::RemoveBox(const clsString& name) { return RemoveBox(GetBox(name)); }

int clsGraf::RemoveBox(clsBox* box)
{
    const int index = IndexOfValue(box);
    if (index < 0) return 0;
    // Link lists hold plain pointers, so each box must forget this one before RemoveAt deletes it.
    for (int i = 0; i < Count(); ++i)
        if (clsBox* other = GetValue(i)) other->RemoveLinksTo(box);
    if (Selected == box) Selected = nullptr;
    return RemoveAt(index, true);
}

int clsGraf::MaxRight() const
{
    return LargestEdge(*this, [](const TRect& frame) { return frame.Right; });
}

int clsGraf::MaxBottom() const
{
    return LargestEdge(*this, [](const TRect& frame) { return frame.Bottom; });
}

void clsGraf::SetPageSize(int width, int height, int horizontalChars, int verticalChars)
{
    PageWidth = width;
    PageHeight = height;
    // A width of 2100 without a column count gives 210 columns. A side under 10 gives 0 cells,
    // which turns conversion and snapping off for that axis.
    HorizontalChars = horizontalChars > 0 ? horizontalChars : width / 10;
    VerticalChars = verticalChars > 0 ? verticalChars : height / 10;
}

int clsGraf::X2Chars(int x) const { return ToCells(x, HorizontalChars, PageWidth); }
int clsGraf::Y2Chars(int y) const { return ToCells(y, VerticalChars, PageHeight); }
int clsGraf::Chars2X(int column) const { return FromCells(column, HorizontalChars, PageWidth); }
int clsGraf::Chars2Y(int row) const { return FromCells(row, VerticalChars, PageHeight); }

int clsGraf::SnapX(int x) const
{
    if (!GridAlignTo || HorizontalChars <= 0 || PageWidth <= 0) return x;
    // Rounds down to a cell and returns to its edge: with the default page 100 becomes column 4
    // and then 87. Snapping 87 again leaves it at 87, so a snapped box does not creep.
    return Chars2X(X2Chars(x));
}

int clsGraf::SnapY(int y) const
{
    if (!GridAlignTo || VerticalChars <= 0 || PageHeight <= 0) return y;
    return Chars2Y(Y2Chars(y));
}

void clsGraf::Draw(TCanvas* canvas, bool erase, bool showName, bool showText, bool drawFlags)
{
    if (!canvas) return;
    try {
        canvas->Brush.Style = bsSolid;
        canvas->Brush.Color = clWhite;
        if (erase) canvas->FillRect({0, 0, PageWidth, PageHeight});
        if (GridShow) {
            // The grid's numbers go on without a background.
            canvas->Brush.Style = bsClear;
            DrawGrid(canvas, PageWidth, PageHeight, HorizontalChars, VerticalChars, GridColor);
            // Boxes are drawn after the grid, so the solid brush must be back before the loop.
            canvas->Brush.Style = bsSolid;
        }
        canvas->Pen.Color = clBlack;
        canvas->Pen.Style = psSolid;
        for (int i = 0; i < Count(); ++i)
            if (clsBox* box = GetValue(i)) box->Draw(canvas, box == Selected, showName, showText, drawFlags);
        canvas->Pen.Color = clBlue;
        // Links need a second pass: drawn along with their box, they would be covered by boxes
        // later in the list.
        for (int i = 0; i < Count(); ++i)
            if (const clsBox* box = GetValue(i)) box->DrawLinks(canvas, this);
        canvas->Pen.Color = clBlack;
    } catch (const std::exception&) {
        // What was drawn stays; a failing box must not take the paint down with it.
    }
}

bool clsGraf::Compute(const clsString& name, bool backward, bool reset)
{
    clsBox* box = GetBox(name);
    // The null caller tells the box that the request comes from the graph and not from another
    // box.
    return box && box->Compute(nullptr, backward, reset);
}

int clsGraf::GetNames(const clsString& className, clsCStrings& names) const
{
    for (int i = 0; i < Count(); ++i) {
        const clsBox* box = GetValue(i);
        if (box && className.CompareNoCase(box->ClassName()) == 0) names.AddValue(box->Name);
    }
    return names.Count();
}

int clsGraf::GetScripts(const clsString& className, ScriptCollection& scripts) const
{
    for (int i = 0; i < Count(); ++i) {
        const clsBox* box = GetValue(i);
        if (!box || className.CompareNoCase(box->ClassName()) != 0) continue;
        // The collection receives its own copy, so it stays valid when the box is changed or
        // deleted. The copy is released to it only after it was added.
        auto copy = std::make_unique<clsStrings>(box->Script);
        if (scripts.AddPair(&box->Name, copy.get()) >= 0) copy.release();
    }
    return scripts.Count();
}

std::unique_ptr<clsBox> clsGraf::CreateBox(clsGraf* graf, const clsString& className)
{
    const clsBoxFunction* entry = TheRegistry().GetValueOf(&className);
    if (!entry || !entry->Factory) return nullptr;
    try {
        // The factory is code supplied at registration, so a standard exception from it is turned
        // into null, which makes clsGraf::DataFrom skip that box and read on.
        return entry->Factory(graf);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void clsGraf::RegisterBoxType(const clsString& className, BoxFactory factory)
{
    Registry& registry = TheRegistry();
    // Returning early keeps the first factory, so calling RegisterStandardBoxes repeatedly does no
    // harm, and a type registered earlier under a standard name stays in force.
    if (registry.Contains(&className)) return;
    auto entry = std::make_unique<clsBoxFunction>(clsBoxFunction{std::move(factory)});
    if (registry.AddPair(&className, entry.get()) >= 0) entry.release();
}

bool clsGraf::RegisterStandardBoxes()
{
    RegisterBoxType("clsBoxRectangle", [](clsGraf* graf) { return std::make_unique<clsBoxRectangle>(graf); });
    RegisterBoxType("clsBoxGroup", [](clsGraf* graf) { return std::make_unique<clsBoxGroup>(graf); });
    RegisterBoxType("clsBoxLine", [](clsGraf* graf) { return std::make_unique<clsBoxLine>(graf); });
    RegisterBoxType("clsBoxPicture", [](clsGraf* graf) { return std::make_unique<clsBoxPicture>(graf); });
    return true;
}

const quilbase::clsCollection<clsBoxFunction, clsString>& clsGraf::BoxTypes() { return TheRegistry(); }

int clsGraf::Depth() const
{
    int depth = 0;
    // Climbs from the owning group box to the graph holding it, and so on. A top-level graph gives
    // 0, the graph of a group box inside it 1. clsBoxGroup::ReadKey uses this to limit nesting
    // while reading.
    for (const clsBox* box = Owner; box; box = box->OwnerGraf ? box->OwnerGraf->Owner : nullptr) ++depth;
    return depth;
}

} // namespace quilgrafica
