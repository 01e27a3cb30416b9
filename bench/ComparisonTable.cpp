#include "ComparisonTable.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace bench {

bool ComparisonTable::ReportContext(const Context& context)
{
    std::cerr << "Running " << context.executable_name << " (" << context.cpu_info.num_cpus << " CPUs)\n";
    return true;
}

void ComparisonTable::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // With repetitions only the median counts; a single repetition reports its one run.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (!median && (run.run_type != Run::RT_Iteration || run.repetitions > 1)) continue;
        const std::string& name = run.run_name.function_name;
        const size_t a = name.find('|');
        const size_t b = name.find('|', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        const std::pair<std::string, int> key(name.substr(0, a), std::stoi(name.substr(b + 1)));
        if (!lines_.count(key)) order_.push_back(key);
        Line& line = lines_[key];
        Measure& m = name.compare(a + 1, b - a - 1, "engine") == 0 ? line.engine : line.sqlite;
        if (run.error_occurred) {
            m.error = run.error_message;
        } else {
            m.milliseconds = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                             benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto rows = run.counters.find("rows");
            if (rows != run.counters.end()) m.rows = rows->second.value;
            const auto bytes = run.counters.find("bytes_per_row");
            if (bytes != run.counters.end()) m.bytesPerRow = bytes->second.value;
        }
        std::cerr << "  " << name << ": " << Cell(m, key.first.find("memory") == 0) << "\n";
    }
}

std::string ComparisonTable::Cell(const Measure& m, bool memory)
{
    if (!m.error.empty()) return "error: " + m.error;
    char text[64];
    if (memory)
        std::snprintf(text, sizeof text, "%.0f B", m.bytesPerRow);
    else
        std::snprintf(text, sizeof text, m.milliseconds < 10 ? "%.3f ms" : "%.1f ms", m.milliseconds);
    return text;
}

void ComparisonTable::Finalize()
{
    std::printf("| workload | rows | engine | SQLite | engine/SQLite |\n|---|---:|---:|---:|---:|\n");
    for (const auto& key : order_) {
        const Line& line = lines_[key];
        const bool memory = key.first.find("memory") == 0;
        const double e = memory ? line.engine.bytesPerRow : line.engine.milliseconds;
        const double s = memory ? line.sqlite.bytesPerRow : line.sqlite.milliseconds;
        char ratio[96] = "-";
        if (line.engine.error.empty() && line.sqlite.error.empty() && s > 0) std::snprintf(ratio, sizeof ratio, "%.2f", e / s);
        // Both sides must have done the same work for the ratio to mean anything.
        if (line.engine.rows != line.sqlite.rows)
            std::snprintf(ratio + std::char_traits<char>::length(ratio), sizeof ratio - std::char_traits<char>::length(ratio),
                          " (rows differ: %.0f vs %.0f)", line.engine.rows, line.sqlite.rows);
        std::printf("| %s | %d | %s | %s | %s |\n", key.first.c_str(), key.second, Cell(line.engine, memory).c_str(),
                    Cell(line.sqlite, memory).c_str(), ratio);
    }
    std::fflush(stdout);
}

} // namespace bench
