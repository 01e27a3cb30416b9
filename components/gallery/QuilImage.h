// The zoomable image viewer: a picture scaled so that a zoom rectangle of it fills the control,
// the rectangle widened about its centre to the control's proportions. A left drag zooms into the
// part of the picture it covers; a left click without a drag shows the whole picture again. The
// zoom rectangle is in the picture's own units (pixels for the pictures this system reads).
#pragma once

#include "Controls.h"
#include "Graphics.h"
#include "StdCtrls.h"

namespace quilgrafica {

class TQuilImage : public TWinControl {
public:
    explicit TQuilImage(TComponent* owner);
    ~TQuilImage() override;
    MIBO_CLASS_NAME(TQuilImage, TWinControl)

    // Copies the picture's graphic, then shows it whole.
    void SetOriginalPicture(const TPicture* picture);
    const TPicture& GetOriginalPicture() const { return picture_; }
    // The picture's size as the last Repaint read it; painting never changes it.
    int GetOriginalWidth() const { return originalWidth_; }
    int GetOriginalHeight() const { return originalHeight_; }

    // The setters store the value only.
    int GetZoomLeft() const { return zoom_.Left; }
    int GetZoomTop() const { return zoom_.Top; }
    int GetZoomRight() const { return zoom_.Right; }
    int GetZoomBottom() const { return zoom_.Bottom; }
    void SetZoomLeft(int value) { zoom_.Left = value; }
    void SetZoomTop(int value) { zoom_.Top = value; }
    void SetZoomRight(int value) { zoom_.Right = value; }
    void SetZoomBottom(int value) { zoom_.Bottom = value; }

    // Not owned; set at every paint, never read back.
    TScrollBar* GetScrollBarVertical() const { return vertical_; }
    void SetScrollBarVertical(TScrollBar* scrollBar);
    TScrollBar* GetScrollBarHorizontal() const { return horizontal_; }
    void SetScrollBarHorizontal(TScrollBar* scrollBar);
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

    // Sets the zoom rectangle and paints.
    void Zoom(int left, int top, int right, int bottom);
    // The whole picture; nothing without one.
    void Repaint();
    // Puts the zoom rectangle in order and fits it to the control, sets the scroll bars and
    // paints; nothing of the picture without one, with an empty zoom or an empty control.
    void Paint();
    // Where the whole picture lies in the control after the last fitting.
    TRect PictureRect() const { return pictureRect_; }
    // Shows the selection outline, or hides it when shown.
    void Selezione();
    bool SelectionShown() const { return outlineShown_; }
    TRect Selection() const { return {x1_, y1_, x2_, y2_}; }
    int Width() const;
    int Height() const;

    // What a paint event draws: margins, picture, frame and shadow, then the selection outline.
    virtual void Paint(TCanvas& canvas);
    virtual void MouseDown(TMouseButton button, int shift, int x, int y);
    virtual void MouseMove(int shift, int x, int y);
    virtual void MouseUp(TMouseButton button, int shift, int x, int y);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    const TGraphic* Graphic() const;
    // The zoom rectangle in order and widened to the control's proportions, the picture's place and
    // the scroll bars; false when there is nothing to draw.
    bool Fit();
    void ShowOutline(bool show);
    void Watch(TScrollBar*& member, TScrollBar* scrollBar);

    TPicture picture_;
    int originalWidth_ = 0;
    int originalHeight_ = 0;
    TRect zoom_;
    TRect pictureRect_;
    bool selecting_ = false;
    bool outlineShown_ = false;
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    bool busy_ = false;
    TScrollBar* vertical_ = nullptr;
    TScrollBar* horizontal_ = nullptr;
};

} // namespace quilgrafica
