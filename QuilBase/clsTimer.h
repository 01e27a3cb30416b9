// clsTimer: a named stopwatch counting starts and accumulated ticks. Ticks are milliseconds of
// a monotonic clock counted from program start (1000 a second), so wall-clock changes never
// move a measure. The report line, appended to a log file on request or at destruction, is:
// name TAB calls TAB total ticks TAB total milliseconds.
#pragma once

#include "clsString.h"

#include <cstdint>

namespace quilbase {

class clsTimer {
public:
    clsTimer(const clsString& name = clsString(), bool startNow = false, const clsString& logFile = clsString());
    virtual ~clsTimer();

    clsTimer(const clsTimer&) = delete;
    clsTimer& operator=(const clsTimer&) = delete;

    void Start();
    // Before any start the measure runs from tick 0.
    int64_t Stop();
    int64_t TotalMs() const;
    int64_t Elapsed() const;
    // Returns the total that the stop gave; calls restart at 1.
    int64_t Restart();
    static int64_t Ticks();

    clsString ReportLine() const;
    // An empty file means the timer's own log file; failures are ignored.
    void AppendReport(const clsString& file);

private:
    clsString name_;
    clsString logFile_;
    int64_t start_ = 0;
    int64_t total_ = 0;
    int64_t calls_ = 0;
};

} // namespace quilbase
