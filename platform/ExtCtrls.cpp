/*
 * Draws the panel and the shape through TCanvas and shows an image in a Qt widget of its own.
 * ImageWidget turns Qt's paint and mouse events into calls on its TImage, whose virtual methods
 * raise the matching event handler when one is set. The two point at each other, so the image's
 * destructor cuts the link and the widget ignores events that come later.
 */
#include "ExtCtrls.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImage* image) : image_(image) {}
    void Forget() { image_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!image_ || !image_->Picture.Graphic()) return;
        QPainter painter(this);
        TCanvas canvas(&painter);
        canvas.Draw(0, 0, *image_->Picture.Graphic());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!image_) return;
        const QPoint at = event->position().toPoint();
        image_->MouseUp(ButtonOf(event), Shift(event), at.x(), at.y());
        // The handler run by MouseUp may destroy the TImage, whose destructor clears image_
        // through Forget, hence the second test. Qt sends the release to the widget that got the
        // press, so the position tells whether the button was let go outside, which is no click.
        if (image_ && event->button() == Qt::LeftButton && rect().contains(at)) image_->Click();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (!image_) return;
        image_->MouseDown(ButtonOf(event), Shift(event), event->position().toPoint().x(),
                          event->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (image_) image_->MouseMove(Shift(event), event->position().toPoint().x(), event->position().toPoint().y());
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        // Qt sends this event in place of the second press, so a double click with the left button
        // runs MouseDown, MouseUp, Click, DblClick, MouseUp, Click.
        if (image_) image_->DblClick();
    }

private:
    static TShiftState Shift(const QMouseEvent* event) { return ShiftStateOf(event->modifiers()); }
    static TMouseButton ButtonOf(const QMouseEvent* event)
    {
        const Qt::MouseButton b = event->button();
        return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
    }

    TImage* image_;
};

} // namespace

TImage::TImage(TComponent* owner) : TControl(owner, new ImageWidget(this))
{
    // Moves without a button pressed count too, as on the class library's controls.
    Widget()->setMouseTracking(true);
}

TImage::~TImage()
{
    Destroying();
    if (auto* widget = static_cast<ImageWidget*>(Widget())) widget->Forget();
}

TCanvas* TImage::Canvas()
{
    // An empty picture gets a white bitmap of the control's size; a control without area gets
    // none, and the cast below then gives null, as it does for a JPEG graphic.
    if (!Picture.Graphic() && Width() > 0 && Height() > 0)
        Picture.SetGraphic(std::make_unique<TBitmap>(Width(), Height()));
    auto* bitmap = dynamic_cast<TBitmap*>(Picture.Graphic());
    if (!bitmap) return nullptr;
    // What is drawn shows at the next paint.
    if (Widget()) Widget()->update();
    return bitmap->Canvas();
}

void TImage::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TImage::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TImage::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TImage::Click()
{
    if (OnClick) OnClick(this);
}

void TImage::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {}

TPanel::~TPanel() { Destroying(); }

void TPanel::SetCaption(const AnsiString& caption)
{
    caption_ = caption;
    Invalidate();
}

void TPanel::Paint(TCanvas& canvas)
{
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
    // A raised bevel: light top and left, shadow bottom and right.
    canvas.Pen.Color = clBtnHighlight;
    // LineTo leaves out its end pixel, so a corner goes to the line that starts there: bottom left
    // and top left are light, top right and bottom right are shadow.
    canvas.MoveTo(0, Height() - 1);
    canvas.LineTo(0, 0);
    canvas.LineTo(Width() - 1, 0);
    canvas.Pen.Color = clBtnShadow;
    canvas.LineTo(Width() - 1, Height() - 1);
    canvas.LineTo(0, Height() - 1);
    if (caption_.isEmpty()) return;
    canvas.Font = Font;
    canvas.Brush.Style = bsClear;
    canvas.TextOut((Width() - canvas.TextWidth(caption_)) / 2, (Height() - canvas.TextHeight(caption_)) / 2, caption_);
}

TShape::TShape(TComponent* owner) : TGraphicControl(owner) {}

TShape::~TShape() { Destroying(); }

void TShape::SetShape(TShapeType shape)
{
    shape_ = shape;
    Invalidate();
}

void TShape::Paint(TCanvas& canvas)
{
    canvas.Pen = Pen;
    canvas.Brush = Brush;
    int left = 0, top = 0, width = Width(), height = Height();
    // Square kinds take the smaller side, centred.
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        // In 100 by 40 the side is 40, with left at 30 and top at 0.
        const int side = std::min(width, height);
        left = (width - side) / 2;
        top = (height - side) / 2;
        width = height = side;
    }
    if (shape_ == stEllipse || shape_ == stCircle) canvas.Ellipse(left, top, left + width, top + height);
    else canvas.Rectangle(left, top, left + width, top + height);
}
