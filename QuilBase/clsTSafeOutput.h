// clsTSafeOutput: a text log that many threads may write at once. Write holds the log's mutex
// for a whole text and its line end, so lines from different threads never interleave. A log
// writes through to its stream at once, or buffers lines until Flush.
//
// SharedLog is the program's diagnostic channel: write-through to standard output, one bare
// line per message (no time stamp, level or prefix).
#pragma once

#include "clsCStrings.h"
#include "clsMutex.h"
#include "clsString.h"

#include <cstdio>

namespace quilbase {

class clsTSafeOutput {
public:
    // REQUIRES: stream outlives the log.
    clsTSafeOutput(bool writeThrough, std::FILE* stream);
    virtual ~clsTSafeOutput();

    clsTSafeOutput(const clsTSafeOutput&) = delete;
    clsTSafeOutput& operator=(const clsTSafeOutput&) = delete;

    // Never raises: a lock that cannot be taken or a stream error drops the text.
    clsTSafeOutput& Write(const clsString& text, bool endLine = true);
    // Gives up at once when another thread holds the log.
    void Flush();

private:
    clsCStrings lines_;
    bool writeThrough_;
    std::FILE* stream_;
    clsMutex mutex_;
};

extern clsTSafeOutput SharedLog;

} // namespace quilbase
