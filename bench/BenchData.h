// The rows both sides of the comparison load: a four-column table (int, 20-letter text, double,
// date) drawn from a fixed seed, so every run and both engines see the same values.
#pragma once

#include "clsDateTime.h"
#include "clsString.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct Row {
    int id = 0;
    quilbase::clsString name;
    double value = 0;
    quilbase::clsDateTime day;
    std::string isoDay;  // YYYY-MM-DD, how SQLite keeps it
    std::string textDay; // DD/MM/YYYY, how the engine's SQL reads it
};

struct Data {
    std::vector<Row> rows;
    // One insert statement a row, for each dialect.
    std::vector<std::string> engineInserts;
    std::vector<std::string> sqliteInserts;
    // Operands of the select workloads, chosen so that each selects some rows.
    std::string equalName;
    int equalId = 0;
    double rangeLow = 0;
    double rangeHigh = 0;
    std::string pattern;
};

// The data set of that size; the previous size is dropped when another is asked for.
const Data& DataFor(int rows);

// Heap bytes in use, from the allocator's own count.
size_t HeapInUse();

class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// A folder of its own for the files the save and load workloads write.
std::string ScratchPath(const char* name);
void RemoveScratch();

struct FileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
};
FileBytes ReadFileBytes(const std::string& path);
// Written, flushed and synced, as a save is.
bool WriteSynced(const std::string& path, const FileBytes& bytes);

} // namespace bench
