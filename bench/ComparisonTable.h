// Collects every repetition of every benchmark named "<workload>|<side>|<rows>" and prints one
// table at the end: workload, rows, the median engine and SQLite times with the spread of their
// repetitions, and the engine/SQLite ratio of the medians; the machine's load average at the
// start and at the end heads it.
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
        std::vector<double> milliseconds;
        double rows = -1;
        double bytesPerRow = 0;
        std::vector<double> loadMilliseconds;
        std::string error;

        bool Ran() const { return !error.empty() || !milliseconds.empty(); }
        double Median() const;
        // (slowest - fastest) / median of the repetitions, in percent.
        double Spread() const;
    };
    struct Line {
        Measure engine;
        Measure sqlite;
    };
    static std::string Cell(const Measure& m, bool memory);
    static std::string SpreadCell(const Measure& m, bool memory);
    static std::string LoadAverage();

    std::string loadAtStart_;
    // Keyed by rows then arrival, so the table reads size by size in the order workloads ran.
    std::vector<std::pair<std::string, int>> order_;
    std::map<std::pair<std::string, int>, Line> lines_;
};

} // namespace bench
