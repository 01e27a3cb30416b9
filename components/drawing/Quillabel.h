// A label that writes its caption again over an optional tiled picture, with a drop shadow of
// offset copies: ShadowWidth copies in ShadowColor, each one pixel further right and down.
#pragma once

#include "Controls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"

class TQuilLabel : public TLabel {
public:
    explicit TQuilLabel(TComponent* owner);
    ~TQuilLabel() override;
    MIBO_CLASS_NAME(TQuilLabel, TLabel)

    TColor GetShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor color);
    int GetShadowWidth() const { return shadowWidth_; }
    void SetShadowWidth(int width);
    // Not owned; forgotten when it is destroyed.
    TImage* Image() const { return image_; }
    void SetImage(TImage* image);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    void Paint(TCanvas& canvas) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TColor shadowColor_ = clBlack;
    int shadowWidth_ = 0;
    TImage* image_ = nullptr;
    TCursor cursor_ = crDefault;
};
