#include "clsRow.h"

#include "clsArchivio.h"
#include "clsRowSet.h"

#include <climits>
#include <utility>

using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;

namespace ortanis {

clsRow::clsRow(clsRowSet* owner) : owner_(owner)
{
    if (owner && owner->GetArchive()) ObjectId = static_cast<int32_t>(owner->GetArchive()->NewObjectId());
}

clsRow::clsRow(clsRowSet* owner, int32_t id) : owner_(owner) { ObjectId = id; }

const clsField* clsRow::Operand(int side, const quilbase::clsPCollection<clsField>* operands) const
{
    if (side >= 0) return GetField(side);
    if (!operands || side == INT_MIN) return nullptr;
    return operands->Get(-side - 1);
}

bool clsRow::Match(int left, int right, int flags, const quilbase::clsPCollection<clsField>* operands) const
{
    if (flags & rmAlways) return true;
    const clsField* a = Operand(left, operands);
    const clsField* b = Operand(right, operands);
    if (!a || !b) return false;

    bool outcome;
    if (!(flags & rmText)) {
        const int r = a->CompareSame(b);
        outcome = ((flags & rmLess) && r < 0) || ((flags & rmEqual) && r == 0) || ((flags & rmGreater) && r > 0);
    } else {
        clsString s = a->GetText(0);
        clsString p = b->GetText(0);
        if (flags & rmSwap) std::swap(s, p);
        using quilbase::scIgnoreTrailingBlanks;
        if (flags & rmLess) outcome = s.Compare(p, quilbase::scStartsWith | scIgnoreTrailingBlanks) != 0;
        else if (flags & rmGreater) outcome = s.Compare(p, quilbase::scEndsWith | scIgnoreTrailingBlanks) != 0;
        else if (flags & rmPattern) outcome = p.Compare(s, quilbase::scLike | scIgnoreTrailingBlanks) != 0;
        else outcome = s.Compare(p, quilbase::scContains | scIgnoreTrailingBlanks) != 0;
    }
    return (flags & rmNegate) ? !outcome : outcome;
}

int clsRow::CompareField(int index, const clsRow* other, int otherIndex) const
{
    if (!owner_) return -1;
    const clsField* theirs = other ? other->GetField(otherIndex) : nullptr;
    const clsField* mine = GetField(index);
    if (!mine) return theirs ? -1 : 0;
    return mine->CompareSame(theirs);
}

int clsRow::CompareFieldWith(int index, const clsField* other) const
{
    const clsField* mine = GetField(index);
    return mine ? mine->CompareSame(other) : -1;
}

bool clsRow::MatchTexts(const quilbase::clsCStrings* values) const
{
    if (!values) return true;
    for (int i = 0; i < values->Count(); ++i) {
        const clsString* value = values->Get(i);
        if (!value) continue;
        const clsField* field = GetField(i);
        if (!field) return false;
        if (field->GetText(0).CompareNoCase(*value) != 0) return false;
    }
    return true;
}

quilbase::clsVariant* clsRow::GetVariant(int index, int element) const
{
    const clsField* f = GetField(index);
    return f ? f->GetVariant(element) : nullptr;
}

clsString clsRow::GetText(int index, int element) const
{
    const clsField* f = GetField(index);
    return f ? f->GetText(element) : clsString();
}

int clsRow::GetInt(int index, int element) const
{
    const clsField* f = GetField(index);
    return f ? f->GetInt(element) : 0;
}

char clsRow::GetChar(int index, int element) const
{
    const clsField* f = GetField(index);
    return f ? f->GetChar(element) : 0;
}

bool clsRow::GetBool(int index, int element) const
{
    const clsField* f = GetField(index);
    return f ? f->GetBool(element) : false;
}

uint64_t clsRow::GetUInt64(int index, int element) const
{
    const clsField* f = GetField(index);
    return f ? f->GetUInt64(element) : 0;
}

double clsRow::GetDouble(int index, int element) const
{
    const clsField* f = GetField(index);
    return f ? f->GetDouble(element) : 0.0;
}

clsCurrency clsRow::GetCurrency(int index, int element) const
{
    const clsField* f = GetField(index);
    return f ? f->GetCurrency(element) : clsCurrency(0.0, 2);
}

clsDateTime clsRow::GetDateTime(int index, int element) const
{
    const clsField* f = GetField(index);
    return f ? f->GetDateTime(element) : clsDateTime();
}

int clsRow::GetFieldArrayCount(int index) const
{
    const clsField* f = GetField(index);
    return f ? f->GetCount() : -1;
}

} // namespace ortanis
