/*
 * Sets up a parentless TScrollBar and counts its OnChange calls as the position moves.
 */
#include "StdCtrls.h"

#include <gtest/gtest.h>

TEST(StdCtrlsTest, AScrollBarKeepsItsPageSizeApartAndReportsEveryChangeOfPosition)
{
    TScrollBar bar(nullptr, sbVertical);
    int changes = 0;
    bar.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &bar);
        ++changes;
    };
    bar.SetMax(500);
    bar.SetLargeChange(125);
    bar.SetPageSize(25);
    bar.SetSmallChange(5);
    EXPECT_EQ(bar.LargeChange(), 125);
    EXPECT_EQ(bar.PageSize(), 25);
    EXPECT_EQ(bar.SmallChange(), 5);
    bar.SetPosition(200);
    // Setting the range and step sizes fired nothing.
    EXPECT_EQ(changes, 1);
    bar.SetPosition(-250);
    EXPECT_EQ(bar.Position(), 0);
    bar.SetPosition(900);
    EXPECT_EQ(bar.Position(), 500);
    // Positions beyond the range stop at its ends, so 200, 0 and 500 make three changes.
    EXPECT_EQ(changes, 3);
}
