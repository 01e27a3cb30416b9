/*
 * Turns the repetitions the benchmark library reports into one Markdown comparison table.
 * ReportContext notes the load average before the first run; ReportRuns then splits each run's
 * name at its bars and files the timing or error under its workload and row count, on the engine's
 * or SQLite's side. Finalize comes last and needs what both left behind: it walks the lines in the
 * order they first arrived, takes medians and spreads, and prints. Progress goes to stderr while
 * the table goes to stdout.
 */
#include "ComparisonTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace bench {

namespace {

// The line an engine-only line is set beside: its ratio is that line's engine time over its own.
const char* const kPlainRead = "plain read of the engine's file";
// Finalize looks this line up by its exact text, so it must match the workload part of the
// benchmark's name.
const char* const kLoad = "load, then read every row";

} // namespace

// Works on a sorted copy, so the repetitions stay in arrival order. With no timings the result is
// -1; an even count averages the middle two, so 4, 1, 3 and 2 ms give (2 + 3) / 2 = 2.5.
double ComparisonTable::Measure::Median() const
{
    if (milliseconds.empty()) return -1;
    std::vector<double> sorted = milliseconds;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

double ComparisonTable::Measure::Spread() const
{
    const double median = Median();
    // A single timing has no spread, and a median of zero or -1 can't be divided by. Timings of
    // 10, 11 and 12 ms give (12 - 10) / 11 * 100, about 18.
    if (milliseconds.size() < 2 || median <= 0) return 0;
    const auto [low, high] = std::minmax_element(milliseconds.begin(), milliseconds.end());
    return (*high - *low) / median * 100;
}

std::string ComparisonTable::LoadAverage()
{
    double load[3];
    // getloadavg returns how many samples it filled in, or -1; the first is the one-minute
    // average.
    if (::getloadavg(load, 3) < 1) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", load[0]);
    return text;
}

bool ComparisonTable::ReportContext(const Context& context)
{
    loadAtStart_ = LoadAverage();
    std::cerr << "Running " << context.executable_name << " (" << context.cpu_info.num_cpus << " CPUs, load average "
              << loadAtStart_ << ")\n";
    // Returning false would make the library skip the benchmarks.
    return true;
}

void ComparisonTable::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // Each repetition counts; the aggregates are made here, from all of them.
        if (run.run_type != Run::RT_Iteration) continue;
        const std::string& name = run.run_name.function_name;
        const size_t a = name.find('|');
        const size_t b = name.find('|', a + 1);
        // A name without two bars belongs to no table line and is passed over. "save|engine|1000"
        // gives the key (save, 1000) and the side "engine".
        if (a == std::string::npos || b == std::string::npos) continue;
        const std::pair<std::string, int> key(name.substr(0, a), std::stoi(name.substr(b + 1)));
        if (!lines_.count(key)) order_.push_back(key);
        Line& line = lines_[key];
        // Any side other than "engine" is filed as SQLite's.
        Measure& m = name.compare(a + 1, b - a - 1, "engine") == 0 ? line.engine : line.sqlite;
        if (run.error_occurred) {
            m.error = run.error_message;
        } else {
            // The reported time is in the run's own unit: 2500 microseconds become 2500 * 1000 /
            // 1000000 = 2.5 ms.
            m.milliseconds.push_back(run.GetAdjustedRealTime() *
                                     benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                     benchmark::GetTimeUnitMultiplier(run.time_unit));
            const auto rows = run.counters.find("rows");
            // Rows and bytes per row are overwritten by each repetition, so the last one's stand,
            // while load times pile up for a median.
            if (rows != run.counters.end()) m.rows = rows->second.value;
            const auto bytes = run.counters.find("bytes_per_row");
            if (bytes != run.counters.end()) m.bytesPerRow = bytes->second.value;
            const auto load = run.counters.find("load_ms");
            if (load != run.counters.end() && load->second.value > 0) m.loadMilliseconds.push_back(load->second.value);
        }
        if (run.error_occurred) std::cerr << "  " << name << ": error: " << m.error << "\n";
        else std::cerr << "  " << name << ": " << m.milliseconds.back() << " ms\n";
    }
}

std::string ComparisonTable::Cell(const Measure& m, bool memory)
{
    // One failed repetition is enough to show the error in place of the others' median.
    if (!m.error.empty()) return "error: " + m.error;
    if (!m.Ran()) return "-";
    char text[64];
    const double ms = m.Median();
    if (memory)
        std::snprintf(text, sizeof text, "%.0f B", m.bytesPerRow);
    else
        std::snprintf(text, sizeof text, ms < 10 ? "%.3f ms" : "%.1f ms", ms);
    return text;
}

std::string ComparisonTable::SpreadCell(const Measure& m, bool memory)
{
    if (memory || !m.error.empty() || m.milliseconds.size() < 2) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", m.Spread());
    return text;
}

void ComparisonTable::Finalize()
{
    std::printf("Load average at the start %s, at the end %s. Times are the median of the repetitions; a spread is "
                "(slowest - fastest) / median.\n\n",
                loadAtStart_.c_str(), LoadAverage().c_str());
    std::printf("| workload | rows | engine | spread | SQLite | spread | engine/SQLite |\n"
                "|---|---:|---:|---:|---:|---:|---:|\n");
    for (const auto& key : order_) {
        const Line& line = lines_[key];
        // Memory lines are known by how their name begins; they compare bytes per row instead of
        // time.
        const bool memory = key.first.find("memory") == 0;
        const double e = memory ? line.engine.bytesPerRow : line.engine.Median();
        const double s = memory ? line.sqlite.bytesPerRow : line.sqlite.Median();
        char ratio[96] = "-";
        if (!line.sqlite.Ran()) {
            // An engine-only line: how many times this the engine's load beside it takes, the
            // reading of every row after it apart.
            const auto load = lines_.find({kLoad, key.second});
            if (key.first == kPlainRead && load != lines_.end() && load->second.engine.error.empty() && e > 0 &&
                !load->second.engine.loadMilliseconds.empty()) {
                // Borrowing Measure gives the load times the same median as the rest: a 30 ms load
                // beside a 20 ms plain read prints "load: 1.50 of this".
                Measure loadOnly;
                loadOnly.milliseconds = load->second.engine.loadMilliseconds;
                std::snprintf(ratio, sizeof ratio, "load: %.2f of this", loadOnly.Median() / e);
            }
        } else {
            if (line.engine.error.empty() && line.sqlite.error.empty() && s > 0)
                std::snprintf(ratio, sizeof ratio, "%.2f", e / s);
            // Both sides must have done the same work for the ratio to mean anything.
            if (line.engine.rows != line.sqlite.rows)
                std::snprintf(ratio + std::char_traits<char>::length(ratio),
                              sizeof ratio - std::char_traits<char>::length(ratio), " (rows differ: %.0f vs %.0f)",
                              line.engine.rows, line.sqlite.rows);
        }
        std::printf("| %s | %d | %s | %s | %s | %s | %s |\n", key.first.c_str(), key.second,
                    Cell(line.engine, memory).c_str(), SpreadCell(line.engine, memory).c_str(),
                    Cell(line.sqlite, memory).c_str(), SpreadCell(line.sqlite, memory).c_str(), ratio);
    }
    std::fflush(stdout);
}

} // namespace bench
