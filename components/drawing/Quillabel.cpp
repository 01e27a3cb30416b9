/*
 * Paints a label in layers: the inherited label first, then the tiled picture, the shadow copies
 * and the caption on top. Each setter that affects this stores its value and asks for a repaint,
 * while the cursor goes straight to the widget if there is one. The picture belongs to someone
 * else, so Notification drops the pointer when that component is removed.
 */
#include "Quillabel.h"

#include "Utilitiesgrafiche.h"

TQuilLabel::TQuilLabel(TComponent* owner) : TLabel(owner) {}

TQuilLabel::~TQuilLabel() { Destroying(); }

void TQuilLabel::SetShadowColor(TColor color)
{
    shadowColor_ = color;
    Invalidate();
}

void TQuilLabel::SetShadowWidth(int width)
{
    shadowWidth_ = width;
    Invalidate();
}

void TQuilLabel::SetImage(TImage* image)
{
    if (image == image_) return;
    if (image_) RemoveFreeNotification(image_);
    image_ = image;
    if (image_) FreeNotification(image_);
    Invalidate();
}

void TQuilLabel::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    if (Widget()) Widget()->setCursor(CursorShape(cursor));
}

void TQuilLabel::Paint(TCanvas& canvas)
{
    try {
        TLabel::Paint(canvas);
        if (IsDestroying()) return;
        if (image_) PaintPicture(&image_->Picture, &canvas, true);
        const AnsiString& caption = Caption();
        int x = 0;
        // With a width of 100 and a caption 40 wide, x is 60 at the right and 30 centred.
        if (Alignment() == taRightJustify)
            x = Width() - canvas.TextWidth(caption);
        else if (Alignment() == taCenter)
            x = (Width() - canvas.TextWidth(caption)) / 2;
        // A clear brush keeps the text background from covering the picture.
        canvas.Brush.Style = bsClear;
        canvas.Font.Color = shadowColor_;
        for (int i = 1; i <= shadowWidth_; ++i) canvas.TextOut(x + i, i, caption);
        canvas.Font.Color = Font.Color;
        canvas.TextOut(x, 0, caption);
    } catch (...) {
        // A failed paint leaves what was drawn; the next paint tries again.
    }
}

void TQuilLabel::Notification(TComponent* component, TOperation operation)
{
    TLabel::Notification(component, operation);
    if (operation == opRemove && component == image_) image_ = nullptr;
}
