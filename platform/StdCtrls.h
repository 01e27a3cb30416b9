// The class library's label and memo. A label is a widget that paints itself through a canvas
// in its paint event (Paint, which derived labels override); a memo is a plain-text editor.
#pragma once

#include "Controls.h"
#include "Graphics.h"

enum TScrollStyle { ssNone = 0, ssHorizontal, ssVertical, ssBoth };
enum TBevelCut { bvNone = 0, bvLowered, bvRaised, bvSpace };
enum TBevelKind { bkNone = 0, bkTile, bkSoft, bkFlat };

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    ~TLabel() override;
    MIBO_CLASS_NAME(TLabel, TControl)

    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    // A transparent label paints no background.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFont Font;

    // Asks for a paint event; nothing is drawn now.
    void Invalidate();
    // Paints now.
    void Repaint();

    // Background unless transparent, then the caption at the top, placed by the alignment.
    virtual void Paint(TCanvas& canvas);
    // A left button pressed and released over the label: fires OnClick.
    virtual void Click()
    {
        if (OnClick) OnClick(this);
    }
    TNotifyEvent OnClick;

private:
    AnsiString caption_;
    TAlignment alignment_ = taLeftJustify;
    bool transparent_ = false;
    TColor color_ = clBtnFace;
};

class TCustomMemo : public TWinControl {
public:
    explicit TCustomMemo(TComponent* owner);
    MIBO_CLASS_NAME(TCustomMemo, TWinControl)

    AnsiString Text() const;
    void SetText(const AnsiString& text);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool want) { wantReturns_ = want; }
    bool WantTabs() const;
    void SetWantTabs(bool want);
    bool WordWrap() const;
    void SetWordWrap(bool wrap);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle scrollBars);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    // Kept for the forms that store them; the editor's frame is Qt's.
    TBevelCut BevelOuter = bvLowered;
    TBevelCut BevelInner = bvRaised;
    TBevelKind BevelKind = bkNone;

    // The bounds in the parent's coordinates.
    TRect BoundsRect() const { return bounds_; }
    void SetBoundsRect(const TRect& rect);

    // The caret is at SelStart; the selection runs SelLength characters from it.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    bool CanFocus() const;
    void SetFocus();
    void BringToFront();

    // Before the editor handles a key: a key set to 0 is not handled further, a key changed
    // to another is handled as that key. KeyPress follows for keys that type a character, and a
    // character it changes is typed in its place.
    virtual void KeyDown(int& key, int shift);
    virtual void KeyPress(char& key);

    // After every change of the text, the user's or the program's.
    TNotifyEvent OnChange;

protected:
    // The default fires OnChange.
    virtual void Change();
    void SetBoundsField(const TRect& rect) { bounds_ = rect; }

private:
    TAlignment alignment_ = taLeftJustify;
    bool wantReturns_ = true;
    TScrollStyle scrollBars_ = ssNone;
    TColor color_ = clWindow;
    TFont font_;
    TRect bounds_;
};

// The class library's memo: a plain-text editor whose lines are its text.
class TMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
    MIBO_CLASS_NAME(TMemo, TCustomMemo)
};

// Whether an edit draws a frame.
enum TBorderStyle { bsNone = 0, bsSingle };

// The class library's one-line edit.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);
    MIBO_CLASS_NAME(TEdit, TWinControl)

    AnsiString Text() const;
    void SetText(const AnsiString& text);
    TBorderStyle BorderStyle() const;
    void SetBorderStyle(TBorderStyle style);
};

// The class library's push button.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    MIBO_CLASS_NAME(TButton, TWinControl)

    AnsiString Caption() const;
    void SetCaption(const AnsiString& caption);

    TNotifyEvent OnClick;
};

enum TScrollBarKind { sbHorizontal = 0, sbVertical };

// The class library's scroll bar: a position between Min and Max; OnChange follows every change
// of the position, whether the user or the program made it. The page size (the part of the range
// one view shows) is kept apart from the large change (the step of a click beside the thumb);
// Qt sizes the thumb by the large change.
class TScrollBar : public TWinControl {
public:
    TScrollBar(TComponent* owner, TScrollBarKind kind);
    MIBO_CLASS_NAME(TScrollBar, TWinControl)

    TScrollBarKind Kind() const { return kind_; }
    // Positions outside Min .. Max are brought to the nearer end.
    int Position() const;
    void SetPosition(int position);
    int Min() const;
    void SetMin(int min);
    int Max() const;
    void SetMax(int max);
    int LargeChange() const;
    void SetLargeChange(int change);
    int SmallChange() const;
    void SetSmallChange(int change);
    int PageSize() const { return pageSize_; }
    void SetPageSize(int size) { pageSize_ = size; }

    TNotifyEvent OnChange;

private:
    TScrollBarKind kind_;
    int pageSize_ = 0;
};
