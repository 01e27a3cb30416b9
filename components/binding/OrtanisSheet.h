// TOrtanisSheet: a spreadsheet view and editor over one sheet of the archive's system tables.
// The dataset is a cursor on the sheet's cells (ZSYST_CELLS); grid cell (col, row) outside the
// fixed ones shows the cell of sheet row row - FixedRows + 1 and sheet column col - FixedCols + 1,
// empty when it has no row. Formula cells are computed, and their value and error stored, every
// time they are shown; styles (ZSYST_STYLES) give colours, size and alignment; column widths and
// row heights, hidden ones negative, are the sheet's (ZSYST_SHEETS) in tenths of a millimetre.
// There is always one empty row and one empty column past the last used ones. The control also
// hands the archive's sheet operations the sheet's own positions, and imports XBRL instance
// documents. Nothing raises to a caller: failures end in false, 0 or the empty text.
#pragma once

#include "Grids.h"
#include "clsCStrings.h"
#include "clsComponentNotify.h"
#include "clsString.h"

#include <memory>
#include <vector>

class TOrtanisArchive;
class TOrtanisDataSet;
class TOrtanisDataSource;

class TOrtanisSheet : public TCustomGrid, public clsNotifyReceiver {
public:
    using clsString = quilbase::clsString;
    using clsCStrings = quilbase::clsCStrings;

    explicit TOrtanisSheet(TComponent* owner);
    ~TOrtanisSheet() override;
    MIBO_CLASS_NAME(TOrtanisSheet, TCustomGrid)

    TOrtanisDataSource* GetOrtanisDataSource() const { return source_; }
    void SetOrtanisDataSource(TOrtanisDataSource* source);
    // Hidden columns and rows are drawn with their stored size when set. Reloads on a change.
    bool GetShowHidden() const { return showHidden_; }
    void SetShowHidden(bool value);
    // -1 until the first loading finds the sheet: the master's idSheet, else "idSheet=" in the
    // dataset's SQL text. Reloads on a change.
    int GetSheetID() const { return sheetId_; }
    void SetSheetID(int id);

    // Finds the sheet and loads its extent and its column and row sizes.
    void ShowData();
    // The dataset row of a grid cell, found with the cursor moved to it or not; negative when the
    // cell has no row.
    int SelectDataSetRow(int gridRow, int gridCol, bool move);
    // One formula through the archive; the evaluator's error text goes to error.
    clsString Compute(const clsString& formula, clsString& error);

    // A formula cell's text is its computed value, which is stored with its error on the way.
    AnsiString GetEditText(int col, int row) override;
    AnsiString GetCellText(int col, int row) { return GetEditText(col, row); }
    // Writes the value of the cell, making its row when it has none; the formula stays.
    void SetEditText(int col, int row, const AnsiString& text) override;
    bool SelectCell(int col, int row) override;
    void DrawCell(int col, int row, const TRect& rect, int state, TCanvas& canvas) override;
    bool NotifyMe(const clsNotifyMessage* message);

    // ---- the archive's sheet operations, at grid positions ----
    // Recalculates the formula cells of all sheets.
    bool Compute();
    bool FillSheet();
    void DefaultSheetColumnWidths();
    void DefaultSheetRowHeights();
    // Line i goes to grid row + i and piece j to grid column + j; a piece beginning "=" is a
    // formula. A quote of 0 unquotes both quote characters.
    bool MergeSheetFromCSV(int gridRow, int gridCol, const clsCStrings& lines, char separator, char quote);
    bool InsertSheetElements(int gridRow, int rowCount, int gridCol, int colCount);
    bool RemoveSheetElements(int gridRow, int rowCount, int gridCol, int colCount);
    // Hides what is shown and shows what is hidden, then reloads the sizes.
    bool HideSheetElements(int gridRow, int rowCount, int gridCol, int colCount);
    // Numbers the document's contexts as formula variables, fills the cells with a reference
    // and lists the facts of the "itcc-ci:" namespace from sheet row 2 on; row 1 stays.
    bool ImportXBRL(const clsString& text);

    // ---- clsNotifyReceiver ----
    void ReceiveNotification(const clsNotifyMessage& message) override;
    bool IsReceiverDestroying() const override { return destroying_; }
    clsString ReceiverName() const override;

protected:
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;

private:
    // The data source's dataset when it is connected, else null.
    TOrtanisDataSet* ConnectedDataSet() const;
    // The connected dataset's archive, else null.
    TOrtanisArchive* Archive() const;
    void FindSheetId(TOrtanisDataSet& dataSet);
    void LoadSizes(TOrtanisDataSet& dataSet, TOrtanisArchive& archive);
    void StoreSizes(bool columns);
    bool IsDataCell(int col, int row) const { return col >= FixedCols() && row >= FixedRows(); }
    int SheetRow(int gridRow) const { return gridRow - FixedRows() + 1; }
    int SheetColumn(int gridCol) const { return gridCol - FixedCols() + 1; }
    // Tenths of a millimetre of a size in the screen's pixels.
    int ScreenDmm(int pixels) const;
    // Runs an archive operation for the sheet, then repaints; false without dataset or archive.
    template <class Operation> bool RunOnSheet(Operation operation);
    void FollowCursor();
    // The pieces of the imported facts that begin with "=" become their cells' values again: the
    // merge took them for formulas.
    void StoreFactsAsValues(TOrtanisArchive& archive, const std::vector<std::vector<clsString>>& rows);

    TOrtanisDataSource* source_ = nullptr;
    bool notifying_ = false;
    quilbase::clsCInts colSizes_;
    quilbase::clsCInts rowSizes_;
    bool showHidden_ = false;
    int sheetId_ = -1;
    bool updating_ = false;
    bool selecting_ = false;
    int rowColumn_ = -1;
    int columnColumn_ = -1;
    int formulaColumn_ = -1;
    int valueColumn_ = -1;
    int errorColumn_ = -1;
    int styleColumn_ = -1;
    int currentRow_ = -1;
    int currentCol_ = -1;
    bool destroying_ = false;
    std::unique_ptr<clsComponentNotify> notify_;
};
