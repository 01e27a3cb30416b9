#include "QuilSizer.h"

#include <algorithm>

namespace quilgrafica {

namespace {

// A point of the control's parent's client area on the screen; a control without a parent is a
// window, placed in screen coordinates.
TPoint ParentToScreen(const TControl& control, TPoint point)
{
    return control.Parent() ? control.Parent()->ClientToScreen(point) : point;
}

TPoint ScreenToParent(const TControl& control, TPoint point)
{
    return control.Parent() ? control.Parent()->ScreenToClient(point) : point;
}

TCursor CursorOf(int direction)
{
    switch (direction) {
    case 1:
    case 5: return crSizeNWSE;
    case 2:
    case 6: return crSizeNS;
    case 3:
    case 7: return crSizeNESW;
    case 4:
    case 8: return crSizeWE;
    default: return crSizeAll;
    }
}

} // namespace

TQuilSizer::TQuilSizer(TComponent* owner) : TCustomControl(owner)
{
    Brush.Color = clRed;
    Brush.Style = bsDiagCross;
    // The cursor follows the handle under the pointer before any button is pressed.
    Widget()->setMouseTracking(true);
}

TQuilSizer::~TQuilSizer() { Destroying(); }

void TQuilSizer::SetSize(int value)
{
    if (value == size_ || value < 1 || value > 99) return;
    size_ = value;
    Invalidate();
}

void TQuilSizer::SetGridSize(int value)
{
    if (value != gridSize_ && gridSize_ > 0) gridSize_ = value;
}

void TQuilSizer::Link(TControl* control)
{
    if (linked_) RemoveFreeNotification(linked_);
    linked_ = control;
    // A linked control that goes is forgotten, never touched again.
    if (linked_) FreeNotification(linked_);
}

void TQuilSizer::SetLinkedControl(TControl* control)
{
    if (control == linked_) return;
    // Forgotten first, so moving the sizer does not move the old control.
    Link(nullptr);
    if (control) {
        const TPoint corner = ScreenToParent(*this, ParentToScreen(*control, {control->Left(), control->Top()}));
        SetBounds(corner.X, corner.Y, control->Width(), control->Height());
    }
    Link(control);
}

void TQuilSizer::ResizeLinkedControl()
{
    if (!linked_) return;
    const TPoint corner = ScreenToParent(*linked_, ParentToScreen(*this, {Left(), Top()}));
    linked_->SetBounds(corner.X, corner.Y, Width(), Height());
}

void TQuilSizer::DeleteLinkedControl()
{
    if (!linked_) return;
    TControl* control = linked_;
    Link(nullptr);
    control->SetParent(nullptr);
    delete control;
    SetVisible(false);
}

void TQuilSizer::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == linked_) linked_ = nullptr;
}

int TQuilSizer::Direction(int x, int y) const
{
    const int s = size_, w = Width(), h = Height();
    const int column = x <= s ? 0 : x >= w - s ? 2 : 1;
    const int row = y <= s ? 0 : y >= h - s ? 2 : 1;
    static constexpr int kDirections[3][3] = {{1, 2, 3}, {8, 0, 4}, {7, 6, 5}};
    return kDirections[row][column];
}

int TQuilSizer::Grid(int value) const { return gridSize_ <= 1 ? value : gridSize_ * (value / gridSize_); }

// A handler's failure ends the step where it failed; it never leaves the mouse event.
void TQuilSizer::MouseDown(TMouseButton button, int shift, int x, int y)
{
    try {
        TCustomControl::MouseDown(button, shift, x, y);
        grabX_ = x;
        grabY_ = y;
        if (button != mbLeft) {
            dragging_ = false;
        } else if (!dragging_) {
            direction_ = Direction(x, y);
            dragging_ = true;
        }
    } catch (...) {
    }
}

void TQuilSizer::MouseMove(int shift, int x, int y)
{
    try {
        TCustomControl::MouseMove(shift, x, y);
        if (dragging_) Drag(x, y);
        else SetCursor(CursorOf(Direction(x, y)));
    } catch (...) {
    }
}

void TQuilSizer::Drag(int x, int y)
{
    const int l = Left(), t = Top(), w = Width(), h = Height();
    int left = l, top = t, width = w, height = h;
    // The handles that move the left or the top edge keep the opposite edge where it was.
    const auto moveLeft = [&] {
        left = Grid(l + x);
        width = w + l - left;
    };
    const auto moveTop = [&] {
        top = Grid(t + y);
        height = h + t - top;
    };
    switch (direction_) {
    case 0:
        left = Grid(l + x - grabX_);
        top = Grid(t + y - grabY_);
        break;
    case 1:
        moveLeft();
        moveTop();
        break;
    case 2: moveTop(); break;
    case 3:
        moveTop();
        width = Grid(x);
        break;
    case 4: width = Grid(x); break;
    case 5:
        width = Grid(x);
        height = Grid(y);
        break;
    case 6: height = Grid(y); break;
    case 7:
        moveLeft();
        height = Grid(y);
        break;
    default: moveLeft(); break;
    }
    SetBounds(left, top, std::max(1, width), std::max(1, height));
    // A move keeps the size, so no resize carries it to the linked control.
    if (direction_ == 0) ResizeLinkedControl();
}

void TQuilSizer::MouseUp(TMouseButton button, int shift, int x, int y)
{
    // A release always ends the drag, even when the handler fails.
    dragging_ = false;
    try {
        if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
    } catch (...) {
    }
}

void TQuilSizer::Resize()
{
    try {
        if (OnResize) OnResize(this);
        ResizeLinkedControl();
    } catch (...) {
    }
}

void TQuilSizer::StartDrag(TDragObject*& dragObject)
{
    try {
        if (OnStartDrag) OnStartDrag(this, dragObject);
        ResizeLinkedControl();
    } catch (...) {
    }
}

void TQuilSizer::EndDrag(TObject* target, int x, int y)
{
    try {
        if (OnEndDrag) OnEndDrag(this, target, x, y);
        ResizeLinkedControl();
    } catch (...) {
    }
}

void TQuilSizer::Paint(TCanvas& canvas)
{
    const TBrush saved = canvas.Brush;
    canvas.Brush = Brush;
    canvas.FillRect(ClientRect());
    const int s = size_;
    const int hx = (Width() - s) / 2, hy = (Height() - s) / 2;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    const TPoint corners[] = {{0, 0},       {hx, 0},      {2 * hx, 0}, {2 * hx, hy}, {2 * hx, 2 * hy},
                              {hx, 2 * hy}, {0, 2 * hy}, {0, hy},     {hx, hy}};
    for (const TPoint& corner : corners) canvas.FillRect({corner.X, corner.Y, corner.X + s, corner.Y + s});
    canvas.Brush = saved;
}

} // namespace quilgrafica
