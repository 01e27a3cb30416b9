// clsKeyIndex: the slots of a table's live rows by the value of an integer column, so that a
// where clause naming a key reaches its rows without reading every row, and the number of live
// rows, so that counting them reads none. A column's map is built when first asked for and
// dropped by any change that could move a value or a slot; the maps and the count by any change
// of a row's state (the table and its data rows report them). Deleted and marked rows, which no
// select gives, stay out of the maps: a table whose rows are deleted and written again keeps
// them. No answer of any statement depends on the maps or the count being there.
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
    // the table's own).
    const std::vector<int>* Find(const clsRowSet& table, int column, int value);
    // Drops the map of column, or every map and the count for -1.
    void Forget(int column);
    // The rows neither deleted nor marked; -1 when the table's rows are not all its own.
    int LiveRows(const clsRowSet& table);
    // A row was deleted, marked or brought back: it leaves or joins the maps.
    void ForgetLiveRows()
    {
        liveRows_ = kUnknown;
        columns_.clear();
    }

private:
    struct KeyColumn {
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
