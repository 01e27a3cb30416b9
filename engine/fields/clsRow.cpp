/*
 * Supplies the behaviour shared by rows of either kind: splitting text lines, filtering, comparing
 * and typed reading. Fields are mostly reached through WithField, and because the field handed
 * over may exist only during that call, results are copied out inside the callback. The Peek
 * methods are shortcuts for fields of exactly the plain classes, and Match and GetDateTime try one
 * before taking the general route. State bits are not consulted here, so a deleted row is matched
 * and compared like any other.
 */
#include "clsRow.h"

#include "clsArchivio.h"
#include "clsRowSet.h"
#include "FieldConversions.h"
#include "clsTField.h"

#include <climits>
#include <typeinfo>
#include <utility>

using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;

namespace ortanis {

// The loop runs at least once, so an empty line still gives one piece. For "a", tab, "b", tab the
// length is 4 and pos goes to 2 and then 4, which ends the loop with two pieces.
std::vector<clsString> clsRow::SplitAtTabs(const clsString& line)
{
    std::vector<clsString> pieces;
    int pos = 0;
    do {
        pieces.push_back(clsString::NextToken(line, '\t', pos, false, false, '\''));
    } while (pos >= 0 && pos < line.Length());
    return pieces;
}

// Line breaks are fixed to the engine's own form here; a caller that needs TextBreaks::Kept has to
// split the line and call ImportPieces itself.
bool clsRow::ImportLine(const clsString& line, bool trim, const clsString& separator, bool useMap,
                        const quilbase::clsCInts* columnMap, int keepColumn)
{
    return ImportPieces(SplitAtTabs(line), trim, separator, useMap, columnMap, keepColumn, TextBreaks::AsSeparator);
}

// ObjectId keeps its initial -1 when there is no owner or the owner has no archive.
clsRow::clsRow(clsRowSet* owner) : owner_(owner)
{
    if (owner && owner->GetArchive()) ObjectId = static_cast<int32_t>(owner->GetArchive()->NewObjectId());
}

clsRow::clsRow(clsRowSet* owner, int32_t id) : owner_(owner) { ObjectId = id; }

// The exact typeid test keeps derived classes out, since they may hold or present their value
// differently. It also makes the cast valid and lets the qualified GetValuePtr call skip virtual
// dispatch. On false, data and length are left untouched.
bool clsRow::PeekText(int index, const char*& data, int& length) const
{
    const clsField* f = GetField(index);
    if (!f || typeid(*f) != typeid(clsTField<clsString>)) return false;
    const clsString* text = static_cast<const clsTField<clsString>*>(f)->clsTField<clsString>::GetValuePtr();
    data = text->Buffer();
    length = text->Length();
    return true;
}

bool clsRow::PeekDate(int index, int64_t& packed) const
{
    const clsField* f = GetField(index);
    if (!f || typeid(*f) != typeid(clsTField<clsDateTime>)) return false;
    // A copy is a valid date or the null one.
    const clsDateTime date = *static_cast<const clsTField<clsDateTime>*>(f)->clsTField<clsDateTime>::GetValuePtr();
    packed = date.ToInt64();
    return true;
}

bool clsRow::PeekDouble(int index, double& value) const
{
    const clsField* f = GetField(index);
    if (!f || typeid(*f) != typeid(clsTField<double>)) return false;
    value = *static_cast<const clsTField<double>*>(f)->clsTField<double>::GetValuePtr();
    return true;
}

bool clsRow::PeekInt(int index, int& value) const
{
    const clsField* f = GetField(index);
    if (!f || typeid(*f) != typeid(clsTField<int>)) return false;
    value = f->GetInt(0);
    return true;
}

// Side -1 is operand 0 and side -3 is operand 2. INT_MIN cannot be negated in an int, so it is
// answered with null before the arithmetic, as is a missing operand list.
template <typename Use>
void clsRow::WithOperand(int side, const quilbase::clsPCollection<clsField>* operands, Use&& use) const
{
    if (side >= 0) {
        WithField(side, use);
        return;
    }
    use(!operands || side == INT_MIN ? nullptr : operands->Get(-side - 1));
}

namespace {

// The text tests of Match, on the two sides' texts.
bool TextsMatch(const clsString& left, const clsString& right, int flags)
{
    // Swapped by reference: a text has no cheap move.
    const clsString& s = (flags & rmSwap) ? right : left;
    // p is the text looked for and s the text searched; rmSwap exchanges the two roles.
    const clsString& p = (flags & rmSwap) ? left : right;
    using quilbase::scIgnoreTrailingBlanks;
    bool outcome;
    // The tests are exclusive and taken in this order, so rmLess wins over rmGreater and rmGreater
    // over rmPattern. With none of them set, the test is for containment. In the pattern test p is
    // the one that runs Compare, with s as its argument.
    if (flags & rmLess) outcome = s.Compare(p, quilbase::scStartsWith | scIgnoreTrailingBlanks) != 0;
    else if (flags & rmGreater) outcome = s.Compare(p, quilbase::scEndsWith | scIgnoreTrailingBlanks) != 0;
    else if (flags & rmPattern) outcome = p.Compare(s, quilbase::scLike | scIgnoreTrailingBlanks) != 0;
    else outcome = s.Compare(p, quilbase::scContains | scIgnoreTrailingBlanks) != 0;
    return (flags & rmNegate) ? !outcome : outcome;
}

// A missing side never matches, even under rmNegate, because the negation is applied only to a
// comparison that took place. Outside text mode the class of a decides how the two are compared.
bool MatchFields(const clsField* a, const clsField* b, int flags)
{
    if (!a || !b) return false;
    if (flags & rmText) return TextsMatch(a->GetText(0), b->GetText(0), flags);
    const int r = a->CompareSame(b);
    return clsRow::CompareMatches(r, flags);
}

} // namespace

// rmAlways answers before any field is looked up, so it holds even for sides that do not exist.
// Otherwise a plain text column against an operand is compared in place, and every other pairing
// goes through WithOperand and MatchFields. Both routes must give the same answer for the same
// values.
bool clsRow::Match(int left, int right, int flags, const quilbase::clsPCollection<clsField>* operands) const
{
    if (flags & rmAlways) return true;
    // A plain text column against an operand, the common filter, reads the text where it is.
    const bool columnLeft = left >= 0 && right < 0;
    const char* data = nullptr;
    int length = 0;
    if ((columnLeft || (right >= 0 && left < 0)) && PeekText(columnLeft ? left : right, data, length)) {
        const clsField* operand = nullptr;
        WithOperand(columnLeft ? right : left, operands, [&operand](const clsField* f) { operand = f; });
        if (!operand) return false;
        if (flags & rmText) {
            clsString column;
            column.SetBytes(data, length);
            return columnLeft ? TextsMatch(column, operand->GetText(0), flags) : TextsMatch(operand->GetText(0), column, flags);
        }
        // The left side's class compares: a text field of another class may compare otherwise.
        const auto* text = dynamic_cast<const clsTField<clsString>*>(operand);
        // With the operand on the left, only an exact plain text field may take the shortcut;
        // others fall through to their own comparison. With the column on the left, an operand
        // that is not text leaves r at 1, so the column counts as greater: rmGreater matches and
        // rmEqual does not.
        if (columnLeft || (text && typeid(*operand) == typeid(clsTField<clsString>))) {
            const clsString* value = text ? text->GetValuePtr() : nullptr;
            int r = 1;
            if (value)
                r = columnLeft ? CompareTextBytes(data, length, value->Buffer(), value->Length())
                               : CompareTextBytes(value->Buffer(), value->Length(), data, length);
            return CompareMatches(r, flags);
        }
    }
    bool outcome = false;
    WithOperand(left, operands, [&](const clsField* a) {
        if (a) WithOperand(right, operands, [&](const clsField* b) { outcome = MatchFields(a, b, flags); });
    });
    return outcome;
}

// Two missing fields are equal (0), and a missing field here sorts before an existing one (-1). A
// null other row counts as a missing field. Without an owner the answer is -1 whatever the fields
// hold.
int clsRow::CompareField(int index, const clsRow* other, int otherIndex) const
{
    if (!owner_) return -1;
    int result = 0;
    const auto compare = [&](const clsField* theirs) {
        WithField(index, [&](const clsField* mine) { result = mine ? mine->CompareSame(theirs) : (theirs ? -1 : 0); });
    };
    // The other row's field is taken on the outside and this row's inside it, so both are alive
    // when CompareSame runs.
    if (other) other->WithField(otherIndex, compare);
    else compare(nullptr);
    return result;
}

// A field missing here gives -1 even when other is null too, unlike CompareField, which calls that
// pair equal.
int clsRow::CompareFieldWith(int index, const clsField* other) const
{
    int result = -1;
    WithField(index, [&](const clsField* mine) {
        if (mine) result = mine->CompareSame(other);
    });
    return result;
}

// Entry i is tested against the first element of column i, ignoring case. A null list or a null
// entry sets no condition, whereas an entry for a column the row lacks makes the row fail.
bool clsRow::MatchTexts(const quilbase::clsCStrings* values) const
{
    if (!values) return true;
    for (int i = 0; i < values->Count(); ++i) {
        const clsString* value = values->Get(i);
        if (!value) continue;
        bool same = false;
        WithField(i, [&](const clsField* field) { same = field && field->GetText(0).CompareNoCase(*value) == 0; });
        if (!same) return false;
    }
    return true;
}

namespace {

// What getter gives of the field of column index, or fallback without one.
template <typename T, typename Getter>
T Read(const clsRow& row, int index, T fallback, Getter getter)
{
    // The fallback is replaced only when a field exists, and the getter runs inside the callback
    // while that field is still valid.
    T result = std::move(fallback);
    row.WithField(index, [&](const clsField* f) {
        if (f) result = getter(*f);
    });
    return result;
}

} // namespace

quilbase::clsVariant* clsRow::GetVariant(int index, int element) const
{
    // The type is spelled out because nullptr alone would make T the type of nullptr itself.
    return Read<quilbase::clsVariant*>(*this, index, nullptr, [element](const clsField& f) { return f.GetVariant(element); });
}

clsString clsRow::GetText(int index, int element) const
{
    return Read(*this, index, clsString(), [element](const clsField& f) { return f.GetText(element); });
}

int clsRow::GetInt(int index, int element) const
{
    return Read(*this, index, 0, [element](const clsField& f) { return f.GetInt(element); });
}

char clsRow::GetChar(int index, int element) const
{
    // Without the explicit char, the literal 0 would make T an int; GetUInt64 names its type for
    // the same reason, where an int would lose the upper half.
    return Read<char>(*this, index, 0, [element](const clsField& f) { return f.GetChar(element); });
}

bool clsRow::GetBool(int index, int element) const
{
    return Read(*this, index, false, [element](const clsField& f) { return f.GetBool(element); });
}

uint64_t clsRow::GetUInt64(int index, int element) const
{
    return Read<uint64_t>(*this, index, 0, [element](const clsField& f) { return f.GetUInt64(element); });
}

double clsRow::GetDouble(int index, int element) const
{
    return Read(*this, index, 0.0, [element](const clsField& f) { return f.GetDouble(element); });
}

clsCurrency clsRow::GetCurrency(int index, int element) const
{
    return Read(*this, index, clsCurrency(0.0, 2), [element](const clsField& f) { return f.GetCurrency(element); });
}

clsDateTime clsRow::GetDateTime(int index, int element) const
{
    // A date at midnight from the year 100 on reads back from its text as itself: no text is made
    // and parsed for it. A text's year below 100 is read as one of this century or the last.
    int64_t packed = 0;
    // A packed value of 0 is the null or an invalid date and is left to the field's own getter.
    if (PeekDate(index, packed) && packed != 0) {
        const clsDateTime date(packed);
        // 14 May 2021 at midnight is returned directly; the same day at 09:30, or a date in the
        // year 85, goes through the field's getter below.
        if (date.IsMidnight() && date.Year() >= 100) return date;
    }
    return Read(*this, index, clsDateTime(), [element](const clsField& f) { return f.GetDateTime(element); });
}

int clsRow::GetFieldArrayCount(int index) const
{
    return Read(*this, index, -1, [](const clsField& f) { return f.GetCount(); });
}

} // namespace ortanis
