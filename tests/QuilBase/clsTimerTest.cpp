/*
 * Checks a timer that adds up milliseconds over several start and stop pairs and reports them as
 * one tab-separated line. The first test covers the tick source itself; the next two follow the
 * total through Stop, Start and Restart; the last reads back the log files that reports are
 * appended to. Timing checks use lower bounds or an enclosing interval, because a sleep may last
 * longer than asked.
 */
#include "clsTimer.h"

#include "Baseutils.h"
#include "clsCStrings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace quilbase;

namespace {
std::string S(const clsString& s)
{
    return std::string(s.c_str(), s.Length());
}
} // namespace

TEST(clsTimer, TicksAreMonotonicMillisecondsFromProgramStart)
{
    // The steady clock is read before the first tick and again after the last, so its interval
    // encloses the ticks. The extra 1 below allows for whole-millisecond rounding: from 10.9 to
    // 41.0 is 30.1 ms but 31 ticks.
    const auto wallBefore = std::chrono::steady_clock::now();
    const int64_t before = clsTimer::Ticks();
    EXPECT_GE(before, 0);
    int64_t last = before;
    for (int i = 0; i < 100000; ++i) {
        const int64_t now = clsTimer::Ticks();
        ASSERT_GE(now, last);
        last = now;
    }
    Baseutils::Sleep(30);
    const int64_t after = clsTimer::Ticks();
    const auto steadyMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallBefore).count();
    EXPECT_GE(after - before, 30);
    EXPECT_LE(after - before, steadyMs + 1) << "a millisecond a tick, on the steady clock";
}

TEST(clsTimer, StopAddsToTheTotalAndRestartClearsIt)
{
    // The true argument starts the timer at construction, so Elapsed counts without a call to
    // Start.
    clsTimer timer("phase", true);
    Baseutils::Sleep(15);
    EXPECT_GE(timer.Elapsed(), 15);
    const int64_t first = timer.Stop();
    EXPECT_GE(first, 15);
    EXPECT_EQ(timer.TotalMs(), first);
    timer.Start();
    const int64_t second = timer.Stop();
    EXPECT_GE(second, first) << "stops accumulate";

    const int64_t restarted = timer.Restart();
    EXPECT_GE(restarted, second) << "returns the total before clearing";
    EXPECT_EQ(S(timer.ReportLine()), "phase\t1\t0\t0") << "one call, nothing accumulated";
}

TEST(clsTimer, StopBeforeAnyStartMeasuresFromTickZero)
{
    clsTimer timer;
    const int64_t low = clsTimer::Ticks();
    const int64_t total = timer.Stop();
    const int64_t high = clsTimer::Ticks();
    EXPECT_GE(total, low);
    EXPECT_LE(total, high);
    // The start count is 0 here, and the last two fields both show the total.
    EXPECT_EQ(S(timer.ReportLine()), "\t0\t" + std::to_string(total) + "\t" + std::to_string(total))
        << "an unnamed timer with no start";
}

TEST(clsTimer, ReportsAreAppendedToTheLogFile)
{
    const std::string dir = testing::TempDir() + "timer_report";
    // Reports are appended, so a file left by an earlier run would add lines to the expected text.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const clsString log((dir + "/t.log").c_str());
    {
        clsTimer timer("named", false, log);
        // An empty name selects the log file given to the constructor; the named file below gets
        // its own single line instead.
        timer.AppendReport(clsString());
        clsString own((dir + "/other.log").c_str());
        timer.AppendReport(own);
        clsString text;
        text.LoadFromFile(own);
        EXPECT_EQ(S(text), "named\t0\t0\t0\r\n");
    }
    clsString text;
    text.LoadFromFile(log);
    EXPECT_EQ(S(text), "named\t0\t0\t0\r\nnamed\t0\t0\t0\r\n") << "explicit report, then destruction";
    {
        clsTimer quiet("q");
        quiet.AppendReport(clsString()); // no log file: nothing to write, nothing raised
    }
    std::filesystem::remove_all(dir);
}
