// TOrtaMemo: the in-place editor of the self-drawn controls. It hands every key to its edit
// first, and its edit places it again when it takes the focus and saves it when it loses it.
#pragma once

#include "Quilmemo.h"

class TOrtaEdit;

class TOrtaMemo : public TQuilMemo {
public:
    explicit TOrtaMemo(TComponent* owner);
    ~TOrtaMemo() override;
    MIBO_CLASS_NAME(TOrtaMemo, TQuilMemo)

    // Null when the owner is no TOrtaEdit.
    TOrtaEdit* Edit() const { return edit_; }
    bool AutoSize = true;

    void KeyDown(int& key, int shift) override;
    void KeyPress(char& key) override;
    // The editor is its edit's face: a drag over it is a drag over the edit.
    TControl* DragTarget() override;

protected:
    void DoExit() override;
    void DoEnter() override;

private:
    TOrtaEdit* edit_;
};
