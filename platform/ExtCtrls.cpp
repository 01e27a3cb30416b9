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
        if (image_ && image_->OnClick && event->button() == Qt::LeftButton &&
            rect().contains(event->position().toPoint()))
            image_->OnClick(image_);
    }

private:
    TImage* image_;
};

} // namespace

TImage::TImage(TComponent* owner) : TControl(owner, new ImageWidget(this)) {}

TImage::~TImage()
{
    Destroying();
    if (auto* widget = static_cast<ImageWidget*>(Widget())) widget->Forget();
}
