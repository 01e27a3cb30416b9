/*
 * Sends log text straight to a C stream, or collects it as lines that Flush later prints and
 * empties. Both paths run under one mutex, and the destructor flushes what is still buffered.
 */
#include "clsTSafeOutput.h"

namespace quilbase {

clsTSafeOutput SharedLog(true, stdout);

clsTSafeOutput::clsTSafeOutput(bool writeThrough, std::FILE* stream) : writeThrough_(writeThrough), stream_(stream) {}

clsTSafeOutput::~clsTSafeOutput()
{
    Flush();
    lines_.Clear(true, false);
}

clsTSafeOutput& clsTSafeOutput::Write(const clsString& text, bool endLine)
{
    if (!mutex_.Lock()) return *this;
    try {
        if (writeThrough_) {
            if (stream_) {
                if (!text.IsEmpty()) std::fputs(text.c_str(), stream_);
                if (endLine) {
                    std::fputc('\n', stream_);
                    std::fflush(stream_);
                }
            }
        } else {
            // Text goes on the end of the last buffered line, so Write("a", false) then Write("b")
            // leaves "ab" and an empty line.
            if (clsString* last = lines_.Last()) *last += text;
            else lines_.AddValue(text);
            // The empty line starts the next text on a line of its own.
            if (endLine) lines_.AddValue(clsString());
        }
    } catch (...) {
    }
    // Reached after an exception too, because the handler above swallows it; otherwise the log
    // would stay locked.
    mutex_.Unlock();
    return *this;
}

void clsTSafeOutput::Flush()
{
    if (!mutex_.TryLock()) return;
    try {
        if (lines_.Count() > 0) {
            if (stream_) {
                for (int i = 0; i < lines_.Count(); ++i) {
                    const clsString* line = lines_.Get(i);
                    // Skips the empty entry that a finished line leaves behind, so it prints no
                    // blank line.
                    if (!line || line->IsEmpty()) continue;
                    std::fputs(line->c_str(), stream_);
                    std::fputc('\n', stream_);
                    std::fflush(stream_);
                }
                std::fflush(stream_);
            }
            lines_.Clear(true, false);
        }
    } catch (...) {
    }
    mutex_.Unlock();
}

} // namespace quilbase
