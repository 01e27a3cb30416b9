// A node of a flow-chart graph: a named, framed box with fill, border and shadow settings, directed
// links to boxes of the same graph (and the back-links they leave in their targets), script lines
// and variables for the application, and a computation protocol that computes the linked boxes
// first, runs the box's own action and marks the box succeeded (2) or failed (3).
//
// A box's lines in the flow-chart text format: Name, Text, Type, Frame (left,top,right,bottom),
// the font, link, fill and shadow settings as decimal integers, Script (its values joined by tabs),
// one "Link=" line per outgoing link and one ":=name=value" line per variable.
#pragma once

#include "Graphics.h"
#include "clsCStrings.h"
#include "clsCollection.h"
#include "clsString.h"
#include "clsStrings.h"

namespace quilgrafica {

using quilbase::clsConfig;
using quilbase::clsString;
using quilbase::clsStrings;

class clsGraf;

class clsBox {
public:
    using LinkList = quilbase::clsCollection<clsBox, clsString>;

    explicit clsBox(clsGraf* ownerGraf);
    virtual ~clsBox();
    clsBox(const clsBox&) = delete;
    clsBox& operator=(const clsBox&) = delete;

    clsGraf* OwnerGraf;
    // Keyed by the other box's name as it was when linked, ignoring case; neither list owns its boxes.
    LinkList Links{false};
    LinkList BackLinks{false};
    // Target names read from "Link=" lines, each followed by a comma, until ResolveLinks.
    clsString PendingLinks;
    int State = 0; // 0 not computed, 1 being computed, 2 succeeded, 3 failed
    bool Locked = false;
    int LinkSize = 3;
    TColor LinkLineColor = clBlue;
    TColor LinkSrcColor = clRed;
    TColor LinkDstColor = clBlue;
    int ShadowWidth = 3;
    clsString Name;
    clsString Text;
    clsStrings Script;
    clsStrings Variables;
    TColor FontColor = clBlack;
    clsString FontName;
    int FontSize = 10;
    TColor FillColor = clAqua;
    TColor ShadowColor = clGray;
    // For a line box its two end points, (Left, Top) first.
    TRect Frame{0, 0, 1, 1};

    // A box line whose key the reader does not know; may consume further lines by moving index to
    // the last one it used. The base consumes nothing.
    virtual bool ReadKey(const clsConfig& lines, const clsString& key, const clsString& value, int& index);
    // The box's own action; the base succeeds.
    virtual bool Execute(clsBox* caller, bool backward);
    virtual void Reset();
    // Computes the boxes of Links (BackLinks when backward) first; with reset calls Reset in place
    // of Execute. A box reached again while it is being computed (a cycle) fails there.
    virtual bool Compute(clsBox* caller, bool backward, bool reset);
    // The base draws only the state flag.
    virtual void Draw(TCanvas* canvas, bool selected, bool showName, bool showText, bool drawFlags);
    // Left <= x < Right and Top <= y < Bottom.
    virtual bool HitTest(int x, int y) const;
    virtual void DataTo(clsConfig& lines) const;
    virtual void DataFrom(const clsConfig& lines);
    virtual const char* ClassName() const = 0;

    // A width or height of 0 keeps the size, a negative one keeps that edge where it is.
    void SetPosition(int left, int top, int width, int height);
    // The face when FontName is set, the size when FontSize is not 0, the colour always.
    void ApplyFont(TCanvas* canvas) const;
    // A line from an edge of this box to the facing edge of each target, a square at this end
    // and a circle at the target's; the two directions of a pair are drawn 2 x LinkSize apart.
    void DrawLinks(TCanvas* canvas, const clsGraf* graf) const;
    // A raised green flag for success, a lowered red one for failure, at the top-left corner.
    void DrawState(TCanvas* canvas) const;

    // A second link to a name already linked is ignored, and leaves no back-link either.
    void AddLink(clsBox* target);
    void AddBackLink(clsBox* source);
    void RemoveLinksTo(const clsBox* box);
    // Links the boxes of graf named in PendingLinks (first match, ignoring case); unknown or empty
    // names are dropped. PendingLinks keeps its text.
    void ResolveLinks(const clsGraf* graf);
};

} // namespace quilgrafica
