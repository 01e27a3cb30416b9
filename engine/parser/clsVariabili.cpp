#include "clsVariabili.h"

namespace ortanis {

using quilbase::scContains;
using quilbase::scStartsWith;

namespace {

// The row a bound field is read from: the row set's current row.
constexpr int kCurrentRow = -3;
constexpr int kDefaultElement = -1;

} // namespace

std::size_t clsVariabili::LowerBound(const clsString& name) const
{
    std::size_t lo = 0, hi = map_.size();
    while (lo < hi) {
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
        return static_cast<int>(at);
    }
    map_.insert(map_.begin() + static_cast<std::ptrdiff_t>(at), Entry{name, value});
    return static_cast<int>(at);
}

int clsVariabili::Find(const clsString& name) const
{
    if (rowSet_ && name.Compare(prefix_, scStartsWith)) {
        const int column = rowSet_->GetFieldIndex(name.Mid(prefix_.Length()));
        if (column >= 0) return MapCount() + column;
    }
    const std::size_t at = LowerBound(name);
    if (at < map_.size() && map_[at].name.CompareNoCase(name) == 0) return static_cast<int>(at);
    return -1;
}

clsOperando clsVariabili::GetValue(int index) const
{
    if (index >= 0 && index < MapCount()) return map_[static_cast<std::size_t>(index)].value;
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
    if (rowSet) prefix_ = rowSet->GetName() + ".";
}

void clsVariabili::Clear()
{
    rowSet_ = nullptr;
    row_ = -1;
    map_.clear();
    prefix_.Clear();
}

clsString clsVariabili::List(const clsString& sep, const clsString& filter, bool withValues, bool all) const
{
    clsString r;
    bool first = true;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const clsString name = GetName(i);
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
