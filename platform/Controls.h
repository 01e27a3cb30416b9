// Controls: a TControl owns its QWidget. Parent is the window a control shows in (it reparents
// the widget) and destroys it with itself; Owner, from TComponent, destroys it too, whichever
// comes first. A widget destroyed with its parent widget first is noticed, so it is never
// deleted twice.
#pragma once

#include "Classes.h"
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

enum TMouseButton { mbLeft = 0, mbRight, mbMiddle };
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
    // Left, top, width and height in the parent's client pixels.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);

private:
    QPointer<QWidget> widget_;
    TWinControl* parent_ = nullptr;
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
