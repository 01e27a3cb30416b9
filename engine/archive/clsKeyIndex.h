// clsKeyIndex: the slots of a table's live rows by the value of an integer column, so that a
// where clause naming a key reaches its rows without reading every row, and the number of live
// rows, so that counting them reads none. A column's map is built when a column is asked for a
// second time with no change in between: the first lookup after a change costs a scan, as a
// map would, and a map pays only when it is read again. Maps go with any change that could move
// a value or a slot, or a row's state. The count, once made, follows the table: a new row of the
// table's own and a row's change of state move it; only a change of slots that is not a new own
// row drops it (the table and its data rows report them). An empty table and a table just read
// from a file know it from the start. Deleted and marked rows, which no
// select gives, stay out of the maps and the count. No answer of any statement depends on the
// maps or the count being there.
#pragma once

#include <unordered_map>
#include <vector>

namespace ortanis {

class clsRow;
class clsRowSet;

class clsKeyIndex {
public:
    // The slots, ascending, whose data row is neither deleted nor marked and holds value in
    // column; null when the column cannot be indexed (not an integer column, or rows that are not
    // the table's own) or has not been asked for since it last changed.
    const std::vector<int>* Find(const clsRowSet& table, int column, int value);
    // Drops the map of column, or every map for -1.
    void Forget(int column);
    // The rows neither deleted nor marked; -1 when the table's rows are not all its own.
    int LiveRows(const clsRowSet& table);
    // Slots came or went other than by a new row of the table's own: maps and count go.
    void ForgetLiveRows()
    {
        liveRows_ = kUnknown;
        columns_.clear();
    }
    // The live rows, counted by whoever filled the table: an empty table, or one just read.
    void KnowLiveRows(int rows) { liveRows_ = rows; }
    // A new live data row of the table's own was appended.
    void RowAppended()
    {
        columns_.clear();
        if (liveRows_ >= 0) ++liveRows_;
    }
    // A data row of the table's own was deleted, marked or brought back.
    void LiveChanged(bool wasLive, bool isLive)
    {
        columns_.clear();
        if (liveRows_ >= 0) liveRows_ += static_cast<int>(isLive) - static_cast<int>(wasLive);
    }

private:
    struct KeyColumn {
        bool built = false;
        bool usable = false;
        std::unordered_map<int, std::vector<int>> byValue;
    };
    static void Build(const clsRowSet& table, int column, KeyColumn& out);
    // Whether the row is a data row of the table, whose changes the table hears of.
    static bool Own(const clsRowSet& table, const clsRow* row);

    static constexpr int kUnknown = -2;
    int liveRows_ = kUnknown;

    std::unordered_map<int, KeyColumn> columns_;
    const std::vector<int> none_{};
};

} // namespace ortanis
