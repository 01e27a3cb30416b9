// The sizer: a hatched frame with nine handles laid over one other control, the linked control,
// which it moves or resizes with the mouse. A press picks a direction by where it lands (the
// handle bands are Size pixels wide); a drag changes the sizer's bounds, snapped to GridSize, and
// the linked control takes the sizer's rectangle, whatever parent it sits in.
#pragma once

#include "Controls.h"
#include "Graphics.h"

namespace quilgrafica {

class TQuilSizer : public TCustomControl {
public:
    explicit TQuilSizer(TComponent* owner);
    ~TQuilSizer() override;
    MIBO_CLASS_NAME(TQuilSizer, TCustomControl)

    int GetSize() const { return size_; }
    // Taken only from 1 to 99.
    void SetSize(int value);
    int GetGridSize() const { return gridSize_; }
    // Once the grid size is 0 or less it no longer changes.
    void SetGridSize(int value);
    TControl* GetLinkedControl() const { return linked_; }
    // Puts the sizer over the control (null only forgets the link, the sizer stays where it is).
    void SetLinkedControl(TControl* control);
    // The linked control takes the sizer's rectangle.
    void ResizeLinkedControl();
    // Takes the linked control off its parent, deletes it and hides the sizer.
    void DeleteLinkedControl();

    // 0 move, 1 top left, 2 top, 3 top right, 4 right, 5 bottom right, 6 bottom, 7 bottom left,
    // 8 left, by the handle bands the point (client coordinates) lies in.
    int Direction(int x, int y) const;
    // Down to a multiple of GridSize, toward zero; unchanged with a grid of 1 or less.
    int Grid(int value) const;
    bool Dragging() const { return dragging_; }

    // When the sizer itself is dragged, the linked control follows at both ends of the drag.
    void StartDrag(TDragObject*& dragObject) override;
    void EndDrag(TObject* target, int x, int y) override;

    void Paint(TCanvas& canvas) override;

    // Red diagonal cross-hatch: what shows between the handles.
    TBrush Brush;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnResize;

protected:
    void MouseDown(TMouseButton button, int shift, int x, int y) override;
    void MouseMove(int shift, int x, int y) override;
    void MouseUp(TMouseButton button, int shift, int x, int y) override;
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Drag(int x, int y);
    void Link(TControl* control);

    TControl* linked_ = nullptr;
    int size_ = 5;
    int gridSize_ = 8;
    bool dragging_ = false;
    int grabX_ = 0;
    int grabY_ = 0;
    int direction_ = 0;
};

} // namespace quilgrafica
