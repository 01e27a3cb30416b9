// TOrtanisControl: the base that datasets, data sources and the self-drawn controls share. It is
// a plain class used beside TComponent or a widget class: it owns the component's notifier, holds
// the connected state, turns the notifications it receives into calls of its virtual handlers and
// passes them on to its own clients.
//
// A component that derives from it calls BeginDestroy() first in its destructor, while its own
// state is still whole: the component disconnects, its notifier tells its clients it is going and
// unlinks it from the components it listens to, and from then on it handles nothing.
#pragma once

#include "clsComponentNotify.h"

#include <functional>
#include <memory>

class TOrtanisControl : public clsNotifyReceiver {
public:
    using TConnectedEvent = std::function<void(TOrtanisControl* sender)>;

    TOrtanisControl();
    ~TOrtanisControl() override;
    TOrtanisControl(const TOrtanisControl&) = delete;
    TOrtanisControl& operator=(const TOrtanisControl&) = delete;

    bool GetConnected() const { return connected_; }
    // Connecting runs Reload(false) and keeps its answer; either way the clients hear the new
    // state, then OnConnectedChanged fires.
    void SetConnected(bool value);
    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    bool GetAutoConnect() const { return autoConnect_; }
    void SetAutoConnect(bool value) { autoConnect_ = value; }
    bool GetShowName() const { return showName_; }
    void SetShowName(bool value);
    bool GetNotifyEnabled() const;
    void SetNotifyEnabled(bool value);

    // Null only once the component is being destroyed.
    clsComponentNotify* Notifier() const { return notify_.get(); }

    TConnectedEvent OnConnectedChanged;

    virtual void DataChanged(const clsNotifyMessage* message);
    virtual void CursorChanged(const clsNotifyMessage* message);
    virtual void ArrayIndexChanged(const clsNotifyMessage* message);
    virtual void CursorWillChange(const clsNotifyMessage* message);
    virtual bool NotifyMe(const clsNotifyMessage* message);
    // In the base: disconnects and, with reconnect, connects again.
    virtual bool Reload(bool reconnect);

    // ---- clsNotifyReceiver ----
    // Dropped while this component's own notifier is delivering: nothing re-enters a broadcast.
    void ReceiveNotification(const clsNotifyMessage& message) override;
    bool IsReceiverDestroying() const override { return destroying_; }

protected:
    // The first call of every derived destructor; later calls do nothing.
    void BeginDestroy();
    bool ControlDestroying() const { return destroying_; }

    // Keeps the three places of a property that names another component in step: this component
    // leaves the old component's clients, joins the new one's with every kind and records it under
    // the property's name. Either notifier may be null.
    void Relink(const char* property, clsComponentNotify* oldNotifier, clsNotifyReceiver* component,
                clsComponentNotify* newNotifier);

    // A component this one listens to announced nmDestroyed: a derived class forgets every pointer
    // to it, so that nothing is left pointing at a component that is gone.
    virtual void LinkedDestroyed(clsNotifyReceiver* component);
    // Visible descendants repaint here; the non-visual ones have nothing to draw.
    virtual void Repaint();

private:
    bool readOnly_ = false;
    bool connected_ = false;
    bool autoConnect_ = true;
    bool showName_ = false;
    bool destroying_ = false;
    std::unique_ptr<clsComponentNotify> notify_;
};
