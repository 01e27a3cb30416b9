// Collects the median run of every benchmark named "<workload>|<side>|<rows>" and prints one
// table at the end: workload, rows, engine time, SQLite time, engine/SQLite ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class ComparisonTable : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Measure {
        double milliseconds = -1;
        double rows = -1;
        double bytesPerRow = 0;
        std::string error;
    };
    struct Line {
        Measure engine;
        Measure sqlite;
    };
    static std::string Cell(const Measure& m, bool memory);

    // Keyed by rows then arrival, so the table reads size by size in the order workloads ran.
    std::vector<std::pair<std::string, int>> order_;
    std::map<std::pair<std::string, int>, Line> lines_;
};

} // namespace bench
