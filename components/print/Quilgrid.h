// TQuilGrid: the paginated table every report prints through. Rows of styled cells under a
// header row, with a memo and a footer on every page, title rows and columns repeated on every
// page and free cells at fixed places on given pages. Reports fill it through the selection
// cursor; Compute lays it out over vertical and horizontal pages and DrawCustomPage draws one.
#pragma once

#include "GTable.h"
#include "Quilprinter.h"

#include <functional>
#include <memory>
#include <vector>

class TStringGrid;

enum lgrdAutoAlign { gaNone = 0, gaLeft, gaRight, gaTop, gaBottom, gaBeside, gaAppend };
enum lgrdAutoDim { adNone = 0, adWidth, adHeight, adBoth };

class TQuilGrid : public TQuilPrinter {
public:
    explicit TQuilGrid(TComponent* owner);
    ~TQuilGrid() override;
    MIBO_CLASS_NAME(TQuilGrid, TQuilPrinter)

    using TCellEvent = std::function<void(TObject* sender, GTableCell* cell)>;
    using TCellMovedEvent = std::function<void(TObject* sender, const GTableCell* cell)>;
    TCellEvent OnClickCell;
    TCellEvent OnDblClickCell;
    TCellEvent OnMouseMoveOnCell;
    TCellMovedEvent OnCellMoved;
    // Asks the new text of a cell; the input box unless a test puts another in.
    std::function<quilbase::clsString(const quilbase::clsString& caption, const quilbase::clsString& prompt,
                                      const quilbase::clsString& value)>
        AskText;

    // ---- replaced printer operations ----
    int GetContentWidthDmm() override { return GetGridWidthDmm(); }
    bool DrawCustomPage(TCanvas* canvas, int page) override;
    void Compute(TCanvas* canvas) override;
    // A column too narrow for a number of its own, or a number-like word of its text, widens,
    // taking the room from the columns that hold text in the rows of those numbers: numbers are
    // never broken over two lines.
    void FitContent(TCanvas* canvas) override;
    int ChangeClickedCell() override;

    virtual void SetHeader(const quilbase::clsString& text, int style, const quilbase::clsString& columnSpec,
                           int pictureCell = 0, const quilbase::clsString& pictureName = {}, int picturePos = ppStretch,
                           int pictureWidth = 0, int pictureMargin = 0);
    virtual void SetFooter(const quilbase::clsString& text, int style, const quilbase::clsString& pictureName = {},
                           int picturePos = ppStretch, int pictureWidth = 0, int pictureMargin = 0);
    virtual void SetMemo(const quilbase::clsString& text, int style);

    // ---- structure ----
    GTableRow* Row(int index);
    GTableColumn* Column(int index);
    void SetDirty(int value) { FDirty = value; }
    int GetDirty() const { return FDirty; }
    int GetRows() const { return FRows.Count(); }
    int GetColumns() const { return FColumns.Count(); }
    void SetColumnWidthDmm(int column, int width);
    void SetColumnsWidthDmm(int count, int width);
    void SetColumnsWidthDmm(int count, const int* widths);
    int GetColumnWidthDmm(int column);
    int GetColumnWidth(int column);
    int GetGridWidthDmm() const;
    void SetColumnStyle(int column, int style);
    void SetColumnsStyle(int count, int style);
    bool MoveColumn(int from, int to);
    void DestroyRows();
    void RemoveLastRow();
    GTableRow* HeaderRow() { return &FHeaderRow; }
    GTableCell* FooterCell() { return &FFooter; }
    GTableCell* MemoCell() { return &FMemo; }
    int CellMarginDmm() const { return FCellMargin; }

    // ---- cells ----
    GTableCell* SetCellText(int row, int column, const quilbase::clsString& text);
    GTableCell* SetCell(int row, int column, const quilbase::clsString& text, int style);
    int SetRowText(int row, const quilbase::clsString& text, char separator);
    int AddRow(const quilbase::clsString& text, char separator);
    GTableCell* AddCell(const quilbase::clsString& text, int style, int width = -1);
    GTableCell* AddCells(int count, int style, const quilbase::clsString& text, int width = -1);
    GTableCell* AddEmptyCell(int style) { return AddCell({}, style, -1); }
    GTableCell* AddFreeCell(const quilbase::clsString& text, int page, int pageValue, const TRect& rect, int style,
                            int value, int recordId, const quilbase::clsString& pictureName = {});
    int GetFreeCellPage() const;
    int FreeCellPages() const { return static_cast<int>(FFreeCells.size()); }

    // ---- selection cursor ----
    GTableCell* SelectFirstCell();
    GTableRow* SelectNextRow(bool firstColumn, bool pageBreak);
    GTableRow* SelectNextPage() { return SelectNextRow(true, true); }
    GTableCell* SelectCell(int column);
    GTableCell* SelectNextCell();
    void SetSelRowIndex(int value) { SelRowIndex = value; }
    int GetSelRowIndex() const { return SelRowIndex; }
    void SetSelColIndex(int value) { SelColIndex = value; }
    int GetSelColIndex() const { return SelColIndex; }
    void SetTitleRows(int value);
    int GetTitleRows() const { return TitleRows; }
    void SetTitleColumns(int value);
    int GetTitleColumns() const { return TitleColumns; }
    void SetAutoAlignMode(lgrdAutoAlign value) { FAutoAlign = value; }
    lgrdAutoAlign GetAutoAlignMode() const { return FAutoAlign; }
    void SetAutoDimMode(lgrdAutoDim value) { FAutoDim = value; }
    lgrdAutoDim GetAutoDimMode() const { return FAutoDim; }

    // ---- search marks ----
    int CheckCells(const quilbase::clsString& text);
    int UnCheckCells();
    GTableCell* SelectChecked(int direction);
    GTableCell* SelectCheckedNext() { return SelectChecked(1); }
    GTableCell* SelectCheckedPrevious() { return SelectChecked(-1); }
    GTableCell* SelectCheckedFirst();
    GTableCell* SelectCheckedLast();
    GTableCell* CurrentSearchCell() const { return FSearchCell; }

    // ---- pagination ----
    void CalcolaHeights(TCanvas* canvas);
    void SetMaxColumnsWidth(TCanvas* canvas);
    int HeaderHeight() const { return FHeaderHeight; }
    int FooterHeight() const { return FFooterHeight; }
    int MemoHeight() const { return FMemoHeight; }
    int GridTop() const { return FGridTop; }
    int UsableHeight() const { return FUsableHeight; }
    int UsableWidth() const { return FUsableWidth; }
    // "3b": the vertical page's number and the horizontal page's letter.
    quilbase::clsString PageLabel(int page) const;
    quilbase::clsString PageNumberText(int page) const;

    // ---- export and mouse ----
    quilbase::clsString Export(bool withStyles, const quilbase::clsString& moduleName);
    void CopyToClipBoard();
    void ShowGrid(TStringGrid* grid);
    GTableCell* GetCellAt(int x, int y);
    GTableCell* ClickedCell() const { return FClickedCell; }
    void MouseMove(TShiftState shift, int x, int y) override;
    void Click() override;
    void DblClick() override;
    TRect ReferenceRect{0, 0, 0, 0};

    int SelRowIndex = 0;
    int SelColIndex = 0;
    int TitleRows = 0;
    int TitleColumns = 0;
    int FixedColumns = 0;
    int FixedRows = 0;
    int GridTopDmm = 10;
    bool GrayMode = false;

private:
    // The header or footer text with the page's label and number put in.
    quilbase::clsString PageText(const quilbase::clsString& text, int page) const;
    void DrawPageContent(TCanvas* canvas, int page);
    // What a text column may give a number beside it, in tenths of mm: half its width, less
    // whatever its own numbers need (keptPixels).
    int SpareDmm(const GTableColumn& column, int keptPixels) const;
    void ShowCellPage(const GTableCell* cell);
    void PlaceClickedCell(GTableCell* cell);

    lgrdAutoAlign FAutoAlign = gaNone;
    lgrdAutoDim FAutoDim = adNone;
    int FHeaderHeight = 0;
    int FFooterHeight = 0;
    int FMemoHeight = 0;
    int FGridTop = 0;
    int FUsableWidth = 0;
    int FUsableHeight = 0;
    int FHeaderRowWidth = 0;
    quilbase::clsPCollection<GTableColumn> FColumns;
    quilbase::clsPCollection<GTableRow> FRows;
    std::vector<std::vector<std::unique_ptr<GTableCell>>> FFreeCells;
    quilbase::clsString FHeaderColumnSpec;
    GTableRow FHeaderRow{this};
    GTableCell FFooter{this};
    GTableCell FMemo{this};
    const int FCellMargin = 1;
    int FDirty = 1;
    GTableCell* FSearchCell = nullptr;
    GTableCell* FClickedCell = nullptr;
};
