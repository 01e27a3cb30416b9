/*
 * Keeps one scope's variables in a vector sorted by name and finds them by binary search, with the
 * fields of a bound row set numbered after them. Find turns a name into an index; GetValue and
 * GetName then compare that index with the count of named values to tell a stored entry from a
 * column. Adding a name shifts the entries behind it and the field numbers, so a kept index holds
 * only while Stamp() is unchanged.
 */
#include "clsVariabili.h"

#include <atomic>

namespace ortanis {

using quilbase::scContains;
using quilbase::scStartsWith;

namespace {

// The row a bound field is read from: the row set's current row.
constexpr int kCurrentRow = -3;
constexpr int kDefaultElement = -1;

// Stamps are drawn from one counter, so that a scope made where another was freed never
// shows that one's stamp.
std::atomic<uint64_t> stamps{0};

} // namespace

clsVariabili::clsVariabili() { Restamp(); }

// The added 1 makes the first stamp 1, so the field's initial 0 is never handed out. Relaxed order
// is enough: only uniqueness counts, and no other data is published through the counter.
void clsVariabili::Restamp() { stamp_ = stamps.fetch_add(1, std::memory_order_relaxed) + 1; }

std::size_t clsVariabili::LowerBound(const clsString& name) const
{
    std::size_t lo = 0, hi = map_.size();
    while (lo < hi) {
        // With "a", "c", "e" and the name "d": mid 1 is below, so lo = 2; then mid 2 is not, so hi
        // = 2. The result 2 is where "d" would be inserted.
        const std::size_t mid = lo + (hi - lo) / 2;
        if (map_[mid].name.CompareNoCase(name) < 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

int clsVariabili::Set(const clsString& name, const clsOperando& value)
{
    const std::size_t at = LowerBound(name);
    if (at < map_.size() && map_[at].name.CompareNoCase(name) == 0) {
        map_[at].value = value;
        // Reads prefer the deferred function to the stored value, so one left here would hide the
        // new value.
        map_[at].deferred = nullptr;
        return static_cast<int>(at);
    }
    map_.insert(map_.begin() + static_cast<std::ptrdiff_t>(at), Entry{name, value});
    Restamp();
    return static_cast<int>(at);
}

int clsVariabili::SetDeferred(const clsString& name, DeferredText deferred, uint64_t bits)
{
    const int at = Set(name, clsOperando());
    // Must follow Set, which drops the deferred function of an existing entry.
    SetDeferredAt(at, deferred, bits);
    return at;
}

void clsVariabili::SetTextAt(int index, const clsString& text)
{
    Entry& entry = map_[static_cast<std::size_t>(index)];
    entry.value.SetText(text);
    entry.deferred = nullptr;
}

void clsVariabili::SetTextAt(int index, clsString&& text)
{
    Entry& entry = map_[static_cast<std::size_t>(index)];
    entry.value.SetText(std::move(text));
    entry.deferred = nullptr;
}

int clsVariabili::IndexOf(const clsString& name) const
{
    const std::size_t at = LowerBound(name);
    if (at < map_.size() && map_[at].name.CompareNoCase(name) == 0) return static_cast<int>(at);
    return -1;
}

bool clsVariabili::ReadsRowSetFor(const clsString& name) const
{
    return rowSet_ && name.Compare(prefix_, scStartsWith);
}

int clsVariabili::Find(const clsString& name) const
{
    if (ReadsRowSetFor(name)) {
        // With three named values, column 2 gives index 5. A field the row set lacks falls through
        // to the named values.
        const int column = rowSet_->GetFieldIndex(name.Mid(prefix_.Length()));
        if (column >= 0) return MapCount() + column;
    }
    return IndexOf(name);
}

clsOperando clsVariabili::GetValue(int index) const
{
    if (index >= 0 && index < MapCount()) {
        // MakeText completes the copy, so a number's pending text stays pending in the entry
        // itself.
        clsOperando value = Made(static_cast<std::size_t>(index)).value;
        value.MakeText();
        return value;
    }
    if (rowSet_ && index >= MapCount() && index < Count())
        return clsOperando(rowSet_->GetTextFieldByColumn(index - MapCount(), kCurrentRow, kDefaultElement));
    return clsOperando();
}

clsString clsVariabili::GetName(int index) const
{
    if (index >= 0 && index < MapCount()) return map_[static_cast<std::size_t>(index)].name;
    if (rowSet_ && index >= MapCount() && index < Count()) return rowSet_->GetFieldName(index - MapCount());
    return clsString();
}

int clsVariabili::Count() const
{
    const int fields = rowSet_ ? rowSet_->GetFieldCount() : 0;
    return MapCount() + (fields > 0 ? fields : 0);
}

void clsVariabili::SetRowSet(clsParserRowSet* rowSet, int row)
{
    rowSet_ = rowSet;
    row_ = row;
    // A row set named "T" gives "T.", so Find looks up "T.Price" as the field "Price".
    if (rowSet) prefix_ = rowSet->GetName() + ".";
    Restamp();
}

void clsVariabili::Clear()
{
    rowSet_ = nullptr;
    row_ = -1;
    map_.clear();
    prefix_.Clear();
    Restamp();
}

clsString clsVariabili::List(const clsString& sep, const clsString& filter, bool withValues, bool all) const
{
    clsString r;
    bool first = true;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const clsString name = GetName(i);
        // Skipped before the separator is added, so a nameless field leaves no empty place in the
        // list.
        if (name.IsEmpty()) continue;
        if (!all && !name.Compare(filter, scContains)) continue;
        if (!first) r += sep;
        first = false;
        r += name;
        if (withValues) {
            r += "=";
            r += GetValue(i).ToString();
        }
    }
    return r;
}

} // namespace ortanis
