/*
 * Shows the fields of a dataset as grid columns and passes edits, row operations and column
 * changes on to it. Reload builds columns_, which maps each visible column to its field, and
 * dataset calls that name a column go through GetSourceCol, since hidden fields make the two
 * numberings differ. Cell texts are read and written only while grid and dataset are both
 * connected, whereas row operations need just a dataset. The array index bar follows the current
 * column whenever the cell or the editor changes.
 */
#include "OrtaGridTcp.h"

#include "OrtaArrayIndex.h"
#include "OrtaMemo.h"
#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"

#include <set>
#include <string>

using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

std::string Std(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }

} // namespace

TOrtaGridTcp::TOrtaGridTcp(TComponent* owner) : TOrtaGridOrtanis(owner)
{
    try {
        bar_ = new TOrtaArrayIndex(this);
        bar_->SetParent(this);
        bar_->SetVisible(false);
    } catch (...) {
        // The grid works without the bar; each use of bar_ tests for null first.
        bar_ = nullptr;
    }
}

TOrtaGridTcp::~TOrtaGridTcp()
{
    Destroying();
    BeginDestroy();
}

void TOrtaGridTcp::Loaded()
{
    if (!bar_) return;
    bar_->SetName(Name() + "_ArrayIndex");
    bar_->SetOrtanisDataSource(GetOrtanisDataSource());
}

// With three fields and the second one hidden, columns_ holds 0 and 2, so column 1 gives field 2.
// A column outside the list gives -1.
int TOrtaGridTcp::GetSourceCol(int col) const
{
    return col >= 0 && col < columns_.Count() ? columns_.ValueAt(col) : -1;
}

TOrtanisDataSet* TOrtaGridTcp::ConnectedDataSet() const
{
    TOrtanisDataSet* dataSet = GetOrtanisDataSet();
    return GetConnected() && dataSet && dataSet->GetConnected() ? dataSet : nullptr;
}

void TOrtaGridTcp::FollowColumn()
{
    if (!bar_) return;
    bar_->SetColumn(GetSourceCol(GetCol()));
    bar_->Reload(true);
}

clsString TOrtaGridTcp::GetCellText(int col, int row)
{
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    return dataSet ? dataSet->GetTextFieldByColumn(GetSourceCol(col), row, -1) : clsString();
}

// Writes at once, whether or not the editor is open, which is what pasting needs; SaveCellText is
// the path for typed text.
void TOrtaGridTcp::SetCellText(int col, int row, const clsString& text)
{
    if (TOrtanisDataSet* dataSet = ConnectedDataSet()) dataSet->SetTextFieldByColumn(GetSourceCol(col), text, row, -1);
}

bool TOrtaGridTcp::SaveCellText(int col, int row, const clsString& text)
{
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    // Writes only what was really typed: a hidden editor or an unmodified text leaves the dataset
    // alone.
    if (!dataSet || !EditorVisible() || !Modified()) return false;
    dataSet->SetTextFieldByColumn(GetSourceCol(col), text, row, -1);
    return true;
}

bool TOrtaGridTcp::IsArray(int col)
{
    TOrtanisDataSet* dataSet = GetOrtanisDataSet();
    return GetConnected() && dataSet && dataSet->IsArray(GetSourceCol(col));
}

void TOrtaGridTcp::RowColChanged(int oldCol, int oldRow)
{
    if (TOrtanisDataSet* dataSet = GetOrtanisDataSet()) {
        // The dataset moves before the base class raises OnRowColChanged, so a handler already
        // finds it on the new row. A change of column alone does not touch it.
        if (oldRow != GetRow()) dataSet->SetCurrentRow(GetRow());
        FollowColumn();
    }
    TOrtaGridOrtanis::RowColChanged(oldCol, oldRow);
}

bool TOrtaGridTcp::SetEditor(bool show, bool focus)
{
    const bool result = TOrtaGridOrtanis::SetEditor(show, focus);
    FollowColumn();
    return result;
}

bool TOrtaGridTcp::ChangeColWidth(int col, int delta)
{
    TOrtanisDataSet* dataSet = GetOrtanisDataSet();
    if (!TOrtaGridOrtanis::ChangeColWidth(col, delta) || !dataSet) return false;
    // The dataset keeps the width because Reload empties the grid's own list and fills it again
    // from there.
    dataSet->SetColWidth(GetSourceCol(col), GetColWidth(col));
    return true;
}

// The rows go into the dataset and rowCount_ is not raised here, which is why SelectCell and
// EditorKeyDown reload after calling it.
bool TOrtaGridTcp::AddRows(int n)
{
    TOrtanisDataSet* dataSet = GetOrtanisDataSet();
    if (!dataSet) return false;
    for (int i = 0; i < n; ++i) dataSet->NewDataRow(true, false);
    return true;
}

int TOrtaGridTcp::DuplicateRow(int row)
{
    TOrtanisDataSet* dataSet = GetOrtanisDataSet();
    if (!dataSet) return 0;
    dataSet->DuplicateRow(row, false, false);
    return 1;
}

bool TOrtaGridTcp::DeleteRow(int row)
{
    TOrtanisDataSet* dataSet = GetOrtanisDataSet();
    return dataSet && dataSet->DeleteRow(row);
}

// The result is 1 for success, not the number of rows deleted.
int TOrtaGridTcp::DeleteRows(const clsCInts& rows)
{
    TOrtanisDataSet* dataSet = GetOrtanisDataSet();
    return dataSet && dataSet->DeleteRows(rows) ? 1 : 0;
}

bool TOrtaGridTcp::SaveToList(clsStrings& list, bool flag1, int number, bool flag2, const clsCInts& rows, bool flag3)
{
    TOrtanisDataSet* dataSet = GetOrtanisDataSet();
    return dataSet && dataSet->SaveToList(list, flag1, number, flag2, rows, flag3);
}

bool TOrtaGridTcp::SaveToTxt(const clsString& fileName, bool flag1, int number, bool flag2, const clsCInts& rows,
                             bool flag3)
{
    TOrtanisDataSet* dataSet = GetOrtanisDataSet();
    return dataSet && dataSet->SaveToTxt(fileName, flag1, number, flag2, rows, flag3);
}

// Reordering the fields makes columns_ and the captions stale, so everything is reloaded.
// GetConnected is read before Reload disconnects, so the grid ends up connected only if it was
// before.
void TOrtaGridTcp::ExchangeColumns(int a, int b)
{
    TOrtanisDataSet* dataSet = GetOrtanisDataSet();
    if (!dataSet) return;
    dataSet->ExchangeFields(GetSourceCol(a), GetSourceCol(b));
    ColCaptions().Clear();
    Reload(GetConnected());
}

void TOrtaGridTcp::MoveColumn(int from, int to)
{
    TOrtanisDataSet* dataSet = GetOrtanisDataSet();
    if (!dataSet) return;
    // Positions are those of the fields: with field 1 hidden, moving column 0 to column 1 moves
    // field 0 to field 2.
    dataSet->MoveField(GetSourceCol(from), GetSourceCol(to));
    ColCaptions().Clear();
    Reload(GetConnected());
}

// Rebuilds the grid from the dataset: disconnect, empty, list the visible fields, set the counts
// and widths, restore the current cell, and connect last. Without a connected source and dataset
// it stays empty and returns false.
bool TOrtaGridTcp::Reload(bool connect)
{
    if (ControlDestroying() || IsDestroying()) {
        RePaint(false);
        return false;
    }
    try {
        // While disconnected, GetCellText returns empty text and SetCellText writes nothing, so
        // nothing reaches the dataset through a half-built columns_.
        SetConnected(false);
        ColCaptions().Clear();
        columns_.Clear();
        SetRowCount(0);
        SetColCount(0);
        SetEditor(false, false);
        TOrtanisDataSource* source = GetOrtanisDataSource();
        TOrtanisDataSet* dataSet = GetOrtanisDataSet();
        if (source && source->GetConnected() && dataSet && dataSet->GetConnected()) {
            std::set<std::string> hidden;
            clsStrings names;
            names.Split(hiddenColumns_, ',', 0, true);
            for (int i = 0; i < names.Count(); ++i) hidden.insert(Std(names.ValueAt(i)));
            clsStrings fields;
            dataSet->GetFieldNames(fields);
            for (int i = 0; i < fields.Count(); ++i) {
                const clsString name = fields.ValueAt(i);
                if (hidden.count(Std(name))) continue;
                // Caption and field index are added together, so both lists keep the same
                // positions.
                ColCaptions().AddCopy(name);
                columns_.AddValue(i);
            }
            SetColCount(columns_.Count());
            SetRowCount(dataSet->GetRowCount());
            // Clears the widths too, so it has to come before the loop that fills them.
            ResetGrid();
            for (int k = 0; k < GetColCount(); ++k) ColWidths().AddValue(dataSet->GetColWidth(GetSourceCol(k)));
            SetEditor(false, false);
            SetCol(0);
            SetRow(dataSet->GetCurrentRow());
            // With connect false the columns and rows are laid out but the cells stay empty.
            if (connect) SetConnected(true);
            return true;
        }
    } catch (...) {
        // Cleaning up may throw as well; that is swallowed so that Reload reports failure by its
        // result alone.
        try {
            SetEditor(false, false);
            SetConnected(false);
        } catch (...) {
        }
    }
    RePaint(false);
    return false;
}

void TOrtaGridTcp::EditorResized(const TRect& frame)
{
    const int h = frame.Bottom - frame.Top;
    FollowColumn();
    if (TOrtaMemo* editor = Editor()) {
        if (GetMaximizeEditor()) {
            TRect bounds = editor->BoundsRect();
            bounds.Top = h;
            // The maximized editor fills the grid from h down to one pixel short of its height: h
            // = 20 and a height of 300 give a bottom of 299.
            bounds.Bottom = h + (GetGridHeight() - h - 1);
            editor->SetBoundsRect(bounds);
        }
        // Only a maximized editor takes line breaks and tabs as text; otherwise Enter is left for
        // moving between cells.
        editor->SetWantReturns(GetMaximizeEditor());
        editor->SetWantTabs(GetMaximizeEditor());
        editor->SetWordWrap(GetMaximizeEditor());
    }
    if (bar_ && Editor()) bar_->PlaceAtEditorEnd(*Editor(), this, h);
}

