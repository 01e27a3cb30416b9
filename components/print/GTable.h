// The print grid's content model: styled cells, rows holding them and columns giving their
// widths. Sizes are kept in tenths of a millimetre and turned into pixels through the owner
// grid's conversions, so one model draws on the screen, the printer and a PDF.
#pragma once

#include "Graphics.h"
#include "Quilstyle.h"
#include "clsPCollection.h"
#include "clsString.h"

#include <climits>
#include <vector>

class TQuilGrid;
class GTableCell;
class GTableRow;
class GTableColumn;

// Where an element's picture goes, relative to its text.
enum enPicturePos { ppTopLeft = 0, ppStretch = 1, ppLeft = 2, ppRight = 3, ppAbove = 4, ppBelow = 5 };

constexpr int kGridUnset = INT_MIN;
// The row index that stands for the grid's own header row.
constexpr int kHeaderRowIndex = -1965;

class GTableElement {
public:
    explicit GTableElement(TQuilGrid* owner) : Owner(owner) {}
    virtual ~GTableElement() = default;
    GTableElement(const GTableElement&) = delete;
    GTableElement& operator=(const GTableElement&) = delete;

    virtual int SetWidthDmm(int width);
    virtual int SetWidth(int pixels);
    virtual int GetWidth() const;
    virtual int GetWidthDmm() const;
    virtual void SetPicture(TGraphic* picture, int pictureCell, int position, int margin, int width);
    virtual void SetHeight(int pixels, bool fixed);
    virtual void SetHeightDmm(int height, bool fixed);
    virtual int GetHeight() const;
    virtual int GetHeightDmm() const;
    virtual GTableCell* GetCellAt(int x, int y, int page) = 0;
    virtual void SetStyle(int index) { StyleIndex = index; }
    virtual void SetFrame(int flags);
    virtual void SetExtraFrame(int flags);
    virtual int GetFrame() const;
    virtual int GetExtraFrame() const;
    virtual TFont* GetFont() const;
    virtual TPen* GetPen() const;
    virtual TBrush* GetBrush() const;
    virtual void Draw(TCanvas* canvas, int page);
    virtual void DrawAt(TCanvas* canvas, int x, int y, int page) = 0;
    virtual void SetText(const quilbase::clsString&) {}
    virtual quilbase::clsString GetText() const { return {}; }

    TQuilStyle* GetStyleP() const;
    quilbase::clsString GetStyleName() const;

    TQuilGrid* Owner;
    int StyleIndex = -1;
    bool FixedHeight = false;
    TGraphic* Picture = nullptr; // the printer's picture cache owns it
    int PictureCell = 0;
    int PicturePos = ppStretch;
    int PictureMargin = 0;
    int PictureWidth = 0;
    int X = kGridUnset;
    int Y = kGridUnset;
    int XOffset = 0;
    int YOffset = 0;
    int Page = kGridUnset;
    bool SearchMatch = false;
    bool Grey = false;

protected:
    int widthDmm_ = kGridUnset;
    int heightDmm_ = kGridUnset;
};

class GTableCell : public GTableElement {
public:
    using GTableElement::GTableElement;

    int GetWidth() const override;
    int GetWidthDmm() const override;
    int GetHeight() const override;
    int GetHeightDmm() const override;
    GTableCell* GetCellAt(int x, int y, int page) override;
    int GetFrame() const override;
    TFont* GetFont() const override;
    TPen* GetPen() const override;
    TBrush* GetBrush() const override;
    void DrawAt(TCanvas* canvas, int x, int y, int page) override;
    void SetText(const quilbase::clsString& text) override;
    quilbase::clsString GetText() const override { return Text; }
    virtual int GetSpanWidth() const;
    virtual int GetSpanWidthDmm() const;

    GTableRow* GetRow() const;
    GTableColumn* GetColumn() const;
    int GetSpan() const { return Span; }
    // Its own style, else its row's, else its column's.
    TQuilStyle* GetStyle() const;
    void ApplyStyle(TCanvas* canvas) const;
    int CalcHeight(TCanvas* canvas);
    int CalcWidth(TCanvas* canvas) const;
    // The lines the cell's text is broken into on that canvas, as drawn; none for an empty cell
    // or one too narrow to show text.
    std::vector<quilbase::clsString> Lines(TCanvas* canvas);
    // The width in pixels the cell needs to show its widest number-like word on one line; 0 when
    // it holds none.
    int NumberWidth(TCanvas* canvas) const;
    // Whether the text, blanks around it aside, is one number or number-like word.
    bool HoldsANumber() const;

    quilbase::clsString Text;
    int RowIndex = kGridUnset;
    int ColumnIndex = kGridUnset; // unset: a free cell
    int Span = 0;                 // further columns covered; negative up to the last
    TRect DrawnRect{0, 0, 0, 0};
    int PageValue = 0;
    int RecordId = 0;
    int Value = 0;

private:
    // The height the text needs with the margins, and its lines when asked; 0 when too narrow.
    int MeasureText(TCanvas* canvas, std::vector<quilbase::clsString>* lines);
    // The picture's drawn width and height in pixels of the canvas; 0, 0 without one.
    void PictureSize(TCanvas* canvas, int& width, int& height) const;
    template <typename Sum> int SumSpan(Sum columnWidth) const;
};

class GTableRow : public GTableElement {
public:
    using GTableElement::GTableElement;

    int SetWidth(int pixels) override;
    void SetHeight(int pixels, bool fixed) override;
    GTableCell* GetCellAt(int x, int y, int page) override;
    void DrawAt(TCanvas* canvas, int x, int y, int page) override;
    void SetText(const quilbase::clsString& text) override;
    quilbase::clsString GetText() const override;

    GTableCell* GetCell(int index);
    int CalcHeight(TCanvas* canvas);
    void MaxCellWidths(TCanvas* canvas, std::vector<int>& widths) const;
    bool MoveCell(int from, int to);
    void SetColumnSpec(const quilbase::clsString& spec);
    void SetCellStyles(const quilbase::clsString& styleName);
    // No text, style, picture or page break in it or in any of its cells.
    bool HoldsNothing() const;

    quilbase::clsPCollection<GTableCell> Cells;
    int RowIndex = 0;
    int Top = 0;
    int VPage = 0;
    bool PageBreak = false;
};

class GTableColumn : public GTableElement {
public:
    using GTableElement::GTableElement;

    GTableCell* GetCellAt(int, int, int) override { return nullptr; }
    void DrawAt(TCanvas* canvas, int x, int y, int page) override;

    int ColumnIndex = 0;
    int Left = 0;
    int HPage = 0;
};
