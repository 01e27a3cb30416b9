// The class library's data grid over the in-memory datasets (DB.h). Row 0 holds the titles and
// column 0 the indicator of the current record; the data rows show a window of the dataset's
// records as many as fit the grid's height, the window following the cursor. Every move of the
// cursor reaches Scroll with the distance the window moved (0 inside it), as in the class library.
#pragma once

#include "DB.h"
#include "Grids.h"

#include <memory>
#include <vector>

class TColumn {
public:
    // Null for a column without a field.
    TField* Field = nullptr;
    AnsiString Title;
};

class TDBGrid : public TCustomGrid {
public:
    explicit TDBGrid(TComponent* owner);
    ~TDBGrid() override;
    MIBO_CLASS_NAME(TDBGrid, TCustomGrid)

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    // One column a field of the dataset, rebuilt whenever the dataset opens or closes.
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TColumn* Columns(int index) const;
    TDataLink* DataLink() const;
    // The field of the current column; null when it has none.
    TField* SelectedField() const;

protected:
    // Called after every move of the cursor and every move of the window.
    virtual void Scroll(int distance);
    AnsiString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const AnsiString& text) override;
    bool SelectCell(int col, int row) override;
    void DrawCell(int col, int row, const TRect& rect, int state, TCanvas& canvas) override;
    // Up and Down move the dataset's cursor.
    void KeyDown(int& key, int shift) override;

private:
    class GridLink;
    class ResizeWatch;
    friend class GridLink;

    void LinkActive();
    void UpdateRows();
    void FollowCursor();
    // The text of the column's field in the record of data row r.
    AnsiString FieldText(int column, int row) const;

    std::unique_ptr<GridLink> link_;
    std::vector<std::unique_ptr<TColumn>> columns_;
    bool syncing_ = false;
};
