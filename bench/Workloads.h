// The workloads timed on both sides, and what one run of a workload gives back.
#pragma once

#include <string>

namespace bench {

// Every select reads each selected row's columns on both sides (the Id alone where the name says
// so). "After a change" workloads first add a row and delete it again, untimed; "after a load"
// ones first open the side's saved file and "after a fill" ones fill a fresh table, untimed. A
// count starts from the statement's text on both sides.
enum class Workload {
    InsertRowApi,
    InsertSql,
    SelectEqual,
    SelectKeyAfterChange,
    SelectRange,
    SelectPattern,
    Count,
    CountAfterChange,
    CountAfterLoad,
    CountAfterFill,
    OrderByText,
    OrderByTextIds,
    OrderByTwo,
    UpdateConstant,
    UpdateExpression,
    Delete,
    Save,
    RawWrite,
    Load,
    PlainRead,
    RawRead,
    Compute,
    Memory,
};

struct WorkloadInfo {
    Workload workload;
    const char* name;
    // Timed on the engine's side alone.
    bool engineOnly = false;
};

inline constexpr WorkloadInfo kWorkloads[] = {
    {Workload::InsertRowApi, "insert (row API)"},
    {Workload::InsertSql, "insert (SQL text)"},
    {Workload::SelectEqual, "select by equality"},
    {Workload::SelectKeyAfterChange, "select by equality right after a change"},
    {Workload::SelectRange, "select by range"},
    {Workload::SelectPattern, "select by pattern"},
    {Workload::Count, "count (warm: repeated)"},
    {Workload::CountAfterChange, "count right after a change (cold)"},
    {Workload::CountAfterLoad, "count right after a load"},
    {Workload::CountAfterFill, "count right after a fill"},
    {Workload::OrderByText, "order by text"},
    {Workload::OrderByTextIds, "order by text, then every row's Id"},
    {Workload::OrderByTwo, "order by two columns"},
    {Workload::UpdateConstant, "update to a constant"},
    {Workload::UpdateExpression, "update with an expression"},
    {Workload::Delete, "delete half"},
    {Workload::Save, "save"},
    {Workload::RawWrite, "raw write of the same bytes"},
    {Workload::Load, "load, then read every row"},
    {Workload::PlainRead, "plain read of the engine's file", true},
    {Workload::RawRead, "raw read of the same bytes"},
    {Workload::Compute, "formula with variables"},
    {Workload::Memory, "memory per row (bytes)"},
};

struct Outcome {
    double seconds = 0;
    // Rows the workload selected, counted or wrote; both sides must agree.
    long rows = 0;
    double bytesPerRow = 0;
    // Of "load, then read every row": the part until the file is read, before any row is.
    double loadSeconds = 0;
    std::string error;
};

Outcome RunEngine(Workload workload, int rows);
Outcome RunSqlite(Workload workload, int rows);
// Drops what a side kept for the data set of the last size.
void ReleaseEngine();
void ReleaseSqlite();

} // namespace bench
