// The run-time design surface. A control dragged onto it from elsewhere becomes a new control of
// the same class (exactly that class name, from the few the surface knows), placed in the window
// under the drop point; a control already on the surface just moves. Placed controls are
// disabled, so presses on them reach the surface, which puts its sizer on the control under the
// pointer. A drag on the empty surface draws a rectangle that becomes a shape. The rectangles are
// state, drawn by the next paint.
#pragma once

#include "Controls.h"
#include "ExtCtrls.h"
#include "QuilSizer.h"

namespace quilgrafica {

class QuilDesigner : public TCustomControl {
public:
    enum ShapeStates { ShapeIdle = 0, ShapeArmed, ShapeDrawing };

    explicit QuilDesigner(TComponent* owner);
    ~QuilDesigner() override;
    MIBO_CLASS_NAME(QuilDesigner, TCustomControl)

    // The snapping step of the shape rectangle; given to the sizer the surface creates. 0 or less
    // snaps and draws nothing.
    int GridSize = 8;
    // Stored only; no drawing reads it.
    TColor PenColor = clBlack;
    // Not owned: tiled under everything; forgotten when it goes.
    TImage* GetImage() const { return image_; }
    void SetImage(TImage* image);
    // Assigning replaces the reference only.
    TQuilSizer* GetSizer() const { return sizer_; }
    void SetSizer(TQuilSizer* sizer);

    ShapeStates ShapeState() const { return shapeState_; }
    // Shown while a shape is being drawn, in client coordinates (left and top the press point).
    bool ShapeRectShown() const { return shapeShown_; }
    TRect ShapeRect() const { return shapeRect_; }
    // Shown while a control is dragged over the surface.
    bool DragRectShown() const { return dragShown_; }
    TRect DragRect() const { return dragRect_; }

    // A source dragged over the surface, and dropped on it.
    void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;
    void DragDrop(TObject* source, int x, int y) override;

    void Paint(TCanvas& canvas) override;

    TMouseEvent OnMouseUp;

protected:
    void MouseDown(TMouseButton button, int shift, int x, int y) override;
    void MouseMove(int shift, int x, int y) override;
    void MouseUp(TMouseButton button, int shift, int x, int y) override;
    // No click event: presses are the surface's own.
    void Click() override {}
    void Notification(TComponent* component, TOperation operation) override;

private:
    // The innermost control under the client point, disabled and windowed ones included.
    TControl* ControlAt(int x, int y);
    // A new control like the source in parent, or null for a class the surface does not know.
    TControl* CreateLike(const TControl& source, TWinControl* parent);
    void ShowShapeRect(bool shown);
    void ShowDragRect(bool shown);

    TImage* image_ = nullptr;
    TQuilSizer* sizer_ = nullptr;
    ShapeStates shapeState_ = ShapeIdle;
    TRect shapeRect_;
    bool shapeShown_ = false;
    TRect dragRect_;
    bool dragShown_ = false;
};

} // namespace quilgrafica
