// A flow-chart graph: named boxes in drawing order (later ones drawn over earlier ones, found first
// by hit tests), the selection, the group box it belongs to when nested, the page size and a
// character grid that positions snap to. Boxes are made by class name through a process-wide
// registry of factories.
//
// In the text format a graph is a block: "{", "clsGraf=" name, "Title=" title, then for every box
// "clsBox.Type=" its class name followed by the box's block, and "}".
#pragma once

#include "clsBox.h"

#include "clsCollection.h"

#include <functional>
#include <memory>

namespace quilgrafica {

using quilbase::clsCStrings;

using BoxFactory = std::function<std::unique_ptr<clsBox>(clsGraf*)>;

// One entry of the box-type registry.
struct clsBoxFunction {
    BoxFactory Factory;
};

// The graph owns its boxes; its keyed list stays private so that every removal goes through
// RemoveBox or Clear, which keep the selection and the links sound.
class clsGraf : private quilbase::clsCollection<clsBox, clsString> {
public:
    using ScriptCollection = quilbase::clsCollection<clsStrings, clsString>;

    explicit clsGraf(clsBox* owner);
    ~clsGraf() override;

    // The group box whose nested graph this is; null for a top-level graph. Clear keeps it.
    clsBox* Owner;
    clsBox* Selected = nullptr;
    TColor GridColor = clSilver;
    bool GridShow = false;
    bool GridAlignTo = true;
    int HorizontalChars = 97;
    int VerticalChars = 66;
    int PageWidth = 2100;
    int PageHeight = 2970;
    clsString Name;
    clsString Title;
    bool UnlockAll = false;

    void Clear();
    // The graph takes the box and answers its index; -1, the box then destroyed, when the list
    // cannot grow. Names need not be unique.
    int AddBox(const clsString& name, std::unique_ptr<clsBox> box);
    int GetBoxCount() const { return Count(); }
    clsBox* GetBox(int index) const { return GetValue(index); }
    // The first box of that name, ignoring case.
    clsBox* GetBox(const clsString& name) const { return GetValueOf(&name); }
    // The topmost box under the point; locked boxes only with UnlockAll.
    clsBox* FindBoxAt(int x, int y) const;
    // Unlinks the first box of that name from every box and deletes it; 0 when there is none,
    // else the new count.
    int RemoveBox(const clsString& name);
    // The same for that very box, whatever its name; 0 when it is not in the graph.
    int RemoveBox(clsBox* box);
    // The largest right (bottom) edge of the boxes; 0 when none is positive.
    int MaxRight() const;
    int MaxBottom() const;

    // A count of 0 or less becomes a tenth of that side.
    void SetPageSize(int width, int height, int horizontalChars, int verticalChars);
    // Conversions between positions and grid cells; with a page side or count of 0 or less the
    // value comes back unchanged.
    int X2Chars(int x) const;
    int Y2Chars(int y) const;
    // One unit past the cell's edge.
    int Chars2X(int column) const;
    int Chars2Y(int row) const;
    // Onto the grid while GridAlignTo is set and the axis has cells; unchanged otherwise.
    int SnapX(int x) const;
    int SnapY(int y) const;

    // The white page (with erase), the grid, the boxes in order, then every box's links over them.
    void Draw(TCanvas* canvas, bool erase, bool showName, bool showText, bool drawFlags);
    // Computes the first box of that name; false when there is none.
    bool Compute(const clsString& name, bool backward, bool reset);
    // The names, then copies of the scripts, of the boxes whose class name matches ignoring case;
    // each answers its list's new count.
    int GetNames(const clsString& className, clsCStrings& names) const;
    int GetScripts(const clsString& className, ScriptCollection& scripts) const;

    // Appends the graph's block; lines already there stay in front.
    void DataTo(clsConfig& lines) const;
    // Replaces the boxes by those of the list read as one graph; Name and Title stay.
    void DataFrom(const clsConfig& lines);

    // A new box of a registered class made for graf, not yet added; null when the class is not
    // registered or its factory fails.
    static std::unique_ptr<clsBox> CreateBox(clsGraf* graf, const clsString& className);
    // The first factory registered under a name stays.
    static void RegisterBoxType(const clsString& className, BoxFactory factory);
    // "clsBoxRectangle", "clsBoxGroup", "clsBoxLine" and "clsBoxPicture", in this order.
    static bool RegisterStandardBoxes();
    static const quilbase::clsCollection<clsBoxFunction, clsString>& BoxTypes();

    // How many group boxes enclose this graph.
    int Depth() const;
};

} // namespace quilgrafica
