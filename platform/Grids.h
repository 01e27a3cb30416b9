// Grids keep the class library's coordinates: column first, row second, counted from 0 over the
// whole grid. A string grid keeps its texts in a QTableWidget.
#pragma once

#include "Controls.h"

class QTableWidget;

class TCustomGrid : public TWinControl {
public:
    explicit TCustomGrid(TComponent* owner);
    MIBO_CLASS_NAME(TCustomGrid, TWinControl)

    int ColCount() const;
    void SetColCount(int count);
    int RowCount() const;
    void SetRowCount(int count);

protected:
    QTableWidget* Table() const;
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
