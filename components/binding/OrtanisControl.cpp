/*
 * Runs the connected state and the message traffic of a component that links to others.
 * ReceiveNotification hands a message to NotifyMe, which turns it into SetConnected, Reload or a
 * handler call and then, while connected, may send it on to the component's own clients.
 * SetConnected and Reload call each other: connecting asks Reload(false) whether it worked, and
 * Reload(true) disconnects and connects again. destroying_ and notify_ are tested along the way,
 * since both change in BeginDestroy.
 */
#include "OrtanisControl.h"

#include "clsMouseWait.h"

TOrtanisControl::TOrtanisControl() : notify_(std::make_unique<clsComponentNotify>(this)) {}

TOrtanisControl::~TOrtanisControl() { BeginDestroy(); }

void TOrtanisControl::BeginDestroy()
{
    if (destroying_) return;
    destroying_ = true;
    // Disconnecting and releasing the notifier are guarded apart, so a handler that throws during
    // the disconnect does not keep the notifier from being released.
    try {
        SetConnected(false);
    } catch (...) {
    }
    try {
        // Tells the clients nmDestroyed, then the components listened to nmUnlink.
        notify_.reset();
    } catch (...) {
    }
}

void TOrtanisControl::SetConnected(bool value)
{
    if (value == connected_) return;
    // connected_ is still false while Reload(false) runs, so the SetConnected(false) inside it
    // returns at once instead of recursing. A Reload that answers false leaves connected_ false,
    // and the clients are sent nmDisconnected.
    connected_ = value ? Reload(false) : false;
    if (notify_) notify_->BroadcastKind(connected_ ? nmConnected : nmDisconnected);
    if (OnConnectedChanged) OnConnectedChanged(this);
    Repaint();
}

void TOrtanisControl::SetShowName(bool value)
{
    if (value == showName_) return;
    showName_ = value;
    Repaint();
}

bool TOrtanisControl::GetNotifyEnabled() const { return notify_ && notify_->Enabled(); }

void TOrtanisControl::SetNotifyEnabled(bool value)
{
    if (notify_) notify_->SetEnabled(value);
}

void TOrtanisControl::DataChanged(const clsNotifyMessage*) {}
void TOrtanisControl::CursorChanged(const clsNotifyMessage*) {}
void TOrtanisControl::ArrayIndexChanged(const clsNotifyMessage*) {}
void TOrtanisControl::CursorWillChange(const clsNotifyMessage*) {}
void TOrtanisControl::LinkedDestroyed(clsNotifyReceiver*) {}
void TOrtanisControl::Repaint() {}

bool TOrtanisControl::Reload(bool reconnect)
{
    clsMouseWait wait;
    if (destroying_) return false;
    try {
        SetConnected(false);
        if (reconnect) SetConnected(true);
        return true;
    } catch (...) {
        try {
            SetConnected(false);
        } catch (...) {
        }
        return false;
    }
}

void TOrtanisControl::ReceiveNotification(const clsNotifyMessage& message)
{
    if (destroying_ || !notify_ || !notify_->IsIdle()) return;
    NotifyMe(&message);
}

bool TOrtanisControl::NotifyMe(const clsNotifyMessage* message)
{
    if (!message) return false;
    try {
        // Cleared where SetConnected tells the clients the new state itself, so that they do not
        // hear of one change twice.
        bool passOn = true;
        switch (message->Kind) {
        case nmDisconnected:
            SetConnected(false);
            passOn = false;
            break;
        case nmConnected:
            if (autoConnect_) {
                // Connecting announces nmConnected itself.
                SetConnected(true);
                passOn = false;
            } else {
                CursorChanged(message);
            }
            break;
        case nmReloaded:
        case nmFieldsChanged:
        case nmReloadRequest:
            if (connected_) Reload(true);
            break;
        case nmDestroyed:
            SetConnected(false);
            if (notify_) notify_->RemoveLinked(message->Sender);
            LinkedDestroyed(message->Sender);
            passOn = false;
            break;
        case nmDataChanged:
            if (connected_) DataChanged(message);
            break;
        case nmCursorWillChange:
            if (connected_) CursorWillChange(message);
            break;
        case nmCursorChanged:
            if (connected_) CursorChanged(message);
            break;
        case nmArrayIndexChanged:
            if (connected_) ArrayIndexChanged(message);
            break;
        case nmUnlink:
            if (notify_) notify_->RemoveClient(message->Sender);
            break;
        default:
            break;
        }
        if (passOn && connected_ && notify_) notify_->Broadcast(message);
        return true;
    } catch (...) {
        return false;
    }
}

void TOrtanisControl::Relink(const char* property, clsComponentNotify* oldNotifier, clsNotifyReceiver* component,
                             clsComponentNotify* newNotifier)
{
    if (!notify_) return;
    // The old link is undone before the new one is made, so the former component no longer counts
    // this one as a client. A null component stops after that, with the property unlinked.
    if (oldNotifier) oldNotifier->RemoveClient(this);
    if (clsNotifyReceiver* old = notify_->Linked(property)) notify_->RemoveLinked(old);
    if (!component) return;
    if (newNotifier) newNotifier->AddClient(this, kNotifyAllKinds);
    notify_->Link(property, component);
}
