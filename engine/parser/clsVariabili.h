// clsVariabili: one scope of formula variables. Named values are kept in name order (letter case
// ignored, one variable per name whatever its case); a row set may be bound on top, whose fields
// then read as variables named by the table name, "." and the field name.
//
// Variables are numbered: 0..M-1 the named values in name order, M..M+F-1 the fields of the
// bound row set in column order (F = 0 when nothing is bound).
#pragma once

#include "clsOperando.h"
#include "clsParserRowSet.h"

#include <cstddef>
#include <vector>

namespace ortanis {

class clsVariabili {
public:
    clsVariabili() = default;
    ~clsVariabili() = default;

    clsVariabili(const clsVariabili&) = delete;
    clsVariabili& operator=(const clsVariabili&) = delete;

    // Inserts the variable or replaces the value of the one of that name; returns its index.
    int Set(const clsString& name, const clsOperando& value);
    // The index of the name, or -1. A bound row set's fields are tried first for names that
    // begin with its prefix.
    int Find(const clsString& name) const;
    // A copy; a field reads as the text of the current row. Any other index gives an empty text.
    clsOperando GetValue(int index) const;
    // A field's name comes without the prefix; any other index gives an empty text.
    clsString GetName(int index) const;
    int Count() const;
    // A null row set removes the binding; the prefix then keeps its text unused.
    void SetRowSet(clsParserRowSet* rowSet, int row);
    void Clear();
    // Names (and "=" value with withValues) joined by sep, in index order; unless all is set
    // only names that contain filter, letter case ignored.
    clsString List(const clsString& sep, const clsString& filter, bool withValues, bool all) const;

    clsParserRowSet* GetRowSet() const { return rowSet_; }
    int GetRow() const { return row_; }
    const clsString& GetPrefix() const { return prefix_; }

private:
    struct Entry {
        clsString name;
        clsOperando value;
    };
    // The first entry whose name is not below name.
    std::size_t LowerBound(const clsString& name) const;
    int MapCount() const { return static_cast<int>(map_.size()); }

    std::vector<Entry> map_;
    clsParserRowSet* rowSet_ = nullptr;
    int row_ = -1;
    clsString prefix_;
};

} // namespace ortanis
