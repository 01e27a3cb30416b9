/*
 * Runs one in-place editor over a frame of the control. SetEditor is the way in, from
 * GetSourceText through SetEditText to oldText_, and SaveEditorChanges is the way back through
 * SetSourceText. Data, cursor and array index messages load the editor anew, while
 * CursorWillChange saves, so that a pending edit is written before a later load replaces it. The
 * text hooks here do nothing and are meant to be overridden.
 */
#include "OrtaEdit.h"

#include "OrtaMemo.h"

#include <algorithm>

namespace {

// The editor's background while it edits.
constexpr TColor kEditorColor = 0xDCFFFF;

} // namespace

TOrtaEdit::TOrtaEdit(TComponent* owner) : TCustomControl(owner)
{
    try {
        // A virtual call in a constructor runs this class's own version, even when a subclass
        // overrides CreateEditor.
        CreateEditor();
    } catch (...) {
        editor_ = nullptr;
    }
}

TOrtaEdit::~TOrtaEdit()
{
    Destroying();
    BeginDestroy();
}

quilbase::clsString TOrtaEdit::ReceiverName() const { return ToClsString(Name()); }

bool TOrtaEdit::EditorVisible() const { return editor_ && editor_->Visible(); }

AnsiString TOrtaEdit::GetSourceText() { return {}; }
void TOrtaEdit::SetSourceText(const AnsiString&) {}
AnsiString TOrtaEdit::GetEditText() { return {}; }
void TOrtaEdit::SetEditText(const AnsiString&) {}
void TOrtaEdit::ButtonClick(TObject*) {}
void TOrtaEdit::EditorResized(const TRect&) {}
TRect TOrtaEdit::GetEditorFrame() { return {0, 0, Width() - 1, Height() - 1}; }
bool TOrtaEdit::EditorKeyDown(int&, int) { return false; }
bool TOrtaEdit::EditorKeyPress(char&) { return false; }

void TOrtaEdit::CreateEditor()
{
    editor_ = new TOrtaMemo(this);
    // A Qt widget without parent would show as a window of its own.
    editor_->SetParent(this);
    editor_->SetAlignment(alignment_);
    editor_->SetColor(Color());
    editor_->SetFont(Font);
    editor_->SetVisible(false);
    editor_->SetReadOnly(GetReadOnly());
}

void TOrtaEdit::SetMaximizeEditor(bool value)
{
    if (!editor_ || value == maximizeEditor_) return;
    // Saved before the mode changes, because SetEditor below loads the source text again and would
    // discard a pending edit.
    SaveEditorChanges(true);
    maximizeEditor_ = value;
    SetEditor(true, true);
}

bool TOrtaEdit::Modified() { return GetEditText() != oldText_; }

bool TOrtaEdit::SetEditor(bool show, bool focus)
{
    if (!editor_) return false;
    try {
        const TRect frame = GetEditorFrame();
        // When not maximized, the width is capped at the control's right edge: a frame from 150 to
        // 260 in a control 200 wide gives min(110, 50) = 50.
        if (maximizeEditor_)
            editor_->SetBoundsRect({0, 0, Width() - 1, Height() - 1});
        else
            editor_->SetBoundsRect({frame.Left, frame.Top,
                                    frame.Left + std::min(frame.Right - frame.Left, Width() - frame.Left),
                                    frame.Bottom - 1});
        EditorResized(frame);
        editor_->SetParent(this);
        editor_->SetColor(kEditorColor);
        SetEditText(GetSourceText());
        // Read back from the editor instead of copied from the source, so a change the editor
        // itself makes to the text on loading does not count as an edit.
        oldText_ = GetEditText();
        editor_->SetVisible(show);
        if (show) {
            editor_->BringToFront();
            if (focus && editor_->CanFocus()) editor_->SetFocus();
            if (editor_->Widget()) editor_->Widget()->update();
        }
        if (editOptions_ & (1u << meSelectOnfocus)) {
            editor_->SetSelStart(0);
            editor_->SetSelLength(static_cast<int>(editor_->Text().size()));
        }
        return true;
    } catch (...) {
        return false;
    }
}

void TOrtaEdit::SaveEditorChanges(bool visibleAfter)
{
    if (!editor_) return;
    try {
        // saving_ keeps a save that starts from within SetSourceText from writing a second time;
        // such a nested call only sets the visibility.
        if (editor_->Visible() && Modified() && !saving_) {
            saving_ = true;
            try {
                SetSourceText(GetEditText());
                oldText_ = GetEditText();
            } catch (...) {
                saving_ = false;
                // The outer handler takes this, so a failed write skips both the event and the
                // change of visibility.
                throw;
            }
            saving_ = false;
            if (OnEditChanged) OnEditChanged(this);
        }
        editor_->SetVisible(visibleAfter);
    } catch (...) {
    }
}

void TOrtaEdit::SetEditorFrame(const TRect& frame, bool visible)
{
    if (!editor_) return;
    editor_->SetVisible(visible);
    // The window moves with the recorded bounds: a Qt child left at its old place would show
    // the editor away from its frame until the next placing.
    editor_->SetBoundsRect({frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1});
}

void TOrtaEdit::Paint(TCanvas&) {}

void TOrtaEdit::DataChanged(const clsNotifyMessage*)
{
    // Passing the present visibility makes this a reload in place, and the focus stays where it
    // is.
    if (editor_) SetEditor(editor_->Visible(), false);
}

void TOrtaEdit::CursorChanged(const clsNotifyMessage*)
{
    if (editor_) SetEditor(editor_->Visible(), false);
}

void TOrtaEdit::ArrayIndexChanged(const clsNotifyMessage*)
{
    if (!editor_) return;
    SetEditor(editor_->Visible(), false);
    // Unlike the other messages, a changed array index also gives the editor the focus.
    if (editor_->CanFocus()) editor_->SetFocus();
}

void TOrtaEdit::CursorWillChange(const clsNotifyMessage*)
{
    if (editor_) SaveEditorChanges(editor_->Visible());
}

void TOrtaEdit::Resize()
{
    TCustomControl::Resize();
    SetEditorFrame(GetEditorFrame(), true);
}
