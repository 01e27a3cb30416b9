// The data source passes its dataset's notifications on to the controls bound to it.
#include "DataSetTestSupport.h"
#include "OrtanisDataSource.h"

#include <gtest/gtest.h>

#include <memory>

using namespace archivetest;

namespace {

// Chains units, source and control without connecting units, so that a test can change the source
// first and the control also hears the connection itself.
class DataSourceTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        source.SetOrtanisDataSet(&units);
        source.Notifier()->AddClient(&control, kNotifyAllKinds);
    }

    // Declared before source and so destroyed after it: anything the source sends while going away
    // still finds a living receiver.
    Receiver control{"control"};
    TOrtanisDataSource source{nullptr};
};

// The source turns one nmReloaded into three notifications, so controls start afresh before they
// reload. The sender stays the dataset and not the source.
TEST_F(DataSourceTest, ReloadOfTheDataSetReachesControlsAsDisconnectConnectReload)
{
    ASSERT_TRUE(Connect(units));
    ASSERT_TRUE(source.GetConnected());
    control.kinds.clear();
    units.Refresh(nmReloaded);
    EXPECT_EQ(control.kinds, (std::vector<int>{nmDisconnected, nmConnected, nmReloaded}));
    EXPECT_EQ(control.senders.back(), &units);

    // A full reload of the dataset disconnects and connects it first, and the source follows.
    control.kinds.clear();
    ASSERT_TRUE(units.Reload(true));
    // The first pair is the dataset's own disconnecting and connecting; the last three come from
    // its nmReloaded.
    EXPECT_EQ(control.kinds, (std::vector<int>{nmDisconnected, nmConnected, nmDisconnected, nmConnected, nmReloaded}));
}

// Notification is synchronous: the control reads row 2 through -3 inside the handler and gets key
// 3 before SetCurrentRow returns.
TEST_F(DataSourceTest, ControlsHaveSeenTheNewRowBeforeTheMoveReturns)
{
    ASSERT_TRUE(Connect(units));
    int seen = -9;
    control.onReceive = [&](const clsNotifyMessage& message) {
        if (message.Kind == nmCursorChanged) seen = units.GetIntFieldByName("idUnita", -3, -1);
    };
    units.SetCurrentRow(2);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(control.senders.back(), &units);
}

// Switched off before the dataset connects, so the source stays disconnected and holds back the
// move and the write too.
TEST_F(DataSourceTest, WithoutAutoConnectNothingIsPassedOn)
{
    source.SetAutoConnect(false);
    ASSERT_TRUE(Connect(units));
    units.SetCurrentRow(1);
    units.SetIntFieldByName("Gruppo", 7, 1, -1);
    EXPECT_FALSE(source.GetConnected());
    EXPECT_TRUE(control.kinds.empty());
}

TEST_F(DataSourceTest, AnotherDataSetStopsTheFirstOnesNotifications)
{
    TOrtanisDataSet other(nullptr);
    source.SetOrtanisDataSet(&units);
    // Setting the same dataset a second time must not register the source twice, or controls would
    // hear everything double.
    EXPECT_EQ(units.Notifier()->ClientCount(), 1);
    source.SetOrtanisDataSet(&other);
    EXPECT_FALSE(units.Notifier()->HasClient(&source));
    EXPECT_TRUE(other.Notifier()->HasClient(&source));
    units.SetConnected(true);
    EXPECT_TRUE(control.kinds.empty());
}

// Controls hear exactly one nmDisconnected when the dataset is destroyed, and the source drops its
// pointer.
TEST_F(DataSourceTest, DestroyedDataSetIsForgotten)
{
    auto dataSet = std::make_unique<TOrtanisDataSet>(nullptr);
    dataSet->SetOrtanisArchive(&archive);
    dataSet->SetSql("select * from Unita");
    source.SetOrtanisDataSet(dataSet.get());
    dataSet->SetConnected(true);
    ASSERT_TRUE(source.GetConnected());
    control.kinds.clear();
    dataSet.reset();
    EXPECT_EQ(source.GetOrtanisDataSet(), nullptr);
    EXPECT_FALSE(source.GetConnected());
    EXPECT_EQ(control.kinds, (std::vector<int>{nmDisconnected}));
    // Nothing of the old dataset is touched when the property changes again.
    source.SetOrtanisDataSet(&units);
    EXPECT_TRUE(units.Notifier()->HasClient(&source));
}

TEST_F(DataSourceTest, DestroyedDataSourceLeavesTheDataSetsClients)
{
    auto doomed = std::make_unique<TOrtanisDataSource>(nullptr);
    doomed->SetOrtanisDataSet(&units);
    ASSERT_TRUE(units.Notifier()->HasClient(doomed.get()));
    doomed.reset();
    // The one client left is the fixture's own source.
    EXPECT_EQ(units.Notifier()->ClientCount(), 1);
}

} // namespace
