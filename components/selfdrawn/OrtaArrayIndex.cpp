/*
 * Turns clicks on three buttons into a new array index for one dataset column. A click goes by the
 * button's tag through ChangeIndex to SetFieldArrayIndex, which writes to the dataset, so the bar
 * keeps no index of its own. Reload decides whether the bar shows and leaves the connected flag
 * equal to that result. PlaceAtEditorEnd relies on this before it takes room from an editor.
 */
#include "OrtaArrayIndex.h"

#include "Buttons.h"
#include "OrtaBinding.h"
#include "OrtanisDataSet.h"
#include "StdCtrls.h"

#include <algorithm>

TOrtaArrayIndex::TOrtaArrayIndex(TComponent* owner) : TCustomControl(owner)
{
    SetVisible(false);
    SetAlign(alNone);
    CreateButtons();
    // Three buttons of 20 pixels in one editor row.
    SetBounds(0, 0, 60, 20);
}

TOrtaArrayIndex::~TOrtaArrayIndex()
{
    Destroying();
    BeginDestroy();
}

quilbase::clsString TOrtaArrayIndex::ReceiverName() const { return ToClsString(Name()); }

void TOrtaArrayIndex::CreateButtons()
{
    const char* const captions[] = {"0", "<", ">"};
    for (int tag = 0; tag < 3; ++tag) {
        auto* button = new TBitBtn(Owner());
        button->SetParent(this);
        button->SetCaption(captions[tag]);
        button->SetTag(tag);
        button->Kind = bkCustom;
        button->Spacing = -1;
        button->OnClick = [this](TObject* sender) { ButtonClicked(sender); };
        buttons_.push_back(button);
        // The buttons may go before the bar (with its owner) or with it (as its children).
        FreeNotification(button);
    }
}

TBitBtn* TOrtaArrayIndex::Button(int index) const
{
    return index >= 0 && index < ButtonCount() ? buttons_[static_cast<size_t>(index)] : nullptr;
}

void TOrtaArrayIndex::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // A button that dies before the bar leaves the list here, so SetBounds and Button cannot reach
    // a dangling pointer. The positions of later buttons shift, which does not disturb clicks
    // because they go by tag.
    if (operation == opRemove) buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), component), buttons_.end());
}

void TOrtaArrayIndex::ButtonClicked(TObject* sender)
{
    auto* button = dynamic_cast<TBitBtn*>(sender);
    if (!button) return;
    switch (button->Tag()) {
    case 0: ChangeIndex(0); break;
    case 1: ChangeIndex(-1); break;
    case 2: ChangeIndex(+1); break;
    default: break;
    }
}

void TOrtaArrayIndex::ChangeIndex(int delta)
{
    try {
        // At index 0 the "<" button asks for 0 - 1 = -1, which SetFieldArrayIndex refuses, so the
        // index stays 0.
        SetFieldArrayIndex(delta == 0 ? 0 : GetIndex() + delta);
    } catch (...) {
    }
}

void TOrtaArrayIndex::SetColumn(int column)
{
    if (column == column_) return;
    column_ = column;
    // Runs after column_ is set, so it is the new column that goes back to index 0. With a
    // negative column GetIndex gives 0 and nothing is written.
    SetIndex(0);
    Reload(true);
}

TOrtanisDataSet* TOrtaArrayIndex::GetOrtanisDataSet() const { return DataSetOf(source_); }

TOrtanisDataSet* TOrtaArrayIndex::ConnectedDataSet() const
{
    TOrtanisDataSet* dataSet = DataSetOf(source_);
    return dataSet && dataSet->GetConnected() ? dataSet : nullptr;
}

void TOrtaArrayIndex::SetOrtanisDataSource(TOrtanisDataSource* source)
{
    BindDataSource(source_, source, [this](auto... args) { Relink(args...); });
}

void TOrtaArrayIndex::LinkedDestroyed(clsNotifyReceiver* component)
{
    if (component == source_) source_ = nullptr;
}

int TOrtaArrayIndex::GetIndex()
{
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    return dataSet && column_ >= 0 ? dataSet->GetFieldArrayIndex(column_) : 0;
}

void TOrtaArrayIndex::SetIndex(int index)
{
    if (index != GetIndex()) SetFieldArrayIndex(index);
}

int TOrtaArrayIndex::SetFieldArrayIndex(int index)
{
    TOrtanisDataSet* dataSet = ConnectedDataSet();
    if (!dataSet || column_ < 0 || index < 0) return 0;
    return dataSet->SetFieldArrayIndex(column_, index);
}

bool TOrtaArrayIndex::IsArray()
{
    TOrtanisDataSet* dataSet = GetOrtanisDataSet();
    return GetConnected() && dataSet && dataSet->IsArray(column_);
}

bool TOrtaArrayIndex::Reload(bool connect)
{
    // IsArray answers false while the bar is unconnected, so the flag is raised before the test
    // and lowered again when the bar stays hidden.
    SetConnected(connect);
    SetVisible(connect && IsArray());
    SetConnected(Visible());
    return true;
}

void TOrtaArrayIndex::SetBounds(int left, int top, int width, int height)
{
    TCustomControl::SetBounds(left, top, width, height);
    try {
        const int n = ButtonCount();
        if (n == 0) return;
        // The division drops the remainder: 60 pixels give three buttons of 20, and 62 give the
        // same with 2 pixels left free at the right.
        const int each = width / n;
        for (int i = 0; i < n; ++i) buttons_[static_cast<size_t>(i)]->SetBounds(i * each, 1, each, height - 2);
    } catch (...) {
    }
}

void TOrtaArrayIndex::PlaceAtEditorEnd(TCustomMemo& editor, TWinControl* parent, int height)
{
    Reload(true);
    if (!Visible()) return;
    TRect bounds = editor.BoundsRect();
    const int oldWidth = bounds.Width();
    bounds.Right -= Width();
    editor.SetBoundsRect(bounds);
    // The width before the cut puts the bar at the editor's former right edge: an editor from 10
    // to 210 and a bar of 60 end as an editor from 10 to 150 and a bar from 150 to 210.
    SetBounds(bounds.Left + oldWidth - Width(), bounds.Top, Width(), height);
    SetParent(parent);
    Reload(true);
}
