/*
 * Shows a picture through a zoom rectangle and lets the mouse choose that rectangle. A Qt widget
 * passes its events to the viewer. A drag is kept as two corners in control pixels, and its
 * release turns them into a new zoom rectangle in picture units. Fit then shapes that rectangle to
 * the control and derives from it the picture's place and the scroll bars. Paint without arguments
 * fits and asks for an update; Paint with a canvas does the drawing when the event comes.
 */
#include "QuilImage.h"

#include "MouseInput.h"
#include "WinApi.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <tuple>
#include <utility>

namespace quilgrafica {

namespace {

constexpr int kShadow = 6;

// Narrows to int by saturating, so an extreme zoom stops at the int limits instead of wrapping to
// the other sign.
int Clamped(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The sum is made in 64 bits, so two large coordinates cannot overflow it. The half is truncated
// toward zero.
int Half(int64_t a, int64_t b) { return Clamped((a + b) / 2); }

// The rectangle's one-pixel border in the brush, inside the rectangle.
void FrameRect(TCanvas& canvas, const TRect& r)
{
    // Right and bottom are exclusive, so each strip is one pixel thick and lies inside r.
    canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1});
    canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
    canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
    canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
}

} // namespace

// Stands between Qt and the viewer. Its pointer to the viewer is cleared when the viewer goes, so
// every event tests it first.
class ImageViewWidget : public QWidget {
public:
    explicit ImageViewWidget(TQuilImage* viewer) : viewer_(viewer) { setMouseTracking(true); }
    void Forget() { viewer_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!viewer_) return;
        QPainter painter(this);
        TCanvas canvas(&painter);
        viewer_->Paint(canvas);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (viewer_ && KnownButton(event->button()))
            viewer_->MouseDown(ButtonOf(event->button()), ShiftOf(*event), PositionOf(*event).x(), PositionOf(*event).y());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (viewer_) viewer_->MouseMove(ShiftOf(*event), PositionOf(*event).x(), PositionOf(*event).y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!viewer_ || !KnownButton(event->button())) return;
        const QPoint at = PositionOf(*event);
        if (event->button() == Qt::LeftButton && rect().contains(at) && viewer_->OnClick) viewer_->OnClick(viewer_);
        // Tested again, because a click handler that destroys the viewer clears the pointer
        // through Forget. The click comes before MouseUp, so the handler still sees the zoom from
        // before the drag.
        if (viewer_) viewer_->MouseUp(ButtonOf(event->button()), ShiftOf(*event), at.x(), at.y());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (!viewer_ || event->button() != Qt::LeftButton) return;
        if (viewer_->OnDblClick) viewer_->OnDblClick(viewer_);
        // Qt sends a double click in place of the second press, so it is passed on as a press too;
        // otherwise the release that follows would have no selection to end.
        if (viewer_) viewer_->MouseDown(mbLeft, ShiftOf(*event), PositionOf(*event).x(), PositionOf(*event).y());
    }

private:
    TQuilImage* viewer_;
};

// The widget only stores the pointer here, as the viewer is not yet fully built.
TQuilImage::TQuilImage(TComponent* owner) : TWinControl(owner, new ImageViewWidget(this)) {}

TQuilImage::~TQuilImage()
{
    Destroying();
    if (auto* widget = static_cast<ImageViewWidget*>(Widget())) widget->Forget();
    SetScrollBarVertical(nullptr);
    SetScrollBarHorizontal(nullptr);
}

void TQuilImage::SetOriginalPicture(const TPicture* picture)
{
    std::unique_ptr<TGraphic> copy;
    if (const TGraphic* graphic = picture ? picture->Graphic() : nullptr) {
        // A JPEG stays a JPEG; a graphic of another class is copied into a bitmap. With no graphic
        // the copy stays null, which empties the picture.
        if (dynamic_cast<const TJPEGImage*>(graphic)) copy = std::make_unique<TJPEGImage>();
        else copy = std::make_unique<TBitmap>();
        copy->Assign(*graphic);
    }
    picture_.SetGraphic(std::move(copy));
    Repaint();
}

void TQuilImage::Watch(TScrollBar*& member, TScrollBar* scrollBar)
{
    TScrollBar* old = member;
    member = scrollBar;
    // One scroll bar may serve both directions. The member is changed first, so this test sees the
    // new state and keeps the notification while either member still holds the old bar.
    if (old && old != vertical_ && old != horizontal_) RemoveFreeNotification(old);
    if (member) FreeNotification(member);
}

void TQuilImage::SetScrollBarVertical(TScrollBar* scrollBar) { Watch(vertical_, scrollBar); }
void TQuilImage::SetScrollBarHorizontal(TScrollBar* scrollBar) { Watch(horizontal_, scrollBar); }

void TQuilImage::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    // Both are tested, since the same bar may be in both members; either one left behind would
    // dangle at the next fitting.
    if (component == vertical_) vertical_ = nullptr;
    if (component == horizontal_) horizontal_ = nullptr;
}

const TGraphic* TQuilImage::Graphic() const
{
    const TGraphic* graphic = picture_.Graphic();
    return graphic && !graphic->Empty() ? graphic : nullptr;
}

void TQuilImage::Zoom(int left, int top, int right, int bottom)
{
    zoom_ = {left, top, right, bottom};
    Paint();
}

void TQuilImage::Repaint()
{
    const TGraphic* graphic = Graphic();
    if (!graphic) return;
    originalWidth_ = graphic->Width();
    originalHeight_ = graphic->Height();
    zoom_ = {0, 0, originalWidth_, originalHeight_};
    Paint();
}

void TQuilImage::Paint()
{
    // Fitted at once, so the zoom getters, PictureRect and the scroll bars are current before Qt
    // delivers the paint event.
    Fit();
    if (QWidget* widget = Widget()) widget->update();
}

bool TQuilImage::Fit()
{
    if (!Graphic()) return false;
    const int w = Width(), h = Height();
    // A drag to the left or upward, or the plain setters, can leave the sides reversed.
    if (zoom_.Right < zoom_.Left) std::swap(zoom_.Left, zoom_.Right);
    if (zoom_.Bottom < zoom_.Top) std::swap(zoom_.Top, zoom_.Bottom);
    int64_t zw = int64_t{zoom_.Right} - zoom_.Left, zh = int64_t{zoom_.Bottom} - zoom_.Top;
    if (w == 0 || h == 0 || zw == 0 || zh == 0) return false;
    // Widened about its centre to the control's proportions.
    if (zw * h < zh * w) {
        // Only the side that is too short grows, so the part asked for stays in view. In a control
        // 200 by 100, a zoom of 0 to 100 both ways becomes 200 wide, from -50 to 150.
        zw = MulDiv(Clamped(zh), w, h);
        // The centre is read before Left is overwritten, and Right is then counted from the new
        // Left, so the width is exactly zw.
        zoom_.Left = Clamped(int64_t{Half(zoom_.Left, zoom_.Right)} - zw / 2);
        zoom_.Right = Clamped(zoom_.Left + zw);
    } else {
        zh = MulDiv(Clamped(zw), h, w);
        zoom_.Top = Clamped(int64_t{Half(zoom_.Top, zoom_.Bottom)} - zh / 2);
        zoom_.Bottom = Clamped(zoom_.Top + zh);
    }
    // Both sides are divisors below, so a scaled side that is not positive ends the fitting.
    if (zw <= 0 || zh <= 0) return false;
    const int mx = Half(zoom_.Left, zoom_.Right), my = Half(zoom_.Top, zoom_.Bottom);
    const int cw = Clamped(zw), ch = Clamped(zh);
    // The picture point at the zoom's centre lands on the control's centre.
    const int ox = Clamped(int64_t{w / 2} - MulDiv(mx, w, cw));
    const int oy = Clamped(int64_t{h / 2} - MulDiv(my, h, ch));
    // This is the whole picture at the zoom's scale, so it can reach outside the control. A
    // picture 400 wide, zoomed to 100 to 300 in a control 200 wide, lies from -100 to 300.
    pictureRect_ = {ox, oy, Clamped(int64_t{ox} + MulDiv(originalWidth_, w, cw)),
                    Clamped(int64_t{oy} + MulDiv(originalHeight_, h, ch))};
    for (auto [bar, extent, position] : {std::tuple{vertical_, originalHeight_, zoom_.Top},
                                         std::tuple{horizontal_, originalWidth_, zoom_.Left}}) {
        if (!bar) continue;
        bar->SetMin(0);
        bar->SetMax(extent);
        // For a picture 400 high, the vertical bar runs from 0 to 400, with small steps of 20 and
        // large ones of 100.
        bar->SetSmallChange(extent / 20);
        bar->SetLargeChange(extent / 4);
        bar->SetPageSize(extent / 20);
        bar->SetPosition(position);
    }
    return true;
}

void TQuilImage::Paint(TCanvas& canvas)
{
    // Turns away a paint begun while this one runs. Mouse moves and releases are ignored for the
    // same time, so the selection and zoom hold still.
    if (busy_) return;
    busy_ = true;
    try {
        const TGraphic* graphic = Graphic();
        // Fitted again, because the control may have changed size since the zoom was set.
        if (graphic && Fit()) {
            const int w = Width(), h = Height();
            const TRect r = pictureRect_;
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = clSilver;
            // The four strips cover what the picture leaves free; a side where it reaches the edge
            // gets none.
            if (r.Top > 0) canvas.FillRect({0, 0, w, r.Top});
            if (r.Right < w) canvas.FillRect({r.Right, 0, w, h});
            if (r.Bottom < h) canvas.FillRect({0, r.Bottom, w, h});
            if (r.Left > 0) canvas.FillRect({0, 0, r.Left, h});
            canvas.Brush.Color = clWhite;
            canvas.FillRect(r);
            canvas.StretchDraw(r, *graphic);
            canvas.Brush.Color = clBlue;
            FrameRect(canvas, r);
            canvas.Brush.Color = clSilver;
            canvas.FillRect({r.Right, r.Top + kShadow, r.Right + kShadow, r.Bottom + kShadow});
            canvas.FillRect({r.Left + kShadow, r.Bottom, r.Right + kShadow, r.Bottom + kShadow});
            canvas.Brush.Color = clWhite;
        }
    } catch (const std::exception&) {
        // The paint stops where it failed.
    }
    // Outside the try block, so the outline is drawn even with no picture or after its drawing
    // failed.
    if (outlineShown_) {
        const TPenMode mode = canvas.Pen.Mode;
        // Inverting what it covers, in the pen's own colour.
        canvas.Pen.Mode = pmNotXor;
        canvas.Polyline({{x1_, y1_}, {x2_, y1_}, {x2_, y2_}, {x1_, y2_}, {x1_, y1_}});
        canvas.Pen.Mode = mode;
    }
    busy_ = false;
}

void TQuilImage::Selezione() { ShowOutline(!outlineShown_); }

void TQuilImage::ShowOutline(bool show)
{
    outlineShown_ = show;
    if (QWidget* widget = Widget()) widget->update();
}

int TQuilImage::Width() const { return Widget() ? Widget()->width() : 0; }
int TQuilImage::Height() const { return Widget() ? Widget()->height() : 0; }

void TQuilImage::MouseDown(TMouseButton button, int, int x, int y)
{
    if (button == mbLeft) {
        selecting_ = true;
        // Both corners start at the press point, so a release without a move leaves an empty
        // selection, which MouseUp takes as a plain click.
        x1_ = x2_ = x;
        y1_ = y2_ = y;
        ShowOutline(true);
    } else if (button != mbRight) {
        // The next paint wipes what the outline left.
        selecting_ = false;
        ShowOutline(false);
    }
}

void TQuilImage::MouseMove(int, int x, int y)
{
    if (!selecting_ || busy_) return;
    x2_ = x;
    y2_ = y;
    ShowOutline(true);
}

void TQuilImage::MouseUp(TMouseButton button, int, int, int)
{
    if (busy_ || !selecting_) return;
    selecting_ = false;
    // Releasing another button ends the drag without zooming.
    if (button != mbLeft) return;
    ShowOutline(false);
    const int w = Width(), h = Height();
    if (w == 0 || h == 0) return;
    // The old size is taken before any side changes, as both corners are scaled by it.
    const int zw = Clamped(int64_t{zoom_.Right} - zoom_.Left), zh = Clamped(int64_t{zoom_.Bottom} - zoom_.Top);
    // Control pixels become picture units, as the fitted zoom fills the control. With a zoom of 0
    // to 400 in a control 200 wide, a drag from 50 to 150 gives Left 100 and, counted from that
    // new Left, Right 300.
    zoom_.Left = Clamped(int64_t{zoom_.Left} + MulDiv(x1_, zw, w));
    zoom_.Right = Clamped(int64_t{zoom_.Left} + MulDiv(Clamped(int64_t{x2_} - x1_), zw, w));
    zoom_.Top = Clamped(int64_t{zoom_.Top} + MulDiv(y1_, zh, h));
    zoom_.Bottom = Clamped(int64_t{zoom_.Top} + MulDiv(Clamped(int64_t{y2_} - y1_), zh, h));
    // A click, a drag along one axis only, or one too small to cover a picture unit gives an empty
    // side, and the whole picture is shown.
    if (zoom_.Left == zoom_.Right || zoom_.Top == zoom_.Bottom) Repaint();
    else Paint();
}

} // namespace quilgrafica
