/*
 * A design surface on which controls are dropped, selected and drawn with the mouse. A drop moves
 * a control that already lies directly on the surface, or else creates a new one of the same class
 * from a fixed table. Placed controls are disabled so that presses reach the surface, which looks
 * up the control under the pointer itself and links the sizer to it. A press on empty surface
 * starts an outline instead, and shapeState_ carries it from armed through drawing to a new shape
 * on release. Both outlines are flags and rectangles that Paint draws last, over the background
 * and the image.
 */
#include "QuilDesigner.h"

#include "ComCtrls.h"
#include "Quillabel.h"
#include "StdCtrls.h"
#include "Utilitiescomuni.h"
#include "Utilitiesgrafiche.h"

#include <algorithm>
#include <string_view>

namespace quilgrafica {

namespace {

// The classes a drop can create, by the source's exact class name: a subclass is not its parent.
struct PlaceableClass {
    // Compared with the source's whole class name. That match is what makes the casts of source in
    // the table valid.
    std::string_view className;
    // owner: the designer's owner; parent: the window under the drop point.
    TControl* (*create)(TComponent* owner, TWinControl* parent, const TControl& source);
};

const AnsiString kLabelCaption = QStringLiteral("Etichetta");

const PlaceableClass kPlaceable[] = {
    {"TLabel",
     [](TComponent*, TWinControl* parent, const TControl&) -> TControl* {
         // Owned by the window it is dropped on, unlike the other entries, which belong to the
         // designer's owner.
         auto* label = new TLabel(parent);
         label->SetCaption(kLabelCaption);
         label->SetTransparent(true);
         return label;
     }},
    {"TQuilLabel",
     [](TComponent* owner, TWinControl*, const TControl&) -> TControl* {
         auto* label = new TQuilLabel(owner);
         label->SetCaption(kLabelCaption);
         label->SetTransparent(true);
         return label;
     }},
    {"TEdit",
     [](TComponent* owner, TWinControl*, const TControl& source) -> TControl* {
         auto* edit = new TEdit(owner);
         // The new edit takes over the source's border style but starts without text.
         edit->SetBorderStyle(static_cast<const TEdit&>(source).BorderStyle());
         edit->SetText({});
         return edit;
     }},
    {"TPanel",
     [](TComponent* owner, TWinControl*, const TControl&) -> TControl* {
         auto* panel = new TPanel(owner);
         panel->SetBounds(panel->Left(), panel->Top(), 500, 500);
         panel->SetCaption({});
         return panel;
     }},
    {"TShape",
     [](TComponent* owner, TWinControl*, const TControl& source) -> TControl* {
         auto* shape = new TShape(owner);
         shape->SetShape(static_cast<const TShape&>(source).Shape());
         return shape;
     }},
    {"TMemo",
     [](TComponent* owner, TWinControl*, const TControl&) -> TControl* {
         auto* memo = new TMemo(owner);
         memo->SetText({});
         return memo;
     }},
    {"TButton", [](TComponent* owner, TWinControl*, const TControl&) -> TControl* { return new TButton(owner); }},
    {"TImage", [](TComponent* owner, TWinControl*, const TControl&) -> TControl* { return new TImage(owner); }},
    {"TPageControl",
     [](TComponent* owner, TWinControl*, const TControl&) -> TControl* {
         auto* pages = new TPageControl(owner);
         for (int i = 0; i < 3; ++i) {
             // Each sheet is owned by its page control, so it is freed together with it.
             auto* sheet = new TTabSheet(pages);
             sheet->SetParent(pages);
             sheet->SetAlign(alClient);
             sheet->SetPageControl(pages);
         }
         return pages;
     }},
};

// An inverting dotted outline, so it shows on any background.
void DrawFocusRect(TCanvas& canvas, const TRect& rect)
{
    // Pen and brush are put back at the end, because the caller goes on drawing with the same
    // canvas.
    const TPen pen = canvas.Pen;
    const TBrush brush = canvas.Brush;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psDot;
    canvas.Pen.Mode = pmNotXor;
    canvas.Brush.Style = bsClear;
    // An outline pulled up or to the left has Right below Left or Bottom below Top, so the corners
    // are sorted first.
    canvas.Rectangle(std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
                     std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom));
    canvas.Pen = pen;
    canvas.Brush = brush;
}

} // namespace

// The sizer is a child of the surface but belongs to the designer's owner, so it can be freed
// before the designer. SetSizer registers for notice of that. It stays hidden until a control is
// pressed.
QuilDesigner::QuilDesigner(TComponent* owner) : TCustomControl(owner)
{
    auto* sizer = new TQuilSizer(owner);
    sizer->SetParent(this);
    sizer->SetGridSize(GridSize);
    sizer->SetVisible(false);
    SetSizer(sizer);
}

QuilDesigner::~QuilDesigner() { Destroying(); }

// The image is not owned. The registration moves from the old image to the new one, so that
// Notification can clear the pointer when the current image is freed.
void QuilDesigner::SetImage(TImage* image)
{
    if (image == image_) return;
    if (image_) RemoveFreeNotification(image_);
    image_ = image;
    if (image_) FreeNotification(image_);
    Invalidate();
}

void QuilDesigner::SetSizer(TQuilSizer* sizer)
{
    if (sizer == sizer_) return;
    if (sizer_) RemoveFreeNotification(sizer_);
    sizer_ = sizer;
    if (sizer_) FreeNotification(sizer_);
}

// Clears pointers to components that are going away; the other methods test both for null before
// use.
void QuilDesigner::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == image_) image_ = nullptr;
    if (component == sizer_) sizer_ = nullptr;
}

void QuilDesigner::Paint(TCanvas& canvas)
{
    canvas.FillRect(ClientRect());
    if (image_) PaintPicture(&image_->Picture, &canvas, true);
    if (shapeShown_) DrawFocusRect(canvas, shapeRect_);
    if (dragShown_) DrawFocusRect(canvas, dragRect_);
}

// Only sets the flag and asks for a paint. Since Paint redraws the background, an old outline
// needs no second inverting pass to disappear.
void QuilDesigner::ShowShapeRect(bool shown)
{
    shapeShown_ = shown;
    Invalidate();
}

void QuilDesigner::ShowDragRect(bool shown)
{
    dragShown_ = shown;
    Invalidate();
}

// Descends from the surface to the innermost control under the point. The point is kept in screen
// coordinates because each window on the way has its own origin. The search ends at a control that
// is not a window, or where no further child is found. Disabled children have to be found as well,
// since placed controls are disabled.
TControl* QuilDesigner::ControlAt(int x, int y)
{
    const TPoint screen = ClientToScreen({x, y});
    TControl* control = this;
    while (InheritsFromName(QStringLiteral("TWinControl"), control)) {
        auto* window = static_cast<TWinControl*>(control);
        TControl* child = window->ControlAtPos(window->ScreenToClient(screen), true, true);
        // The sizer is never a control to put the sizer on.
        if (!child || child == sizer_) break;
        control = child;
    }
    return control;
}

// Each handler raises its event first; a failure ends the step where it failed and never leaves
// the handler.
void QuilDesigner::MouseDown(TMouseButton button, int shift, int x, int y)
{
    try {
        TCustomControl::MouseDown(button, shift, x, y);
        // Another button abandons an outline in progress, so the release that follows creates no
        // shape.
        if (button != mbLeft) {
            shapeState_ = ShapeIdle;
            ShowShapeRect(false);
            return;
        }
        TControl* control = ControlAt(x, y);
        if (control != this) {
            if (!sizer_) return;
            // The press selects a control: the sizer appears, is linked to it and is raised above
            // the other controls.
            sizer_->SetVisible(true);
            sizer_->SetLinkedControl(control);
            sizer_->BringToFront();
            return;
        }
        if (sizer_) sizer_->SetVisible(false);
        // The outline starts with no size at the press point. Armed means pressed but not yet
        // moved, so a plain click creates nothing.
        shapeRect_ = {x, y, x, y};
        shapeState_ = ShapeArmed;
    } catch (...) {
    }
}

void QuilDesigner::MouseMove(int shift, int x, int y)
{
    try {
        TCustomControl::MouseMove(shift, x, y);
        if (shapeState_ == ShapeIdle) return;
        ShowShapeRect(false);
        shapeState_ = ShapeDrawing;
        // A grid of 0 or less gives no rectangle rather than a division by it.
        if (GridSize <= 0) return;
        // Only the moving corner snaps to the grid: with a grid of 8, x = 45 gives 8 * 5 = 40. The
        // corner at the press point stays where it was.
        shapeRect_.Right = GridSize * (x / GridSize);
        shapeRect_.Bottom = GridSize * (y / GridSize);
        ShowShapeRect(true);
    } catch (...) {
    }
}

void QuilDesigner::MouseUp(TMouseButton button, int shift, int x, int y)
{
    try {
        if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
        if (shapeState_ == ShapeArmed) {
            shapeState_ = ShapeIdle;
        } else if (shapeState_ == ShapeDrawing) {
            ShowShapeRect(false);
            shapeState_ = ShapeIdle;
            // The shape belongs to the designer's owner and lies on the surface. Its size is
            // measured to the release point, not to the snapped corner of the outline.
            auto* shape = new TShape(Owner());
            shape->SetParent(this);
            shape->SetBounds(shapeRect_.Left, shapeRect_.Top, x - shapeRect_.Left, y - shapeRect_.Top);
            // Disabled like the dropped controls, so that a later press on it reaches the surface
            // and selects it.
            shape->SetEnabled(false);
        }
    } catch (...) {
    }
}

void QuilDesigner::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    try {
        if (OnDragOver) OnDragOver(this, source, x, y, state, accept);
        // For a source that is not a control, accept keeps the value the event handler left in it.
        if (!InheritsFromName(QStringLiteral("TControl"), source)) return;
        const auto& control = static_cast<const TControl&>(*source);
        switch (state) {
        case dsDragMove:
            ShowDragRect(false);
            EnableChildren(this, false);
            [[fallthrough]];
        case dsDragEnter:
            // The outline has the dragged control's size with its top left corner at the pointer,
            // which is also where DragDrop places the control.
            dragRect_ = {x, y, x + control.Width(), y + control.Height()};
            accept = true;
            ShowDragRect(true);
            break;
        case dsDragLeave:
            ShowDragRect(false);
            EnableChildren(this, true);
            break;
        }
    } catch (...) {
    }
}

// Creates a fresh control of the source's class with the designer's defaults; apart from the
// edit's border and the shape's form, nothing is copied. A class that is not in the table gives
// null, and the caller then places nothing.
TControl* QuilDesigner::CreateLike(const TControl& source, TWinControl* parent)
{
    const std::string_view className = source.ClassName();
    for (const PlaceableClass& placeable : kPlaceable) {
        if (placeable.className != className) continue;
        TControl* control = placeable.create(Owner(), parent, source);
        control->SetParent(parent);
        return control;
    }
    return nullptr;
}

void QuilDesigner::DragDrop(TObject* source, int x, int y)
{
    try {
        if (OnDragDrop) OnDragDrop(this, source, x, y);
        ShowDragRect(false);
        if (sizer_) sizer_->SetVisible(false);
        if (!InheritsFromName(QStringLiteral("TControl"), source)) return;
        auto* dropped = static_cast<TControl*>(source);
        TControl* placed = nullptr;
        TPoint at{x, y};
        // A direct child is moved. A control with another parent, even one in a panel on the
        // surface, serves as a model for a new one.
        if (dropped->Parent() == this) {
            placed = dropped;
        } else {
            const TPoint screen = ClientToScreen(at);
            TWinControl* parent = FindVCLWindow(screen);
            if (!parent) parent = this;
            // Bounds are relative to the parent, so the drop point is converted when it falls in
            // another window.
            if (parent != this) at = parent->ScreenToClient(screen);
            placed = CreateLike(*dropped, parent);
        }
        if (placed) {
            placed->SetBounds(at.X, at.Y, placed->Width(), placed->Height());
            // Needed besides the loop below, which reaches only direct children and not a control
            // placed inside another window.
            placed->SetEnabled(false);
        }
        // Whatever was dropped, the surface ends ready: only the sizer takes presses.
        for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetEnabled(Controls(i) == sizer_);
        shapeState_ = ShapeIdle;
    } catch (...) {
    }
}

} // namespace quilgrafica
