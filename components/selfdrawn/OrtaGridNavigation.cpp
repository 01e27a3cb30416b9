// The grid's moves between cells, editing through the in-place editor, keys, mouse, row
// selection, row operations and the clipboard commands.
#include "OrtaGrid.h"

#include "Clipbrd.h"
#include "Menus.h"
#include "OrtaMemo.h"
#include "Utilitiescomuni.h"
#include "Utilitiesgrafiche.h"
#include "clsMouseWait.h"

#include <QApplication>

using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

constexpr int kAskFlags = MB_YESNOCANCEL | MB_ICONQUESTION;

// No, Cancel and a closed box all count as refusal; Yes is the one answer that gives true.
bool AskYes(const AnsiString& text, bool secondButtonDefault)
{
    return ShowMessageBox(text, secondButtonDefault, kAskFlags) == IDYES;
}

} // namespace

// ---- the current cell ----

void TOrtaGrid::SetCol(int col) { SetColRow(col, row_, false); }
void TOrtaGrid::SetRow(int row) { SetColRow(col_, row, false); }

clsString TOrtaGrid::GetCurrentCellText() { return GetCellText(col_, row_); }
void TOrtaGrid::SetCurrentCellText(const clsString& text) { SetCellText(col_, row_, text); }

AnsiString TOrtaGrid::GetEditText() { return Editor() ? Editor()->Text() : AnsiString(); }

void TOrtaGrid::SetEditText(const AnsiString& text)
{
    if (Editor()) Editor()->SetText(text);
}

AnsiString TOrtaGrid::GetSourceText() { return ToAnsiString(GetCellText(col_, row_)); }

// Writes to whatever cell is current at the call, so pending text has to be saved before col_ or
// row_ changes.
void TOrtaGrid::SetSourceText(const AnsiString& text) { SaveCellText(col_, row_, ToClsString(text)); }

bool TOrtaGrid::SaveText() { return SaveCellText(col_, row_, ToClsString(GetEditText())); }

void TOrtaGrid::SetText()
{
    if (Editor()) Editor()->SetText(ToAnsiString(GetCellText(col_, row_)));
}

bool TOrtaGrid::SaveCellText(int, int, const clsString&) { return true; }

// The base grid has nowhere to put the text, so it is dropped here; what happens is that pending
// editor changes are saved, with the editor kept as visible as it was.
void TOrtaGrid::SetCellText(int, int, const clsString&) { SaveEditorChanges(EditorVisible()); }

void TOrtaGrid::RowColChanged(int oldCol, int oldRow)
{
    // The event takes the row before the column, the reverse of this method's own parameters. It
    // stays silent when nothing moved, so SetColRow can call this after every attempt.
    if (OnRowColChanged && (col_ != oldCol || row_ != oldRow)) OnRowColChanged(this, oldRow, oldCol, row_, col_);
}

// Moves in a fixed order: save the editor, repaint the old row, change col_ and row_ and scroll
// them into view, show the editor, report the change, repaint the new row. Column and row are
// checked separately and an index out of range is ignored, so the result can be true although
// nothing moved; false means an exception.
bool TOrtaGrid::SetColRow(int col, int row, bool editor)
{
    try {
        if (col == col_ && row == row_ && EditorVisible()) return true;
        const int oldCol = col_, oldRow = row_;
        // Has to come before col_ and row_ change, because SaveText and SetSourceText write to the
        // current cell and would otherwise put the old cell's text into the new one.
        SaveEditorChanges(false);
        RefreshCurrentRow();
        if (col != col_ && col >= 0 && col < colCount_) {
            col_ = col;
            if (col_ < firstCol_ || col_ > lastVisibleColumn_) SetFirstCol(col_);
        }
        if (row != row_ && row >= 0 && row < rowCount_) {
            row_ = row;
            if (row_ < firstRow_) SetFirstRow(row_);
            if (firstRow_ + visibleRows_ <= row_) SetFirstRow(row_ - visibleRows_);
        }
        // A negative editColumn_ lets the editor open in every column; otherwise it opens in that
        // one column. It takes the keyboard focus only if the grid already had it.
        if (editor && HasOption(mgEditing) && (editColumn_ < 0 || editColumn_ == col)) SetEditor(true, Focused());
        RowColChanged(oldCol, oldRow);
        RefreshCurrentRow();
        return true;
    } catch (...) {
        return false;
    }
}

// Checks the target before moving there and can grow the grid by one row. With 5 rows, row 5 is
// the place just below the last one and appends a row, unless mgNoAutomaticAddRow is set, while
// row 6 is refused.
bool TOrtaGrid::SelectCell(int col, int row, bool editor)
{
    if (col < 0 || col >= colCount_ || row < 0) return false;
    if (row == rowCount_ && !HasOption(mgNoAutomaticAddRow)) {
        AddRows(1);
        Reload(true);
    }
    // Tested after the append as well, because AddRows may have added nothing and its result is
    // not looked at.
    if (row >= rowCount_) return false;
    SetColRow(col, row, editor);
    return true;
}

// True only if the editor got the focus. False does not mean that the cell stayed where it was:
// SelectCell may have moved it before editing turned out to be off or limited to another column.
// Callers use false as the signal to try their second choice.
bool TOrtaGrid::SetCellFocus(int col, int row)
{
    try {
        if (!SelectCell(col, row, true) || !HasOption(mgEditing) || !Editor() || !Editor()->CanFocus() ||
            (editColumn_ >= 0 && editColumn_ != col))
            return false;
        Editor()->SetFocus();
        return true;
    } catch (...) {
        return false;
    }
}

// The grid takes the focus itself only when it has no editor at all; an editor that cannot take
// the focus leaves it where it is.
void TOrtaGrid::SetFocus()
{
    if (Editor()) {
        if (Editor()->CanFocus()) Editor()->SetFocus();
    } else if (CanFocus()) {
        TOrtaScrolling::SetFocus();
    }
}

// ---- notifications ----

void TOrtaGrid::DataChanged(const clsNotifyMessage*) { SetEditor(EditorVisible(), false); }

// Arrives while row_ still names the old row, so the text is saved to the row it was typed in.
void TOrtaGrid::CursorWillChange(const clsNotifyMessage*) { SaveEditorChanges(EditorVisible()); }

void TOrtaGrid::CursorChanged(const clsNotifyMessage* message)
{
    // The message carries the new row in Second. Without a message the cell stays and the grid is
    // just painted again.
    if (message) SetRow(message->Second);
    RePaint(false);
}

// ---- keys ----

void TOrtaGrid::PageTo(int col, int target, int fallback)
{
    // SelectCell refuses a target outside the grid, and then the fallback is used: a page of 10 up
    // from row 3 gives -7, so the cell goes to row 0.
    if (!SetCellFocus(col, target)) SetCellFocus(col, fallback);
}

// Turns the editor's keys into moves between cells. A maximized editor keeps the paging and arrow
// keys for its own text. After most moves the key handed back is VK_HOME, or VK_END after a step
// to the right, instead of the one pressed.
bool TOrtaGrid::EditorKeyDown(int& key, int shift)
{
    try {
        const int k = col_, r = row_;
        const int cols = colCount_;
        int rows = rowCount_;
        // Both ends count: rows 10 to 19 on screen make a page of 10.
        const int page = lastVisibleRow_ - firstRow_ + 1;
        const bool alt = shift & ssAlt;
        const bool maximized = GetMaximizeEditor();
        switch (key) {
        case VK_ESCAPE:
            SetMaximizeEditor(!maximized);
            SetFocus();
            key = VK_HOME;
            return true;
        case VK_PRIOR:
            if (maximized) return false;
            PageTo(k, alt ? 0 : r - page, 0);
            key = VK_HOME;
            return true;
        case VK_INSERT:
            // Alt+Insert appends a row, reads the row count again after the reload and falls into
            // the next case, where Alt is still down and so the target is the last row, the new
            // one.
            if (!alt) return true;
            AddRows(1);
            Reload(true);
            rows = rowCount_;
            [[fallthrough]];
        case VK_NEXT:
            if (maximized) return false;
            PageTo(k, alt ? rows - 1 : r + page, rows - 1);
            key = VK_HOME;
            return true;
        case VK_END:
            if (!alt) return false;
            SetCellFocus(cols - 1, r);
            return true;
        case VK_HOME:
            if (!alt) return false;
            SetCellFocus(0, r);
            return true;
        case VK_LEFT:
            // The arrow leaves the cell only when the caret stands before the first character.
            // From column 0 it wraps to the last column of the row above; in row 0 that is refused
            // too and the cell stays.
            if (!Editor() || Editor()->SelStart() != 0) return true;
            if (maximized) return false;
            if (!SetCellFocus(k - 1, r)) SetCellFocus(cols - 1, r - 1);
            key = VK_HOME;
            return true;
        case VK_RIGHT:
            // The mirror of the left arrow: it leaves only from the end of the text and wraps to
            // column 0 of the next row. From the last cell that next row is rowCount_, so
            // SelectCell may append one.
            if (!Editor() || Editor()->SelStart() != static_cast<int>(Editor()->Text().size())) return true;
            if (maximized) return false;
            if (!SetCellFocus(k + 1, r)) SetCellFocus(0, r + 1);
            key = VK_END;
            return true;
        case VK_UP:
        case VK_DOWN: {
            if (maximized) return false;
            // With Shift the row being left is selected, with Alt alone its selection is flipped.
            // Marking stops at the last row, so that running down a selection does not append a
            // row; a plain Down there may.
            const bool marking = (shift & ssShift) || alt;
            if (shift & ssShift) SelectRow(r);
            else if (alt) ToggleRow(r);
            if (key == VK_UP) SetCellFocus(k, r - 1);
            else if (!(marking && r >= rows - 1)) SetCellFocus(k, r + 1);
            key = VK_HOME;
            return true;
        }
        case VK_DELETE:
            if (!alt) return true;
            // The question shows the number as the row headers count it: row index 4 is asked
            // about as 5 with mgRowHeadersStartFromOne.
            if (AskYes(ReplaceAll(textAskDeleteRow_, "#row#",
                                  QString::number(HasOption(mgRowHeadersStartFromOne) ? r + 1 : r)),
                       true)) {
                DeleteRow(r);
                // After the last row is deleted, r lies past the end, so the new last row is
                // taken: r = 4 with 4 rows left goes to row 3.
                SetCellFocus(k, r < rowCount_ ? r : rowCount_ - 1);
            }
            key = VK_HOME;
            return true;
        default: return false;
        }
    } catch (...) {
        return false;
    }
}

// Enter moves to the next cell: down with mgLineFeedByRow, otherwise to the right and on to column
// 0 of the next row. The key is cleared then. In a maximized editor it is passed on unchanged.
bool TOrtaGrid::EditorKeyPress(char& key)
{
    if (key != '\r') return false;
    if (GetMaximizeEditor()) return true;
    try {
        if (HasOption(mgLineFeedByRow)) {
            SetCellFocus(col_, row_ + 1);
        } else if (!SetCellFocus(col_ + 1, row_)) {
            SetCellFocus(0, row_ + 1);
        }
        // Asks for the focus once more wherever the move ended; if that cell cannot take it, the
        // first column of the row below is tried.
        if (!SetCellFocus(col_, row_)) SetCellFocus(0, row_ + 1);
        key = 0;
        return true;
    } catch (...) {
        return false;
    }
}

// ---- mouse ----

void TOrtaGrid::ClearPress() { pressCol_ = pressRow_ = pressFirstRow_ = lastX_ = lastY_ = -1; }

// Flips one row or, with run, the whole stretch above it that shares its state. With rows 0 to 2
// selected and 3 to 5 not, a run at row 5 stops at row 2 and flips 3 to 5. If no row above
// differs, the stretch starts at row 0. The state is read before the first flip, since flipping
// changes it.
void TOrtaGrid::ToggleRun(int row, bool run)
{
    const bool state = RowIsSelected(row);
    int first = row;
    if (run) {
        first = 0;
        for (int i = row - 1; i >= 0; --i) {
            if (RowIsSelected(i) != state) {
                first = i + 1;
                break;
            }
        }
    }
    for (int i = first; i <= row; ++i) {
        ToggleRow(i);
        RefreshRow(i);
    }
}

// The place of a left press decides what it does: in the header it moves or sizes a column, in the
// fixed column it selects rows, elsewhere it makes the cell current. The press is remembered in
// pressCol_, pressRow_, lastX_ and lastY_, which MouseMove and MouseUp go by.
void TOrtaGrid::MouseDown(TMouseButton button, int shift, int x, int y)
{
    try {
        if (button == mbRight) {
            if (!popup_) {
                popup_ = new TPopupMenu(this);
                const char* const captions[] = {"Copy to clipboard", "Paste from clipboard"};
                for (int tag = 0; tag < 2; ++tag) {
                    auto* item = new TMenuItem(popup_);
                    item->SetCaption(captions[tag]);
                    item->SetTag(tag);
                    item->OnClick = [this](TObject* sender) { PopupCommand(sender); };
                    popup_->Add(item);
                }
            }
            // Popup wants screen coordinates, while x and y are relative to the grid.
            const QPoint at = Widget()->mapToGlobal(QPoint(x, y));
            popup_->Popup(at.x(), at.y());
            return;
        }
        if (button != mbLeft) return;
        int col = -1, row = -1;
        if (y > 0 && y < headerHeight_) {
            if (shift & ssCtrl) {
                // Moving a column takes two Ctrl clicks: the first picks it up, the second drops
                // it on the column under the pointer. A second click that hits no column keeps it
                // picked up.
                if (movingColumn_ >= 0) {
                    if (GetCell(x, y, col, row) && col >= 0) {
                        MoveColumn(movingColumn_, col);
                        movingColumn_ = -1;
                    }
                } else {
                    movingColumn_ = GetCell(x, y, col, row) ? col : -1;
                }
                RePaint(true);
            } else if (pressCol_ < 0) {
                if (GetCell(x, y, col, row)) {
                    pressCol_ = col;
                    pressRow_ = row;
                    lastX_ = x;
                    lastY_ = y;
                    pressFirstRow_ = firstRow_;
                }
            } else {
                // A column is already held, so its width changes by the way since the last x: from
                // 100 to 112 it grows by 12.
                ChangeColWidth(pressCol_, x - lastX_);
                RePaint(true);
                sizingLine_ = lastX_;
                lastX_ = x;
                lastY_ = y;
            }
            return;
        }
        // A left press outside the header gives up a column move that was begun but not finished.
        movingColumn_ = -1;
        sizingLine_ = -1;
        if (x < fixedColWidth_) {
            if (!HasOption(mgCanSelectRow)) return;
            const int at = GetRowAt(y);
            if (at >= 0) ToggleRun(at, shift & ssShift);
        } else if (GetCell(x, y, col, row)) {
            // The editor is left out here and comes with the release, in MouseUp, so a press can
            // still turn into a drag. The press is then taken from col_ and row_, which also holds
            // if the move was refused.
            SelectCell(col, row, false);
            pressCol_ = col_;
            pressRow_ = row_;
            pressFirstRow_ = firstRow_;
        }
    } catch (...) {
    }
}

void TOrtaGrid::MouseMove(int shift, int x, int y)
{
    TOrtaScrolling::MouseMove(shift, x, y);
    try {
        int col = -1, row = -1;
        if (y > 0 && y < headerHeight_) {
            // lastY_ inside the header means that the drag began there; after ClearPress it is -1
            // and the test fails.
            if ((shift & ssLeft) && lastY_ > 0 && lastY_ < headerHeight_) {
                SetCursor(shift & ssCtrl ? crDrag : crHSplit);
                ChangeColWidth(pressCol_, x - lastX_);
                RePaint(true);
                sizingLine_ = lastX_;
                lastX_ = x;
            }
        } else if (pressRow_ > 0 && GetCell(x, y, col, row) && row != pressRow_ && HasOption(mgScroll)) {
            // The rows follow the pointer: pressed on row 5 and now over row 7, the first visible
            // row goes back by 2.
            SetFirstRow(firstRow_ - (row - pressRow_));
            lastX_ = -1;
            pressCol_ = -1;
        }
    } catch (...) {
    }
}

void TOrtaGrid::MouseUp(TMouseButton, int, int x, int y)
{
    try {
        int col = -1, row = -1;
        // The press ends and the editor opens only if the pointer is over a cell and the pressed
        // row is still the current one; otherwise the remembered press stays.
        if (GetCell(x, y, col, row) && row_ == pressRow_) {
            ClearPress();
            sizingLine_ = -1;
            SetCellFocus(col_, row_);
            RePaint(false);
        }
    } catch (...) {
    }
}

bool TOrtaGrid::DoMouseWheel(int shift, int wheelDelta, TPoint mousePos)
{
    const bool handled = TOrtaScrolling::DoMouseWheel(shift, wheelDelta, mousePos);
    // One notch is 120, so with 3 lines per notch a turn up moves the current row up by 3. From
    // row 2 that would be -1, which SetColRow ignores, and the row stays.
    if (!handled) SetRow(row_ - wheelDelta * QApplication::wheelScrollLines() / 120);
    return handled;
}

// ---- row selection ----

void TOrtaGrid::ToggleRow(int row)
{
    if (row < 0 || row >= rowCount_) return;
    // Row 37 is bit 5 of word 1. The shift is done unsigned because bit 31 would not fit a signed
    // 1.
    rowSelection_.SetValue(row / 32, rowSelection_.ValueAt(row / 32) ^ static_cast<int>(1u << (row % 32)));
    RefreshRow(row);
}

void TOrtaGrid::SelectRow(int row)
{
    if (row < 0 || row >= rowCount_) return;
    rowSelection_.SetValue(row / 32, rowSelection_.ValueAt(row / 32) | static_cast<int>(1u << (row % 32)));
    RefreshRow(row);
}

void TOrtaGrid::UnSelectRow(int row)
{
    if (row < 0 || row >= rowCount_) return;
    rowSelection_.SetValue(row / 32, rowSelection_.ValueAt(row / 32) & ~static_cast<int>(1u << (row % 32)));
    RefreshRow(row);
}

bool TOrtaGrid::RowIsSelected(int row)
{
    if (row < 0 || row >= rowCount_) return false;
    return (static_cast<unsigned>(rowSelection_.ValueAt(row / 32)) >> (row % 32)) & 1u;
}

void TOrtaGrid::SelectAllRows()
{
    // -1 sets all 32 bits, so with 40 rows in two words the bits for 40 to 63 go on as well. They
    // do no harm while readers stop at rowCount_, as RowIsSelected does.
    for (int i = 0; i < rowSelection_.Count(); ++i) rowSelection_.SetValue(i, -1);
    RePaint(false);
}

void TOrtaGrid::UnSelectAllRows()
{
    for (int i = 0; i < rowSelection_.Count(); ++i) rowSelection_.SetValue(i, 0);
    RePaint(false);
}

void TOrtaGrid::ToggleAllRows()
{
    // Goes row by row instead of inverting words, so bits past the last row stay as they are.
    for (int r = 0; r < rowCount_; ++r) ToggleRow(r);
    RePaint(false);
}

void TOrtaGrid::SelectDuplicatedRows(const clsString&) { RePaint(false); }

// Fills rows in ascending order. After an exception the result is 0, even if some rows are already
// in the list.
int TOrtaGrid::GetSelectedRows(clsCInts& rows)
{
    try {
        rows.Clear();
        for (int r = 0; r < rowCount_; ++r)
            if (RowIsSelected(r)) rows.AddValue(r);
        return rows.Count();
    } catch (...) {
        return 0;
    }
}

// ---- row operations ----

bool TOrtaGrid::AddRows(int n)
{
    SetRowCount(rowCount_ + n);
    return true;
}

// Without data nothing is copied, yet the 1 counts towards the sum of DuplicateSelectedRows.
int TOrtaGrid::DuplicateRow(int) { return 1; }
bool TOrtaGrid::DeleteRow(int) { return true; }
int TOrtaGrid::DeleteRows(const clsCInts&) { return 0; }
bool TOrtaGrid::SaveToList(clsStrings&, bool, int, bool, const clsCInts&, bool) { return false; }
bool TOrtaGrid::SaveToTxt(const clsString&, bool, int, bool, const clsCInts&, bool) { return false; }

// The shared path of delete (0), save to file (1) and copy to list (2). With no row selected it
// returns 0 and calls none of them. The caller's flag2 arrives as the last flag of SaveToTxt and
// SaveToList, whose own flag2 is always true here.
int TOrtaGrid::ExecuteOnSelectedRows(int kind, const clsString& fileName, clsStrings& list, bool flag1, int number,
                                     bool flag2)
{
    clsCInts rows;
    if (GetSelectedRows(rows) == 0) return 0;
    switch (kind) {
    case 0: return DeleteRows(rows);
    case 1: return SaveToTxt(fileName, flag1, number, true, rows, flag2) ? 1 : 0;
    case 2: return SaveToList(list, flag1, number, true, rows, flag2) ? 1 : 0;
    default: return 0;
    }
}

int TOrtaGrid::DeleteSelectedRows()
{
    clsStrings scratch;
    return ExecuteOnSelectedRows(0, clsString(), scratch, false, 0, false);
}

int TOrtaGrid::CopySelectedRows(clsStrings& list, bool flag1, int number, bool flag2)
{
    return ExecuteOnSelectedRows(2, clsString(), list, flag1, number, flag2);
}

bool TOrtaGrid::SaveSelectedRows(const clsString& fileName, bool flag1, int number, bool flag2)
{
    clsStrings scratch;
    return ExecuteOnSelectedRows(1, fileName, scratch, flag1, number, flag2) != 0;
}

int TOrtaGrid::DuplicateSelectedRows()
{
    int sum = 0;
    try {
        for (int r = 0; r < rowCount_; ++r) {
            if (!RowIsSelected(r)) continue;
            sum += DuplicateRow(r);
            UnSelectRow(r);
        }
        // Waits until the loop is done, because a reload resets the selection that the loop is
        // still reading. If a row throws, the reload is skipped and the sum so far is returned.
        Reload(true);
    } catch (...) {
    }
    return sum;
}

// ---- clipboard ----

void TOrtaGrid::PopupCommand(TObject* sender)
{
    clsMouseWait wait;
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    try {
        if (item->Tag() == 0) CopyAllRows();
        else if (item->Tag() == 1) PasteFromClipboard();
    } catch (...) {
    }
}

void TOrtaGrid::CopyAllRows()
{
    if (!AskYes("Do you want to copy all the rows to clipboard?", false)) return;
    // Copying works through the selection, so all rows are selected first and unselected
    // afterwards; what the user had selected is lost. An empty list leaves the clipboard
    // untouched.
    SelectAllRows();
    clsStrings list;
    CopySelectedRows(list, true, 0, true);
    if (list.Count() > 0) Clipboard()->SetAsText(ToAnsiString(list.Join("\r\n")));
    UnSelectAllRows();
}

void TOrtaGrid::PasteFromClipboard()
{
    if (!AskYes("Do you want to PASTE TEXT from clipboard starting from the current cell?", false)) return;
    if (!AskYes("This action can't be undone after confirmation. Do you want to continue?", false)) return;
    clsStrings lines;
    lines.SetLines(ToClsString(Clipboard()->AsText()));
    // The start cell is kept aside so that all pieces are placed relative to it and the cell can
    // return there at the end. Pasted at column 2, row 5, the third piece of the second line goes
    // to column 4, row 6.
    const int c0 = col_, r0 = row_;
    for (int i = 0; i < lines.Count(); ++i) {
        if (r0 + i >= rowCount_) {
            // Without automatic rows the paste ends at the last row and the remaining lines are
            // dropped.
            if (HasOption(mgNoAutomaticAddRow)) break;
            AddRows(1);
        }
        const clsString line = lines.ValueAt(i);
        // An empty line writes no cell but still uses up its row.
        int pos = line.Length() > 0 ? 0 : -1;
        // Quotes protect no tab: an apostrophe in a name ("D'Angelo") would join the pieces after it.
        for (int j = 0; pos >= 0; ++j) {
            const clsString piece = clsString::NextToken(line, '\t', pos, false, false, '\'');
            SetCellText(c0 + j, r0 + i, piece);
        }
    }
    SetColRow(c0, r0, true);
    Reload(true);
}
