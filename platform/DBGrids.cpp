/*
 * Shows a window of a dataset's records as grid rows and keeps the dataset's cursor and the
 * focused cell in step. The link reports events: an activity change rebuilds the columns, changed
 * data recounts the rows, and a scroll moves the focus through FollowCursor. The other way,
 * SelectCell and KeyDown turn the user's choice into MoveBy. syncing_ marks a move under way,
 * during which SelectCell accepts a cell without moving the dataset.
 */
#include "DBGrids.h"

#include <QEvent>
#include <QTableView>

#include <algorithm>

class TDBGrid::GridLink : public TDataLink {
public:
    explicit GridLink(TDBGrid* grid) : grid_(grid) {}

protected:
    void ActiveChanged() override { grid_->LinkActive(); }
    void DataSetChanged() override
    {
        grid_->UpdateRows();
        grid_->InvalidateGrid();
    }
    void DataSetScrolled(int distance) override { grid_->Scroll(distance); }
    void RecordChanged(TField*) override { grid_->InvalidateGrid(); }

private:
    TDBGrid* grid_;
};

// The grid's height decides how many records the window holds.
class TDBGrid::ResizeWatch : public QObject {
public:
    // Owned by the view it watches, not by the grid, hence the IsDestroying test before the grid
    // is updated.
    ResizeWatch(TDBGrid* grid, QObject* parent) : QObject(parent), grid_(grid) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && !grid_->IsDestroying()) grid_->UpdateRows();
        return QObject::eventFilter(object, event);
    }

private:
    TDBGrid* grid_;
};

TDBGrid::TDBGrid(TComponent* owner) : TCustomGrid(owner, Drawn{}), link_(std::make_unique<GridLink>(this))
{
    SetFixedCols(1);
    SetFixedRows(1);
    SetColCount(2);
    SetRowCount(2);
    View()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View()->installEventFilter(new ResizeWatch(this, View()));
}

TDBGrid::~TDBGrid()
{
    Destroying();
    link_->SetDataSource(nullptr);
}

TDataSource* TDBGrid::DataSource() const { return link_->DataSource(); }
void TDBGrid::SetDataSource(TDataSource* source) { link_->SetDataSource(source); }
TDataLink* TDBGrid::DataLink() const { return link_.get(); }

TColumn* TDBGrid::Columns(int index) const
{
    return index >= 0 && index < ColumnCount() ? columns_[static_cast<size_t>(index)].get() : nullptr;
}

TField* TDBGrid::SelectedField() const
{
    const TColumn* column = Columns(Col() - FixedCols());
    return column ? column->Field : nullptr;
}

void TDBGrid::LinkActive()
{
    if (IsDestroying()) return;
    // The columns hold plain pointers to the dataset's fields, so the old ones are dropped before
    // anything else. With no field one blank column stays: 1 + max(1, 0) gives 2.
    columns_.clear();
    if (TDataSet* dataSet = link_->Active() ? link_->DataSet() : nullptr) {
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            auto column = std::make_unique<TColumn>();
            column->Field = dataSet->Fields(i);
            column->Title = column->Field->FieldName();
            columns_.push_back(std::move(column));
        }
    }
    SetColCount(FixedCols() + std::max(1, ColumnCount()));
    UpdateRows();
    InvalidateGrid();
}

void TDBGrid::UpdateRows()
{
    if (IsDestroying()) return;
    const int rowHeight = std::max(1, DefaultRowHeight());
    // Counts whole rows only: a viewport 210 high with titles and rows 20 high gives 190 / 20 = 9.
    // The buffer is sized before RecordCount() is read, as that counts the records in the window.
    const int visible = std::max(1, (View()->viewport()->height() - RowHeights(0)) / rowHeight);
    if (visible != link_->BufferCount()) link_->SetBufferCount(visible);
    SetRowCount(FixedRows() + std::max(1, link_->RecordCount()));
    FollowCursor();
}

void TDBGrid::FollowCursor()
{
    if (!link_->Active() || link_->DataSet()->IsEmpty()) return;
    const int row = FixedRows() + link_->ActiveRecord();
    if (row == Row()) return;
    syncing_ = true;
    FocusCell(std::max(Col(), FixedCols()), row);
    syncing_ = false;
}

void TDBGrid::Scroll(int)
{
    if (IsDestroying()) return;
    FollowCursor();
    InvalidateGrid();
}

AnsiString TDBGrid::FieldText(int column, int row) const
{
    const TColumn* def = Columns(column);
    if (!def || !def->Field || !link_->Active() || row < 0 || row >= link_->RecordCount()) return {};
    // A field reads the record its link has active, so the wanted row is made active for the read.
    // It must be put back, also after an error, since the indicator and SelectCell measure from
    // ActiveRecord().
    const int old = link_->ActiveRecord();
    link_->SetActiveRecord(row);
    AnsiString text;
    try {
        text = def->Field->DisplayText();
    } catch (const Exception&) {
    }
    link_->SetActiveRecord(old);
    return text;
}

AnsiString TDBGrid::GetEditText(int col, int row)
{
    if (row < FixedRows()) {
        const TColumn* column = Columns(col - FixedCols());
        return column ? column->Title : AnsiString();
    }
    if (col < FixedCols()) return {};
    return FieldText(col - FixedCols(), row - FixedRows());
}

void TDBGrid::SetEditText(int col, int, const AnsiString& text)
{
    // The row is not used: the text goes to the dataset's current record.
    const TColumn* column = Columns(col - FixedCols());
    if (!column || !column->Field || !link_->Active()) return;
    try {
        link_->DataSource()->Edit();
        column->Field->SetText(text);
    } catch (const Exception&) {
    }
}

bool TDBGrid::SelectCell(int, int row)
{
    if (syncing_ || !link_->Active() || row < FixedRows()) return true;
    // With window row 2 active, choosing grid row 5 gives 5 - 1 - 2 = 2, two records forward.
    const int distance = row - FixedRows() - link_->ActiveRecord();
    if (distance == 0) return true;
    syncing_ = true;
    try {
        link_->DataSet()->MoveBy(distance);
    } catch (const Exception&) {
    }
    syncing_ = false;
    // Refuses the cell when the dataset did not land there, after an error or if the window itself
    // moved.
    return row - FixedRows() == link_->ActiveRecord();
}

void TDBGrid::DrawCell(int col, int row, const TRect& rect, int state, TCanvas& canvas)
{
    if (col < FixedCols() && row >= FixedRows() && link_->Active() && row - FixedRows() == link_->ActiveRecord()) {
        canvas.TextRect(rect, rect.Left + 2, rect.Top + 1, ">");
        return;
    }
    TCustomGrid::DrawCell(col, row, rect, state, canvas);
}

void TDBGrid::KeyDown(int& key, int)
{
    if ((key != VK_UP && key != VK_DOWN) || !link_->Active()) return;
    try {
        link_->DataSet()->MoveBy(key == VK_UP ? -1 : 1);
    } catch (const Exception&) {
    }
    // Marks the key as used; the focus is moved by FollowCursor, not by the key.
    key = 0;
}
