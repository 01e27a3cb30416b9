#include "OrtanisGrid.h"

#include "Clipbrd.h"
#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"
#include "OrtanisHelpers.h"
#include "Utilitiesgrafiche.h"
#include "clsMouseWait.h"
#include "clsStrings.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

using quilbase::clsString;
using quilbase::clsStrings;

namespace {

const char* const kSourceProperty = "FOrtanisDataSource";

// Even data rows are drawn on this grey.
constexpr TColor kStripeColor = 0xF6F6F6;
constexpr int kAlignLeft = 0x400;
constexpr int kAlignRight = 0x1000;
constexpr int kItalic = 0x20000;
// DrawCell's text starts 1 pixel in from the left and ends 2 in from the right; a fitted column
// keeps 2 more so the text does not touch the line.
constexpr int kCellPadding = 5;


// Pieces of text between separators; a final separator gives no empty last piece.
std::vector<clsString> SplitAt(const std::string& text, const std::string& separator)
{
    std::vector<clsString> pieces;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(separator, start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        pieces.emplace_back(text.substr(start, stop - start).c_str());
        if (end == std::string::npos) break;
        start = end + separator.size();
    }
    return pieces;
}

// Runs its work whenever the widget it watches is hidden; the widget owns it.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget* widget, std::function<void()> work) : QObject(widget), work_(std::move(work))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) work_();
        return false;
    }

private:
    std::function<void()> work_;
};

} // namespace

TOrtanisGrid::TOrtanisGrid(TComponent* owner)
    : TCustomGrid(owner, Drawn{}), notify_(std::make_unique<clsComponentNotify>(this)),
      dropLater_(std::make_unique<QObject>())
{
    SetFixedRows(1);
    SetFixedCols(1);
    SetDefaultColWidth(64);
    SetDefaultRowHeight(24);
    // Another page shown leaves the row the grid was on.
    hideWatcher_ = new HideWatcher(Widget(), [this] { DropBlankRowLater(true); });
}

TOrtanisGrid::~TOrtanisGrid()
{
    destroying_ = true;
    // The widget may outlive the grid: nothing of it calls back any more.
    delete hideWatcher_;
    dropLater_.reset();
    // Unlinks the grid from its data source before anything else of it goes.
    notify_.reset();
}

clsString TOrtanisGrid::ReceiverName() const { return ToClsString(Name()); }

void TOrtanisGrid::SetOrtanisDataSource(TOrtanisDataSource* source)
{
    if (notify_) RelinkDataSource(*this, *notify_, kSourceProperty, source_, source);
}

TOrtanisDataSet* TOrtanisGrid::ConnectedDataSet() const { return destroying_ ? nullptr : ConnectedDataSetOf(source_); }

int TOrtanisGrid::FieldOf(int k) const
{
    return k >= 0 && k < static_cast<int>(columns_.size()) ? columns_[k] : -1;
}

bool TOrtanisGrid::IsLinked(int k) const
{
    return k >= 0 && k < static_cast<int>(names_.size()) && linked_.count(names_[k]) > 0;
}

clsString TOrtanisGrid::Caption(const clsString& fieldName)
{
    std::string name = Std(fieldName);
    if (name.size() >= 2 && name[0] == 'i' && name[1] == 'd') name.erase(0, 2);
    std::string caption;
    bool afterCapital = false;
    for (const char c : name) {
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital && !afterCapital) caption += ' ';
        caption += c;
        afterCapital = capital;
    }
    return clsString(caption.c_str());
}

// ---- rebuilding ----

void TOrtanisGrid::ShowData()
{
    if (destroying_ || !notify_) return;
    clsMouseWait wait;
    notify_->Enter();
    try {
        if (!writingCell_) SetEditorMode(false);
        updating_ = true;
        texts_.clear();
        columns_.clear();
        captions_.clear();
        names_.clear();
        linked_.clear();
        types_ = clsString();
        int cols = 1;
        int rows = 1;
        if (TOrtanisDataSet* dataSet = ConnectedDataSet()) {
            clsStrings list;
            dataSet->GetLinkedFields(list);
            for (int i = 0; i < list.Count(); ++i) {
                const std::string definition = Std(list.ValueAt(i));
                linked_.insert(definition.substr(0, definition.find('=')));
            }
            std::set<std::string> hidden;
            for (clsString piece : SplitAt(Std(hiddenColumns_), ",")) hidden.insert(Std(piece.Trim(' ')));

            clsStrings fields;
            dataSet->GetFieldNames(fields);
            types_ = dataSet->GetFieldTypes();
            for (int i = 0; i < fields.Count(); ++i) {
                const clsString name = fields.ValueAt(i);
                if (hidden.count(Std(name))) continue;
                columns_.push_back(i);
                names_.push_back(Std(name));
                captions_.push_back(Caption(name));
            }
            const int dataRows = dataSet->GetRowCount();
            cols = std::max<int>(1, static_cast<int>(columns_.size()));
            rows = std::max(1, dataRows);
            // The counts change once, to their final values: a row that stays keeps its editor.
            SetColCount(FixedCols() + cols);
            SetRowCount(FixedRows() + rows);
            for (size_t k = 0; k < columns_.size(); ++k)
                if (const int width = dataSet->GetColWidth(columns_[k]))
                    SetColWidths(FixedCols() + static_cast<int>(k), width);
            ScreenCanvas screen(Widget());
            FitDateColumns(*screen.Canvas());
            for (int r = 0; r < dataRows; ++r)
                if (const int height = dataSet->GetRowHeight(r))
                    SetRowHeights(FixedRows() + r, DmmToPixels(screen.Canvas(), height));
            if (dataRows == 0 && !writingCell_) SetEditorMode(false);
            // A reload may put the current row at another place without a move: the highlight
            // goes with it, the dataset is not moved again.
            const int n = dataSet->GetCurrentRow();
            if (!writingCell_ && !selecting_ && n >= 0 && n < dataRows && Row() != n + FixedRows()) {
                const bool wasFollowing = std::exchange(following_, true);
                FocusCell(std::min(std::max(Col(), FixedCols()), ColCount() - 1), n + FixedRows());
                following_ = wasFollowing;
            }
        } else {
            SetColCount(FixedCols() + cols);
            SetRowCount(FixedRows() + rows);
        }
        if (FixedCols() > 0) SetColWidths(0, CanvasTextWidth(QString::number(RowCount() + 1) + "x"));
    } catch (...) {
    }
    updating_ = false;
    notify_->Leave();
    InvalidateGrid();
}

void TOrtanisGrid::FitDateColumns(TCanvas& canvas)
{
    // The widest text of a date-time field, in the font the cells are drawn in, and the room
    // DrawCell leaves around it: stored widths from narrower fonts would wrap the time away.
    canvas.Font.Name = Widget()->font().family();
    canvas.Font.Style = 0;
    const int width = canvas.TextWidth(QStringLiteral("00/00/0000 00:00:00")) + kCellPadding;
    for (size_t k = 0; k < columns_.size(); ++k) {
        const int field = columns_[k];
        if (field >= types_.Length() || (types_.c_str()[field] != 'D' && types_.c_str()[field] != 'd')) continue;
        const int col = FixedCols() + static_cast<int>(k);
        if (ColWidths(col) < width) SetColWidths(col, width);
    }
}

// ---- cells ----

AnsiString TOrtanisGrid::ShownText(TOrtanisDataSet* dataSet, int k, int r)
{
    const int field = FieldOf(k);
    const clsString key = dataSet->GetTextFieldByColumn(field, r, -1);
    if (!IsLinked(k)) return ShownFieldText(field >= 0 && field < types_.Length() ? types_.c_str()[field] : 0, key);
    const clsString name(names_[k].c_str());
    dataSet->ReloadLinkedField(name, r);
    return ToAnsiString(dataSet->GetLinkedFieldValue(name, key));
}

const std::vector<AnsiString>& TOrtanisGrid::RowTexts(TOrtanisDataSet* dataSet, int r)
{
    const auto kept = texts_.find(r);
    if (kept != texts_.end()) return kept->second;
    std::vector<AnsiString> texts;
    if (r < dataSet->GetRowCount())
        for (size_t k = 0; k < columns_.size(); ++k) texts.push_back(ShownText(dataSet, static_cast<int>(k), r));
    return texts_[r] = std::move(texts);
}

AnsiString TOrtanisGrid::GetEditText(int col, int row)
{
    try {
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        if (!dataSet || columns_.empty()) return {};
        const int r = row - FixedRows();
        const int k = col - FixedCols();
        if (r >= 0 && k >= 0) {
            const std::vector<AnsiString>& texts = RowTexts(dataSet, r);
            return k < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(k)] : AnsiString();
        }
        if (r == -1) return k >= 0 && k < static_cast<int>(captions_.size()) ? ToAnsiString(captions_[k]) : AnsiString();
        if (k == -1 && showRowNumber_) return QString::number(r + 1);
    } catch (...) {
    }
    return {};
}

void TOrtanisGrid::DrawCell(int col, int row, const TRect& rect, int, TCanvas& canvas)
{
    try {
        const AnsiString text = GetEditText(col, row);
        if (row < FixedRows() || col < FixedCols()) {
            canvas.TextRect(rect, rect.Left + 1, rect.Top + 1, text);
            return;
        }
        const TColor brush = canvas.Brush.Color;
        const TColor font = canvas.Font.Color;
        const bool current = row == Row() && (RowSelect() || col == Col());
        if (row % 2 == 0 && !current) {
            canvas.Brush.Color = kStripeColor;
            canvas.Font.Color = clBlack;
        }
        const int k = col - FixedCols();
        int flags = kAlignRight;
        if (IsLinked(k)) flags = kAlignLeft | kItalic;
        else if (const int field = FieldOf(k); field >= 0 && field < types_.Length() &&
                                                 std::string("=DTdt").find(types_.c_str()[field]) != std::string::npos)
            flags = kAlignLeft;
        canvas.Font.Style = FlagsToFontStyles(flags);
        const TRect inner{rect.Left + 1, rect.Top + 1, rect.Right - 2, rect.Bottom - 2};
        TextDraw(&canvas, ToClsString(text), inner, flags, 0, 0, 0, 0, false, 0, 0, canvas.Brush.Color, 0);
        canvas.Brush.Color = brush;
        canvas.Font.Color = font;
    } catch (...) {
    }
}

// ---- notifications ----

void TOrtanisGrid::ReceiveNotification(const clsNotifyMessage& message)
{
    if (destroying_ || !notify_ || !notify_->IsIdle()) return;
    NotifyMe(&message);
}

bool TOrtanisGrid::NotifyMe(const clsNotifyMessage* message)
{
    if (!message || !notify_ || !notify_->Enabled()) return false;
    try {
        if (message->Kind != nmCursorWillChange && message->Kind != nmCursorChanged) {
            texts_.clear();
        } else {
            // A form writes the current row without a word: the rows the cursor leaves and
            // reaches are read again, the others stay kept.
            texts_.erase(Row() - FixedRows());
            if (TOrtanisDataSet* dataSet = ConnectedDataSet()) texts_.erase(dataSet->GetCurrentRow());
        }
        const bool editorWasVisible = EditorMode();
        switch (message->Kind) {
        case nmDisconnected:
        case nmDestroyed:
        case nmUnlink:
            SetEditorMode(false);
            // A data source that is going is forgotten, so nothing points at it afterwards.
            if (message->Kind != nmDisconnected && message->Sender == source_) {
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
        case nmCursorWillChange:
            // An edit in progress belongs to the row it was made on: it is written there first,
            // and the editor opens again on the row the cursor reaches.
            if (editorWasVisible && !writingCell_) {
                SetEditorMode(false);
                reopenEditor_ = !selecting_;
            }
            lastRow_ = Row();
            // A master is about to move: the rows are read anew for the row it reaches, and the
            // appended row would stay in the archive unseen.
            if (message->Sender != static_cast<clsNotifyReceiver*>(ConnectedDataSet())) DropBlankRow(true);
            break;
        case nmCursorChanged:
            FollowCursor(!writingCell_ && !selecting_ && (editorWasVisible || reopenEditor_));
            reopenEditor_ = false;
            DropBlankRowLater();
            break;
        default:
            break;
        }
        return true;
    } catch (...) {
        return false;
    }
}

void TOrtanisGrid::FollowCursor(bool editorWasVisible)
{
    InvalidateRow(lastRow_);
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    const int n = dataSet ? dataSet->GetCurrentRow() : -1;
    if (n < 0) return;
    const int v = n + FixedRows();
    if (v > RowCount()) return;
    if (v == RowCount()) SetRowCount(RowCount() + 1);
    lastRow_ = v;
    // The cell being written stays current: its editor moves on by the key that closed it.
    if (!writingCell_ && !selecting_) FocusCell(std::min(1, ColCount() - 1), v);
    InvalidateRow(v);
    if (editorWasVisible) SetEditorMode(true);
}

bool TOrtanisGrid::EnableUpdates(bool value)
{
    if (!notify_) return false;
    const bool previous = notify_->Enabled();
    notify_->SetEnabled(value);
    // What changed while the grid was deaf is read again.
    if (value) texts_.clear();
    return previous;
}

bool TOrtanisGrid::SelectCell(int col, int row)
{
    try {
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        if (!dataSet) return false;
        const int r = row - FixedRows();
        if (r < 0) return false;
        const bool wasSelecting = std::exchange(selecting_, true);
        if (!following_) dataSet->SetCurrentRow(r);
        selecting_ = wasSelecting;
        lastCol_ = col;
        lastRow_ = row;
        if (FixedCols() > 0) InvalidateCell(0, row);
        return true;
    } catch (...) {
        return false;
    }
}

// ---- sizes ----

void TOrtanisGrid::ColWidthsChanged()
{
    if (updating_) return;
    try {
        if (TOrtanisDataSet* dataSet = ConnectedDataSet())
            for (size_t k = 0; k < columns_.size(); ++k) {
                const int width = ColWidths(FixedCols() + static_cast<int>(k));
                if (columns_[k] >= 0 && width > 2 && width != dataSet->GetColWidth(columns_[k]))
                    dataSet->SetColWidth(columns_[k], width);
            }
    } catch (...) {
    }
}

void TOrtanisGrid::RowHeightsChanged()
{
    if (updating_) return;
    try {
        if (TOrtanisDataSet* dataSet = ConnectedDataSet()) {
            ScreenCanvas screen(Widget());
            for (int row = FixedRows(); row < RowCount(); ++row)
                dataSet->SetRowHeight(row - FixedRows(), PixelsToDmm(screen.Canvas(), RowHeights(row)));
        }
    } catch (...) {
    }
}

void TOrtanisGrid::MouseDown(int, int, int x, int y)
{
    mouseX_ = x;
    mouseY_ = y;
}

void TOrtanisGrid::DblClick()
{
    try {
        TPoint cell = MouseCoord(mouseX_, mouseY_);
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        if (cell.Y != 0 || FixedRows() <= 0 || !dataSet) return;
        const TRect rect = CellRect(cell.X, cell.Y);
        int distance = rect.Right - mouseX_;
        // Near the left edge the border meant is the one of the column to the left.
        if (mouseX_ - rect.Left <= 7) {
            --cell.X;
            distance = mouseX_ - rect.Left;
        }
        const int k = cell.X - FixedCols();
        if (distance >= 8 || FieldOf(k) < 0) return;
        const int n = std::max(0, dataSet->GetMaxColumnWidth(FieldOf(k)));
        const int caption = CanvasTextWidth(ToAnsiString(captions_[k]) + "x");
        const int letters = (CanvasTextWidth(QString(n + 1, 'A')) + CanvasTextWidth(QString(n + 1, 'a'))) / 2;
        SetColWidths(cell.X, std::max(caption, letters));
    } catch (...) {
    }
}

// ---- editing ----

void TOrtanisGrid::SetEditText(int col, int row, const AnsiString& text)
{
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    if (!dataSet || columns_.empty()) return;
    const int k = col - FixedCols();
    // A linked cell holds the text of a key, whatever the key's type.
    const char type = IsLinked(k) ? char{ortanis::ftText} : dataSet->GetFieldTypeByColumn(FieldOf(k));
    const AnsiString caption = k >= 0 && k < static_cast<int>(captions_.size()) ? ToAnsiString(captions_[k]) : AnsiString();
    const std::optional<clsString> value = TypedFieldText(type, text, caption.trimmed());
    if (!value) {
        RefuseEditText();
        return;
    }
    const bool wasWriting = std::exchange(writingCell_, true);
    const int written = SetLinkedFieldValue(dataSet, k, *value, row - FixedRows());
    // The form beside the grid shows what was typed into the row.
    if (written > 0 && source_ && row - FixedRows() == dataSet->GetCurrentRow()) source_->AnnounceControlWrite();
    writingCell_ = wasWriting;
    if (written < 0) {
        ShowWarningBox(QString::fromUtf8("Il campo \"%1\" prende una voce del suo elenco: \"%2\" non c'è. Resta il "
                                         "valore di prima.")
                           .arg(caption.trimmed(), text.trimmed()));
        RefuseEditText();
    }
}

int TOrtanisGrid::SetLinkedFieldValue(TOrtanisDataSet* dataSet, int k, const clsString& text, int r)
{
    try {
        if (!dataSet || r < 0 || FieldOf(k) < 0) return 0;
        // The first row of an empty grid is made before a list is read: a list may follow the
        // row's own values (its condominium).
        if (dataSet->GetRowCount() == 0 && dataSet->NewDataRow(true, false) < 0) return 0;
        clsString value = text;
        if (IsLinked(k)) {
            const clsString name(names_[k].c_str());
            dataSet->ReloadLinkedField(name, r);
            value = dataSet->GetLinkedFieldKey(name, text);
            // A text is a choice from the list: one that names no row of it is refused.
            if (value.IsEmpty() && !clsString(text).Trim(' ', true, false).IsEmpty()) return -1;
        }
        dataSet->SetTextFieldByColumn(FieldOf(k), value, r, -1);
        texts_.erase(r);
        return 1;
    } catch (...) {
        return 0;
    }
}

TEditStyle TOrtanisGrid::GetEditStyle(int col, int) { return IsLinked(col - FixedCols()) ? esPickList : esSimple; }

void TOrtanisGrid::GetPickListItems(int col, int row, std::vector<AnsiString>& items)
{
    items.clear();
    try {
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        const int k = col - FixedCols();
        if (!dataSet || row < FixedRows() || !IsLinked(k)) return;
        // As for a typed text, the first row of an empty grid is made before its list is read:
        // a list may follow the row's own values (its condominium). Left blank, the row goes again.
        // The editor being opened stays, as it does while a cell is written.
        if (dataSet->GetRowCount() == 0) {
            const QScopedValueRollback<bool> writing(writingCell_, true);
            if (dataSet->NewDataRow(true, false) < 0) return;
        }
        const clsString name(names_[k].c_str());
        dataSet->ReloadLinkedField(name, row - FixedRows());
        clsStrings values;
        dataSet->GetLinkedFieldValues(name, values);
        for (int i = 0; i < values.Count(); ++i) items.push_back(ToAnsiString(values.ValueAt(i)));
        // The cached list must not stay bound to that row.
        dataSet->ReloadLinkedField(name, -2);
    } catch (...) {
    }
}

void TOrtanisGrid::KeyPress(char& key)
{
    try {
        if (key != '\r') return;
        if (Col() < ColCount() - 1) SetCol(Col() + 1);
        else if (Row() == RowCount() - 1) {
            if (!RowSelect()) AppendDataRow();
        }
        else FocusCell(FixedCols(), Row() + 1);
    } catch (...) {
    }
}

void TOrtanisGrid::KeyDown(int& key, int shift)
{
    try {
        // Alt+Down opens a pick list: it never appends; nor does a grid that only selects rows.
        if (key == VK_DOWN && !(shift & ssAlt) && Row() == RowCount() - 1) {
            if (!RowSelect()) AppendDataRow();
        }
        else if (key == VK_DELETE && (shift & ssCtrl) && Row() >= FixedRows()) DeleteCurrentRow();
    } catch (...) {
    }
}

bool TOrtanisGrid::AppendDataRow()
{
    try {
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        if (!dataSet) return false;
        // A blank appended row stays the only one while nothing is typed into it; what its
        // editor holds is written first.
        if (EditorMode() && dataSet->HasAppendedRows()) {
            SetEditorMode(false);
            if (OnBlankRow(dataSet)) {
                SetEditorMode(true);
                return false;
            }
        }
        if (OnBlankRow(dataSet)) return false;
        const int row = dataSet->NewDataRow(true, false);
        if (row == -1) return false;
        ShowData();
        FocusCell(std::max(Col(), FixedCols()), row + FixedRows());
        SetEditorMode(true);
        return true;
    } catch (...) {
        return false;
    }
}

bool TOrtanisGrid::OnBlankRow(TOrtanisDataSet* dataSet)
{
    return dataSet && dataSet->HasAppendedRows() && dataSet->GetCurrentRow() >= 0 && dataSet->IsBlankAppended(-3);
}

void TOrtanisGrid::DropBlankRowLater(bool hidden)
{
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    if (!dataSet || !dataSet->HasAppendedRows() || destroying_) return;
    dropCurrent_ = dropCurrent_ || hidden;
    if (dropPending_) return;
    dropPending_ = true;
    QTimer::singleShot(0, dropLater_.get(), [this] {
        dropPending_ = false;
        // A page change leaves the current row too; a move elsewhere leaves only the others.
        DropBlankRow(std::exchange(dropCurrent_, false) && !Widget()->isVisible());
    });
}

void TOrtanisGrid::DropBlankRowNow()
{
    if (destroying_) return;
    if (EditorMode()) SetEditorMode(false);
    DropBlankRow(true);
}

void TOrtanisGrid::DropBlankRow(bool now)
{
    try {
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        if (!dataSet || !dataSet->HasAppendedRows()) return;
        // The current row may yet be typed into, here or in another grid or form of the dataset.
        const int keep = !now && dataSet->GetCurrentRow() >= 0 ? dataSet->GetRowIdObj() : -1;
        // The grid shown again keeps the column the user went to, as a click on another row chose it.
        const int col = Col();
        if (dataSet->DropBlankRows(keep) > 0 && col >= FixedCols() && col < ColCount() && col != Col()) SetCol(col);
    } catch (...) {
    }
}

bool TOrtanisGrid::DeleteCurrentRow()
{
    try {
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        if (!dataSet || Row() < FixedRows()) return false;
        const int r = Row() - FixedRows();
        const bool editorWasVisible = EditorMode();
        SetEditorMode(false);
        dataSet->DeleteRow(r);
        ShowData();
        int v = r + FixedRows();
        while (v > FixedRows() && v >= RowCount()) --v;
        if (v > FixedRows()) SetRow(v);
        if (editorWasVisible) SetEditorMode(true);
        return true;
    } catch (...) {
        return false;
    }
}

// ---- pasting ----

TOrtanisGrid::clsTextRows TOrtanisGrid::SplitText(const clsString& text)
{
    clsTextRows rows;
    // Linux programs end their lines with a lone LF.
    for (const clsString& line : SplitAt(Std(text), "\n")) {
        std::string piece = Std(line);
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        rows.push_back(SplitAt(piece, "\t"));
    }
    return rows;
}

int TOrtanisGrid::MergeFromClipboard()
{
    try {
        if (!Clipboard()->HasText()) return 0;
        return MergeFromList(SplitText(ToClsString(Clipboard()->AsText())), false, true);
    } catch (...) {
        return 0;
    }
}

int TOrtanisGrid::MergeFromText(const clsString& text, bool header) { return MergeFromList(SplitText(text), header); }

int TOrtanisGrid::MergeFromList(const clsTextRows& rows, bool header, bool report)
{
    clsComponentNotify* sourceNotify = source_ ? source_->Notifier() : nullptr;
    if (!sourceNotify || !notify_ || rows.empty()) {
        ShowData();
        return 0;
    }
    // Refused once for the whole paste, not once a row.
    if (TOrtanisDataSet* target = ConnectedDataSet(); target && !target->CanAddRows()) {
        ShowData();
        return 0;
    }
    int written = 0;
    std::vector<TMergeRefusal> refused;
    std::vector<TMergeRefusal> unlisted;
    notify_->Enter();
    sourceNotify->Enter();
    try {
        if (TOrtanisDataSet* dataSet = ConnectedDataSet()) {
            std::vector<int> map;
            if (header) {
                for (const clsString& name : rows.front()) {
                    const auto shown = std::find(names_.begin(), names_.end(), Std(name));
                    map.push_back(shown == names_.end() ? -1 : static_cast<int>(shown - names_.begin()));
                }
            } else {
                for (size_t k = 0; k < columns_.size(); ++k) map.push_back(static_cast<int>(k));
            }
            for (size_t i = header ? 1 : 0; i < rows.size(); ++i) {
                const std::vector<clsString>& pieces = rows[i];
                // A blank line is no row.
                if (std::all_of(pieces.begin(), pieces.end(),
                                [](const clsString& piece) { return clsString(piece).Trim(' ', true, false).IsEmpty(); }))
                    continue;
                const int row = dataSet->NewDataRow(true, false);
                if (row < 0) continue;
                for (size_t p = 0; p < pieces.size() && p < map.size(); ++p) {
                    const int k = map[p];
                    if (k < 0 || pieces[p].Length() == 0) continue;
                    const TMergeRefusal piece{static_cast<int>(i) + 1, Std(clsString(captions_[k]).Trim(' ')),
                                              Std(pieces[p])};
                    // A linked cell holds the text of a key; numbers are read as typed ones.
                    const char type = IsLinked(k) ? char{ortanis::ftText} : dataSet->GetFieldTypeByColumn(FieldOf(k));
                    const std::optional<clsString> value = PastedFieldText(type, pieces[p]);
                    if (!value) refused.push_back(piece);
                    else if (SetLinkedFieldValue(dataSet, k, *value, row) < 0) unlisted.push_back(piece);
                }
                if (AcceptPastedRow && !AcceptPastedRow(*dataSet, row)) dataSet->DeleteRow(row);
                else if (!dataSet->DropIfBlank(row)) ++written;
            }
        }
    } catch (...) {
    }
    sourceNotify->Leave();
    notify_->Leave();
    ShowData();
    AnsiString text;
    const auto add = [&text](const AnsiString& part) {
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += part;
    };
    if (report) add(MergeWrittenText(written));
    if (!refused.empty()) add(MergeRefusalsText(refused));
    if (!unlisted.empty()) add(MergeUnlistedText(unlisted));
    if (!refused.empty() || !unlisted.empty()) ShowWarningBox(text);
    else if (report) ShowInfoBox(text);
    return written;
}

// ---- moving ----

void TOrtanisGrid::ColumnMoved(int from, int to)
{
    try {
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        const int fromField = FieldOf(from - FixedCols());
        const int toField = FieldOf(to - FixedCols());
        if (!dataSet || fromField < 0 || toField < 0) return;
        dataSet->MoveField(fromField, toField);
        ShowData();
    } catch (...) {
    }
}

void TOrtanisGrid::RowMoved(int from, int to)
{
    try {
        TOrtanisDataSet* dataSet = ConnectedDataSet();
        if (rowMovingField_.Length() == 0 || !dataSet) return;
        dataSet->MoveRow(from - FixedRows(), to - FixedRows(), rowMovingField_);
        ShowData();
    } catch (...) {
    }
}
