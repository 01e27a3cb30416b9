/*
 * Gives Qt widgets the behaviour of a classic windowed control library. A control and its widget
 * find each other through a pointer one way and a dynamic property the other, and either may die
 * first, so widget access is guarded by null checks. For self-drawn controls Qt's events enter
 * through private widget classes, are translated to virtual keys and shift bits, and reach virtual
 * handlers that raise the On... callbacks. Dragging runs beside this in one application-wide event
 * filter, which finds targets by screen position. Destructors must detach the widget and the drag
 * tracker before the object's parts are gone.
 */
#include "Controls.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

// Several cursors share a Qt shape, so the mapping can't be reversed. crDefault and crArrow have
// no case of their own and reach the arrow through the default.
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

// Two Qt keys may fold into one code: Return and keypad Enter both give VK_RETURN, Tab and Backtab
// both VK_TAB. A key outside the table, such as F1 or '+', gives 0, and keyPressEvent then skips
// KeyDown for it.
int VirtualKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default:
        // Letters and digits have their upper-case character as code, as on Windows.
        return (qtKey >= '0' && qtKey <= '9') || (qtKey >= 'A' && qtKey <= 'Z') || qtKey == ' ' ? qtKey : 0;
    }
}

// Not an exact inverse of VirtualKeyOf: VK_RETURN comes back as Key_Return even if the keypad's
// Enter was pressed. Codes without a case pass through unchanged, which suits letters, digits and
// space because Qt uses the same numbers for them.
int QtKeyOf(int virtualKey)
{
    switch (virtualKey) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return virtualKey;
    }
}

// The bits are independent and combine: Shift with the left button held gives 1 | 8 = 9. Key
// events pass no buttons, so their state holds modifier bits alone.
int ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= ssShift;
    if (modifiers & Qt::AltModifier) shift |= ssAlt;
    if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
    if (buttons & Qt::LeftButton) shift |= ssLeft;
    if (buttons & Qt::RightButton) shift |= ssRight;
    if (buttons & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}

namespace {

// The widget's dynamic property naming its control, so a widget found under the mouse leads back to it.
constexpr const char* kControlProperty = "miboControl";

} // namespace

namespace {

// The one drag of the application, following the mouse through an application event filter;
// the filter also starts drags of dmAutomatic controls on a left press.
class DragTracker : public QObject {
public:
    // Null until a drag was first asked for.
    static DragTracker* Existing() { return current_; }
    // Created at first need, so a program that doesn't drag pays for no application-wide filter.
    // qApp must exist by then; it becomes the parent and deletes the tracker, whose destructor
    // resets current_ so that controls destroyed later find no tracker.
    static DragTracker& Instance()
    {
        if (!current_) {
            current_ = new DragTracker(qApp);
            qApp->installEventFilter(current_);
        }
        return *current_;
    }

    // Arms a drag without starting it unless immediate is set. A second call while a source is
    // armed or dragging is ignored, so the first source keeps the drag. The origin is the
    // pointer's present place until Pressed replaces it with the exact point of the press.
    void Begin(TControl* source, bool immediate)
    {
        if (source_ || !source || !source->Widget()) return;
        source_ = source;
        started_ = false;
        origin_ = QCursor::pos();
        if (immediate) Start();
    }
    // The source's press: the point the threshold is measured from.
    void Pressed(QPoint global) { origin_ = global; }
    // A dying control must be dropped here, or the next mouse event would call into freed memory.
    // The target is held as a widget, so it is compared through its control property.
    void Forget(TControl* control)
    {
        if (control == source_) source_ = nullptr;
        if (control == TControl::ControlOf(target_)) target_ = nullptr;
    }

protected:
    // Runs ahead of normal delivery for the application's objects. Returning true swallows the
    // event, false lets the widgets have it. The drag has two stages: source_ set with started_
    // false means armed and waiting for the threshold, both set means dragging.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // While a drag is armed or running, further presses, such as the right button's, are
            // kept from the controls.
            if (source_) return true;
            if (mouse->button() != Qt::LeftButton || !watched->isWidgetType()) return false;
            // The innermost control under the press that drags itself.
            for (auto* widget = static_cast<QWidget*>(watched); widget; widget = widget->parentWidget()) {
                TControl* control = TControl::ControlOf(widget);
                // Plain Qt widgets inside a control, such as an editor's inner parts, have no
                // control of their own, so the search climbs past them. It ends at the first
                // control found, whether or not that one can be dragged.
                if (!control) continue;
                if (control->GetDragMode() == dmAutomatic && control->Enabled()) {
                    Begin(control, false);
                    Pressed(mouse->globalPosition().toPoint());
                }
                break;
            }
            // The press still reaches its control, since it may turn out to be a plain click.
            return false;
        }
        case QEvent::MouseMove: {
            if (!source_) return false;
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint global = mouse->globalPosition().toPoint();
            if (!started_) {
                if (!(mouse->buttons() & Qt::LeftButton)) return false;
                // Horizontal and vertical distance are added: a move by (2, 2) counts 4 and keeps
                // waiting, one by (3, 2) counts 5 and starts the drag. Until then the moves go on
                // to the control as usual.
                if ((global - origin_).manhattanLength() < kThreshold) return false;
                Start();
            }
            Over(global);
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Releases of other buttons pass through and leave the drag running.
            if (!source_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            if (!started_) {
                // A click, not a drag.
                source_ = nullptr;
                return false;
            }
            Drop(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::KeyPress:
            // Escape also ends a drag that is armed but not started; the source is then told
            // EndDrag with a null target.
            if (!source_ || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
            Finish(nullptr, {});
            return true;
        default: return false;
        }
    }

private:
    static constexpr int kThreshold = 5;

    explicit DragTracker(QObject* parent) : QObject(parent) {}
    ~DragTracker() override { current_ = nullptr; }

    static inline DragTracker* current_ = nullptr;

    // Clears what a former drag left behind before the source hears StartDrag. That handler may
    // destroy the source, which empties source_ through Forget, so nothing after the call touches
    // it.
    void Start()
    {
        started_ = true;
        target_ = nullptr;
        accepted_ = false;
        dragCursor_ = source_->DragCursor;
        TDragObject* dragObject = nullptr;
        source_->StartDrag(dragObject);
        ShowCursor();
    }
    // The source may go during the drag: its cursor was taken at the start.
    void ShowCursor()
    {
        if (!started_) return;
        // Before a target accepts, accepted_ is false, so a drag begins with the crNoDrop shape.
        const QCursor cursor(CursorShape(accepted_ ? dragCursor_ : crNoDrop));
        // Qt keeps override cursors on a stack. The first call pushes one and later calls replace
        // it, so the single restore in HideCursor brings the normal cursor back.
        if (cursorShown_) {
            QApplication::changeOverrideCursor(cursor);
        } else {
            QApplication::setOverrideCursor(cursor);
            cursorShown_ = true;
        }
    }
    void HideCursor()
    {
        if (cursorShown_) QApplication::restoreOverrideCursor();
        cursorShown_ = false;
    }
    // Two steps: the windowed control under the pointer, then a graphic control inside it, which
    // FindVCLWindow can't return. DragTarget lets a control that is part of another's face hand
    // the drag on.
    static TControl* TargetAt(QPoint global)
    {
        TWinControl* window = FindVCLWindow({global.x(), global.y()});
        if (!window) return nullptr;
        // A control without a window of its own lies inside the windowed one found.
        TControl* inner = window->ControlAtPos(window->ScreenToClient({global.x(), global.y()}), false);
        return (inner ? inner : window)->DragTarget();
    }
    static TPoint Local(TControl* control, QPoint global) { return control->ScreenToClient({global.x(), global.y()}); }

    // One step of the drag: the control left behind is told first, then the one under the pointer,
    // with dsDragEnter on the first step over it and dsDragMove after that. Moving from A to B
    // thus gives A leave, B enter, B move.
    void Over(QPoint global)
    {
        last_ = global;
        TControl* target = TargetAt(global);
        TControl* previous = TControl::ControlOf(target_);
        if (previous && previous != target) {
            const TPoint at = Local(previous, global);
            // The answer to a leave has no meaning, so it goes to a throwaway variable and can't
            // overwrite accepted_.
            bool ignored = false;
            previous->DragOver(source_, at.X, at.Y, dsDragLeave, ignored);
            accepted_ = false;
        }
        // Stored before the target's handler runs: if the handler destroys the target, Forget or
        // the QPointer clears this and later steps see no target.
        target_ = target ? target->Widget() : nullptr;
        if (!target || !source_) {
            ShowCursor();
            return;
        }
        const TPoint at = Local(target, global);
        // Acceptance is asked afresh at each step, so a control may take the drag at one point and
        // refuse it at another.
        accepted_ = false;
        target->DragOver(source_, at.X, at.Y, previous == target ? dsDragMove : dsDragEnter, accepted_);
        ShowCursor();
    }
    void Drop(QPoint global)
    {
        // The release may lie away from the last move, so target and acceptance are settled at the
        // release point first.
        Over(global);
        TControl* target = TControl::ControlOf(target_);
        if (!target || !accepted_ || !source_) {
            Finish(nullptr, {});
            return;
        }
        TPoint at = Local(target, global);
        bool ignored = false;
        target->DragOver(source_, at.X, at.Y, dsDragLeave, ignored);
        // The leave may have changed what lies under the pointer, never the target.
        if (TControl::ControlOf(target_) && source_) target->DragDrop(source_, at.X, at.Y);
        // Looked up again because DragDrop may have destroyed the target; the source then hears
        // EndDrag with null.
        Finish(TControl::ControlOf(target_), at);
    }
    void Finish(TControl* target, TPoint at)
    {
        TControl* source = source_;
        // With no target to report, a control still under the pointer hasn't been told the drag
        // left it. A completed drop skips this, as Drop sent the leave already.
        if (!target && source && TControl::ControlOf(target_)) {
            TControl* left = TControl::ControlOf(target_);
            const TPoint point = Local(left, last_);
            bool ignored = false;
            left->DragOver(source, point.X, point.Y, dsDragLeave, ignored);
        }
        // The state is cleared before EndDrag is raised, so a handler there can begin a new drag;
        // Begin would refuse it while source_ was still set.
        source_ = nullptr;
        target_ = nullptr;
        started_ = false;
        HideCursor();
        if (source) source->EndDrag(target, at.X, at.Y);
    }

    TControl* source_ = nullptr;
    // Held as a widget in a QPointer, which turns null when Qt deletes the widget.
    QPointer<QWidget> target_;
    bool started_ = false;
    bool accepted_ = false;
    bool cursorShown_ = false;
    // Where the drag was last seen, for the leave of a drag that ends refused or cancelled.
    QPoint last_;
    TCursor dragCursor_ = crDrag;
    QPoint origin_;
};

} // namespace

// The address is stored as a TControl pointer, the type ControlOf reads back; a derived type has
// to be cast from that.
TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget)
{
    widget_->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}

// Derived destructors have already run, so what is left is to cut the links from tracker, parent
// and widget, then dispose of the widget.
TControl::~TControl()
{
    Destroying();
    // Must come before the property is cleared below, since Forget recognises a drag target
    // through it.
    if (DragTracker* tracker = DragTracker::Existing()) tracker->Forget(this);
    SetParent(nullptr);
    // A widget deleted later outlives the control; with the property still set, ControlOf would
    // return a dangling pointer.
    if (widget_) widget_->setProperty(kControlProperty, QVariant());
    if (deferWidgetDeletion_ && widget_) {
        widget_->hide();
        // Taken out of its parent widget, so that the parent's deletion can't destroy it while one
        // of its events is still on the stack.
        widget_->setParent(nullptr);
        widget_->deleteLater();
    } else {
        // The QPointer is null if Qt deleted the widget along with its parent widget; deleting
        // null does nothing.
        delete widget_.data();
    }
}

// A widget without the property yields an invalid QVariant, which converts to 0 and so to null.
TControl* TControl::ControlOf(const QWidget* widget)
{
    if (!widget) return nullptr;
    return reinterpret_cast<TControl*>(widget->property(kControlProperty).value<quintptr>());
}

// Without a widget the point comes back unchanged, here and in ScreenToClient.
TPoint TControl::ClientToScreen(TPoint point) const
{
    if (!widget_) return point;
    const QPoint at = widget_->mapToGlobal(QPoint(point.X, point.Y));
    return {at.x(), at.y()};
}

TPoint TControl::ScreenToClient(TPoint point) const
{
    if (!widget_) return point;
    const QPoint at = widget_->mapFromGlobal(QPoint(point.X, point.Y));
    return {at.x(), at.y()};
}

void TControl::BringToFront()
{
    if (widget_) widget_->raise();
}


void TControl::SetDragMode(TDragMode mode)
{
    dragMode_ = mode;
    // The tracker must be watching before the first press.
    if (mode == dmAutomatic && qApp) DragTracker::Instance();
}

void TControl::BeginDrag(bool immediate)
{
    if (qApp) DragTracker::Instance().Begin(this, immediate);
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept)
{
    accept = false;
    if (!OnDragOver) return;
    // Having a handler counts as consent: one that leaves accept alone accepts, and it must set
    // false to refuse.
    accept = true;
    OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(TObject* source, int x, int y)
{
    if (OnDragDrop) OnDragDrop(this, source, x, y);
}

void TControl::StartDrag(TDragObject*& dragObject)
{
    if (OnStartDrag) OnStartDrag(this, dragObject);
}

void TControl::EndDrag(TObject* target, int x, int y)
{
    if (OnEndDrag) OnEndDrag(this, target, x, y);
}

// Keeps the parent's list and Qt's widget tree in step. The new control goes to the end of the
// list, which is also its place in the docking order. Docking isn't run here.
void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->controls_.push_back(this);
    // During destruction the list alone is updated; reparenting and showing a dying widget would
    // be wasted work and send it events.
    if (!widget_ || IsDestroying()) return;
    // Qt hides a widget it reparents; a control stays visible unless it was hidden on purpose,
    // also when it joins a window already shown.
    const bool hidden = widget_->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget_->isHidden();
    widget_->setParent(parent_ ? parent_->Widget() : nullptr);
    if (parent_ && !hidden) widget_->show();
}

// False as well when a parent is disabled, because Qt passes the disabled state down to children.
bool TControl::Enabled() const { return widget_ && widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled)
{
    if (widget_) widget_->setEnabled(enabled);
}

// Asks whether the control itself is hidden, not whether it is on screen: in a window not shown
// yet this is still true, so docking works before the window appears.
bool TControl::Visible() const { return widget_ && !widget_->isHidden(); }
void TControl::SetVisible(bool visible)
{
    if (widget_) widget_->setVisible(visible);
}

int TControl::Left() const { return widget_ ? widget_->x() : 0; }
int TControl::Top() const { return widget_ ? widget_->y() : 0; }
int TControl::Width() const { return widget_ ? widget_->width() : 0; }
int TControl::Height() const { return widget_ ? widget_->height() : 0; }

// Negative sizes become 0; docking can produce them when the docked children need more room than
// the parent has.
void TControl::SetBounds(int left, int top, int width, int height)
{
    if (widget_) widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

// Without a parent the value is just stored and is used when a parent next runs AlignControls.
void TControl::SetAlign(TAlign align)
{
    if (align == align_) return;
    align_ = align;
    if (parent_) parent_->AlignControls();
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

// Shrinks a free rectangle edge by edge. In 200 x 100, a top child 20 high, a bottom one 10 high
// and a left one 50 wide leave a client child at (50, 20) sized 150 x 70. Children with the same
// alignment stack in list order, the first nearest the edge.
void TWinControl::AlignControls()
{
    int left = 0, top = 0, right = Width(), bottom = Height();
    for (const TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* child : controls_) {
            if (child->Align() != pass || !child->Visible()) continue;
            switch (pass) {
            case alTop:
                child->SetBounds(left, top, right - left, child->Height());
                // Read after SetBounds, so a child whose widget enforces a minimum size pushes the
                // next one by its real height.
                top += child->Height();
                break;
            case alBottom:
                bottom -= child->Height();
                child->SetBounds(left, bottom, right - left, child->Height());
                break;
            case alLeft:
                child->SetBounds(left, top, child->Width(), bottom - top);
                left += child->Width();
                break;
            case alRight:
                right -= child->Width();
                child->SetBounds(right, top, child->Width(), bottom - top);
                break;
            // The client pass doesn't shrink the rectangle, so several client children would cover
            // the same area.
            default: child->SetBounds(left, top, right - left, bottom - top); break;
            }
        }
    }
}

// Searches direct children, not grandchildren. A child that fails a condition is skipped rather
// than ending the search, so one lying beneath it can still be found.
TControl* TWinControl::ControlAtPos(TPoint point, bool allowDisabled, bool allowWinControls) const
{
    if (!Widget()) return nullptr;
    // Child widgets are kept in stacking order, the topmost last.
    const QObjectList& children = Widget()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* widget = qobject_cast<QWidget*>(*it);
        if (!widget || widget->isHidden() || !widget->geometry().contains(point.X, point.Y)) continue;
        TControl* control = ControlOf(widget);
        // Leaves out Qt's inner widgets and controls whose Parent is another control.
        if (!control || control->Parent() != this) continue;
        if (!allowDisabled && !widget->isEnabled()) continue;
        if (!allowWinControls && control->ClassNameIsOrInherits("TWinControl")) continue;
        return control;
    }
    return nullptr;
}

// First goes down through widgets of every kind, then climbs back to the nearest windowed control.
// Graphic controls and plain Qt widgets are thus passed over for the control that holds them. A
// point outside the application's windows gives null.
TWinControl* FindVCLWindow(TPoint screenPoint)
{
    const QPoint global(screenPoint.X, screenPoint.Y);
    QWidget* found = QApplication::topLevelAt(global);
    // Down through the visible, enabled children, the topmost first.
    while (found) {
        QWidget* next = nullptr;
        const QPoint local = found->mapFromGlobal(global);
        const QObjectList& children = found->children();
        for (auto it = children.rbegin(); it != children.rend() && !next; ++it) {
            auto* child = qobject_cast<QWidget*>(*it);
            // A dialog can be a child object yet a window of its own, with its geometry in screen
            // coordinates, so it must not be tested against a local point.
            if (child && !child->isWindow() && child->isVisible() && child->isEnabled() &&
                child->geometry().contains(local))
                next = child;
        }
        if (!next) break;
        found = next;
    }
    for (QWidget* widget = found; widget; widget = widget->parentWidget()) {
        TControl* control = TControl::ControlOf(widget);
        if (control && control->ClassNameIsOrInherits("TWinControl")) return static_cast<TWinControl*>(control);
    }
    return nullptr;
}

namespace {

// Counts the widget itself as inside. Null on either side gives false, so with no focus widget
// nothing is focused.
bool Within(const QWidget* widget, const QWidget* other)
{
    return widget && other && (other == widget || widget->isAncestorOf(other));
}

} // namespace

bool TWinControl::Focused() const { return Within(Widget(), QApplication::focusWidget()); }

// Compares where the focus was and is: from outside to inside is an enter, the reverse an exit,
// and inside to inside neither. When the application loses the focus, the new widget is null and
// that counts as an exit. Call it once per control, as a second connection would raise the events
// twice.
void TWinControl::WatchFocus()
{
    QWidget* widget = Widget();
    if (!widget) return;
    // The widget is the connection's context: the connection ends with it.
    QObject::connect(qApp, &QApplication::focusChanged, widget, [this, widget](QWidget* old, QWidget* now) {
        // Deleting a focused widget moves the focus; the virtual handlers must not run on a
        // control partly destroyed.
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

// The self-drawn control's window: paints, keys, mouse, wheel and resizes go to the control.
class CustomControlWidget : public QWidget {
public:
    explicit CustomControlWidget(TCustomControl* control) : control_(control) {}
    void Forget() { control_ = nullptr; }

protected:
    // The canvas is set up anew at each paint, so changes Paint makes to font or brush don't carry
    // over. It is declared after the painter and therefore destroyed before it.
    void paintEvent(QPaintEvent*) override
    {
        if (!control_) return;
        QPainter painter(this);
        TCanvas canvas(&painter);
        canvas.Font = control_->Font;
        canvas.Brush.Color = control_->Color();
        control_->Paint(canvas);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (!control_) return;
        // Docked children are placed first, so an override of Resize sees their final bounds.
        control_->AlignControls();
        control_->Resize();
    }
    // Up to two chances to consume a key: KeyDown with the virtual code, then KeyPress with the
    // character. Pressing 'a' gives KeyDown 65, then KeyPress 'a'; '+' has no virtual code and
    // goes straight to KeyPress. A handler consumes by setting its argument to 0.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!control_) return QWidget::keyPressEvent(event);
        int key = VirtualKeyOf(event->key());
        if (key) {
            control_->KeyDown(key, ShiftStateOf(event->modifiers()));
            if (!key) return event->accept();
        }
        char ch = key == VK_RETURN ? '\r' : 0;
        // Characters from 0x80 up don't produce a KeyPress, nor do keys that yield no text, such
        // as the arrows.
        if (!ch && event->text().size() == 1 && event->text()[0].unicode() < 0x80)
            ch = static_cast<char>(event->text()[0].unicode());
        if (ch) {
            control_->KeyPress(ch);
            if (!ch) return event->accept();
        }
        // Qt's default ignores the key, so what the control left unused goes on to the parent
        // widget.
        QWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (control_) Press(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Qt's double-click stands for the second press, so the control hears that press first.
        if (!control_) return;
        Press(event);
        // The press handler may have destroyed the control, with its widget kept for deferred
        // deletion; Forget has then cleared control_.
        if (control_) control_->DblClick();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!control_) return;
        const QPoint at = event->position().toPoint();
        control_->MouseMove(ShiftStateOf(event->modifiers(), event->buttons()), at.x(), at.y());
    }
    // Click comes before MouseUp. The released button is no longer among the held ones, so shift
    // lacks its bit and button alone names it.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!control_) return;
        const QPoint at = event->position().toPoint();
        const TMouseButton button = ButtonOf(event->button());
        const int shift = ShiftStateOf(event->modifiers(), event->buttons());
        // Qt sends the release to the widget that was pressed even when the pointer has left it;
        // released outside, the control gets MouseUp without Click.
        if (button == mbLeft && rect().contains(at)) control_->Click();
        if (control_) control_->MouseUp(button, shift, at.x(), at.y());
    }
    void wheelEvent(QWheelEvent* event) override
    {
        if (!control_) return;
        const QPoint at = event->position().toPoint();
        const bool handled = control_->DoMouseWheel(ShiftStateOf(event->modifiers(), event->buttons()),
                                                    event->angleDelta().y(), TPoint{at.x(), at.y()});
        if (handled) event->accept();
        else event->ignore();
    }

private:
    static TMouseButton ButtonOf(Qt::MouseButton button)
    {
        return button == Qt::RightButton ? mbRight : button == Qt::MiddleButton ? mbMiddle : mbLeft;
    }
    void Press(QMouseEvent* event)
    {
        const QPoint at = event->position().toPoint();
        const TMouseButton button = ButtonOf(event->button());
        const int shift = ShiftStateOf(event->modifiers(), event->buttons());
        control_->MouseDown(button, shift, at.x(), at.y());
    }

    TCustomControl* control_;
};

// The widget stores the pointer without using it, which matters because the control isn't
// constructed yet.
TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner, new CustomControlWidget(this))
{
    Widget()->setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves just while a button is held, so MouseMove isn't called for
    // a hovering pointer.
    Widget()->setMouseTracking(false);
}

// Base destructors and the widget's removal still follow and can cause events; once forgotten, the
// widget doesn't call handlers of a control already torn down.
TCustomControl::~TCustomControl()
{
    Destroying();
    if (auto* widget = static_cast<CustomControlWidget*>(Widget())) widget->Forget();
}

void TCustomControl::SetColor(TColor color)
{
    color_ = color;
    Invalidate();
}

int TCustomControl::TextWidth(const AnsiString& text) const
{
    return Widget() ? QFontMetrics(Font.ToQFont(), Widget()).horizontalAdvance(text) : 0;
}

// The height of one line including its leading, whatever the text; line breaks in it don't count.
int TCustomControl::TextHeight(const AnsiString&) const
{
    return Widget() ? QFontMetrics(Font.ToQFont(), Widget()).lineSpacing() : 0;
}

void TCustomControl::Invalidate()
{
    if (Widget()) Widget()->update();
}

void TCustomControl::InvalidateRect(const TRect& rect)
{
    if (Widget()) Widget()->update(rect.Left, rect.Top, rect.Width(), rect.Height());
}

// Paint runs before this returns, so calling it from within Paint would recurse.
void TCustomControl::PaintNow()
{
    if (Widget()) Widget()->repaint();
}

// Stricter than Visible: a hidden parent also makes this false.
bool TCustomControl::CanFocus() const
{
    return Widget() && Widget()->isVisible() && Widget()->isEnabled();
}

void TCustomControl::SetFocus()
{
    if (Widget()) Widget()->setFocus(Qt::OtherFocusReason);
}

// crDefault sets the arrow explicitly instead of taking over the parent's cursor.
void TCustomControl::SetCursor(TCursor cursor)
{
    if (Widget()) Widget()->setCursor(CursorShape(cursor));
}

void TCustomControl::Paint(TCanvas&) {}
void TCustomControl::KeyDown(int&, int) {}
void TCustomControl::KeyPress(char&) {}
// An override that doesn't call this one silences OnMouseDown; the same holds for MouseMove, Click
// and DblClick with their events.
void TCustomControl::MouseDown(TMouseButton button, int shift, int x, int y)
{
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TCustomControl::MouseMove(int shift, int x, int y)
{
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TCustomControl::MouseUp(TMouseButton, int, int, int) {}
// False by default, which makes the widget pass the wheel to its parent.
bool TCustomControl::DoMouseWheel(int, int, TPoint) { return false; }

void TCustomControl::Click()
{
    if (OnClick) OnClick(this);
}

void TCustomControl::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

namespace {

// The graphic control's window: it paints through the control; mouse events it ignores go on
// to the parent.
class GraphicControlWidget : public QWidget {
public:
    explicit GraphicControlWidget(TGraphicControl* control) : control_(control) {}
    void Forget() { control_ = nullptr; }

protected:
    // Unlike the self-drawn control's widget, this one sets no font or colour; Paint has to choose
    // its own.
    void paintEvent(QPaintEvent*) override
    {
        if (!control_) return;
        QPainter painter(this);
        TCanvas canvas(&painter);
        control_->Paint(canvas);
    }

private:
    TGraphicControl* control_;
};

} // namespace

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner, new GraphicControlWidget(this)) {}

// As with the self-drawn control, the widget must let go first, because it may outlive this part
// of the object. It is null if Qt already deleted it.
TGraphicControl::~TGraphicControl()
{
    Destroying();
    if (auto* widget = static_cast<GraphicControlWidget*>(Widget())) widget->Forget();
}

void TGraphicControl::Invalidate()
{
    if (Widget()) Widget()->update();
}

// Paints before returning, while Invalidate lets Qt merge several requests into one later paint.
void TGraphicControl::Repaint()
{
    if (Widget()) Widget()->repaint();
}

void TGraphicControl::Paint(TCanvas&) {}
