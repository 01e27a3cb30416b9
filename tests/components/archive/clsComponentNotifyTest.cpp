/*
 * Checks how a clsComponentNotify passes messages from its owner to other components. Clients are
 * registered with a mask of kinds and reached by broadcasts; linked components are kept under a
 * property name and told when the notifier goes away. The tests build their receivers before the
 * notifier, so that they outlive it, because its destructor still sends to them. Receiver records
 * the kinds and senders it gets, and can be made to act, throw or appear as being destroyed.
 */
#include "ArchiveTestSupport.h"
#include "clsComponentNotify.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using archivetest::Receiver;

namespace {

TEST(ComponentNotify, DeliversOnlyTheKindsAClientsMaskHolds)
{
    Receiver owner("owner");
    Receiver all("all");
    Receiver connectedOnly("lookup");
    clsComponentNotify notify(&owner);
    notify.AddClient(&all, kNotifyAllKinds);
    notify.AddClient(&connectedOnly, nmConnected);

    notify.BroadcastKind(nmDisconnected);
    notify.BroadcastKind(nmConnected);
    notify.BroadcastKind(nmCursorChanged);

    EXPECT_EQ(all.kinds, (std::vector<int>{nmDisconnected, nmConnected, nmCursorChanged}));
    EXPECT_EQ(connectedOnly.kinds, (std::vector<int>{nmConnected}));
    // The sender a client sees is the notifier's owner, not the notifier itself.
    EXPECT_EQ(all.senders.front(), &owner);
}

TEST(ComponentNotify, RegistrationsAreKeyedByTheObjectNotItsName)
{
    Receiver owner("owner");
    // Both unnamed: two clients all the same.
    Receiver first("");
    Receiver second("");
    clsComponentNotify notify(&owner);
    notify.AddClient(&first, kNotifyAllKinds);
    notify.AddClient(&second, kNotifyAllKinds);
    // A second registration of one object keeps the first, mask included.
    notify.AddClient(&first, nmConnected);
    notify.AddClient(nullptr, kNotifyAllKinds);
    // Four calls leave two clients: the repeated registration and the null one add nothing.
    EXPECT_EQ(notify.ClientCount(), 2);

    notify.BroadcastKind(nmDataChanged);
    // nmDataChanged is outside the mask of the repeated registration, so receiving it shows that
    // the first mask still holds; a count of 1 shows there is no double delivery.
    EXPECT_EQ(first.kinds.size(), 1u);
    EXPECT_EQ(second.kinds.size(), 1u);

    notify.RemoveClient(&first);
    notify.RemoveClient(nullptr);
    notify.BroadcastKind(nmDataChanged);
    EXPECT_EQ(first.kinds.size(), 1u);
    EXPECT_EQ(second.kinds.size(), 2u);
}

TEST(ComponentNotify, ANestedDeliveryThroughABusyNotifierIsDropped)
{
    Receiver owner("owner");
    Receiver a("a");
    Receiver b("b");
    clsComponentNotify notify(&owner);
    notify.AddClient(&a, kNotifyAllKinds);
    notify.AddClient(&b, kNotifyAllKinds);
    // a reacts to the cursor move by changing the row again through the same notifier.
    a.onReceive = [&](const clsNotifyMessage& message) {
        // The inner message is dropped, not queued: neither list below holds nmCursorWillChange,
        // and b still gets the outer one. The test on the kind would also end the recursion if the
        // inner message were delivered.
        if (message.Kind == nmCursorChanged) notify.BroadcastKind(nmCursorWillChange);
        EXPECT_FALSE(notify.IsIdle());
    };

    notify.BroadcastKind(nmCursorChanged);

    EXPECT_EQ(a.kinds, (std::vector<int>{nmCursorChanged}));
    EXPECT_EQ(b.kinds, (std::vector<int>{nmCursorChanged}));
    EXPECT_TRUE(notify.IsIdle());
}

TEST(ComponentNotify, ClientsAddedOrRemovedDuringABroadcast)
{
    Receiver owner("owner");
    Receiver first("first");
    Receiver removed("removed");
    Receiver late("late");
    clsComponentNotify notify(&owner);
    notify.AddClient(&first, kNotifyAllKinds);
    notify.AddClient(&removed, kNotifyAllKinds);
    first.onReceive = [&](const clsNotifyMessage&) {
        notify.AddClient(&late, kNotifyAllKinds);
        notify.RemoveClient(&removed);
    };

    notify.BroadcastKind(nmReloaded);
    // The removed client gets nothing although it was registered when the broadcast began, and the
    // late one has to wait for the next broadcast.
    EXPECT_EQ(first.kinds.size(), 1u);
    EXPECT_TRUE(removed.kinds.empty());
    EXPECT_TRUE(late.kinds.empty());

    // Without its handler, first no longer changes the registrations during the second broadcast.
    first.onReceive = nullptr;
    notify.BroadcastKind(nmReloaded);
    EXPECT_EQ(late.kinds.size(), 1u);
}

TEST(ComponentNotify, SkipsDyingClientsAndGoesOnAfterAFailingOne)
{
    Receiver owner("owner");
    Receiver failing("failing");
    Receiver dying("dying");
    Receiver last("last");
    clsComponentNotify notify(&owner);
    failing.onReceive = [](const clsNotifyMessage&) { throw std::runtime_error("receiver failed"); };
    dying.destroying = true;
    notify.AddClient(&failing, kNotifyAllKinds);
    notify.AddClient(&dying, kNotifyAllKinds);
    notify.AddClient(&last, kNotifyAllKinds);

    notify.BroadcastKind(nmDataChanged);
    // The receiver notes the kind before its handler throws, so the failed delivery is counted as
    // well.
    EXPECT_EQ(failing.kinds.size(), 1u);
    EXPECT_TRUE(dying.kinds.empty());
    EXPECT_EQ(last.kinds.size(), 1u);
    // The exception must not leave the notifier marked as busy, or later broadcasts would be
    // dropped as nested ones.
    EXPECT_TRUE(notify.IsIdle());
}

TEST(ComponentNotify, DestructionSendsDestroyedToClientsThenUnlinkToLinkedComponents)
{
    // Receivers share this log and write name and kind into it, so it shows the order between
    // them, which their own lists could not.
    std::vector<std::string> log;
    Receiver owner("owner");
    Receiver client("client", &log);
    Receiver archive("archive", &log);
    Receiver master("master", &log);
    auto notify = std::make_unique<clsComponentNotify>(&owner);
    notify->AddClient(&client, kNotifyAllKinds);
    notify->Link("FOrtanisArchive", &archive);
    notify->Link("FMasterSource", &client);
    // A new component under the same property replaces the old one.
    notify->Link("FMasterSource", &master);
    EXPECT_EQ(notify->LinkedCount(), 2);
    EXPECT_EQ(notify->Linked("FMasterSource"), &master);

    notify.reset();
    // The client gets only nmDestroyed, which is 8. It was replaced under FMasterSource, so no
    // unlink message, 2048, goes to it.
    EXPECT_EQ(log, (std::vector<std::string>{"client:8", "archive:2048", "master:2048"}));
    EXPECT_EQ(archive.senders.front(), &owner);
}

TEST(ComponentNotify, DisabledNotifierBroadcastsNothingButStillUnlinks)
{
    std::vector<std::string> log;
    Receiver owner("owner");
    Receiver client("client", &log);
    Receiver archive("archive", &log);
    auto notify = std::make_unique<clsComponentNotify>(&owner);
    notify->AddClient(&client, kNotifyAllKinds);
    notify->Link("FOrtanisArchive", &archive);
    notify->SetEnabled(false);

    notify->BroadcastKind(nmDataChanged);
    // SendKind reaches one receiver whatever its mask and registration.
    notify->SendKind(&client, nmReloadRequest);
    notify.reset();
    // The 1024 is the direct nmReloadRequest. No "client:8" follows, since the destroyed message
    // is a broadcast and those are off, but the linked archive is still told to unlink.
    EXPECT_EQ(log, (std::vector<std::string>{"client:1024", "archive:2048"}));
}

} // namespace
