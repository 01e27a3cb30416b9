/*
 * Checks that a log writer keeps a text and its line end together, and when its bytes reach the
 * stream. The threaded test captures standard output, splits it into lines and compares them with
 * the lines LineOf builds. The other two write to a temporary file that ReadAll reads back while
 * the log is still in use: text arrives at once in write-through mode, and on Flush or destruction
 * in buffered mode.
 */
#include "clsTSafeOutput.h"

#include "CapturedStdout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace quilbase;

namespace {

std::string ReadAll(std::FILE* f)
{
    // The flush must come before the switch from writing to reading on the same stream. The loop
    // below reads up to the end of the file, so later writes may follow and land after the
    // existing text.
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

std::vector<std::string> SplitLines(const std::string& s)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n') {
            lines.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    // A last piece without a line end gets a marker, so it cannot pass for a complete line in the
    // comparison.
    if (start < s.size()) lines.push_back(s.substr(start) + "<no line end>");
    return lines;
}

std::string LineOf(int thread, int line)
{
    // Long enough that a torn write would show inside one line.
    return "t" + std::to_string(thread) + " l" + std::to_string(line) + " " + std::string(300, char('a' + thread));
}

} // namespace

TEST(clsTSafeOutput, SharedLogLinesFromManyThreadsNeverInterleave)
{
    // The thread number is read back from a single digit, so kThreads must not exceed 10.
    constexpr int kThreads = 8, kLines = 250;
    CapturedStdout out;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // Built piecewise too, so that a text and its line end are one unit.
                SharedLog.Write(clsString(LineOf(t, i).c_str()), true);
            }
        });
    for (auto& th : threads) th.join();
    const std::vector<std::string> lines = SplitLines(out.Text());
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
    // next[t] is the line number expected from thread t; lines of different threads may come in
    // any order.
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        ASSERT_GE(line.size(), 2u);
        const int t = line[1] - '0';
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        // Each thread's lines arrive whole and in its own order.
        EXPECT_EQ(line, LineOf(t, next[t]++));
    }
}

TEST(clsTSafeOutput, WriteThroughWritesEachTextAsItComes)
{
    std::FILE* f = std::tmpfile();
    {
        clsTSafeOutput log(true, f);
        log.Write("first", true).Write("", true).Write("a", false).Write("b", true);
        EXPECT_EQ(ReadAll(f), "first\n\nab\n") << "the empty text still makes a line";
        // Bytes after a NUL are not written.
        clsString withNul("x");
        withNul.AppendChar(0);
        withNul += "hidden";
        log.Write(withNul, true);
        EXPECT_EQ(ReadAll(f), "first\n\nab\nx\n");
    }
    std::fclose(f);
}

TEST(clsTSafeOutput, BufferedLinesWaitForFlushAndSkipEmptyOnes)
{
    std::FILE* f = std::tmpfile();
    {
        clsTSafeOutput log(false, f);
        log.Write("a", false).Write("b", false).Write("c", true);
        // ReadAll flushes the stream first, so an empty result means the text is still held by the
        // log object and not by stdio.
        EXPECT_EQ(ReadAll(f), "");
    }
    EXPECT_EQ(ReadAll(f), "abc\n") << "destruction flushes; the trailing empty line is skipped";
    std::fclose(f);

    f = std::tmpfile();
    clsTSafeOutput log(false, f);
    log.Write("one", true).Write("", true).Write("two", true);
    log.Flush();
    EXPECT_EQ(ReadAll(f), "one\ntwo\n");
    log.Flush();
    EXPECT_EQ(ReadAll(f), "one\ntwo\n") << "flushed lines are gone";
    std::fclose(f);
}
