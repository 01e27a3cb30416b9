// TOrtanisGrid: the data-aware grid. One grid row per dataset row after the fixed rows, one grid
// column per shown field after the fixed columns; linked fields show their texts and are edited
// through a pick list that stores the keys. The grid follows the dataset's current row, moves it
// when the user selects a cell, stores the sizes the user sets, appends, deletes, pastes rows
// and moves fields and rows. Nothing raises to a caller: failures end in the "nothing" result.
#pragma once

#include "Grids.h"
#include "OrtanisArchive.h"
#include "clsComponentNotify.h"
#include "clsString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QObject;
class TOrtanisDataSet;
class TOrtanisDataSource;

class TOrtanisGrid : public TCustomGrid, public clsNotifyReceiver {
public:
    using clsString = quilbase::clsString;
    // Rows of pieces, as pasted text splits into them.
    using clsTextRows = std::vector<std::vector<clsString>>;

    explicit TOrtanisGrid(TComponent* owner);
    ~TOrtanisGrid() override;
    MIBO_CLASS_NAME(TOrtanisGrid, TCustomGrid)

    TOrtanisDataSource* GetOrtanisDataSource() const { return source_; }
    void SetOrtanisDataSource(TOrtanisDataSource* source);
    // Takes effect at the next rebuild.
    const clsString& GetHiddenColumns() const { return hiddenColumns_; }
    void SetHiddenColumns(const clsString& names) { hiddenColumns_ = names; }
    int GetDropDownRowCount() const { return dropDownRowCount_; }
    void SetDropDownRowCount(int rows) { dropDownRowCount_ = rows; }
    const clsString& GetRowMovingField() const { return rowMovingField_; }
    void SetRowMovingField(const clsString& field) { rowMovingField_ = field; }
    bool GetShowRowNumber() const { return showRowNumber_; }
    void SetShowRowNumber(bool value) { showRowNumber_ = value; }

    // The caption of a column showing that field.
    static clsString Caption(const clsString& fieldName);

    void ShowData();
    AnsiString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const AnsiString& text) override;
    bool SelectCell(int col, int row) override;
    void DrawCell(int col, int row, const TRect& rect, int state, TCanvas& canvas) override;
    TEditStyle GetEditStyle(int col, int row) override;
    bool NotifyMe(const clsNotifyMessage* message);
    // Switches the reaction to notifications; the previous state.
    bool EnableUpdates(bool value);

    // 1 when the value was written into data column k of dataset row r; -1 when a linked cell's
    // text names no row of its list, and nothing is written; else 0.
    int SetLinkedFieldValue(TOrtanisDataSet* dataSet, int k, const clsString& text, int r);
    bool AppendDataRow();
    bool DeleteCurrentRow();
    // The number of rows written. A blank line is no row, a row that is left holding nothing
    // goes again, and the pieces refused (no number of their column's kind, a text no row of a
    // linked cell's list shows) are named in one box. The clipboard's paste says what it wrote
    // in that box.
    int MergeFromClipboard();
    int MergeFromText(const clsString& text, bool header);
    int MergeFromList(const clsTextRows& rows, bool header, bool report = false);
    // Lines end at CR LF or LF and pieces at tabs; a final separator adds nothing.
    static clsTextRows SplitText(const clsString& text);
    // Whether a row that a paste filled stays; the window that knows what its rows may hold sets
    // it. A row refused goes again.
    std::function<bool(TOrtanisDataSet& dataSet, int row)> AcceptPastedRow;
    // The dataset's blank appended rows go now, wherever the cursor is; what the open editor
    // holds is written first. Before a save.
    void DropBlankRowNow();

    // ---- clsNotifyReceiver ----
    void ReceiveNotification(const clsNotifyMessage& message) override;
    bool IsReceiverDestroying() const override { return destroying_; }
    clsString ReceiverName() const override;

protected:
    void GetPickListItems(int col, int row, std::vector<AnsiString>& items) override;
    int DropDownRows() const override { return dropDownRowCount_; }
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void ColumnMoved(int from, int to) override;
    void RowMoved(int from, int to) override;
    void KeyDown(int& key, int shift) override;
    void KeyPress(char& key) override;
    void MouseDown(int button, int shift, int x, int y) override;
    // A double-click on a title border fits the column to its caption and its longest text.
    void DblClick() override;

private:
    // The data source's dataset when it is connected, else null.
    TOrtanisDataSet* ConnectedDataSet() const;
    // The dataset field of data column k, -1 outside the columns.
    int FieldOf(int k) const;
    bool IsLinked(int k) const;
    // The text data column k shows for row r: a linked field's shown text of its key (the field
    // reloaded for the row), a number with the session's decimal separator.
    AnsiString ShownText(TOrtanisDataSet* dataSet, int k, int r);
    // Widens every date column that is too narrow for a date with its time.
    void FitDateColumns(TCanvas& canvas);
    void FollowCursor(bool editorWasVisible);
    // The dataset's blank appended rows the user left go, silently; soon, not while the move
    // that leaves them is still under way.
    void DropBlankRowLater(bool hidden = false);
    // Even the current one, seen, with now.
    void DropBlankRow(bool now = false);
    // True while the current row is a blank appended row.
    bool OnBlankRow(TOrtanisDataSet* dataSet);

    // The shown texts of dataset row r, read once and kept until the data may have changed.
    const std::vector<AnsiString>& RowTexts(TOrtanisDataSet* dataSet, int r);

    TOrtanisDataSource* source_ = nullptr;
    clsString hiddenColumns_;
    int dropDownRowCount_ = 0;
    clsString rowMovingField_;
    bool showRowNumber_ = false;
    int lastCol_ = -1;
    int lastRow_ = -1;
    int mouseX_ = -1;
    int mouseY_ = -1;
    bool updating_ = false;
    bool destroying_ = false;
    bool reopenEditor_ = false;
    // Set while the in-place editor hands its text over: the editor is closing by itself and
    // moves on by its own key, so the row the write may append neither closes, reopens nor
    // moves it.
    bool writingCell_ = false;
    // Set while a cell the user chose moves the cursor: the view is already on its way there.
    bool selecting_ = false;
    // Set while the grid's highlight goes to the dataset's current row after a rebuild.
    bool following_ = false;
    std::vector<std::string> names_;
    std::vector<clsString> captions_;
    clsString types_;
    std::vector<int> columns_;
    std::set<std::string> linked_;
    // Reading a linked text runs a query; a repaint shows these instead. Emptied on every
    // rebuild, edit and notification but the cursor's moves.
    std::unordered_map<int, std::vector<AnsiString>> texts_;
    std::unique_ptr<clsComponentNotify> notify_;
    bool dropPending_ = false;
    // Set when the grid was hidden: the current row goes too, unless the grid shows again.
    bool dropCurrent_ = false;
    QObject* hideWatcher_ = nullptr;
    // The drop waits on this, so it never runs after the grid.
    std::unique_ptr<QObject> dropLater_;
};
