/*
 * Checks that a work budget held as a local object applies to its own thread, gives way to a
 * nested budget, and takes effect again once the inner scope ends.
 */
#include "clsWorkBudget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using quilbase::clsWorkBudget;
using namespace std::chrono_literals;

TEST(clsWorkBudget, ABudgetHoldsForItsThreadAndItsLifetimeOnly)
{
    EXPECT_FALSE(clsWorkBudget::Spent());
    {
        const clsWorkBudget ample(1h);
        EXPECT_FALSE(clsWorkBudget::Spent());
        {
            const clsWorkBudget tight(1ns);
            std::this_thread::sleep_for(1ms);
            // Stopped() reports what an earlier Spent() found, so it stays false past the deadline
            // until this thread asks.
            EXPECT_FALSE(tight.Stopped()) << "nothing asked yet";
            bool otherThreadSpent = true;
            std::thread([&] { otherThreadSpent = clsWorkBudget::Spent(); }).join();
            EXPECT_FALSE(otherThreadSpent);
            EXPECT_TRUE(clsWorkBudget::Spent());
            EXPECT_TRUE(tight.Stopped());
        }
        // The outer budget is back, untouched.
        EXPECT_FALSE(clsWorkBudget::Spent());
        EXPECT_FALSE(ample.Stopped());
        // A budget of zero does not read as spent.
        const clsWorkBudget none(0s);
        EXPECT_FALSE(clsWorkBudget::Spent());
    }
    EXPECT_FALSE(clsWorkBudget::Spent());
}
