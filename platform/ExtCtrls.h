// The class library's image control: a picture shown at the control's top left. Mouse presses,
// moves, releases and double clicks over it reach MouseDown, MouseMove, MouseUp and DblClick,
// which raise the events.
#pragma once

#include "Controls.h"
#include "Graphics.h"

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    MIBO_CLASS_NAME(TImage, TControl)

    using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
    using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
    using TNotifyEvent = std::function<void(TObject* sender)>;

    TPicture Picture;
    // A left button pressed and released over the image.
    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnDblClick;

    // Positions are the control's client pixels.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Click();
    virtual void DblClick();
};
