// TOrtaEdit: the root of the self-drawn controls. Its face is one in-place editor (TOrtaMemo)
// that it places over a frame of its own surface, fills with a source text and writes back when
// the text was changed. A subclass says where the text comes from and goes to, where the editor
// lies and what keys typed in it do.
//
// The editor counts as modified while its text differs from OldText, which is reloaded at every
// placing and after every write-back: visiting the editor writes nothing. Placing and saving
// swallow exceptions; a failed write leaves OldText as it was, so the text is still modified.
#pragma once

#include "Controls.h"
#include "OrtanisControl.h"
#include "StdCtrls.h"

#include <cstdint>

class TOrtaMemo;

enum TOrtaEditOption { meSelectOnfocus = 0 };
// One bit a member: bit n for member n.
using TOrtaEditOptions = uint8_t;

class TOrtaEdit : public TCustomControl, public TOrtanisControl {
public:
    explicit TOrtaEdit(TComponent* owner);
    ~TOrtaEdit() override;
    MIBO_CLASS_NAME(TOrtaEdit, TCustomControl)

    bool GetMaximizeEditor() const { return maximizeEditor_; }
    void SetMaximizeEditor(bool value);
    const AnsiString& GetOldText() const { return oldText_; }
    void SetOldText(const AnsiString& text) { oldText_ = text; }
    TScrollStyle GetScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value) { scrollBars_ = value; }
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment value) { alignment_ = value; }
    TOrtaEditOptions GetEditOptions() const { return editOptions_; }
    void SetEditOptions(TOrtaEditOptions value) { editOptions_ = value; }
    // The bound edit copies these to its editor.
    bool WantReturns = false;
    bool WantTabs = false;
    bool WordWrap = false;
    // After a changed text was written back.
    TNotifyEvent OnEditChanged;

    // Null only when it could not be created.
    TOrtaMemo* Editor() const { return editor_; }
    bool EditorVisible() const;

    virtual AnsiString GetSourceText();
    virtual void SetSourceText(const AnsiString& text);
    virtual AnsiString GetEditText();
    virtual void SetEditText(const AnsiString& text);
    virtual void ButtonClick(TObject* sender);
    // After the editor was placed over the frame.
    virtual void EditorResized(const TRect& frame);
    virtual void SetEditorFrame(const TRect& frame, bool visible);
    virtual TRect GetEditorFrame();
    virtual void CreateEditor();
    // True when the key was handled: the editor's own key-down handling is skipped. The key
    // may be changed; the editor then handles the changed key.
    virtual bool EditorKeyDown(int& key, int shift);
    virtual bool EditorKeyPress(char& key);
    // Places the editor over its frame, loads the source text into it and shows or hides it.
    virtual bool SetEditor(bool show, bool focus);

    // Writes a changed text of the visible editor back, then shows or hides the editor.
    void SaveEditorChanges(bool visibleAfter);
    bool Modified();

    void Paint(TCanvas& canvas) override;
    void DataChanged(const clsNotifyMessage* message) override;
    void CursorChanged(const clsNotifyMessage* message) override;
    void ArrayIndexChanged(const clsNotifyMessage* message) override;
    void CursorWillChange(const clsNotifyMessage* message) override;

    quilbase::clsString ReceiverName() const override;

protected:
    void Resize() override;
    void Repaint() override { Invalidate(); }

private:
    bool maximizeEditor_ = false;
    AnsiString oldText_;
    TScrollStyle scrollBars_ = ssNone;
    TAlignment alignment_ = taLeftJustify;
    TOrtaEditOptions editOptions_ = 0;
    TOrtaMemo* editor_ = nullptr;
    bool saving_ = false;
};
