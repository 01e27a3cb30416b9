#include "ExtCtrls.h"

#include <QMouseEvent>
#include <QPainter>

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
