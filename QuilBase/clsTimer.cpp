/*
 * Measures intervals on a steady millisecond clock and adds them up under a name. Start notes the
 * current tick and counts a call, Stop adds the time since then to the total, and the report turns
 * name, count and total into one line of text.
 */
#include "clsTimer.h"

#include <chrono>

namespace quilbase {

namespace {

constexpr int64_t kTicksPerSecond = 1000;

std::chrono::steady_clock::time_point ProgramStart()
{
    // Set on the first call and kept, so whichever static object asks first, later ticks share the
    // same origin.
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}

// Fixes the origin during static initialisation rather than at the first measure.
const bool kOriginFixed = (ProgramStart(), true);

int64_t TicksToMs(int64_t ticks)
{
    return ticks * 1000 / kTicksPerSecond;
}

} // namespace

clsTimer::clsTimer(const clsString& name, bool startNow, const clsString& logFile) : name_(name), logFile_(logFile)
{
    if (startNow) Start();
}

clsTimer::~clsTimer()
{
    if (!logFile_.IsEmpty()) AppendReport(clsString());
}

int64_t clsTimer::Ticks()
{
    (void)kOriginFixed;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ProgramStart())
        .count();
}

void clsTimer::Start()
{
    start_ = Ticks();
    ++calls_;
}

int64_t clsTimer::Stop()
{
    // Start at tick 100 and Stop at 150 add 50. start_ stays as it was, so a new interval needs
    // its own Start.
    total_ += Ticks() - start_;
    return TotalMs();
}

int64_t clsTimer::TotalMs() const
{
    return TicksToMs(total_);
}

int64_t clsTimer::Elapsed() const
{
    return TicksToMs(Ticks() - start_);
}

int64_t clsTimer::Restart()
{
    const int64_t total = Stop();
    // Cleared after Stop has returned the old total and before Start counts the first new call.
    total_ = 0;
    calls_ = 0;
    Start();
    return total;
}

clsString clsTimer::ReportLine() const
{
    clsString line(name_), number;
    line += "\t";
    line += number.SetNumber64(calls_);
    line += "\t";
    line += number.SetNumber64(total_);
    line += "\t";
    line += number.SetNumber64(TotalMs());
    return line;
}

void clsTimer::AppendReport(const clsString& file)
{
    const clsString& target = file.IsEmpty() ? logFile_ : file;
    if (target.IsEmpty()) return;
    clsString line = ReportLine();
    line += "\r\n";
    line.SaveToFile(target, false);
}

} // namespace quilbase
