// The data component base: its connected state and how it reacts to what it hears.
#include "ArchiveTestSupport.h"
#include "OrtanisControl.h"

#include <gtest/gtest.h>

using archivetest::Receiver;

namespace {

// Counts the handler calls the base makes.
class CountingControl : public TOrtanisControl {
public:
    // Both overrides count and do nothing else, so the tests see only the base's decision to call
    // them.
    void CursorChanged(const clsNotifyMessage*) override { ++cursorChanged; }
    void DataChanged(const clsNotifyMessage*) override { ++dataChanged; }
    int cursorChanged = 0;
    int dataChanged = 0;
};

// A component the control listens to: a receiver with a notifier of its own.
struct Source {
    Source()
    {
        // Answers an unlink request by dropping its sender from the notifier; otherwise the
        // notifier would keep the address of a control that is gone.
        self.onReceive = [this](const clsNotifyMessage& m) {
            if (m.Kind == nmUnlink) notify.RemoveClient(m.Sender);
        };
    }
    // Declared before the notifier, which is built with its address.
    Receiver self{"source"};
    clsComponentNotify notify{&self};
    void Send(int kind) { notify.BroadcastKind(kind); }
};

class ControlTest : public ::testing::Test {
protected:
    // Builds a chain from source to control to client. The control is tied to the source both
    // ways: as a client it hears the source, and through the named link it can tell the source
    // when it goes.
    void SetUp() override
    {
        source.notify.AddClient(&control, kNotifyAllKinds);
        control.Notifier()->Link("FOrtanisDataSet", &source.self);
        control.Notifier()->AddClient(&client, kNotifyAllKinds);
        control.OnConnectedChanged = [this](TOrtanisControl*) { ++events; };
    }

    Receiver client{"client"};
    Source source;
    CountingControl control;
    int events = 0;
};

TEST_F(ControlTest, ConnectingTwiceAnnouncesOnce)
{
    control.SetConnected(true);
    control.SetConnected(true);
    EXPECT_TRUE(control.GetConnected());
    // The second connect changes nothing, so neither the client nor the event hears of it.
    EXPECT_EQ(client.kinds, (std::vector<int>{nmConnected}));
    EXPECT_EQ(events, 1);
    control.SetConnected(false);
    EXPECT_EQ(client.kinds, (std::vector<int>{nmConnected, nmDisconnected}));
    EXPECT_EQ(events, 2);
}

TEST_F(ControlTest, WithoutAutoConnectAConnectStaysUnansweredAndIsNotPassedOn)
{
    control.SetAutoConnect(false);
    source.Send(nmConnected);
    EXPECT_FALSE(control.GetConnected());
    // The refused connect still calls CursorChanged once, while the nmCursorChanged sent below
    // leaves the count at 1 because the control is not connected.
    EXPECT_EQ(control.cursorChanged, 1);
    EXPECT_TRUE(client.kinds.empty());
    source.Send(nmCursorChanged);
    EXPECT_EQ(control.cursorChanged, 1);
    EXPECT_TRUE(client.kinds.empty());
}

TEST_F(ControlTest, ConnectedControlPassesRecordsOnWithTheFirstSender)
{
    source.Send(nmConnected);
    ASSERT_TRUE(control.GetConnected());
    source.Send(nmDataChanged);
    source.Send(nmCursorChanged);
    source.Send(nmRowAdded);
    EXPECT_EQ(control.dataChanged, 1);
    EXPECT_EQ(control.cursorChanged, 1);
    EXPECT_EQ(client.kinds, (std::vector<int>{nmConnected, nmDataChanged, nmCursorChanged, nmRowAdded}));
    // The control passes the message on without putting itself in as sender, so clients can tell
    // where it began.
    EXPECT_EQ(client.senders.back(), &source.self);

    // A reload of the source is seen by the clients as a reconnection, then the reload itself.
    client.kinds.clear();
    source.Send(nmReloaded);
    EXPECT_EQ(client.kinds, (std::vector<int>{nmDisconnected, nmConnected, nmReloaded}));
}

TEST_F(ControlTest, DestroyedSourceLeavesTheControlDisconnectedAndUnlinked)
{
    source.Send(nmConnected);
    client.kinds.clear();
    source.Send(nmDestroyed);
    // As the source's notifier would go with it.
    source.notify.RemoveClient(&control);
    EXPECT_FALSE(control.GetConnected());
    EXPECT_EQ(control.Notifier()->Linked("FOrtanisDataSet"), nullptr);
    // The client hears that the control is disconnected but not nmDestroyed, since the control
    // itself lives on.
    EXPECT_EQ(client.kinds, (std::vector<int>{nmDisconnected}));
}

TEST_F(ControlTest, ControlBeingDestroyedTellsClientsAndUnlinksFromSources)
{
    Receiver other("other");
    // Clears what the source heard during SetUp, so that the final check sees this control's
    // messages alone.
    source.self.kinds.clear();
    auto dying = std::make_unique<TOrtanisControl>();
    dying->Notifier()->AddClient(&other, kNotifyAllKinds);
    dying->Notifier()->Link("FOrtanisDataSet", &source.self);
    source.notify.AddClient(dying.get(), kNotifyAllKinds);
    dying->SetConnected(true);
    // Drops the nmConnected just received, leaving what destruction sends.
    other.kinds.clear();
    dying.reset();
    // The order matters: clients are told of the disconnection before the destruction.
    EXPECT_EQ(other.kinds, (std::vector<int>{nmDisconnected, nmDestroyed}));
    EXPECT_EQ(source.self.kinds, (std::vector<int>{nmUnlink}));
}

} // namespace
