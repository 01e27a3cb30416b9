/*
 * Paints data cells with column and row stripes, and keeps a running scroll distance so that a
 * stripe stays with its record. Scroll adds to the total before the base class scrolls, and
 * DrawCell compares the parity of that total with the parity of the row. Cells outside the data
 * area, and all cells while both stripe switches are off, go to the base class. Backspace on a
 * filled lookup field is turned into an edit of its key fields.
 */
#include "QuilDBGrid.h"

#include "Utilitiesdb.h"
#include "Utilitiesgrafiche.h"

namespace {

// TextDraw's alignment bits.
constexpr int kLeft = 0x400;
constexpr int kCentre = 0x800;
constexpr int kRight = 0x1000;

// FMTBcd and auto-increment fields are centred although the other numeric types go right; a
// missing field or an unlisted type gives left.
int AlignmentOf(const TField* field)
{
    if (!field) return kLeft;
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint:
    case ftTimeStamp: return kRight;
    case ftBoolean:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc:
    case ftFMTBcd: return kCentre;
    default: return kLeft;
    }
}

} // namespace

TQuilDBGrid::TQuilDBGrid(TComponent* owner) : TDBGrid(owner) {}

TQuilDBGrid::~TQuilDBGrid()
{
    Destroying();
    OnScroll = nullptr;
}

void TQuilDBGrid::DrawCell(int col, int row, const TRect& rect, int state, TCanvas& canvas)
{
    TDataLink* link = DataLink();
    if ((!paintColumns_ && !paintRows_) || (state & gdFixed) || col < FixedCols() || row < FixedRows() ||
        !link->DataSet())
        return TDBGrid::DrawCell(col, row, rect, state, canvas);
    const TColor savedBrush = canvas.Brush.Color;
    try {
        const int dataCol = col - FixedCols();
        const int dataRow = row - FixedRows();
        TColor back = colorDefault_;
        TColor text = canvas.Font.Color;
        if (state & (gdSelected | gdFocused)) {
            back = colorHighlight_;
            text = colorHighlightText_;
        } else if (state == 0) {
            const bool column = paintColumns_ && (dataCol & 1) != 0;
            // With a total of 0, row 1 is striped (0 != 1). After a scroll by 1 that record stands
            // in row 0 and is still striped (1 != 0).
            const bool striped = paintRows_ && (scrollTotal_ & 1) != (dataRow & 1);
            if (column && striped) back = colorColumnsRows_;
            else if (column) back = colorColumns_;
            else if (striped) back = colorRows_;
        }
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = colorDefault_;
        canvas.FillRect(rect);
        canvas.Brush.Color = back;
        canvas.Font.Color = text;
        AnsiString shown;
        int alignment = kLeft;
        const TColumn* column = Columns(dataCol);
        if (column && dataRow < link->RecordCount()) {
            // The field reads whichever record is active, so the link is pointed at this row and
            // then put back. The inner try keeps a failing DisplayText from skipping that restore.
            // Rows past the last record stay blank.
            const int old = link->ActiveRecord();
            link->SetActiveRecord(dataRow);
            if (column->Field) {
                try {
                    shown = column->Field->DisplayText().replace(QChar(0xA7), QChar(' '));
                } catch (const std::exception&) {
                }
                alignment = AlignmentOf(column->Field);
            }
            link->SetActiveRecord(old);
        }
        TextDraw(&canvas, ToClsString(shown), rect, alignment + 1, 0, 0, 3, 3, false, 30, 0xC0C0C0, back, 0, 0, 0);
    } catch (const std::exception&) {
    }
    canvas.Brush.Color = savedBrush;
}

void TQuilDBGrid::Scroll(int distance)
{
    // A scroll that arrives while one is handled is dropped.
    if (!mutex_.TryLock()) return;
    try {
        // Added before the base call, so a repaint during it already uses the new parity.
        scrollTotal_ += distance;
        TDBGrid::Scroll(distance);
        if (OnScroll) OnScroll(this);
    } catch (const std::exception&) {
    }
    mutex_.Unlock();
}

void TQuilDBGrid::KeyPress(char& key)
{
    try {
        TField* field = key == '\b' ? SelectedField() : nullptr;
        if (field && field->FieldKind() == fkLookup && !field->IsNull()) {
            TDataSet* dataSet = field->DataSet();
            // The cleared key is posted at once, and the base class still receives the Backspace
            // afterwards.
            dataSet->Edit();
            ClearDataSetField(dataSet, field->KeyFields());
            dataSet->Post();
        }
    } catch (const std::exception&) {
    }
    TDBGrid::KeyPress(key);
}
