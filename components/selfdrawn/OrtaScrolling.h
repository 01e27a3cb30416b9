// TOrtaScrolling: a self-drawn edit with a horizontal and a vertical scroll bar docked at its
// bottom and right, and the free area they leave for the painting of the grid and the tree.
#pragma once

#include "OrtaEdit.h"

class TOrtaScrolling : public TOrtaEdit {
public:
    explicit TOrtaScrolling(TComponent* owner);
    ~TOrtaScrolling() override;
    MIBO_CLASS_NAME(TOrtaScrolling, TOrtaEdit)

    TScrollBar* GetHorizontalScrollBar() const { return horizontal_; }
    TScrollBar* GetVerticalScrollBar() const { return vertical_; }
    bool GetShowScrollBars() const { return showScrollBars_; }
    // Hidden bars are moved outside the control's top-left corner.
    void SetShowScrollBars(bool value);
    // Both bars to position 0 in 0 to 100.
    void ResetScrollBars();
    // The part of the client area the shown bars leave, less the last pixel column and row;
    // with the bars hidden, the client area less the same.
    int FreeWidth() const;
    int FreeHeight() const;
    TRect FreeRect() const;

    virtual void HorizontalScrollBarChanged(TObject* sender);
    virtual void VerticalScrollBarChanged(TObject* sender);

private:
    TScrollBar* horizontal_ = nullptr;
    TScrollBar* vertical_ = nullptr;
    bool showScrollBars_ = true;
};
