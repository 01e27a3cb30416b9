/*
 * Lets the owning edit act on keys and focus changes before the memo's standard handling runs. The
 * edit is found once, by casting the owner in the constructor, and is left out when that cast gave
 * null or the edit is being destroyed.
 */
#include "OrtaMemo.h"

#include "OrtaEdit.h"

TOrtaMemo::TOrtaMemo(TComponent* owner) : TQuilMemo(owner), edit_(dynamic_cast<TOrtaEdit*>(owner))
{
    AutoSize = false;
    SetWantReturns(false);
    SetWantTabs(false);
    SetWordWrap(false);
    WatchFocus();
}

TOrtaMemo::~TOrtaMemo() { Destroying(); }

void TOrtaMemo::KeyDown(int& key, int shift)
{
    if (edit_ && !edit_->IsDestroying() && edit_->EditorKeyDown(key, shift)) return;
    TQuilMemo::KeyDown(key, shift);
}

void TOrtaMemo::KeyPress(char& key)
{
    if (edit_ && !edit_->IsDestroying() && edit_->EditorKeyPress(key)) return;
    TQuilMemo::KeyPress(key);
}

TControl* TOrtaMemo::DragTarget()
{
    if (edit_ && !edit_->IsDestroying() && Parent() == edit_) return edit_;
    return this;
}

void TOrtaMemo::DoExit()
{
    if (edit_ && !edit_->IsDestroying()) {
        try {
            // An exception from saving stops here, so the inherited exit handling below still
            // runs.
            edit_->SaveEditorChanges(Visible());
        } catch (...) {
        }
    }
    TQuilMemo::DoExit();
}

void TOrtaMemo::DoEnter()
{
    if (edit_ && !edit_->IsDestroying()) {
        try {
            edit_->SetEditor(Visible(), Focused());
        } catch (...) {
        }
    }
    TQuilMemo::DoEnter();
}
