#include "Controls.h"

#include <QApplication>

#include <algorithm>

Qt::CursorShape CursorShape(TCursor cursor)
{
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget) {}

TControl::~TControl()
{
    Destroying();
    SetParent(nullptr);
    delete widget_.data();
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->controls_.push_back(this);
    if (widget_ && !IsDestroying()) widget_->setParent(parent_ ? parent_->Widget() : nullptr);
}

bool TControl::Enabled() const { return widget_ && widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled)
{
    if (widget_) widget_->setEnabled(enabled);
}

bool TControl::Visible() const { return widget_ && !widget_->isHidden(); }
int TControl::Left() const { return widget_ ? widget_->x() : 0; }
int TControl::Top() const { return widget_ ? widget_->y() : 0; }
int TControl::Width() const { return widget_ ? widget_->width() : 0; }
int TControl::Height() const { return widget_ ? widget_->height() : 0; }

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (widget_) widget_->setGeometry(left, top, width, height);
}
void TControl::SetVisible(bool visible)
{
    if (widget_) widget_->setVisible(visible);
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {}

TWinControl::~TWinControl()
{
    Destroying();
    // A window takes its child controls with it, whoever owns them; each leaves the list as it goes.
    while (!controls_.empty()) delete controls_.back();
}

TControl* TWinControl::Controls(int index) const
{
    return index >= 0 && index < ControlCount() ? controls_[static_cast<size_t>(index)] : nullptr;
}

namespace {

bool Within(const QWidget* widget, const QWidget* other)
{
    return widget && other && (other == widget || widget->isAncestorOf(other));
}

} // namespace

bool TWinControl::Focused() const { return Within(Widget(), QApplication::focusWidget()); }

void TWinControl::WatchFocus()
{
    QWidget* widget = Widget();
    if (!widget) return;
    // The widget is the connection's context: the connection ends with it.
    QObject::connect(qApp, &QApplication::focusChanged, widget, [this, widget](QWidget* old, QWidget* now) {
        if (IsDestroying()) return;
        const bool was = Within(widget, old);
        const bool is = Within(widget, now);
        if (was && !is) DoExit();
        else if (!was && is) DoEnter();
    });
}

void TWinControl::DoEnter()
{
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit) OnExit(this);
}
