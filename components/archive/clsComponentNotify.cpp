/*
 * Keeps a list of clients, each with a mask of kinds, and a list of components linked by property
 * name, and passes notification records to them. Broadcast picks the clients whose mask fits;
 * SendKind addresses one receiver directly; both end in Deliver, which brackets the call with
 * Enter and Leave. On destruction the clients hear nmDestroyed first, then the linked components
 * get nmUnlink. The lists hold plain pointers, so a receiver must be removed before it dies.
 */
#include "clsComponentNotify.h"

#include <algorithm>
#include <cstring>

using quilbase::clsString;

namespace {

bool SameText(const clsString& a, const clsString& b)
{
    // Lengths are compared first so that memcmp stays inside both texts. Upper and lower case
    // differ.
    return a.Length() == b.Length() && std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(a.Length())) == 0;
}

} // namespace

clsComponentNotify::clsComponentNotify(clsNotifyReceiver* owner) : owner_(owner) {}

clsComponentNotify::~clsComponentNotify()
{
    NotifyDestroyed();
    UnlinkAll();
}

const clsClient* clsComponentNotify::FindClient(const clsNotifyReceiver* control) const
{
    for (const clsClient& client : clients_)
        if (client.Control == control) return &client;
    return nullptr;
}

void clsComponentNotify::AddClient(clsNotifyReceiver* control, int32_t mask)
{
    // A second registration of the same control is ignored, so its first mask stays in force.
    if (!control || FindClient(control)) return;
    clients_.push_back({control, control->ReceiverName(), mask});
}

void clsComponentNotify::RemoveClient(clsNotifyReceiver* control)
{
    if (!control) return;
    std::erase_if(clients_, [control](const clsClient& client) { return client.Control == control; });
}

bool clsComponentNotify::HasClient(const clsNotifyReceiver* control) const { return FindClient(control) != nullptr; }

void clsComponentNotify::Link(const clsString& property, clsNotifyReceiver* component)
{
    for (clsLink& link : linked_) {
        // One link per property: a new component replaces the old one, which is not told.
        if (SameText(link.Property, property)) {
            link.Component = component;
            return;
        }
    }
    linked_.push_back({property, component});
}

void clsComponentNotify::RemoveLinked(const clsNotifyReceiver* component)
{
    std::erase_if(linked_, [component](const clsLink& link) { return link.Component == component; });
}

clsNotifyReceiver* clsComponentNotify::Linked(const clsString& property) const
{
    for (const clsLink& link : linked_)
        if (SameText(link.Property, property)) return link.Component;
    return nullptr;
}

void clsComponentNotify::Broadcast(const clsNotifyMessage* message)
{
    // enabled_ silences broadcasts only; SendKind, and with it UnlinkAll, still delivers.
    if (!enabled_ || !message) return;
    // The clients of this moment only: one registered by a receiver waits for the next record,
    // one removed by a receiver is not called any more.
    std::vector<clsNotifyReceiver*> controls;
    controls.reserve(clients_.size());
    for (const clsClient& client : clients_) controls.push_back(client.Control);
    for (clsNotifyReceiver* control : controls) {
        const clsClient* client = FindClient(control);
        // With mask 6 a record of kind 2 passes and kind 1 is skipped.
        if (!client || (client->Mask & message->Kind) == 0) continue;
        if (control->IsReceiverDestroying()) continue;
        try {
            Deliver(control, message);
        } catch (...) {
            // One failing receiver does not keep the record from the others.
        }
    }
}

void clsComponentNotify::BroadcastKind(int32_t kind)
{
    const clsNotifyMessage message{owner_, kind, 0, 0};
    Broadcast(&message);
}

void clsComponentNotify::SendKind(clsNotifyReceiver* control, int32_t kind)
{
    const clsNotifyMessage message{owner_, kind, 0, 0};
    Deliver(control, &message);
}

void clsComponentNotify::Deliver(clsNotifyReceiver* control, const clsNotifyMessage* message)
{
    // Enter stands first in the condition so that it runs on every path and the Leave below always
    // has its partner, even for a null control.
    if (Enter() && control && message && !control->IsReceiverDestroying()) {
        try {
            control->ReceiveNotification(*message);
        } catch (...) {
        }
    }
    Leave();
}

void clsComponentNotify::NotifyDestroyed() { BroadcastKind(nmDestroyed); }

void clsComponentNotify::UnlinkAll()
{
    // Taken out first: a linked component that answers by calling back finds no stale link.
    std::vector<clsLink> linked;
    linked.swap(linked_);
    for (const clsLink& link : linked) SendKind(link.Component, nmUnlink);
}
