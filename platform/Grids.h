// Grids keep the class library's coordinates: column first, row second, counted from 0 over the
// whole grid, fixed rows and columns included. A string grid keeps its texts in a QTableWidget;
// a drawn grid shows a table view over a small model that asks the grid's own operations for
// every cell, so what a derived grid overrides is what the view shows, edits and selects.
#pragma once

#include "Controls.h"
#include "Graphics.h"

#include <vector>

class QTableView;
class QTableWidget;

namespace gridadapter {
class GridModel;
class GridView;
class GridDelegate;
} // namespace gridadapter

// Draw-state bits handed to DrawCell.
constexpr int gdSelected = 1;
constexpr int gdFocused = 2;
constexpr int gdFixed = 4;

// Grid options the adapter honours, at the class library's bit positions.
constexpr int goRowMoving = 1 << 8;
constexpr int goColMoving = 1 << 9;

enum TEditStyle { esSimple = 0, esEllipsis, esPickList };

class TCustomGrid : public TWinControl {
public:
    // A grid that keeps its own texts (the string grid).
    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;
    MIBO_CLASS_NAME(TCustomGrid, TWinControl)

    int ColCount() const;
    void SetColCount(int count);
    int RowCount() const;
    void SetRowCount(int count);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int count);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);

    // The current cell; -1 when there is none.
    int Col() const;
    int Row() const;
    // Makes the cell current when SelectCell allows it, as setting Col and Row does.
    bool FocusCell(int col, int row);
    void SetRow(int row) { FocusCell(Col() < FixedCols() ? FixedCols() : Col(), row); }
    void SetCol(int col) { FocusCell(col, Row()); }
    // Whether the in-place editor is shown; showing it edits the current cell.
    bool EditorMode() const;
    void SetEditorMode(bool show);
    // The editor's own widget while it is shown, else null.
    QWidget* InplaceEditor() const;

    // Dragging a fixed-column cell moves its row, a fixed-row cell its column, when allowed here.
    int Options() const { return options_; }
    void SetOptions(int options) { options_ = options; }

    // Whole-row selection in place of cell selection.
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool value);

    TRect CellRect(int col, int row) const;
    // The cell under a point of the grid's area; -1 and -1 outside the cells.
    TPoint MouseCoord(int x, int y) const;
    // The width of the text in the grid's font.
    int CanvasTextWidth(const AnsiString& text) const;
    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateGrid();

    // What dragging a column or a row does: the views move nothing themselves, the grid's
    // handlers decide.
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);

protected:
    // A grid whose cells come from the virtual operations below.
    struct Drawn {};
    TCustomGrid(TComponent* owner, Drawn);

    QTableView* View() const;
    // Null for a drawn grid.
    QTableWidget* Table() const;

    virtual AnsiString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const AnsiString& text);
    // Called by SetEditText when it refuses the text: the key that ended the edit goes no further,
    // and the cell stays current for the text to be typed again.
    void RefuseEditText() { editRefused_ = true; }
    // The permission to make a cell current.
    virtual bool SelectCell(int col, int row);
    // The default draws the cell text on the brush.
    virtual void DrawCell(int col, int row, const TRect& rect, int state, TCanvas& canvas);
    virtual TEditStyle GetEditStyle(int col, int row);
    virtual void GetPickListItems(int col, int row, std::vector<AnsiString>& items);
    // The number of rows the pick list shows; 0 leaves the list's own.
    virtual int DropDownRows() const { return 0; }
    virtual void ColWidthsChanged() {}
    virtual void RowHeightsChanged() {}
    virtual void ColumnMoved(int from, int to);
    virtual void RowMoved(int from, int to);
    // A key set to 0 is not handled further.
    virtual void KeyDown(int& key, int shift);
    virtual void KeyPress(char& key);
    // Buttons: 0 left, 1 right, 2 middle. The point is in the grid's area, as CellRect's.
    virtual void MouseDown(int button, int shift, int x, int y);
    virtual void DblClick();

private:
    friend class gridadapter::GridModel;
    friend class gridadapter::GridView;
    friend class gridadapter::GridDelegate;

    void ApplySizes();
    gridadapter::GridModel* Model() const;

    int fixedCols_ = 1;
    int fixedRows_ = 1;
    bool editRefused_ = false;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    bool rowSelect_ = false;
    int options_ = 0;
    // Set while the adapter moves the view's current cell itself.
    bool focusing_ = false;
};

class TStringGrid : public TCustomGrid {
public:
    explicit TStringGrid(TComponent* owner);
    MIBO_CLASS_NAME(TStringGrid, TCustomGrid)

    // Empty outside the grid.
    AnsiString Cells(int col, int row) const;
    // Nothing happens outside the grid.
    void SetCells(int col, int row, const AnsiString& text);
};
