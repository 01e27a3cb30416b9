/*
 * Loads and stores the text of one dataset field through the editor and keeps the array index bar
 * in step with it. Reload finds the column by field name, hands it to the bar and then places the
 * editor. Texts are read and written through BoundDataSet, so an unconnected edit loads an empty
 * text and writes nothing. The bar has a data source link of its own, which Loaded sets, so the
 * edit's source has to be set before Loaded runs.
 */
#include "OrtaEditTcp.h"

#include "OrtaArrayIndex.h"
#include "OrtaBinding.h"
#include "OrtaMemo.h"
#include "OrtanisDataSet.h"

TOrtaEditTcp::TOrtaEditTcp(TComponent* owner) : TOrtaEdit(owner)
{
    try {
        bar_ = new TOrtaArrayIndex(this);
        bar_->SetParent(this);
        bar_->SetVisible(false);
    } catch (...) {
        bar_ = nullptr;
    }
    SetEditor(false, false);
}

TOrtaEditTcp::~TOrtaEditTcp()
{
    Destroying();
    BeginDestroy();
}

void TOrtaEditTcp::Loaded()
{
    if (!bar_) return;
    bar_->SetName(Name() + "_ArrayIndex");
    bar_->SetOrtanisDataSource(source_);
}

void TOrtaEditTcp::SetOrtanisDataSource(TOrtanisDataSource* source)
{
    BindDataSource(source_, source, [this](auto... args) { Relink(args...); });
}

TOrtanisDataSet* TOrtaEditTcp::GetOrtanisDataSet() const { return DataSetOf(source_); }

TOrtanisDataSet* TOrtaEditTcp::BoundDataSet() const { return GetConnected() ? DataSetOf(source_) : nullptr; }

void TOrtaEditTcp::LinkedDestroyed(clsNotifyReceiver* component)
{
    if (component == source_) source_ = nullptr;
}

AnsiString TOrtaEditTcp::GetSourceText()
{
    TOrtanisDataSet* dataSet = BoundDataSet();
    if (!dataSet || column_ < 0) return {};
    return ToAnsiString(dataSet->GetTextFieldByColumn(column_, -3, -1));
}

void TOrtaEditTcp::SetSourceText(const AnsiString& text)
{
    if (TOrtanisDataSet* dataSet = BoundDataSet()) dataSet->SetTextFieldByColumn(column_, ToClsString(text), -3, -1);
}

AnsiString TOrtaEditTcp::GetEditText() { return Editor() ? Editor()->Text() : AnsiString(); }

void TOrtaEditTcp::SetEditText(const AnsiString& text)
{
    if (Editor()) Editor()->SetText(text);
    SetOldText(text);
}

bool TOrtaEditTcp::SetEditor(bool show, bool focus)
{
    const bool result = TOrtaEdit::SetEditor(show, focus);
    if (TOrtaMemo* editor = Editor()) {
        editor->SetAlignment(GetAlignment());
        editor->SetWantReturns(WantReturns);
        editor->SetWantTabs(WantTabs);
        editor->SetWordWrap(WordWrap);
        editor->SetScrollBars(GetScrollBars());
    }
    // EditorResized may have shown the bar during the base call even when the editor is to be
    // hidden, so the bar follows show here.
    if (bar_) bar_->Reload(show);
    return result;
}

void TOrtaEditTcp::EditorResized(const TRect&)
{
    if (bar_ && Editor()) bar_->PlaceAtEditorEnd(*Editor(), this, Height());
}

bool TOrtaEditTcp::Reload(bool connect)
{
    if (ControlDestroying() || IsDestroying()) return false;
    try {
        SetConnected(false);
        if (!source_) return false;
        TOrtanisDataSet* dataSet = source_->GetOrtanisDataSet();
        if (!dataSet) return false;
        column_ = dataSet->GetFieldColumn(ToClsString(fieldName_));
        // The bar needs its column before SetEditor runs, because EditorResized then asks it
        // whether to take room from the editor. A changed column also puts the array index back to
        // 0.
        if (bar_) bar_->SetColumn(column_);
        if (TOrtaMemo* editor = Editor()) {
            editor->SetWantReturns(WantReturns);
            editor->SetWantTabs(WantTabs);
            editor->SetWordWrap(WordWrap);
        }
        // The edit is still unconnected at this point, so this loads an empty text; ShowConnected
        // loads the field's text once the flag is set.
        SetEditor(EditorVisible(), false);
        Invalidate();
        if (connect) {
            SetConnected(true);
            ShowConnected();
        }
        return true;
    } catch (...) {
        try {
            SetConnected(false);
        } catch (...) {
        }
        return false;
    }
}

bool TOrtaEditTcp::NotifyMe(const clsNotifyMessage* message)
{
    // The base call can connect the edit. The state taken before it tells that case apart, so a
    // message to an edit that was already connected causes no extra load here.
    const bool was = GetConnected();
    const bool result = TOrtaEdit::NotifyMe(message);
    if (!was) ShowConnected();
    return result;
}

void TOrtaEditTcp::ShowConnected()
{
    // The reload that connects runs before the edit counts as connected, and so loads nothing.
    if (GetConnected()) SetEditor(EditorVisible(), false);
}
