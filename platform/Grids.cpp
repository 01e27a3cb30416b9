#include "Grids.h"

#include <QTableWidget>

namespace {

// The class library's grid starts with five columns and five rows.
constexpr int kDefaultCount = 5;

} // namespace

TCustomGrid::TCustomGrid(TComponent* owner) : TWinControl(owner, new QTableWidget(kDefaultCount, kDefaultCount))
{
}

QTableWidget* TCustomGrid::Table() const { return static_cast<QTableWidget*>(Widget()); }

int TCustomGrid::ColCount() const { return Table() ? Table()->columnCount() : 0; }
void TCustomGrid::SetColCount(int count)
{
    if (Table() && count >= 0) Table()->setColumnCount(count);
}

int TCustomGrid::RowCount() const { return Table() ? Table()->rowCount() : 0; }
void TCustomGrid::SetRowCount(int count)
{
    if (Table() && count >= 0) Table()->setRowCount(count);
}

TStringGrid::TStringGrid(TComponent* owner) : TCustomGrid(owner) {}

AnsiString TStringGrid::Cells(int col, int row) const
{
    const QTableWidgetItem* item = Table() ? Table()->item(row, col) : nullptr;
    return item ? item->text() : AnsiString();
}

void TStringGrid::SetCells(int col, int row, const AnsiString& text)
{
    if (!Table() || col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return;
    if (QTableWidgetItem* item = Table()->item(row, col)) item->setText(text);
    else Table()->setItem(row, col, new QTableWidgetItem(text));
}
