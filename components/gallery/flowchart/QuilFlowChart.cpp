/*
 * Turns mouse events into edits of a box graph and paints the result. FlowChartWidget receives the
 * Qt events and calls the control. A press chooses the gesture and stores it in state_, moves
 * update the band corners or the selected box's frame, and the release creates, links or reports.
 * All of this works on graf_, which points at the root graph or at a nested one entered by double
 * click. Gesture steps request a deferred paint, which draws the page, the boxes, the preview and
 * last the band. busy_ keeps drawing and mouse steps from running inside each other.
 */
#include "QuilFlowChart.h"

#include "AnsiString.h"
#include "MouseInput.h"
#include "clsBoxKinds.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <exception>

namespace quilgrafica {

namespace {

// Clears the flag however the scope is left; sets it first unless asked not to.
class BusyScope {
public:
    // With set false the flag keeps its value until the scope ends, so a branch inside the scope
    // can decide whether to raise it.
    explicit BusyScope(bool& busy, bool set = true) : busy_(busy) { busy_ = busy_ || set; }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& busy_;
};

} // namespace

// The paint box's window: paints through the control and hands it the mouse.
class FlowChartWidget : public QWidget {
public:
    // Without tracking, Qt sends moves only while a button is held, and the hover selection and
    // zone cursors of MouseMove would not work.
    explicit FlowChartWidget(TQuilFlowChart* chart) : chart_(chart) { setMouseTracking(true); }
    // Cuts the link to the control; afterwards the event handlers return without calling it.
    void Forget() { chart_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!chart_) return;
        QPainter painter(this);
        TCanvas canvas(&painter);
        chart_->Paint(canvas);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (chart_ && KnownButton(event->button()))
            chart_->MouseDown(ButtonOf(event->button()), ShiftOf(*event), PositionOf(*event).x(),
                              PositionOf(*event).y());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (chart_) chart_->MouseMove(ShiftOf(*event), PositionOf(*event).x(), PositionOf(*event).y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!chart_ || !KnownButton(event->button())) return;
        const QPoint at = PositionOf(*event);
        // As the class library: the click comes before the release's handler.
        if (event->button() == Qt::LeftButton && rect().contains(at)) chart_->Click();
        // Click runs a user handler that may lead to Forget, so the pointer is tested again before
        // the release is passed on.
        if (chart_) chart_->MouseUp(ButtonOf(event->button()), ShiftOf(*event), at.x(), at.y());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Qt sends this event in place of the second press, so MouseDown is called here by hand.
        // DblClick runs first and may switch graphs; the press then acts on the graph now shown.
        if (!chart_ || event->button() != Qt::LeftButton) return;
        chart_->DblClick();
        const QPoint at = PositionOf(*event);
        if (chart_) chart_->MouseDown(mbLeft, ShiftOf(*event), at.x(), at.y());
    }

private:
    TQuilFlowChart* chart_;
};

// graf_ is initialised from root_, which works because root_ is declared first in the class.
TQuilFlowChart::TQuilFlowChart(TComponent* owner)
    : TControl(owner, new FlowChartWidget(this)), root_(std::make_unique<clsGraf>(nullptr)), graf_(root_.get())
{
    clsGraf::RegisterStandardBoxes();
}

TQuilFlowChart::~TQuilFlowChart()
{
    // Comes first so that SetImage below sees the destruction and does not repaint. The widget
    // belongs to the base class, which is destroyed after this class's members, so it must forget
    // the control here.
    Destroying();
    if (auto* widget = static_cast<FlowChartWidget*>(Widget())) widget->Forget();
    SetImage(nullptr);
    SetLabel(nullptr);
}

void TQuilFlowChart::SetGridShow(bool show)
{
    gridShow_ = show;
    graf_->GridShow = show;
    Invalidate();
}

void TQuilFlowChart::SetGridAlignTo(bool align)
{
    gridAlignTo_ = align;
    graf_->GridAlignTo = align;
}

void TQuilFlowChart::SetGridColor(TColor color)
{
    gridColor_ = color;
    graf_->GridColor = color;
    Invalidate();
}

void TQuilFlowChart::SetGridChar(bool gridChar)
{
    gridChar_ = gridChar;
    Invalidate();
}

// The control does not own the image. It registers for a free notification, so that Notification
// can clear the pointer when the image goes away first.
void TQuilFlowChart::SetImage(TImage* image)
{
    if (image_) RemoveFreeNotification(image_);
    image_ = image;
    if (image_) FreeNotification(image_);
    if (!IsDestroying()) RePaint();
}

void TQuilFlowChart::SetLabel(TLabel* label)
{
    if (label_) RemoveFreeNotification(label_);
    label_ = label;
    if (label_) FreeNotification(label_);
    SetLabelCaption();
}

void TQuilFlowChart::SetPreviewLeft(int value)
{
    preview_.Left = value;
    Invalidate();
}

void TQuilFlowChart::SetPreviewTop(int value)
{
    preview_.Top = value;
    Invalidate();
}

void TQuilFlowChart::SetPreviewWidth(int value)
{
    preview_.Right = value;
    Invalidate();
}

void TQuilFlowChart::SetPreviewHeight(int value)
{
    preview_.Bottom = value;
    Invalidate();
}

// Clears the pointers to a component that is being removed; a later paint or caption update then
// finds null instead of a dead object.
void TQuilFlowChart::Notification(TComponent* component, TOperation operation)
{
    TControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == image_) image_ = nullptr;
    if (component == label_) label_ = nullptr;
}

// Selecting the same box again does nothing, so BoxSelected hears changes only. No repaint is
// requested here.
void TQuilFlowChart::SetSelectedBox(clsBox* box)
{
    if (box == graf_->Selected) return;
    graf_->Selected = box;
    BoxSelected(box);
}

void TQuilFlowChart::BoxSelected(clsBox*) {}

bool TQuilFlowChart::Compute(const clsString& name, bool backward, bool reset)
{
    const bool result = graf_->Compute(name, backward, reset);
    Invalidate();
    return result;
}

void TQuilFlowChart::DataFrom(const clsConfig& config)
{
    graf_->DataFrom(config);
    Invalidate();
}

void TQuilFlowChart::ClearBoxes()
{
    graf_->Clear();
    Invalidate();
}

// The new box is owned by the local pointer until AddBox takes it, so each early return also
// deletes it.
clsBox* TQuilFlowChart::CreateBox(const clsString& name, const TRect& frame, bool inChars)
{
    std::unique_ptr<clsBox> box = clsGraf::CreateBox(graf_, ToClsString(BoxStyle));
    if (!box) return nullptr;
    box->Name = name;
    box->Frame = inChars ? TRect{Chars2X(frame.Left), Chars2Y(frame.Top), Chars2X(frame.Right), Chars2Y(frame.Bottom)}
                         : frame;
    box->ShadowWidth = ShadowWidth;
    box->ShadowColor = ShadowColor;
    box->FillColor = BoxFillColor;
    // An empty or inverted frame is cancelled before the handler is asked, so OnAfterNewBox is not
    // called for it.
    bool cancel = box->Frame.Width() <= 0 || box->Frame.Height() <= 0;
    if (!cancel && OnAfterNewBox) OnAfterNewBox(this, box.get(), cancel);
    if (cancel) return nullptr;
    // The move below empties box, so the plain pointer is taken first. The key is read after the
    // handler, which may have renamed the box.
    clsBox* added = box.get();
    const clsString key = added->Name;
    if (graf_->AddBox(key, std::move(box)) < 0) return nullptr;
    ++BoxId;
    return added;
}

void TQuilFlowChart::RemoveBox()
{
    clsBox* box = graf_->Selected;
    if (!box) return;
    bool cancel = false;
    // The handler runs while the box is still in the graph and can read it. Without a handler
    // cancel stays false and the box goes.
    if (OnRemoveBox) OnRemoveBox(this, box, cancel);
    if (cancel) return;
    // By the box itself: boxes made with the mouse all share the empty name.
    graf_->RemoveBox(box);
    Invalidate();
}

void TQuilFlowChart::AllineaXY(int& x, int& y) const
{
    x = graf_->SnapX(x);
    y = graf_->SnapY(y);
}

// Sorts a point into nine zones of the selected box. With a border of 6 and a frame from (100, 50)
// to (200, 100), the point (103, 97) is 3 from the left, and 97 + 6 reaches 100, so it gives
// qfcResizeSW. In a box narrower than two borders, left wins over right and top over bottom. A
// point outside, or no selection, gives the current state back.
int TQuilFlowChart::CheckBoxMargin(int x, int y)
{
    const clsBox* box = graf_->Selected;
    if (!box) return state_;
    const TRect& f = box->Frame;
    const int w = ResizeBorderWidth;
    grabX_ = x - f.Left;
    grabY_ = y - f.Top;
    if (grabX_ < 0 || grabY_ < 0 || x > f.Right || y > f.Bottom) return state_;
    const bool top = grabY_ < w, bottom = !top && y + w >= f.Bottom;
    if (grabX_ < w) return top ? qfcResizeNW : bottom ? qfcResizeSW : qfcResizeW;
    if (x + w >= f.Right) return top ? qfcResizeNE : bottom ? qfcResizeSE : qfcResizeE;
    return top ? qfcResizeN : bottom ? qfcResizeS : qfcMoveBox;
}

void TQuilFlowChart::Selezione() { ShowBand(!bandShown_); }

void TQuilFlowChart::ShowBand(bool show)
{
    bandShown_ = show;
    Invalidate();
}

// Goes out one level. The root graph has no owner, so calling this there stays at the root.
void TQuilFlowChart::PreviousGraf()
{
    const clsBox* owner = graf_->Owner;
    graf_ = owner && owner->OwnerGraf ? owner->OwnerGraf : root_.get();
    SetLabelCaption();
    Invalidate();
}

AnsiString TQuilFlowChart::GetLabelCaption() const
{
    clsString caption;
    // Walks outwards and puts each owner's name in front. Inside group B, itself inside group A,
    // the result is "Main : A : B : ", with the separator left at the end.
    for (const clsGraf* graf = graf_; graf && graf->Owner; graf = graf->Owner->OwnerGraf)
        caption = graf->Owner->Name + " : " + caption;
    return ToAnsiString("Main : " + caption);
}

void TQuilFlowChart::SetLabelCaption()
{
    if (label_) label_->SetCaption(GetLabelCaption());
}

void TQuilFlowChart::DrawOn(TCanvas* canvas)
{
    // A paint that arrives during another one draws nothing. The mouse handlers test the same
    // flag, so no gesture step changes the graph while it is being drawn.
    if (!canvas || busy_) return;
    const BusyScope busy(busy_);
    const int width = Width(), height = Height();
    if (image_) {
        canvas->Brush.Style = bsSolid;
        canvas->Brush.Color = clWhite;
        canvas->FillRect({0, 0, width, height});
    }
    canvas->Font = Font;
    if (image_ && image_->Picture.Graphic())
        canvas->StretchDraw({ImageLeft, ImageTop, ImageRight, ImageBottom}, *image_->Picture.Graphic());
    // Set on each paint, so a resized control or changed grid counts take effect without a call of
    // their own.
    graf_->SetPageSize(width, height, GridHorizontalChars, GridVerticalChars);
    graf_->Draw(canvas, !image_, ShowBoxName, ShowBoxText, DrawFlags);
    if (graf_->Owner) DrawPreview(canvas);
}

// Records the enclosing graph at its full size, then replays the recording scaled into the preview
// rectangle. The recording is made even when that rectangle is empty, because Preview() hands it
// out.
void TQuilFlowChart::DrawPreview(TCanvas* canvas)
{
    clsGraf* enclosing = graf_->Owner->OwnerGraf;
    previewPicture_ = QPicture();
    int width = 0, height = 0;
    if (enclosing) {
        width = enclosing->MaxRight();
        height = enclosing->MaxBottom();
        enclosing->SetPageSize(width, height, GridHorizontalChars, GridVerticalChars);
        // The painter lives in this inner scope because it must be finished before the picture can
        // be replayed.
        QPainter painter(&previewPicture_);
        TCanvas recorder(&painter);
        recorder.Font = Font;
        enclosing->Draw(&recorder, !image_, ShowBoxName, ShowBoxText, DrawFlags);
    }
    const TRect& to = preview_;
    if (width <= 0 || height <= 0 || to.Width() <= 0 || to.Height() <= 0) return;
    // For an enclosing graph of 400 by 200 and a preview from (10, 10) to (110, 60), both scales
    // are 0.25, and a point at x 200 lands at 10 + 50 = 60. The casts matter, since 100 / 400 in
    // integers is 0. Save and restore keep the scaling away from the band drawn afterwards.
    QPainter* painter = canvas->Painter();
    painter->save();
    painter->translate(to.Left, to.Top);
    painter->scale(double(to.Width()) / width, double(to.Height()) / height);
    painter->drawPicture(0, 0, previewPicture_);
    painter->restore();
}

void TQuilFlowChart::RePaint()
{
    if (QWidget* widget = Widget()) widget->repaint();
}

// Only requests a paint: Qt merges pending requests and paints later from the event loop, unlike
// the immediate repaint of RePaint.
void TQuilFlowChart::Invalidate()
{
    if (QWidget* widget = Widget()) widget->update();
}

int TQuilFlowChart::Width() const { return Widget() ? Widget()->width() : 0; }
int TQuilFlowChart::Height() const { return Widget() ? Widget()->height() : 0; }

void TQuilFlowChart::Paint(TCanvas& canvas)
{
    DrawOn(&canvas);
    if (!bandShown_) return;
    const TPen pen = canvas.Pen;
    // Black in not-xor inverts what it covers, as the band always did.
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 1;
    canvas.Pen.Mode = pmNotXor;
    // A flat band or a link is one line from the start to the pointer. Other bands need five
    // points, the last one closing the rectangle.
    if (x1_ == x2_ || y1_ == y2_ || state_ == qfcConnect)
        canvas.Polyline({{x1_, y1_}, {x2_, y2_}});
    else
        canvas.Polyline({{x1_, y1_}, {x2_, y1_}, {x2_, y2_}, {x1_, y2_}, {x1_, y1_}});
    canvas.Pen = pen;
}

// A left release inside the control counts as a click even after a drag. It arrives before
// MouseUp, so state_ still holds the gesture.
void TQuilFlowChart::Click()
{
    if (OnBoxClick && graf_->Selected) OnBoxClick(this, graf_->Selected);
}

void TQuilFlowChart::DblClick()
{
    if (clsBox* box = graf_->Selected) {
        // A group without a nested graph is only reported. Otherwise graf_ has already changed
        // when the handler runs, so GetSelectedBox then reads the nested graph while the handler
        // gets the group.
        if (auto* group = dynamic_cast<clsBoxGroup*>(box); group && group->Graf) graf_ = group->Graf.get();
        if (OnBoxDblClick) OnBoxDblClick(this, box);
        SetLabelCaption();
        Invalidate();
    } else {
        PreviousGraf();
    }
}

// Starts a gesture when none is running. Left picks move, resize or create from the place pressed;
// right starts a link if a box is selected and ConnectBoxes is set.
void TQuilFlowChart::MouseDown(TMouseButton button, int shift, int x, int y)
{
    if (!busy_) {
        try {
            x1_ = x2_ = graf_->SnapX(x);
            y1_ = y2_ = graf_->SnapY(y);
            if (state_ == qfcNothing) {
                if (button == mbLeft) {
                    // The hit test takes the raw pointer, since the snapped point could fall
                    // outside the box. Alt clears the selection, so a new box can be started on
                    // top of an existing one.
                    SetSelectedBox((shift & ssAlt) ? nullptr : graf_->FindBoxAt(x, y));
                    state_ = graf_->Selected ? static_cast<InputStates>(CheckBoxMargin(x, y)) : qfcCreateBox;
                    ShowBand(true);
                } else if (button == mbRight) {
                    if (graf_->Selected) state_ = ConnectBoxes ? qfcConnect : qfcNothing;
                } else {
                    state_ = qfcNothing;
                }
            }
        } catch (const std::exception&) {
            // A failing step ends the press; the handler below still runs.
        }
    }
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TQuilFlowChart::MouseMove(int shift, int x, int y)
{
    if (!busy_) {
        // Passing false leaves busy_ alone; the create case raises it itself. The scope closes
        // before OnMouseMove, so the handler does not run under the flag.
        const BusyScope clearsAtTheEnd(busy_, false);
        SetCursor(crArrow);
        switch (state_) {
        case qfcNothing: {
            // Hovering over empty space keeps the last selection.
            if (SelectOnMouseMove)
                if (clsBox* box = graf_->FindBoxAt(x, y)) SetSelectedBox(box);
            // Indexed by InputStates, so the order must follow that enum: qfcResizeNW is 3 and
            // takes crSizeNWSE.
            static const TCursor cursors[] = {crArrow,    crArrow,   crHandPoint, crSizeNWSE, crSizeNS,  crSizeNESW,
                                              crSizeWE,   crSizeNWSE, crSizeNS,   crSizeNESW, crSizeWE,  crArrow};
            const int zone = CheckBoxMargin(x, y);
            SetCursor(zone >= 0 && zone <= qfcConnect ? cursors[zone] : crArrow);
            break;
        }
        case qfcCreateBox:
            busy_ = true;
            SetCursor(crCross);
            [[fallthrough]];
        case qfcConnect:
            // Only the far corner follows the pointer; x1_ and y1_ keep the place of the press.
            x2_ = graf_->SnapX(x);
            y2_ = graf_->SnapY(y);
            ShowBand(true);
            break;
        default:
            if (graf_->Selected) DragSelectedBox(x, y);
            break;
        }
    }
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

// Relies on two special sizes of SetPosition: 0 keeps the box's size and a negative one keeps the
// old far edge. Dragging the top from 100 to 110 on a box 60 high passes 60 - 10 = 50, so the
// bottom stays at 160. Pulling the right edge past the left gives a negative width, and the right
// edge stays where it was.
void TQuilFlowChart::DragSelectedBox(int x, int y)
{
    clsBox* box = graf_->Selected;
    const TRect f = box->Frame;
    const int w = f.Width(), h = f.Height();
    const int sx = graf_->SnapX(x), sy = graf_->SnapY(y);
    switch (state_) {
    // Taking off the grab offset keeps the box under the same point of the pointer: grabbed 30
    // from its left edge, it goes to x - 30, snapped.
    case qfcMoveBox: box->SetPosition(graf_->SnapX(x - grabX_), graf_->SnapY(y - grabY_), 0, 0); break;
    case qfcResizeNW: box->SetPosition(sx, sy, -1, h - (sy - f.Top)); break;
    case qfcResizeN: box->SetPosition(f.Left, sy, 0, h - (sy - f.Top)); break;
    case qfcResizeNE: box->SetPosition(f.Left, sy, sx - f.Left, h - (sy - f.Top)); break;
    case qfcResizeE: box->SetPosition(f.Left, f.Top, sx - f.Left, -1); break;
    case qfcResizeSE: box->SetPosition(f.Left, f.Top, sx - f.Left, sy - f.Top); break;
    case qfcResizeS: box->SetPosition(f.Left, f.Top, -1, sy - f.Top); break;
    case qfcResizeSW: box->SetPosition(sx, f.Top, w - (sx - f.Left), sy - f.Top); break;
    case qfcResizeW: box->SetPosition(sx, f.Top, w - (sx - f.Left), h); break;
    default: break;
    }
    // The band takes the new frame, and MouseUp later reads these corners to decide whether to
    // report a frame change.
    x1_ = box->Frame.Left;
    y1_ = box->Frame.Top;
    x2_ = box->Frame.Right;
    y2_ = box->Frame.Bottom;
    ShowBand(true);
}

void TQuilFlowChart::MouseUp(TMouseButton, int, int x, int y)
{
    if (busy_) {
        Invalidate();
        return;
    }
    try {
        // A repaint wipes the band, however the release ends.
        ShowBand(false);
        if (ReadOnly) {
            state_ = qfcNothing;
        } else if (state_ == qfcConnect) {
            if (clsBox* source = graf_->Selected) {
                clsBox* target = graf_->FindBoxAt(x, y);
                // Releasing on empty space or on the source itself adds no link.
                if (target && target != source) source->AddLink(target);
                state_ = qfcNothing;
            }
        } else {
            const int ax1 = graf_->SnapX(x1_), ay1 = graf_->SnapY(y1_);
            const int ax2 = graf_->SnapX(x2_), ay2 = graf_->SnapY(y2_);
            // Remembered before the reset, so that handlers called below find the control idle and
            // an exception leaves no gesture behind.
            const bool creation = state_ == qfcCreateBox;
            state_ = qfcNothing;
            // A press without movement has equal corners and stops here. For a new box the drag
            // must run right and down by at least one snapped step each way.
            if (ax1 < ax2 && ay1 < ay2) {
                if (creation) CreateBox(clsString(), {ax1, ay1, ax2, ay2}, false);
                if (graf_->Selected && OnBoxFrameChanged) OnBoxFrameChanged(this, graf_->Selected);
            }
        }
    } catch (const std::exception&) {
        // A failing step ends the release; the control is still repainted.
    }
    Invalidate();
}

void TQuilFlowChart::SetCursor(TCursor cursor)
{
    if (QWidget* widget = Widget()) widget->setCursor(CursorShape(cursor));
}

} // namespace quilgrafica
