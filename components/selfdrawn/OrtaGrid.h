// TOrtaGrid: a grid that paints every cell itself: a header row of column captions, a fixed
// column of row numbers, rows striped in two greys, the current row in light blue and the
// in-place editor over the current cell; its scroll bars scroll rows and columns. The base grid
// stores no texts: cells come from GetCellText and go to SetCellText and SaveCellText, and the
// row operations are answered by the data-bound grid.
//
// Geometry (row height, visible rows, grid width and height, the fixed column's width) is
// measured at every paint and at every resize, so hit tests and the editor's frame follow the
// font and the size. Selected rows are one bit each, 32 to a word. Painting happens only in
// paint events; a column being sized shows its guide line at the next paint.
#pragma once

#include "OrtaScrolling.h"
#include "clsCStrings.h"
#include "clsStrings.h"

#include <cstdint>
#include <functional>

class TMenuItem;
class TPopupMenu;

enum TOrtaGridOption {
    mgLeftLines = 0,
    mgTopLines,
    mgRightLines,
    mgBottomLines,
    mgEditing,
    mgCanSelectRow,
    mgNoRowHeaders,
    mgNoColumnHeaders,
    mgLineFeedByRow,
    mgNoAutomaticAddRow,
    mgScroll,
    mgRowHeadersStartFromOne,
};
// Bit n for member n.
using TOrtaGridOptions = uint16_t;
constexpr TOrtaGridOptions GridOption(TOrtaGridOption option) { return static_cast<TOrtaGridOptions>(1u << option); }

class TOrtaGrid : public TOrtaScrolling {
public:
    using clsString = quilbase::clsString;
    using clsStrings = quilbase::clsStrings;
    using clsCInts = quilbase::clsCInts;
    // Value and Max: the old row and column; SubValue and SubMax: the new ones.
    using TRowColChangedEvent = std::function<void(TObject* sender, int Value, int Max, int SubValue, int SubMax)>;

    explicit TOrtaGrid(TComponent* owner);
    ~TOrtaGrid() override;
    MIBO_CLASS_NAME(TOrtaGrid, TOrtaScrolling)

    // ---- properties ----
    int GetCol() const { return col_; }
    void SetCol(int col);
    int GetRow() const { return row_; }
    void SetRow(int row);
    int GetFirstCol() const { return firstCol_; }
    void SetFirstCol(int col);
    int GetFirstRow() const { return firstRow_; }
    void SetFirstRow(int row);
    int GetColCount() const { return colCount_; }
    void SetColCount(int count);
    int GetRowCount() const { return rowCount_; }
    void SetRowCount(int count);
    int GetInsideMargin() const { return insideMargin_; }
    void SetInsideMargin(int margin);
    int GetFixedColWidth() const { return fixedColWidth_; }
    void SetFixedColWidth(int width) { fixedColWidth_ = width; }
    TOrtaGridOptions GetOptions() const { return options_; }
    void SetOptions(TOrtaGridOptions options);
    bool HasOption(TOrtaGridOption option) const { return (options_ & GridOption(option)) != 0; }
    int GetRowHeight() const { return rowHeight_; }
    void SetRowHeight(int height) { rowHeight_ = height; }
    int GetLastVisibleRow() const { return lastVisibleRow_; }
    int GetVisibleRows() const { return visibleRows_; }
    int GetGridHeight() const { return gridHeight_; }
    int GetGridWidth() const { return gridWidth_; }
    bool GetAutoSizeFixedCol() const { return autoSizeFixedCol_; }
    void SetAutoSizeFixedCol(bool value) { autoSizeFixedCol_ = value; }
    int GetLastVisibleColumn() const { return lastVisibleColumn_; }
    int GetEditColumn() const { return editColumn_; }
    void SetEditColumn(int col) { editColumn_ = col; }
    const AnsiString& GetTextAskDeleteRow() const { return textAskDeleteRow_; }
    void SetTextAskDeleteRow(const AnsiString& text) { textAskDeleteRow_ = text; }
    clsString GetCurrentCellText();
    void SetCurrentCellText(const clsString& text);
    // -1 when no column is being moved.
    int GetMovingColumn() const { return movingColumn_; }
    // Null until the first right click.
    TPopupMenu* GetPopupMenu() const { return popup_; }
    int GetColWidth(int col) const { return colWidths_.ValueAt(col); }
    // The x of the guide line of a column being sized, -1 when none.
    int GetSizingLine() const { return sizingLine_; }

    TRowColChangedEvent OnRowColChanged;

    // ---- painting and geometry ----
    virtual void RefreshRow(int row);
    virtual void RefreshCurrentRow();
    virtual void DrawCell(TCanvas& canvas, int col, int row, int left, int top, int right, int bottom, TColor colour);
    virtual clsString GetColHeader(int col);
    virtual void DrawColHeaderCell(TCanvas& canvas, int col, int left, int top, int right, int bottom,
                                   TColor colour);
    virtual clsString GetRowHeader(int number);
    virtual void DrawRowHeaderCell(TCanvas& canvas, int number, int left, int top, int right, int bottom,
                                   TColor colour);
    virtual int GetFrame();
    virtual bool GetCell(int x, int y, int& col, int& row);
    virtual int GetRowAt(int y);
    virtual bool ChangeColWidth(int col, int delta);
    virtual bool SaveCellText(int col, int row, const clsString& text);
    virtual void RowColChanged(int oldCol, int oldRow);
    virtual void ExchangeColumns(int a, int b);
    virtual void MoveColumn(int from, int to);
    // Asks for a paint of the grid (headers only is a hint: every paint draws the whole grid).
    virtual void RePaint(bool headersOnly);
    virtual clsString GetCellText(int col, int row);
    virtual void SetCellText(int col, int row, const clsString& text);
    virtual bool GetCellRect(TRect& rect, int col, int row);
    // ---- moving, editing and rows ----
    virtual bool SelectCell(int col, int row, bool editor);
    virtual bool SetCellFocus(int col, int row);
    virtual bool SaveText();
    virtual void SetText();
    virtual void ToggleRow(int row);
    virtual void SelectRow(int row);
    virtual void UnSelectRow(int row);
    virtual void SelectAllRows();
    virtual void UnSelectAllRows();
    virtual void ToggleAllRows();
    virtual void SelectDuplicatedRows(const clsString& text);
    virtual int GetSelectedRows(clsCInts& rows);
    virtual bool RowIsSelected(int row);
    virtual bool AddRows(int n);
    virtual int DeleteSelectedRows();
    virtual int DuplicateSelectedRows();
    virtual int CopySelectedRows(clsStrings& list, bool flag1, int number, bool flag2);
    virtual bool SaveSelectedRows(const clsString& fileName, bool flag1, int number, bool flag2);
    virtual int ExecuteOnSelectedRows(int kind, const clsString& fileName, clsStrings& list, bool flag1, int number,
                                      bool flag2);
    virtual int DuplicateRow(int row);
    virtual bool DeleteRow(int row);
    virtual int DeleteRows(const clsCInts& rows);
    virtual bool SaveToList(clsStrings& list, bool flag1, int number, bool flag2, const clsCInts& rows, bool flag3);
    virtual bool SaveToTxt(const clsString& fileName, bool flag1, int number, bool flag2, const clsCInts& rows,
                           bool flag3);

    // Moves the current cell; with editor and editing on, the editor shows there.
    bool SetColRow(int col, int row, bool editor);
    // The menu item's Tag: 0 copies all rows, 1 pastes from the current cell.
    void PopupCommand(TObject* sender);

    // The whole painting; headersOnly leaves the data cells out.
    void PaintGrid(TCanvas& canvas, bool headersOnly);
    void Paint(TCanvas& canvas) override;
    bool Reload(bool connect) override;
    void SetFocus() override;

    // ---- TOrtaEdit ----
    TRect GetEditorFrame() override;
    AnsiString GetSourceText() override;
    void SetSourceText(const AnsiString& text) override;
    AnsiString GetEditText() override;
    void SetEditText(const AnsiString& text) override;
    bool EditorKeyDown(int& key, int shift) override;
    bool EditorKeyPress(char& key) override;
    void DataChanged(const clsNotifyMessage* message) override;
    void CursorChanged(const clsNotifyMessage* message) override;
    void CursorWillChange(const clsNotifyMessage* message) override;
    void HorizontalScrollBarChanged(TObject* sender) override;
    void VerticalScrollBarChanged(TObject* sender) override;

protected:
    void Resize() override;
    void MouseDown(TMouseButton button, int shift, int x, int y) override;
    void MouseMove(int shift, int x, int y) override;
    void MouseUp(TMouseButton button, int shift, int x, int y) override;
    bool DoMouseWheel(int shift, int wheelDelta, TPoint mousePos) override;

    clsStrings& ColCaptions() { return captions_; }
    clsCInts& ColWidths() { return colWidths_; }
    // Restores the base grid's empty state (selection, widths, first column, scroll bars).
    void ResetGrid();

private:
    // Row height, visible rows, grid width and height and, with AutoSizeFixedCol, the fixed
    // column's width, measured with the canvas (null: the control's own screen).
    void MeasureGrid(const TCanvas* canvas);
    void PageTo(int col, int target, int fallback);
    void ToggleRun(int row, bool run);
    void CopyAllRows();
    void PasteFromClipboard();
    void ClearPress();

    int insideMargin_ = 1;
    int fixedColWidth_ = 0;
    TOrtaGridOptions options_ = 0;
    int rowHeight_ = 0;
    int visibleRows_ = 0;
    int lastVisibleRow_ = -1;
    int gridHeight_ = 0;
    int gridWidth_ = 0;
    bool autoSizeFixedCol_ = true;
    int lastVisibleColumn_ = -1;
    int editColumn_ = -1;
    AnsiString textAskDeleteRow_ = QStringLiteral("Delete row #row#?");
    int col_ = 0;
    int row_ = 0;
    int firstCol_ = 0;
    int firstRow_ = 0;
    int headerHeight_ = 0;
    int colCount_ = 0;
    int rowCount_ = 0;
    int movingColumn_ = -1;
    int pressCol_ = -1;
    int pressRow_ = -1;
    int pressFirstRow_ = -1;
    int lastX_ = -1;
    int lastY_ = -1;
    int sizingLine_ = -1;
    clsStrings captions_;
    clsCInts colWidths_;
    clsCInts rowSelection_;
    TPopupMenu* popup_ = nullptr;
};
