// The class library's bitmap button, here a push button with a caption; the glyph and its
// spacing are kept for the callers that set them.
#pragma once

#include "Controls.h"

enum TBitBtnKind { bkCustom = 0, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TWinControl {
public:
    explicit TBitBtn(TComponent* owner);
    MIBO_CLASS_NAME(TBitBtn, TWinControl)

    AnsiString Caption() const;
    void SetCaption(const AnsiString& caption);
    TBitBtnKind Kind = bkCustom;
    int Spacing = 4;
    // As if the user pressed the button.
    void Click();

    TNotifyEvent OnClick;
};
