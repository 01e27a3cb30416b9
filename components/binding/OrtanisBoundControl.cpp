/*
 * Joins a widget to one field of a dataset. Notifications enter through ReceiveNotification, and
 * NotifyMe turns each kind into showing the field, showing the empty state or writing a pending
 * change. In the other direction a widget change sets edited_ through MarkEdited, and WriteEdited
 * stores it on leaving the control or just before the cursor moves. Three flags keep the
 * directions apart: showing_ marks changes made by the program, edited_ a change still to be
 * written, and writing_ a write in progress.
 */
#include "OrtanisBoundControl.h"

#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"

TOrtanisBoundControl::TOrtanisBoundControl(TComponent* owner, QWidget* widget)
    : TWinControl(owner, widget), notify_(std::make_unique<clsComponentNotify>(this))
{
    WatchFocus();
}

TOrtanisBoundControl::~TOrtanisBoundControl()
{
    Destroying();
    BeginDestroy();
}

void TOrtanisBoundControl::BeginDestroy()
{
    // Derived destructors call this before the base destructor does, so it must bear repeating:
    // the second time notify_ is already null and the reset does nothing.
    Destroying();
    try {
        // Sends nmUnlink to the linked data sources, which drop the control from their clients.
        notify_.reset();
    } catch (...) {
    }
    dataSource_ = nullptr;
}

quilbase::clsString TOrtanisBoundControl::ReceiverName() const { return ToClsString(Name()); }

void TOrtanisBoundControl::SetOrtanisDataSource(TOrtanisDataSource* dataSource)
{
    if (dataSource == dataSource_) return;
    Relink("FOrtanisDataSource", dataSource_, dataSource, kNotifyAllKinds);
    dataSource_ = dataSource;
}

void TOrtanisBoundControl::Relink(const char* property, TOrtanisDataSource* old, TOrtanisDataSource* component,
                                  int32_t mask)
{
    if (!notify_) return;
    // Callers change their own pointer only after this call, so old is still the data source whose
    // client list holds the control.
    if (old && old->Notifier()) old->Notifier()->RemoveClient(this);
    if (clsNotifyReceiver* linked = notify_->Linked(property)) notify_->RemoveLinked(linked);
    if (!component) return;
    if (component->Notifier()) component->Notifier()->AddClient(this, mask);
    notify_->Link(property, component);
}

void TOrtanisBoundControl::ForgetDestroyed(clsNotifyReceiver* component)
{
    if (notify_) notify_->RemoveLinked(component);
    LinkedDestroyed(component);
}

void TOrtanisBoundControl::LinkedDestroyed(clsNotifyReceiver* component)
{
    // A data source may pass on a record from another component with that component's sender. Such
    // a record does not match here, and dataSource_ stays set. The cast yields the receiver base,
    // the type Sender has.
    if (component == static_cast<clsNotifyReceiver*>(dataSource_)) dataSource_ = nullptr;
}

TOrtanisDataSet* TOrtanisBoundControl::ConnectedDataSet(const TOrtanisDataSource* dataSource)
{
    TOrtanisDataSet* dataSet = dataSource ? dataSource->GetOrtanisDataSet() : nullptr;
    return dataSet && dataSet->GetConnected() ? dataSet : nullptr;
}

TOrtanisDataSet* TOrtanisBoundControl::ConnectedDataSet() const { return ConnectedDataSet(dataSource_); }

TOrtanisBoundControl::clsShowing::clsShowing(TOrtanisBoundControl& control) : control_(control), was_(control.showing_)
{
    control_.showing_ = true;
}

TOrtanisBoundControl::clsShowing::~clsShowing()
{
    // Restoring the former value instead of false lets showings nest: when an inner one ends
    // inside an outer one, widget changes still count as the program's.
    control_.showing_ = was_;
    control_.edited_ = false;
}

void TOrtanisBoundControl::ShowData()
{
    clsShowing showing(*this);
    // Reset first, so that if showing throws, the row stays -1 and a later cursor move writes
    // nothing to a row whose value is not on screen.
    shownRow_ = -1;
    try {
        ShowField();
        if (TOrtanisDataSet* dataSet = ConnectedDataSet()) shownRow_ = dataSet->GetCurrentRow();
    } catch (...) {
        try {
            ShowEmpty();
        } catch (...) {
        }
    }
}

void TOrtanisBoundControl::ShowEmptyState()
{
    clsShowing showing(*this);
    shownRow_ = -1;
    try {
        ShowEmpty();
    } catch (...) {
    }
}

void TOrtanisBoundControl::ShowField() { ShowEmpty(); }

void TOrtanisBoundControl::WriteBack(TOrtanisDataSet&, int) {}

void TOrtanisBoundControl::MarkEdited()
{
    if (!showing_) edited_ = true;
}

TOrtanisBoundControl::enmRow TOrtanisBoundControl::AppendRowIfNone(TOrtanisDataSet& dataSet)
{
    if (dataSet.GetCurrentRow() >= 0) return enmRow::Present;
    return dataSet.NewDataRow(true, false) >= 0 && dataSet.GetCurrentRow() >= 0 ? enmRow::Appended
                                                                                  : enmRow::Missing;
}

void TOrtanisBoundControl::WriteEdited(int row)
{
    // WriteBack can append a row, whose notifications may come back here through NotifyMe;
    // writing_ stops a second write inside the first.
    if (!edited_ || writing_) return;
    writing_ = true;
    bool written = false;
    try {
        if (TOrtanisDataSet* dataSet = ConnectedDataSet()) {
            WriteBack(*dataSet, row);
            written = true;
        }
    } catch (...) {
    }
    writing_ = false;
    // Cleared whether or not the write succeeded, so a change that could not be stored is not
    // tried again at the next exit or move.
    edited_ = false;
    // On a cursor move every control shows the row reached anyway.
    if (written && row == -3 && dataSource_) dataSource_->AnnounceControlWrite();
}

void TOrtanisBoundControl::DoExit()
{
    if (!IsDestroying()) WriteEdited(-3);
    TWinControl::DoExit();
}

void TOrtanisBoundControl::ReceiveNotification(const clsNotifyMessage& message)
{
    // The order matters: IsReceiverDestroying also answers true for a null notify_, which keeps
    // the second test from using it.
    if (IsReceiverDestroying() || !notify_->IsIdle()) return;
    NotifyMe(&message);
}

// False means a null record or an exception; a kind with no case of its own, such as nmRowAdded,
// still answers true.
bool TOrtanisBoundControl::NotifyMe(const clsNotifyMessage* message)
{
    if (!message) return false;
    try {
        switch (message->Kind) {
        case nmDestroyed:
            ForgetDestroyed(message->Sender);
            ShowEmptyState();
            break;
        case nmDisconnected:
        case nmFieldsChanged:
        case nmReloadRequest:
        case nmUnlink:
            ShowEmptyState();
            break;
        case nmConnected:
        case nmReloaded:
        case nmDataChanged:
        case nmCursorChanged:
        case nmArrayIndexChanged:
            ShowData();
            break;
        // With row 4 on screen and the cursor going to row 5, the change is written with row
        // number 4, and the nmCursorChanged that follows shows row 5. An unfocused control has had
        // its write in DoExit.
        case nmCursorWillChange:
            // The change belongs to the row it was made on: write it there before the move.
            if (Focused() && shownRow_ >= 0) WriteEdited(shownRow_);
            break;
        default:
            break;
        }
        return true;
    } catch (...) {
        return false;
    }
}
