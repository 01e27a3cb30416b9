// Change notification between the data components. The owner of a notifier broadcasts a
// notification record (sender, kind, two integers) to the clients registered with it; each
// record reaches a client by a direct, synchronous call of its receiving operation, so a change
// travels down the chain archive -> dataset -> data source -> control before the call that
// caused it returns. Kinds are bits, so a client picks the kinds it wants with a mask.
//
// Registrations are keyed by the receiver itself, never by its name: two unnamed controls are
// two clients. A busy counter drops every delivery made through a notifier while it is already
// delivering, so a receiver's reaction never re-enters the notifier that called it.
#pragma once

#include "clsString.h"

#include <cstdint>
#include <vector>

enum enmNotifyMessage : int32_t {
    nmDisconnected = 1,
    nmConnected = 2,
    nmReloaded = 4,
    nmDestroyed = 8,
    nmDataChanged = 16,
    nmCursorWillChange = 32,
    nmCursorChanged = 64,
    nmArrayIndexChanged = 128,
    nmRowAdded = 256,
    nmFieldsChanged = 512,
    nmReloadRequest = 1024,
    nmUnlink = 2048,
};

// The mask of a client that wants every kind.
constexpr int32_t kNotifyAllKinds = 0xFFFF;

class clsNotifyReceiver;

// One notification; built by the sender for each broadcast and alive only during it. A component
// that passes a record on keeps the sender it received.
struct clsNotifyMessage {
    clsNotifyReceiver* Sender = nullptr;
    int32_t Kind = 0;
    int32_t First = 0;
    int32_t Second = 0;
};

// Every component that takes part in notification: it receives records and may own a notifier.
class clsNotifyReceiver {
public:
    virtual ~clsNotifyReceiver() = default;
    // The one receiving operation, called directly by a notifier that delivers a record.
    virtual void ReceiveNotification(const clsNotifyMessage& message) = 0;
    // A receiver that is being destroyed is skipped by every delivery.
    virtual bool IsReceiverDestroying() const = 0;
    // Kept with a registration for diagnostics only.
    virtual quilbase::clsString ReceiverName() const { return {}; }
};

// One registration.
struct clsClient {
    clsNotifyReceiver* Control = nullptr;
    quilbase::clsString Name;
    int32_t Mask = 0;
};

class clsComponentNotify {
public:
    explicit clsComponentNotify(clsNotifyReceiver* owner);
    // Broadcasts nmDestroyed to the clients, then sends nmUnlink to each linked component.
    ~clsComponentNotify();
    clsComponentNotify(const clsComponentNotify&) = delete;
    clsComponentNotify& operator=(const clsComponentNotify&) = delete;

    clsNotifyReceiver* Owner() const { return owner_; }

    // A receiver already registered keeps its first registration and mask; null is ignored.
    void AddClient(clsNotifyReceiver* control, int32_t mask);
    void RemoveClient(clsNotifyReceiver* control);
    bool HasClient(const clsNotifyReceiver* control) const;
    int ClientCount() const { return static_cast<int>(clients_.size()); }

    // Records a component the owner is a client of, under the name of the owner's property that
    // refers to it; a component recorded under that name before is replaced.
    void Link(const quilbase::clsString& property, clsNotifyReceiver* component);
    // Drops every link to the component, without telling it.
    void RemoveLinked(const clsNotifyReceiver* component);
    clsNotifyReceiver* Linked(const quilbase::clsString& property) const;
    int LinkedCount() const { return static_cast<int>(linked_.size()); }

    void Broadcast(const clsNotifyMessage* message);
    void BroadcastKind(int32_t kind);
    // To that one receiver, whatever its mask and whether or not it is a client.
    void SendKind(clsNotifyReceiver* control, int32_t kind);
    void Deliver(clsNotifyReceiver* control, const clsNotifyMessage* message);
    void NotifyDestroyed();
    void UnlinkAll();

    bool Enter() { return busy_++ == 0; }
    bool Leave() { return --busy_ == 0; }
    bool IsIdle() const { return busy_ == 0; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Updates() const { return updates_; }
    void SetUpdates(bool updates) { updates_ = updates; }

private:
    struct clsLink {
        quilbase::clsString Property;
        clsNotifyReceiver* Component = nullptr;
    };

    const clsClient* FindClient(const clsNotifyReceiver* control) const;

    clsNotifyReceiver* owner_;
    int busy_ = 0;
    std::vector<clsClient> clients_;
    std::vector<clsLink> linked_;
    bool enabled_ = true;
    bool updates_ = true;
};
