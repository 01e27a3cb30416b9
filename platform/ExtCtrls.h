// The class library's image control: a picture shown at the control's top left.
#pragma once

#include "Controls.h"
#include "Graphics.h"

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    MIBO_CLASS_NAME(TImage, TControl)

    TPicture Picture;
    // A left button pressed and released over the image.
    TNotifyEvent OnClick;
};
