// clsVariabili: one scope of formula variables. Named values are kept in name order (letter case
// ignored, one variable per name whatever its case); a row set may be bound on top, whose fields
// then read as variables named by the table name, "." and the field name.
//
// Variables are numbered: 0..M-1 the named values in name order, M..M+F-1 the fields of the
// bound row set in column order (F = 0 when nothing is bound).
//
// A named value may be set as deferred text: a function and the bits it makes the text from,
// called when the value is first read. Publishing a row's fields this way costs no text for the
// fields a formula never reads.
#pragma once

#include "clsOperando.h"
#include "clsParserRowSet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ortanis {

class clsVariabili {
public:
    // Sets value to a text made from bits alone (what it reads as a number may come known with
    // it): the same bits always give the same value.
    using DeferredText = void (*)(uint64_t bits, clsOperando& value);

    clsVariabili();
    ~clsVariabili() = default;

    clsVariabili(const clsVariabili&) = delete;
    clsVariabili& operator=(const clsVariabili&) = delete;

    // Inserts the variable or replaces the value of the one of that name; returns its index.
    int Set(const clsString& name, const clsOperando& value);
    // The index of the name, or -1. A bound row set's fields are tried first for names that
    // begin with its prefix.
    int Find(const clsString& name) const;
    // Set with the text value deferred makes from bits.
    int SetDeferred(const clsString& name, DeferredText deferred, uint64_t bits);
    // Set for the named value at index, which must be valid: a text, or the deferred text.
    void SetTextAt(int index, const clsString& text);
    void SetTextAt(int index, clsString&& text);
    void SetTextAt(int index, const char* bytes, int length)
    {
        Entry& entry = map_[static_cast<std::size_t>(index)];
        entry.value.StartText();
        entry.value.text.SetBytes(bytes, length);
        entry.deferred = nullptr;
    }
    void SetDeferredAt(int index, DeferredText deferred, uint64_t bits)
    {
        Entry& entry = map_[static_cast<std::size_t>(index)];
        entry.deferred = deferred;
        entry.bits = bits;
    }
    // The index of the name among the named values alone, or -1.
    int IndexOf(const clsString& name) const;
    // Whether Find reads the bound row set's fields for this name.
    bool ReadsRowSetFor(const clsString& name) const;
    // Changes, to a value no scope ever had, whenever Find could answer differently for some name:
    // a name added, the scope cleared, a row set bound or unbound. Setting a value leaves it.
    uint64_t Stamp() const { return stamp_; }
    // A copy; a field reads as the text of the current row. Any other index gives an empty text.
    clsOperando GetValue(int index) const;
    // GetValue into value, for the evaluator: a number's text may be left pending.
    void ReadValue(int index, clsOperando& value) const
    {
        if (index < 0 || index >= MapCount()) {
            value = GetValue(index);
            return;
        }
        const Entry& entry = map_[static_cast<std::size_t>(index)];
        // A value not yet made is made where it is wanted; made again, it is the same.
        if (entry.deferred) entry.deferred(entry.bits, value);
        else value = entry.value;
    }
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
        // Not yet made while deferred is set.
        mutable clsOperando value;
        mutable DeferredText deferred = nullptr;
        uint64_t bits = 0;
    };
    // The entry with its value made.
    const Entry& Made(std::size_t index) const
    {
        const Entry& entry = map_[index];
        if (entry.deferred) {
            // The text is made in the value's own buffer.
            entry.deferred(entry.bits, entry.value);
            entry.deferred = nullptr;
        }
        return entry;
    }
    void Restamp();
    // The first entry whose name is not below name.
    std::size_t LowerBound(const clsString& name) const;
    int MapCount() const { return static_cast<int>(map_.size()); }

    std::vector<Entry> map_;
    clsParserRowSet* rowSet_ = nullptr;
    int row_ = -1;
    clsString prefix_;
    uint64_t stamp_ = 0;
};

} // namespace ortanis
