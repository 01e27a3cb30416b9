#include "Grids.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <utility>

namespace gridadapter {

// The drawn grid's cells as a Qt model: row r and column c are the grid's own coordinates.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(TCustomGrid* grid) : grid_(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        return grid_->GetEditText(index.column(), index.row());
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole) return false;
        grid_->editRefused_ = false;
        grid_->SetEditText(index.column(), index.row(), value.toString());
        return !std::exchange(grid_->editRefused_, false);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A grid that selects whole rows shows its cells and edits none of them.
        if (!grid_->RowSelect() && index.row() >= grid_->FixedRows() && index.column() >= grid_->FixedCols())
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    void SetRows(int count)
    {
        if (count > rows_) {
            beginInsertRows({}, rows_, count - 1);
            rows_ = count;
            endInsertRows();
        } else if (count < rows_) {
            beginRemoveRows({}, count, rows_ - 1);
            rows_ = count;
            endRemoveRows();
        }
    }

    void SetCols(int count)
    {
        if (count > cols_) {
            beginInsertColumns({}, cols_, count - 1);
            cols_ = count;
            endInsertColumns();
        } else if (count < cols_) {
            beginRemoveColumns({}, count, cols_ - 1);
            cols_ = count;
            endRemoveColumns();
        }
    }

private:
    TCustomGrid* grid_;
    int rows_ = 5;
    int cols_ = 5;
};

// Paints through the grid's DrawCell and edits with a line or a pick list.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(TCustomGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid)
    {
        // A closed editor lingers until Qt deletes it; it is no longer the grid's editor.
        connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
            if (editor == editor_) editor_ = nullptr;
        });
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = index.column();
        const int row = index.row();
        int state = 0;
        if (row < grid_->FixedRows() || col < grid_->FixedCols()) state |= gdFixed;
        if (option.state & QStyle::State_Selected) state |= gdSelected;
        if (row == grid_->Row() && col == grid_->Col()) state |= gdFocused;
        const QRect& r = option.rect;
        painter->save();
        // A text longer than its cell must not run over the cells drawn before it.
        painter->setClipRect(r, Qt::IntersectClip);
        TCanvas canvas(painter);
        canvas.Font.Name = option.font.family();
        if (state & gdFixed) canvas.Brush.Color = clBtnFace;
        else if (state & gdSelected) {
            canvas.Brush.Color = clHighlight;
            canvas.Font.Color = clHighlightText;
        } else canvas.Brush.Color = clWindow;
        grid_->DrawCell(col, row, TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, state, canvas);
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        QWidget* editor = nullptr;
        if (grid_->GetEditStyle(index.column(), index.row()) == esPickList) {
            auto* list = new QComboBox(parent);
            list->setEditable(true);
            std::vector<AnsiString> items;
            grid_->GetPickListItems(index.column(), index.row(), items);
            for (const AnsiString& item : items) list->addItem(item);
            if (grid_->DropDownRows() > 0) list->setMaxVisibleItems(grid_->DropDownRows());
            // A value picked from the list is written at once, as the list closes.
            auto* self = const_cast<GridDelegate*>(this);
            connect(list, &QComboBox::activated, self, [self, list] {
                if (list == self->editor_) emit self->commitData(list);
            });
            editor = list;
        } else {
            editor = new QLineEdit(parent);
        }
        editor_ = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const AnsiString text = index.data(Qt::EditRole).toString();
        if (auto* list = qobject_cast<QComboBox*>(editor)) list->setEditText(text);
        else if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
    }

    // Only what the user changed is written back: visiting a cell writes nothing.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // A box the write shows takes the focus from the editor, which would hand its text over again.
        if (committing_) return;
        {
            const QScopedValueRollback<bool> committing(committing_, true);
            if (auto* list = qobject_cast<QComboBox*>(editor)) {
                if (list->currentText() != index.data(Qt::EditRole).toString())
                    refused_ = !model->setData(index, list->currentText());
            } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
                if (line->isModified()) refused_ = !model->setData(index, line->text());
                line->setModified(false);
            }
        }
        // Editors closed while the write ran go once the view has let go of them: it still
        // touches the editor after this returns, and the box's own event loop would delete them.
        for (const QPointer<QWidget>& closed : std::exchange(closed_, {}))
            if (closed) closed->deleteLater();
    }

    // Enter in the editor ends the edit and then reaches the grid as it does without an editor;
    // Enter and Tab after a refused text leave its cell current.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && editor_ && object == editor_) {
                QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
                auto* editor = static_cast<QWidget*>(object);
                refused_ = false;
                emit commitData(editor);
                // A write that reloads the grid has already taken the editor away.
                if (editor_ == editor) emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // A refused text keeps its cell current, to be typed again.
                if (QWidget* view = grid_->View()) {
                    if (std::exchange(refused_, false)) view->setFocus();
                    else QCoreApplication::sendEvent(view, &copy);
                }
                return true;
            }
            // Tab moves on as Qt moves it, unless the text was refused.
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && !(key->modifiers() & Qt::ControlModifier) && editor_ && object == editor_) {
                auto* editor = static_cast<QWidget*>(object);
                refused_ = false;
                emit commitData(editor);
                const bool refused = std::exchange(refused_, false);
                if (editor_ == editor)
                    emit closeEditor(editor, refused                        ? QAbstractItemDelegate::NoHint
                                             : key->key() == Qt::Key_Tab ? QAbstractItemDelegate::EditNextItem
                                                                         : QAbstractItemDelegate::EditPreviousItem);
                // The box took the focus from the editor that is gone now.
                if (QWidget* view = grid_->View(); view && refused) view->setFocus();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    // A box the write shows (or the grid losing the focus to it) may close the editor being written.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (editor == editor_) editor_ = nullptr;
        if (committing_) closed_.emplace_back(editor);
        else QStyledItemDelegate::destroyEditor(editor, index);
    }

    QWidget* Editor() const { return editor_; }

private:
    TCustomGrid* grid_;
    mutable QPointer<QWidget> editor_;
    mutable bool committing_ = false;
    // The last write the grid refused.
    mutable bool refused_ = false;
    mutable std::vector<QPointer<QWidget>> closed_;
};

// The table view: keys go to the grid first, the current cell only where SelectCell allows.
class GridView : public QTableView {
public:
    explicit GridView(TCustomGrid* grid) : grid_(grid) {}

    void HideEditor()
    {
        if (QWidget* editor = Editing() ? delegate_->Editor() : nullptr) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    bool Editing() const { return state() == QAbstractItemView::EditingState && delegate_ && delegate_->Editor(); }
    void SetDelegate(GridDelegate* delegate)
    {
        delegate_ = delegate;
        setItemDelegate(delegate);
    }
    GridDelegate* Delegate() const { return delegate_; }

    // Opens the pick list of the current cell, showing its editor first; false for a cell
    // without one.
    bool OpenList()
    {
        const QModelIndex at = currentIndex();
        if (!at.isValid() || !(at.flags() & Qt::ItemIsEditable) ||
            grid_->GetEditStyle(at.column(), at.row()) != esPickList)
            return false;
        if (!Editing()) edit(at);
        auto* list = qobject_cast<QComboBox*>(Editing() ? delegate_->Editor() : nullptr);
        if (!list) return false;
        list->showPopup();
        return true;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!grid_->Model()) return QTableView::keyPressEvent(event);
        // F2 and Alt+Down open a pick list as its button does; they never reach the grid's keys.
        const bool listKey = (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) ||
                             (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
        if (listKey && OpenList()) return event->accept();
        int key = VirtualKey(event->key());
        const int shift = Shift(event->modifiers());
        if (key) {
            grid_->KeyDown(key, shift);
            if (!key) return event->accept();
        }
        char ch = key == VK_RETURN ? '\r' : 0;
        if (!ch && event->text().size() == 1 && event->text()[0].unicode() < 0x80)
            ch = static_cast<char>(event->text()[0].unicode());
        if (ch) {
            const bool enter = ch == '\r';
            grid_->KeyPress(ch);
            // Enter has done its work in KeyPress: it never opens the editor on top of that.
            if (!ch || enter) return event->accept();
        }
        QTableView::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        MouseDown(event);
        if (StartDrag(event)) return event->accept();
        const QModelIndex at = indexAt(event->position().toPoint());
        pressedCurrent_ = event->button() == Qt::LeftButton && at.isValid() && at == currentIndex() && !Editing();
        QTableView::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (drag_ == Drag::None) return QTableView::mouseMoveEvent(event);
        const int target = DragTarget(event->position().toPoint());
        if (target != dragTo_) {
            dragTo_ = target;
            viewport()->update();
        }
        event->accept();
    }

    // The move happens on release, through the grid's own handler, as in the class library.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (drag_ == Drag::None) {
            const bool clickedCurrent = pressedCurrent_ && indexAt(event->position().toPoint()) == currentIndex();
            pressedCurrent_ = false;
            QTableView::mouseReleaseEvent(event);
            // A click on the current cell opens its pick list.
            if (clickedCurrent) OpenList();
            return;
        }
        const Drag drag = drag_;
        const int to = DragTarget(event->position().toPoint());
        drag_ = Drag::None;
        viewport()->update();
        event->accept();
        if (to == dragFrom_) return;
        if (drag == Drag::Row) grid_->MoveRow(dragFrom_, to);
        else grid_->MoveColumn(dragFrom_, to);
    }

    // The place a dragged row or column would land shows as a line.
    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        if (drag_ == Drag::None || dragTo_ == dragFrom_) return;
        QPainter painter(viewport());
        painter.setPen(QPen(Qt::black, 2));
        const bool before = dragTo_ < dragFrom_;
        if (drag_ == Drag::Row) {
            const int y = rowViewportPosition(dragTo_) + (before ? 0 : rowHeight(dragTo_));
            painter.drawLine(0, y, viewport()->width(), y);
        } else {
            const int x = columnViewportPosition(dragTo_) + (before ? 0 : columnWidth(dragTo_));
            painter.drawLine(x, 0, x, viewport()->height());
        }
    }

    // Qt's double-click event stands for the second press, so the grid hears that press first.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        MouseDown(event);
        grid_->DblClick();
        QTableView::mouseDoubleClickEvent(event);
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        if (!grid_->focusing_ && grid_->Model() && current.isValid() &&
            !grid_->SelectCell(current.column(), current.row())) {
            grid_->focusing_ = true;
            selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
            grid_->focusing_ = false;
            return;
        }
        QTableView::currentChanged(current, previous);
    }

private:
    enum class Drag { None, Row, Column };

    // A left press on a fixed-column cell of a data row starts a row drag, on a fixed-row cell
    // of a data column a column drag, when the grid's options allow them.
    bool StartDrag(const QMouseEvent* event)
    {
        drag_ = Drag::None;
        const QModelIndex at = indexAt(event->position().toPoint());
        if (event->button() != Qt::LeftButton || !at.isValid() || !grid_->Model()) return false;
        const bool fixedCol = at.column() < grid_->FixedCols();
        const bool fixedRow = at.row() < grid_->FixedRows();
        if ((grid_->Options() & goRowMoving) && fixedCol && !fixedRow) {
            drag_ = Drag::Row;
            dragFrom_ = at.row();
        } else if ((grid_->Options() & goColMoving) && fixedRow && !fixedCol) {
            drag_ = Drag::Column;
            dragFrom_ = at.column();
        } else {
            return false;
        }
        dragTo_ = dragFrom_;
        return true;
    }

    // The row or column under the point, kept within the non-fixed ones.
    int DragTarget(const QPoint& point) const
    {
        if (drag_ == Drag::Row) {
            int row = rowAt(point.y());
            if (row < 0) row = point.y() < 0 ? grid_->FixedRows() : grid_->RowCount() - 1;
            return std::max(row, grid_->FixedRows());
        }
        int col = columnAt(point.x());
        if (col < 0) col = point.x() < 0 ? grid_->FixedCols() : grid_->ColCount() - 1;
        return std::max(col, grid_->FixedCols());
    }

    void MouseDown(const QMouseEvent* event)
    {
        const int button = event->button() == Qt::RightButton ? 1 : event->button() == Qt::MiddleButton ? 2 : 0;
        const QPoint at = event->position().toPoint();
        grid_->MouseDown(button, Shift(event->modifiers()), at.x(), at.y());
    }

    static int Shift(Qt::KeyboardModifiers modifiers)
    {
        int shift = 0;
        if (modifiers & Qt::ShiftModifier) shift |= ssShift;
        if (modifiers & Qt::AltModifier) shift |= ssAlt;
        if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
        return shift;
    }

    static int VirtualKey(int key)
    {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Delete: return VK_DELETE;
        default: return key >= 0x20 && key < 0x80 ? key : 0;
        }
    }

    TCustomGrid* grid_;
    GridDelegate* delegate_ = nullptr;
    bool pressedCurrent_ = false;
    Drag drag_ = Drag::None;
    int dragFrom_ = -1;
    int dragTo_ = -1;
};

} // namespace gridadapter

using gridadapter::GridDelegate;
using gridadapter::GridModel;
using gridadapter::GridView;

namespace {

// The class library's grid starts with five columns and five rows.
constexpr int kDefaultCount = 5;

constexpr QAbstractItemView::EditTriggers kEditTriggers =
    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;

} // namespace

TCustomGrid::TCustomGrid(TComponent* owner) : TWinControl(owner, new QTableWidget(kDefaultCount, kDefaultCount))
{
}

TCustomGrid::TCustomGrid(TComponent* owner, Drawn) : TWinControl(owner, new GridView(this))
{
    auto* view = static_cast<GridView*>(View());
    view->setModel(new GridModel(this));
    view->model()->setParent(view);
    view->SetDelegate(new GridDelegate(this, view));
    // The fixed rows and columns are cells of the model, so the view's own headers stay hidden.
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    // Sizes are the grid's to decide; the headers' own minimum would turn a tiny width into another.
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->verticalHeader()->setMinimumSectionSize(0);
    view->setEditTriggers(kEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, view, [this] { ColWidthsChanged(); });
    QObject::connect(view->verticalHeader(), &QHeaderView::sectionResized, view, [this] { RowHeightsChanged(); });
    ApplySizes();
}

TCustomGrid::~TCustomGrid() = default;

QTableView* TCustomGrid::View() const { return static_cast<QTableView*>(Widget()); }
QTableWidget* TCustomGrid::Table() const { return qobject_cast<QTableWidget*>(Widget()); }
GridModel* TCustomGrid::Model() const
{
    return View() && !Table() ? static_cast<GridModel*>(View()->model()) : nullptr;
}

int TCustomGrid::ColCount() const { return View() && View()->model() ? View()->model()->columnCount() : 0; }
void TCustomGrid::SetColCount(int count)
{
    if (count < 0) return;
    if (Table()) Table()->setColumnCount(count);
    else if (Model()) {
        const int old = ColCount();
        Model()->SetCols(count);
        for (int col = old; col < count; ++col) View()->setColumnWidth(col, defaultColWidth_);
    }
}

int TCustomGrid::RowCount() const { return View() && View()->model() ? View()->model()->rowCount() : 0; }
void TCustomGrid::SetRowCount(int count)
{
    if (count < 0) return;
    if (Table()) Table()->setRowCount(count);
    else if (Model()) {
        const int old = RowCount();
        Model()->SetRows(count);
        for (int row = old; row < count; ++row) View()->setRowHeight(row, defaultRowHeight_);
    }
}

void TCustomGrid::SetFixedCols(int count)
{
    if (count >= 0) fixedCols_ = count;
}
void TCustomGrid::SetFixedRows(int count)
{
    if (count >= 0) fixedRows_ = count;
}

void TCustomGrid::SetDefaultColWidth(int width)
{
    defaultColWidth_ = width;
    ApplySizes();
}
void TCustomGrid::SetDefaultRowHeight(int height)
{
    defaultRowHeight_ = height;
    ApplySizes();
}

void TCustomGrid::ApplySizes()
{
    if (!View()) return;
    for (int col = 0; col < ColCount(); ++col) View()->setColumnWidth(col, defaultColWidth_);
    for (int row = 0; row < RowCount(); ++row) View()->setRowHeight(row, defaultRowHeight_);
}

int TCustomGrid::ColWidths(int col) const { return View() ? View()->columnWidth(col) : 0; }
void TCustomGrid::SetColWidths(int col, int width)
{
    if (View() && col >= 0 && col < ColCount()) View()->setColumnWidth(col, width);
}
int TCustomGrid::RowHeights(int row) const { return View() ? View()->rowHeight(row) : 0; }
void TCustomGrid::SetRowHeights(int row, int height)
{
    if (View() && row >= 0 && row < RowCount()) View()->setRowHeight(row, height);
}

int TCustomGrid::Col() const { return View() && View()->currentIndex().isValid() ? View()->currentIndex().column() : -1; }
int TCustomGrid::Row() const { return View() && View()->currentIndex().isValid() ? View()->currentIndex().row() : -1; }

bool TCustomGrid::FocusCell(int col, int row)
{
    if (!View() || col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return false;
    if (Model() && !SelectCell(col, row)) return false;
    focusing_ = true;
    View()->setCurrentIndex(View()->model()->index(row, col));
    focusing_ = false;
    return true;
}

bool TCustomGrid::EditorMode() const
{
    const auto* view = dynamic_cast<const GridView*>(View());
    return view && view->Editing();
}

void TCustomGrid::SetEditorMode(bool show)
{
    auto* view = dynamic_cast<GridView*>(View());
    if (!view) return;
    if (!show) view->HideEditor();
    else if (!view->Editing() && (view->currentIndex().flags() & Qt::ItemIsEditable)) view->edit(view->currentIndex());
}

QWidget* TCustomGrid::InplaceEditor() const
{
    const auto* view = dynamic_cast<const GridView*>(View());
    return view && view->Editing() ? view->Delegate()->Editor() : nullptr;
}

void TCustomGrid::SetRowSelect(bool value)
{
    rowSelect_ = value;
    QTableView* view = View();
    if (!view) return;
    view->setSelectionBehavior(value ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Row selection replaces editing: no key, click or call opens an editor.
    if (!Model()) return;
    if (value) {
        SetEditorMode(false);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else {
        view->setEditTriggers(kEditTriggers);
    }
}

TRect TCustomGrid::CellRect(int col, int row) const
{
    if (!View() || !View()->model()) return {};
    const QRect r = View()->visualRect(View()->model()->index(row, col));
    return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

TPoint TCustomGrid::MouseCoord(int x, int y) const
{
    const QModelIndex index = View() ? View()->indexAt(QPoint(x, y)) : QModelIndex();
    return index.isValid() ? TPoint{index.column(), index.row()} : TPoint{-1, -1};
}

int TCustomGrid::CanvasTextWidth(const AnsiString& text) const
{
    return View() ? View()->fontMetrics().horizontalAdvance(text) : 0;
}

void TCustomGrid::InvalidateCell(int col, int row)
{
    if (View() && View()->model()) View()->update(View()->model()->index(row, col));
}
void TCustomGrid::InvalidateRow(int row)
{
    for (int col = 0; col < ColCount(); ++col) InvalidateCell(col, row);
}
void TCustomGrid::InvalidateGrid()
{
    if (View()) View()->viewport()->update();
}

void TCustomGrid::MoveColumn(int from, int to) { ColumnMoved(from, to); }
void TCustomGrid::MoveRow(int from, int to) { RowMoved(from, to); }

AnsiString TCustomGrid::GetEditText(int col, int row)
{
    const QTableWidgetItem* item = Table() ? Table()->item(row, col) : nullptr;
    return item ? item->text() : AnsiString();
}

void TCustomGrid::SetEditText(int, int, const AnsiString&) {}
bool TCustomGrid::SelectCell(int, int) { return true; }

void TCustomGrid::DrawCell(int col, int row, const TRect& rect, int, TCanvas& canvas)
{
    canvas.TextRect(rect, rect.Left + 1, rect.Top + 1, GetEditText(col, row));
}

TEditStyle TCustomGrid::GetEditStyle(int, int) { return esSimple; }
void TCustomGrid::GetPickListItems(int, int, std::vector<AnsiString>& items) { items.clear(); }
void TCustomGrid::ColumnMoved(int, int) {}
void TCustomGrid::RowMoved(int, int) {}
void TCustomGrid::KeyDown(int&, int) {}
void TCustomGrid::KeyPress(char&) {}
void TCustomGrid::MouseDown(int, int, int, int) {}
void TCustomGrid::DblClick() {}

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
