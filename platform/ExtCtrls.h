// The class library's panel, shape and image controls. Mouse presses, moves, releases and double
// clicks over the image reach MouseDown, MouseMove, MouseUp and DblClick, which raise the events.
#pragma once

#include "Controls.h"
#include "Graphics.h"

// The class library's panel: a windowed control holding others, painted in its colour with its
// caption in the middle.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);
    ~TPanel() override;
    MIBO_CLASS_NAME(TPanel, TCustomControl)

    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    void Paint(TCanvas& canvas) override;

private:
    AnsiString caption_;
};

enum TShapeType { stRectangle = 0, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// The class library's shape: a figure drawn with its pen and brush over its bounds (the rounded
// kinds keep square corners here).
class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);
    ~TShape() override;
    MIBO_CLASS_NAME(TShape, TGraphicControl)

    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType shape);
    TPen Pen;
    TBrush Brush;
    void Paint(TCanvas& canvas) override;

private:
    TShapeType shape_ = stRectangle;
};

// A picture shown at the control's top left. Mouse presses, moves and double clicks over it reach
// MouseDown, MouseMove and DblClick, which raise the events.
class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    MIBO_CLASS_NAME(TImage, TControl)

    using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
    using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
    using TNotifyEvent = std::function<void(TObject* sender)>;

    TPicture Picture;
    // The canvas of the picture's bitmap, which an empty picture first gets at the control's size;
    // null when the picture holds another kind of graphic or there is nothing to draw on. A new
    // graphic in the picture ends the canvas.
    TCanvas* Canvas();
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
