// Controls: a TControl owns its QWidget. Parent is the window a control shows in (it reparents
// the widget) and destroys it with itself; Owner, from TComponent, destroys it too, whichever
// comes first. A widget destroyed with its parent widget first is noticed, so it is never
// deleted twice.
#pragma once

#include "Classes.h"
#include "Graphics.h"
#include "WinApi.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

// Horizontal alignment of a control's text, in the class library's order.
enum TAlignment { taLeftJustify = 0, taRightJustify, taCenter };
// A check box's state number as the class library stores it.
enum TCheckBoxState { cbUnchecked = 0, cbChecked, cbGrayed };

// Shift-state bits handed to key and mouse handlers, in the class library's order.
constexpr int ssShift = 1;
constexpr int ssAlt = 2;
constexpr int ssCtrl = 4;
constexpr int ssLeft = 8;
constexpr int ssRight = 16;
constexpr int ssMiddle = 32;

enum TMouseButton { mbLeft = 0, mbRight, mbMiddle };
// Where a child control docks in its parent; the parent places docked children when it is resized.
enum TAlign { alNone = 0, alTop, alBottom, alLeft, alRight, alClient };

// Drag and drop between controls, as the class library notifies it: the target is told when a
// dragged source enters, moves over and leaves it, and when it is dropped.
enum TDragState { dsDragEnter = 0, dsDragLeave, dsDragMove };
enum TDragMode { dmManual = 0, dmAutomatic };
class TDragObject : public TObject {
public:
    MIBO_CLASS_NAME(TDragObject, TObject)
};
using TDragOverEvent =
    std::function<void(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int x, int y)>;
using TStartDragEvent = std::function<void(TObject* sender, TDragObject*& dragObject)>;
using TEndDragEvent = std::function<void(TObject* sender, TObject* target, int x, int y)>;

// A Qt key as a virtual key code, 0 for a key without one; and back.
int VirtualKeyOf(int qtKey);
int QtKeyOf(int virtualKey);
// Qt modifiers and held buttons as a shift state.
int ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
// Shift, Alt and Ctrl as the bits 1, 2 and 4 (ssShift ...).
using TShiftState = int;

// Cursors keep the class library's numbers.
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// The Qt shape shown for a cursor; crDefault and unknown numbers give the arrow.
Qt::CursorShape CursorShape(TCursor cursor);

class TWinControl;

class TControl : public TComponent {
public:
    // The control owns widget (which may not be null) and deletes it unless Qt already did.
    TControl(TComponent* owner, QWidget* widget);
    ~TControl() override;
    MIBO_CLASS_NAME(TControl, TComponent)

    QWidget* Widget() const { return widget_; }

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);

    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);
    // The bounds in the parent's coordinates.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    TAlign Align() const { return align_; }
    // The parent docks the control at once and at every resize of its own.
    void SetAlign(TAlign align);

    // Drag and drop between controls, as the class library does it. BeginDrag makes the control
    // the source of a drag that follows the mouse, at once or once the pointer has moved 5 pixels
    // with the button held. The control under the pointer (the innermost enabled one) is told
    // DragOver as the drag enters, moves over and leaves it; at the release the target that
    // accepted is told DragOver leaving, then DragDrop, and the source EndDrag with that target
    // (null when refused, or cancelled by Escape). With dmAutomatic a left press starts a drag.
    // While the drag is on, the pointer shows the source's DragCursor over a target that
    // accepts and crNoDrop elsewhere.
    TDragMode GetDragMode() const { return dragMode_; }
    TCursor DragCursor = crDrag;
    void SetDragMode(TDragMode mode);
    void BeginDrag(bool immediate);
    // The defaults raise the events; DragOver accepts only when OnDragOver is set and agrees.
    virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
    virtual void DragDrop(TObject* source, int x, int y);
    virtual void StartDrag(TDragObject*& dragObject);
    virtual void EndDrag(TObject* target, int x, int y);
    // The control a drag over this one is meant for: itself, unless it is a part of another's face.
    virtual TControl* DragTarget() { return this; }
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;

    // A point of the control's client area (its top left is 0, 0) on the screen, and back.
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;
    // Over its sibling controls.
    void BringToFront();
    // The control whose widget this is; null for any other widget.
    static TControl* ControlOf(const QWidget* widget);

protected:
    // The widget goes with Qt's next turn of the event loop instead of at once: a control
    // destroyed while one of its widget's events is still on the stack calls this.
    void DeferWidgetDeletion() { deferWidgetDeletion_ = true; }

private:
    bool deferWidgetDeletion_ = false;
    QPointer<QWidget> widget_;
    TWinControl* parent_ = nullptr;
    TAlign align_ = alNone;
    TDragMode dragMode_ = dmManual;
};

// A control that can hold other controls.
class TWinControl : public TControl {
public:
    using TNotifyEvent = std::function<void(TObject* sender)>;

    TWinControl(TComponent* owner, QWidget* widget);
    ~TWinControl() override;
    MIBO_CLASS_NAME(TWinControl, TControl)

    HWND Handle() const { return Widget(); }
    // The controls whose Parent is this one, in the order they got it.
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;

    // True when the application's focus is on the widget or on a widget inside it.
    bool Focused() const;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Places the visible docked children: top and bottom ones across the whole width, then left
    // and right ones in the height they leave, then a client one in what remains.
    void AlignControls();

    // The topmost visible child control holding the client point; disabled children count only
    // when allowDisabled, windowed ones only when allowWinControls. Null when there is none.
    TControl* ControlAtPos(TPoint point, bool allowDisabled, bool allowWinControls = false) const;

protected:
    // Makes DoEnter and DoExit follow the application's focus: the focus coming into the widget
    // or any widget inside it, and leaving them for a widget outside. Moves of the focus inside
    // the widget (between the buttons of a group, into an in-place editor) are neither.
    void WatchFocus();
    // Fire OnEnter and OnExit; a control that overrides them calls them at the end.
    virtual void DoEnter();
    virtual void DoExit();

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};

// A windowed control that paints itself: every paint event paints through Paint on a canvas over
// the widget, and the widget's keys, mouse, wheel and resizes come to the virtual handlers below.
class TCustomControl : public TWinControl {
public:
    using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, int shift, int x, int y)>;
    using TMouseMoveEvent = std::function<void(TObject* sender, int shift, int x, int y)>;

    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    MIBO_CLASS_NAME(TCustomControl, TWinControl)

    TFont Font;
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // Qt always paints through a back buffer; the flag is kept for the callers that set it.
    bool DoubleBuffered = false;
    TRect ClientRect() const { return {0, 0, Width(), Height()}; }
    // Measured in the control's font on the control's screen.
    int TextWidth(const AnsiString& text) const;
    int TextHeight(const AnsiString& text) const;

    // Asks for a paint event; nothing is drawn now.
    void Invalidate();
    void InvalidateRect(const TRect& rect);
    // A paint event now.
    void PaintNow();
    bool CanFocus() const;
    virtual void SetFocus();
    void SetCursor(TCursor cursor);

    // What every paint draws; the default draws nothing.
    virtual void Paint(TCanvas& canvas);

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

protected:
    // After the size changed and the docked children were placed.
    virtual void Resize() {}
    // A key set to 0 is not handled further; KeyPress follows for keys that type a character.
    virtual void KeyDown(int& key, int shift);
    virtual void KeyPress(char& key);
    // The defaults fire OnMouseDown and OnMouseMove.
    virtual void MouseDown(TMouseButton button, int shift, int x, int y);
    virtual void MouseMove(int shift, int x, int y);
    virtual void MouseUp(TMouseButton button, int shift, int x, int y);
    // True when the wheel was handled; delta in eighths of a degree, 120 a notch.
    virtual bool DoMouseWheel(int shift, int wheelDelta, TPoint mousePos);
    // A left button pressed and released over the control.
    virtual void Click();
    virtual void DblClick();

private:
    friend class CustomControlWidget;
    TColor color_ = clBtnFace;
};

// The innermost visible, enabled windowed control under the screen point, as the window system
// finds windows (a disabled one is passed over for its parent); null when there is none.
TWinControl* FindVCLWindow(TPoint screenPoint);

// A control without a window of its own to the class library: it paints through Paint in its
// paint event and leaves the mouse to the control below it.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    MIBO_CLASS_NAME(TGraphicControl, TControl)

    // Asks for a paint event; nothing is drawn now.
    void Invalidate();
    // A paint event now.
    void Repaint();
    // What every paint draws, on a canvas with the default white brush; the default draws nothing.
    virtual void Paint(TCanvas& canvas);
};
