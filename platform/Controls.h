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
#include <vector>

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

private:
    QPointer<QWidget> widget_;
    TWinControl* parent_ = nullptr;
};

// A control that can hold other controls.
class TWinControl : public TControl {
public:
    TWinControl(TComponent* owner, QWidget* widget);
    ~TWinControl() override;
    MIBO_CLASS_NAME(TWinControl, TControl)

    HWND Handle() const { return Widget(); }
    // The controls whose Parent is this one, in the order they got it.
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};
