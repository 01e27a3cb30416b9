// The memo that the self-drawn memo builds on: the class library's memo with its usual
// properties, and bounds that can be taken without moving or repainting the window.
#pragma once

#include "StdCtrls.h"

class TQuilMemo : public TCustomMemo {
public:
    explicit TQuilMemo(TComponent* owner) : TCustomMemo(owner) {}
    MIBO_CLASS_NAME(TQuilMemo, TCustomMemo)

    // For a window someone else moves: the bounds change, the window stays where it is.
    void SetBoundsRectNoRefresh(const TRect& rect) { SetBoundsField(rect); }
};
