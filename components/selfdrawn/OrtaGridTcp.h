// TOrtaGridTcp: the self-drawn grid filled from its data source's dataset: one grid column per
// field that HiddenColumns does not hide (a map keeps the dataset column of every grid column),
// one grid row per dataset row, widths stored in the dataset, texts read and written as the
// dataset's text fields, and the grid's current row kept equal to the dataset's. An array field
// under the editor gets the array index bar at the editor's right end.
#pragma once

#include "OrtaGridOrtanis.h"

class TOrtaArrayIndex;

class TOrtaGridTcp : public TOrtaGridOrtanis {
public:
    explicit TOrtaGridTcp(TComponent* owner);
    ~TOrtaGridTcp() override;
    MIBO_CLASS_NAME(TOrtaGridTcp, TOrtaGridOrtanis)

    // Field names separated by commas; blanks around a name are ignored. Takes effect at the
    // next reload.
    const clsString& GetHiddenColumns() const { return hiddenColumns_; }
    void SetHiddenColumns(const clsString& names) { hiddenColumns_ = names; }
    // The dataset column shown in a grid column; -1 outside the map.
    int GetSourceCol(int col) const;
    // Null only when it could not be created.
    TOrtaArrayIndex* ArrayIndex() const { return bar_; }
    // After the form was read: the bar takes its name and data source from the grid.
    void Loaded();

    virtual bool IsArray(int col);

    bool Reload(bool connect) override;
    void EditorResized(const TRect& frame) override;
    bool SetEditor(bool show, bool focus) override;
    bool ChangeColWidth(int col, int delta) override;
    bool SaveCellText(int col, int row, const clsString& text) override;
    void RowColChanged(int oldCol, int oldRow) override;
    void ExchangeColumns(int a, int b) override;
    void MoveColumn(int from, int to) override;
    clsString GetCellText(int col, int row) override;
    void SetCellText(int col, int row, const clsString& text) override;
    bool AddRows(int n) override;
    int DuplicateRow(int row) override;
    bool DeleteRow(int row) override;
    int DeleteRows(const clsCInts& rows) override;
    bool SaveToList(clsStrings& list, bool flag1, int number, bool flag2, const clsCInts& rows, bool flag3) override;
    bool SaveToTxt(const clsString& fileName, bool flag1, int number, bool flag2, const clsCInts& rows,
                   bool flag3) override;

private:
    // The dataset when the grid and the dataset are both connected.
    TOrtanisDataSet* ConnectedDataSet() const;
    // The bar follows the current grid column.
    void FollowColumn();

    clsString hiddenColumns_;
    TOrtaArrayIndex* bar_ = nullptr;
    clsCInts columns_;
};
