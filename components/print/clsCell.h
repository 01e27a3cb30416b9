// clsCell: a freely placed cell of a word page (a rectangle in tenths of a millimetre, a text,
// a style, an optional picture) and clsLinkCell, a step that places a cell relative to another.
// The painter lays a cell out on the page (anchors, then links in list order, growing to fit its
// text) and draws it through a canvas adapter.
#pragma once

#include "Graphics.h"
#include "clsCanvas.h"
#include "clsPCollection.h"
#include "clsString.h"

class clsCell;

class clsLinkCell {
public:
    clsLinkCell(clsCell* cell, int flags, int distance) : Cell(cell), Flags(flags), Distance(distance) {}

    clsCell* Cell; // not owned
    int Flags;
    int Distance; // tenths of a millimetre
    int OffsetLeft = 0;
    int OffsetTop = 0;
    int OffsetRight = 0;
    int OffsetBottom = 0;
};

class clsCell {
public:
    clsCell(const quilbase::clsString& text, int style, const TRect& rect, int page, int wichPage, int reserved,
            int recordId, int copy);
    clsCell(const clsCell&) = delete;
    clsCell& operator=(const clsCell&) = delete;

    void SetPicture(TGraphic* picture, int position, int width, int margin);
    // Nothing is added for a null cell.
    clsCell* AddLink(clsCell* cell, int flags, int distance);
    // The copy offset is in tenths of a millimetre; the result is the text height in pixels.
    int Paint(clsCanvas* adapter, int page, const TPoint& copyOffset, bool& visible, bool noFrames, bool layout);
    // Whether the page choice shows the cell on that page of that many.
    bool ShownOn(int page, int totalPages) const;

    TRect Rect;     // tenths of a millimetre
    TRect BaseRect; // pixels before anchors and links
    TRect LaidOut;  // pixels after layout
    TGraphic* Picture = nullptr; // not owned
    int PicturePos = 1;
    int PictureWidth = 0;
    int PictureMargin = 0;
    int CurrentStyle = 0;
    int CurrentPage = 0;
    int Page;
    int Copy;
    int ccWichPage;
    int Reserved;
    int RecordId;
    quilbase::clsString SecondText;
    quilbase::clsString Text;
    int Style;
    bool Marked = false;
    bool Clickable = true;
    quilbase::clsPCollection<clsLinkCell> Links{1};

private:
    void ApplyAnchors(const TRect& page);
    void ApplyLink(const clsLinkCell& link, int dx, int dy);
    void ApplyStyle(TCanvas* canvas, class TQuilPrinter* printer) const;
    quilbase::clsString PageText(int page, const TQuilPrinter* printer) const;
};
