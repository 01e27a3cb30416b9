// TQuilDBGrid: the class library's data grid with stripes. Odd data columns and every other
// record can take their own background; the row stripes are counted from the records, not the
// screen rows (the data row's parity against the total distance the grid has scrolled), so a
// record keeps its colour while the grid scrolls. Data cells are drawn with TextDraw, aligned by
// the field's type. Backspace on a lookup field empties the key field behind it.
#pragma once

#include "DBGrids.h"
#include "clsMutex.h"

class TQuilDBGrid : public TDBGrid {
public:
    explicit TQuilDBGrid(TComponent* owner);
    ~TQuilDBGrid() override;
    MIBO_CLASS_NAME(TQuilDBGrid, TDBGrid)

    // Each setter repaints the grid.
    TColor GetColorDefault() const { return colorDefault_; }
    void SetColorDefault(TColor color) { Set(colorDefault_, color); }
    TColor GetColorHighlight() const { return colorHighlight_; }
    void SetColorHighlight(TColor color) { Set(colorHighlight_, color); }
    TColor GetColorHighlightText() const { return colorHighlightText_; }
    void SetColorHighlightText(TColor color) { Set(colorHighlightText_, color); }
    TColor GetColorColumns() const { return colorColumns_; }
    void SetColorColumns(TColor color) { Set(colorColumns_, color); }
    TColor GetColorRows() const { return colorRows_; }
    void SetColorRows(TColor color) { Set(colorRows_, color); }
    TColor GetColorColumnsRows() const { return colorColumnsRows_; }
    void SetColorColumnsRows(TColor color) { Set(colorColumnsRows_, color); }
    bool GetPaintColumns() const { return paintColumns_; }
    void SetPaintColumns(bool paint) { Set(paintColumns_, paint); }
    bool GetPaintRows() const { return paintRows_; }
    void SetPaintRows(bool paint) { Set(paintRows_, paint); }
    // The sum of every scroll distance since construction.
    int ScrollTotal() const { return scrollTotal_; }

    // After every scroll of the grid's dataset.
    TNotifyEvent OnScroll;

    void DrawCell(int col, int row, const TRect& rect, int state, TCanvas& canvas) override;

protected:
    void Scroll(int distance) override;
    void KeyPress(char& key) override;

private:
    template <typename T> void Set(T& member, T value)
    {
        member = value;
        InvalidateGrid();
    }

    TColor colorDefault_ = 0;
    TColor colorHighlight_ = 0;
    TColor colorHighlightText_ = 0;
    TColor colorColumns_ = 0;
    TColor colorRows_ = 0;
    TColor colorColumnsRows_ = 0;
    bool paintColumns_ = false;
    bool paintRows_ = false;
    int scrollTotal_ = 0;
    quilbase::clsMutex mutex_;
};
