#include "OrtanisSheet.h"

#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"
#include "OrtanisHelpers.h"
#include "Utilitiesgrafiche.h"

#include <QWidget>

#include <climits>
#include <cstdlib>

using quilbase::clsCInts;
using quilbase::clsString;

namespace {

const char* const kSourceProperty = "FOrtanisDataSource";

constexpr int kPlainFlags = 1;
constexpr unsigned kUnstyledFlags = 0x80000000u;

// The cell text as a style's drawing formula names it.
const char* const kTextVariable = "#TEXT#";
const char* const kTextName = "_TEXT_";

} // namespace

TOrtanisSheet::TOrtanisSheet(TComponent* owner)
    : TCustomGrid(owner, Drawn{}), notify_(std::make_unique<clsComponentNotify>(this))
{
    SetFixedRows(1);
    SetFixedCols(1);
    SetDefaultColWidth(64);
    SetDefaultRowHeight(24);
    SetColCount(5);
    SetRowCount(5);
}

TOrtanisSheet::~TOrtanisSheet()
{
    destroying_ = true;
    // Unlinks the sheet from its data source before anything else of it goes.
    notify_.reset();
}

clsString TOrtanisSheet::ReceiverName() const { return ToClsString(Name()); }

void TOrtanisSheet::SetOrtanisDataSource(TOrtanisDataSource* source)
{
    if (notify_) RelinkDataSource(*this, *notify_, kSourceProperty, source_, source);
}

void TOrtanisSheet::SetShowHidden(bool value)
{
    if (value == showHidden_) return;
    showHidden_ = value;
    ShowData();
}

void TOrtanisSheet::SetSheetID(int id)
{
    if (id == sheetId_) return;
    sheetId_ = id;
    ShowData();
}

TOrtanisDataSet* TOrtanisSheet::ConnectedDataSet() const { return destroying_ ? nullptr : ConnectedDataSetOf(source_); }

TOrtanisArchive* TOrtanisSheet::Archive() const
{
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    return dataSet ? dataSet->GetOrtanisArchive() : nullptr;
}

int TOrtanisSheet::ScreenDmm(int pixels) const
{
    ScreenCanvas screen(Widget());
    return PixelsToDmm(screen.Canvas(), pixels);
}

// ---- loading ----

void TOrtanisSheet::FindSheetId(TOrtanisDataSet& dataSet)
{
    if (TOrtanisDataSet* master = dataSet.GetMasterSource()) {
        sheetId_ = master->GetIntFieldByName("idSheet", -3, -1);
        return;
    }
    const std::string sql(dataSet.GetSql().c_str(), static_cast<size_t>(dataSet.GetSql().Length()));
    std::string lower = sql;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("idsheet=");
    // A text that begins with the name is not taken for a condition on it.
    if (at == std::string::npos || at == 0) return;
    const size_t start = at + 8;
    const std::string digits = sql.substr(start, sql.find(' ', start) - start);
    char* end = nullptr;
    const long id = std::strtol(digits.c_str(), &end, 10);
    sheetId_ = !digits.empty() && *end == '\0' ? static_cast<int>(id) : 0;
}

void TOrtanisSheet::LoadSizes(TOrtanisDataSet&, TOrtanisArchive& archive)
{
    ScreenCanvas screen(Widget());
    for (const bool columns : {true, false}) {
        clsCInts stored;
        archive.GetSheetColRowDims(sheetId_, stored, columns, 0);
        clsCInts& loaded = columns ? colSizes_ : rowSizes_;
        const int fixed = columns ? FixedCols() : FixedRows();
        const int count = columns ? ColCount() : RowCount();
        const int fallback = columns ? DefaultColWidth() : DefaultRowHeight();
        for (int k = 1; fixed + k - 1 < count; ++k) {
            const int size = k < stored.Count() ? stored.ValueAt(k) : 0;
            int pixels = fallback;
            // A hidden size is stored negated; one with no negation (stored around the checks)
            // is shown at the default size.
            if (size == INT_MIN) pixels = showHidden_ ? fallback : 0;
            else if (size < 0) pixels = showHidden_ ? DmmToPixels(screen.Canvas(), -size) : 0;
            else if (size > 0) pixels = DmmToPixels(screen.Canvas(), size);
            if (columns) SetColWidths(fixed + k - 1, pixels);
            else SetRowHeights(fixed + k - 1, pixels);
            loaded.AddValue(pixels);
        }
    }
}

void TOrtanisSheet::ShowData()
{
    if (destroying_ || !notify_) return;
    try {
        SetEditorMode(false);
        updating_ = true;
        colSizes_.Clear();
        rowSizes_.Clear();
        rowColumn_ = columnColumn_ = formulaColumn_ = valueColumn_ = errorColumn_ = styleColumn_ = -1;
        SetColCount(FixedCols() + 1);
        SetRowCount(FixedRows() + 1);
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        TOrtanisArchive* archive = Archive();
        if (dataSet && archive) {
            if (dataSet->GetRowCount() == 0) SetEditorMode(false);
            rowColumn_ = dataSet->GetFieldColumn("Row");
            columnColumn_ = dataSet->GetFieldColumn("Column");
            formulaColumn_ = dataSet->GetFieldColumn("Formula");
            valueColumn_ = dataSet->GetFieldColumn("Value");
            errorColumn_ = dataSet->GetFieldColumn("Error");
            styleColumn_ = dataSet->GetFieldColumn("idStyle");
            if (sheetId_ < 0) FindSheetId(*dataSet);
            const clsString where = clsString(" where idSheet=") + sheetId_;
            const int rows = archive->QueryInt(clsString("select Row from ZSYST_CELLS") + where + " order by Row desc", 0, false);
            const int cols =
                archive->QueryInt(clsString("select Column from ZSYST_CELLS") + where + " order by Column desc", 0, false);
            SetRowCount(FixedRows() + 1 + std::max(0, rows));
            SetColCount(FixedCols() + 1 + std::max(0, cols));
            LoadSizes(*dataSet, *archive);
        }
    } catch (...) {
    }
    updating_ = false;
    InvalidateGrid();
}

// ---- cells ----

int TOrtanisSheet::SelectDataSetRow(int gridRow, int gridCol, bool move)
{
    try {
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        if (!dataSet || rowColumn_ < 0 || columnColumn_ < 0) return -1;
        clsCInts columns, values;
        columns.AddValue(rowColumn_);
        columns.AddValue(columnColumn_);
        values.AddValue(SheetRow(gridRow));
        values.AddValue(SheetColumn(gridCol));
        // Found without moving first: the dataset's own moving find would leave the cursor past
        // the last row for a cell that has none.
        const int row = dataSet->FindRowByColumns(columns, values, dsFindFirstNoMove);
        if (move && row >= 0) dataSet->SetCurrentRow(row);
        return row;
    } catch (...) {
        return -1;
    }
}

clsString TOrtanisSheet::Compute(const clsString& formula, clsString& error)
{
    error = clsString();
    TOrtanisArchive* archive = Archive();
    if (!archive) return {};
    const clsString result = archive->Compute(formula);
    // A formula that evaluated leaves the evaluator's "Ok", which is no error of the cell's.
    if (archive->GetError(error) == 0) error = clsString();
    return result;
}

AnsiString TOrtanisSheet::GetEditText(int col, int row)
{
    try {
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        if (!dataSet) return {};
        if (IsDataCell(col, row)) {
            const int r = SelectDataSetRow(row, col, false);
            if (r < 0) return {};
            const clsString formula = dataSet->GetTextFieldByColumn(formulaColumn_, r, -1);
            if (formula.IsEmpty()) return ToAnsiString(dataSet->GetTextFieldByColumn(valueColumn_, r, -1));
            clsString error;
            const clsString value = Compute(formula, error);
            dataSet->SetTextFieldByColumn(valueColumn_, value, r, -1);
            dataSet->SetTextFieldByColumn(errorColumn_, error, r, -1);
            return ToAnsiString(value);
        }
        if (row == 0 && col >= FixedCols()) {
            clsString letters;
            letters.SetColumnName(SheetColumn(col));
            return ToAnsiString(letters);
        }
        if (col == 0 && row >= FixedRows()) return QString::number(SheetRow(row));
    } catch (...) {
    }
    return {};
}

void TOrtanisSheet::SetEditText(int col, int row, const AnsiString& text)
{
    try {
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        if (!dataSet || !IsDataCell(col, row)) return;
        if (SelectDataSetRow(row, col, true) < 0) {
            if (dataSet->NewDataRow(true, false) < 0) return;
            // A cursor on one sheet's cells fills no key of its own: the new cell is the sheet's.
            if (sheetId_ >= 0 && dataSet->GetFieldColumn("idSheet") >= 0)
                dataSet->SetIntFieldByName("idSheet", sheetId_, -3, -1);
            dataSet->SetIntFieldByColumn(rowColumn_, SheetRow(row), -3, -1);
            dataSet->SetIntFieldByColumn(columnColumn_, SheetColumn(col), -3, -1);
        }
        dataSet->SetTextFieldByColumn(valueColumn_, ToClsString(text), -3, -1);
    } catch (...) {
    }
}

bool TOrtanisSheet::SelectCell(int col, int row)
{
    if (selecting_) return true;
    clsFlagGuard guard(selecting_);
    try {
        if (ConnectedDataSet() && IsDataCell(col, row)) SelectDataSetRow(row, col, true);
        currentCol_ = col;
        currentRow_ = row;
        if (FixedCols() > 0) InvalidateCell(col, row);
    } catch (...) {
    }
    return true;
}

void TOrtanisSheet::DrawCell(int col, int row, const TRect& rect, int state, TCanvas& canvas)
{
    try {
        canvas.Font.Color = clBlack;
        canvas.Brush.Color = clSilver;
        canvas.Font.Style = (state & gdSelected) ? fsBold : 0;
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        TOrtanisArchive* archive = Archive();
        if (!dataSet || !archive) return;
        clsString text = ToClsString(GetEditText(col, row));
        int flags = kPlainFlags;
        int height = RowHeights(row);
        if (IsDataCell(col, row)) {
            const int k = col - FixedCols(), r = row - FixedRows();
            if (!showHidden_ && k < colSizes_.Count() && colSizes_.ValueAt(k) < 1) {
                SetColWidths(col, 0);
                return;
            }
            if (!showHidden_ && r < rowSizes_.Count() && rowSizes_.ValueAt(r) < 1) {
                SetRowHeights(row, 0);
                return;
            }
            const int found = SelectDataSetRow(row, col, false);
            if (found >= 0) {
                const int style = dataSet->GetIntFieldByColumn(styleColumn_, found, -1);
                if (style < 1) {
                    flags = static_cast<int>(kUnstyledFlags);
                    canvas.Font.Color = clBlack;
                    canvas.Font.Size = 10;
                    canvas.Brush.Color = clWhite;
                } else {
                    const clsQueryCursor styles(*archive, clsString("select * from ZSYST_STYLES where idStyle=") + style);
                    const int handle = styles.Handle();
                    if (handle >= 0 && archive->SqlGetRowCount(handle) > 0) {
                        flags += archive->SqlGetSheetFontStyles(handle);
                        canvas.Font.Color = static_cast<TColor>(archive->SqlGetIntFieldByName(handle, "Color", -1));
                        canvas.Font.Size = static_cast<int>(archive->SqlGetDoubleFieldByName(handle, "Size", -1));
                        canvas.Brush.Color = static_cast<TColor>(archive->SqlGetIntFieldByName(handle, "BackColor", -1));
                        // The style's own font bits, as the data grid applies its flags.
                        canvas.Font.Style |= FlagsToFontStyles(flags);
                        const clsString drawFormula = archive->SqlGetTextFieldByName(handle, "DrawFormula", -1);
                        if (!drawFormula.IsEmpty()) {
                            archive->PushVariables();
                            archive->AddVariable2(kTextVariable, text);
                            // "#" is an operator to the parser, so the name is read under one it accepts.
                            archive->AddVariable2(kTextName, text);
                            text = archive->Compute(drawFormula.Replaced(kTextVariable, kTextName));
                            archive->PopVariables();
                        }
                    }
                }
            }
        }
        if (height > 0) TextDraw(&canvas, text, rect, flags, 0, 0, 0, 0, false, 0, 0, canvas.Brush.Color, 0);
    } catch (...) {
    }
}

// ---- notifications ----

void TOrtanisSheet::ReceiveNotification(const clsNotifyMessage& message)
{
    if (destroying_ || !notify_ || !notify_->IsIdle()) return;
    NotifyMe(&message);
}

bool TOrtanisSheet::NotifyMe(const clsNotifyMessage* message)
{
    if (!message || notifying_) return false;
    clsFlagGuard guard(notifying_);
    try {
        switch (message->Kind) {
        case nmDisconnected:
        case nmDestroyed:
        case nmUnlink:
            SetEditorMode(false);
            // A data source that is going is forgotten, so nothing points at it afterwards.
            if (message->Kind != nmDisconnected && message->Sender == source_ && notify_) {
                notify_->RemoveLinked(source_);
                source_ = nullptr;
            }
            InvalidateGrid();
            break;
        case nmDataChanged:
        case nmArrayIndexChanged:
        case nmFieldsChanged:
        case nmReloadRequest:
            InvalidateGrid();
            break;
        case nmConnected:
        case nmReloaded:
            ShowData();
            break;
        case nmCursorChanged:
            FollowCursor();
            break;
        default:
            break;
        }
        return true;
    } catch (...) {
        return false;
    }
}

void TOrtanisSheet::FollowCursor()
{
    if (currentCol_ >= 0 && currentRow_ >= 0) InvalidateCell(currentCol_, currentRow_);
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    if (!dataSet || dataSet->GetCurrentRow() < 0 || rowColumn_ < 0 || columnColumn_ < 0) return;
    const int row = dataSet->GetIntFieldByColumn(rowColumn_, -3, -1) + FixedRows() - 1;
    const int col = dataSet->GetIntFieldByColumn(columnColumn_, -3, -1) + FixedCols() - 1;
    if (row < FixedRows() || row > RowCount() - 1) return;
    const bool editorWasVisible = EditorMode();
    currentRow_ = row;
    currentCol_ = col;
    InvalidateCell(col, row);
    if (row != Row() || col != Col()) {
        SetRow(row);
        SetCol(col);
    }
    if (editorWasVisible) SetEditorMode(true);
}

// ---- sizes ----

void TOrtanisSheet::StoreSizes(bool columns)
{
    if (updating_) return;
    try {
        TOrtanisArchive* archive = Archive();
        if (!archive) return;
        ScreenCanvas screen(Widget());
        clsCInts sizes;
        sizes.AddValue(0);
        if (columns)
            for (int col = FixedCols(); col < ColCount(); ++col) sizes.AddValue(PixelsToDmm(screen.Canvas(), ColWidths(col)));
        else
            for (int row = FixedRows(); row < RowCount(); ++row)
                sizes.AddValue(PixelsToDmm(screen.Canvas(), RowHeights(row)));
        archive->SetSheetColRowDims(sheetId_, sizes, columns);
    } catch (...) {
    }
}

void TOrtanisSheet::ColWidthsChanged() { StoreSizes(true); }
void TOrtanisSheet::RowHeightsChanged() { StoreSizes(false); }

// ---- sheet operations ----

template <class Operation> bool TOrtanisSheet::RunOnSheet(Operation operation)
{
    bool result = false;
    try {
        if (TOrtanisArchive* archive = Archive()) result = operation(*archive);
    } catch (...) {
        result = false;
    }
    InvalidateGrid();
    return result;
}

bool TOrtanisSheet::Compute()
{
    return RunOnSheet([](TOrtanisArchive& archive) { return archive.ComputeSheets(); });
}

bool TOrtanisSheet::FillSheet()
{
    return RunOnSheet([this](TOrtanisArchive& archive) { return archive.FillSheet(sheetId_, 0, 0) > 0; });
}

void TOrtanisSheet::DefaultSheetColumnWidths()
{
    RunOnSheet([this](TOrtanisArchive& archive) {
        archive.DefaultSheetColRowDim(sheetId_, true, ScreenDmm(DefaultColWidth()));
        return true;
    });
}

void TOrtanisSheet::DefaultSheetRowHeights()
{
    RunOnSheet([this](TOrtanisArchive& archive) {
        archive.DefaultSheetColRowDim(sheetId_, false, ScreenDmm(DefaultRowHeight()));
        return true;
    });
}

bool TOrtanisSheet::MergeSheetFromCSV(int gridRow, int gridCol, const clsCStrings& lines, char separator, char quote)
{
    return RunOnSheet([&](TOrtanisArchive& archive) {
        return archive.MergeSheetFromCSV(sheetId_, SheetRow(gridRow), SheetColumn(gridCol), lines, separator, quote);
    });
}

bool TOrtanisSheet::InsertSheetElements(int gridRow, int rowCount, int gridCol, int colCount)
{
    return RunOnSheet([&](TOrtanisArchive& archive) {
        return archive.InsertSheetElements(sheetId_, SheetRow(gridRow), rowCount, SheetColumn(gridCol), colCount,
                                           ScreenDmm(DefaultRowHeight()), ScreenDmm(DefaultColWidth()));
    });
}

bool TOrtanisSheet::RemoveSheetElements(int gridRow, int rowCount, int gridCol, int colCount)
{
    return RunOnSheet([&](TOrtanisArchive& archive) {
        return archive.RemoveSheetElements(sheetId_, SheetRow(gridRow), rowCount, SheetColumn(gridCol), colCount);
    });
}

bool TOrtanisSheet::HideSheetElements(int gridRow, int rowCount, int gridCol, int colCount)
{
    bool result = false;
    try {
        if (TOrtanisArchive* archive = Archive())
            result = archive->HideShowSheetElements(sheetId_, SheetRow(gridRow), rowCount, SheetColumn(gridCol), colCount);
    } catch (...) {
        result = false;
    }
    ShowData();
    return result;
}
