// Applying one pending entry: the operators of the formula language and the calling frame of
// the built-in functions. A two-operand operator finds its left operand below the top and its
// right operand at the top, pops the right one and leaves its result in the left one's slot.
// Comparisons and tests give the unsigned integers 1 and 0.
#include "clsParser.h"
#include "clsWorkBudget.h"

#include <cmath>

namespace ortanis {

using quilbase::scContains;
using quilbase::scEndsWith;
using quilbase::scStartsWith;

namespace {

// '%' stands for any run, except inside single quotes. The piece before the first '%' must
// begin the text, the piece up to the next '%' occur in it and the piece after the last '%' end
// it; empty pieces match. Without '%' the text must begin and end with the whole pattern.
bool MatchesPattern(const clsString& text, const clsString& pattern)
{
    const int n = pattern.Length();
    int first = -1, second = -1, last = -1;
    bool quoted = false;
    for (int i = 0; i < n; ++i) {
        const char c = pattern[i];
        if (c == '\'') {
            quoted = !quoted;
        } else if (c == '%' && !quoted) {
            if (first < 0) first = i;
            else if (second < 0) second = i;
            last = i;
        }
    }
    const clsString head = first < 0 ? pattern : pattern.Left(first);
    const clsString middle = first < 0 ? clsString() : pattern.SubString(first + 1, (second < 0 ? n : second) - first - 1);
    const clsString tail = first < 0 ? pattern : pattern.Mid(last + 1);
    if (!head.IsEmpty() && !text.Compare(head, scStartsWith)) return false;
    if (!middle.IsEmpty() && !text.Compare(middle, scContains)) return false;
    if (!tail.IsEmpty() && !text.Compare(tail, scEndsWith)) return false;
    return true;
}

void SetTruth(clsOperando& operand, bool value) { operand.SetUInt64(value ? 1 : 0); }

bool TopTextPastLimit(clsStack& stack)
{
    if (stack.Count() == 0) return false;
    const clsOperando& top = stack.At(stack.Count() - 1);
    return (top.kind == clsOperando::kText || top.kind == clsOperando::kName) &&
           top.text.Length() > quilbase::kMaxStringLength;
}

} // namespace

bool clsParser::AppendWithinLimit(clsString& text, const clsString& piece)
{
    if (static_cast<int64_t>(text.Length()) + piece.Length() > quilbase::kMaxStringLength) return false;
    if (quilbase::clsWorkBudget::Spent()) return false;
    text += piece;
    return true;
}

bool clsParser::ReplacedWithinLimit(const clsString& text, const clsString& old, const clsString& with)
{
    const int64_t limit = quilbase::kMaxStringLength;
    const int64_t growth = static_cast<int64_t>(with.Length()) - old.Length();
    if (old.IsEmpty() || growth <= 0) return text.Length() <= limit;
    if (text.Length() + text.Length() / old.Length() * growth <= limit) return true;
    // Deleting the matches never grows the text, so it always runs; what it removed counts them.
    // A search the thread's budget stops counts none, and the caller stops too.
    clsString rest(text);
    rest.Replace(old, clsString(), false, false, false, &quilbase::clsWorkBudget::Spent);
    const int64_t matches = (text.Length() - rest.Length()) / old.Length();
    return text.Length() + matches * growth <= limit;
}

int clsParser::ApplyOperator(clsStack& stack, const clsOperatorEntry& entry, bool substitute)
{
    if (!archive_) return SetErrorCode(peArchiveClosed);
    if (quilbase::clsWorkBudget::Spent()) return SetError(peParser, entry.position);
    clsExpressionState& state = *state_;
    state.top = stack.Count() - 1;
    state.first = entry.depth;
    const int argc = state.top - state.first + 1;
    // The result is on top: a text past the string limit fails the evaluation.
    const auto withinLimit = [&](int r) {
        return r == 0 && TopTextPastLimit(stack) ? SetError(peFunction, entry.position) : r;
    };
    try {
        switch (entry.code) {
        case '(':
        case ')':
        case ',':
            return 0;
        case '=':
        case '8':
        case '<':
        case '>':
        case '9':
        case ';':
        case '#':
        case 'N':
        case 'S':
        case 'E':
        case 'L':
        case 'A':
        case 'O':
        case 'X':
            return ApplyBinaryTest(stack, entry, argc);
        case '&':
            return withinLimit(ApplyBinaryTest(stack, entry, argc));
        case kAnd:
        case kOr:
        case kNot:
        case kNeg:
            return ApplyWord(stack, entry, argc);
        default:
            if (entry.code < 256) return withinLimit(ApplyArithmetic(stack, entry, argc));
            return withinLimit(ApplyFunction(stack, entry, argc, substitute));
        }
    } catch (quilbase::clsThrowString* e) {
        delete e;
    } catch (...) {
    }
    return SetError(peGeneric, 0);
}

int clsParser::ApplyArithmetic(clsStack& stack, const clsOperatorEntry& entry, int argc)
{
    const int count = stack.Count();
    const int code = entry.code;
    const int needed = (code == '-' || code == '~') ? 1 : 2;
    if (count < needed) return SetError(peMissingParameter, entry.position);

    if (code == '~') {
        clsOperando& top = stack.At(count - 1);
        top.SetUInt64(~top.AsUInt64());
        return 0;
    }
    if (code == '-') {
        clsOperando& top = stack.At(count - 1);
        // A minus with nothing on its left negates (a leading or trailing minus).
        if (count == 1) {
            top = clsOperando::Minus(clsOperando(0.0), top);
            return 0;
        }
        if (argc <= 0) {
            top.SetDouble(-top.AsDouble());
            return 0;
        }
    }

    clsOperando& left = stack.At(count - 2);
    const clsOperando& right = stack.At(count - 1);
    switch (code) {
    case '+':
        left.Add(right);
        break;
    case '-':
        left.Subtract(right);
        break;
    case '*':
        left.Multiply(right);
        break;
    case '/':
        left.Divide(right);
        break;
    case '\\':
        left.Divide(right);
        left.Floor();
        break;
    case '^': {
        const double power = std::pow(left.AsDouble(), right.AsDouble());
        // A domain or range failure of the power gives 0.
        left.SetDouble(std::isfinite(power) ? power : 0);
        break;
    }
    default:
        return 0;
    }
    stack.Pop();
    return 0;
}

int clsParser::ApplyBinaryTest(clsStack& stack, const clsOperatorEntry& entry, int argc)
{
    const int count = stack.Count();
    if (argc != 1 || count < 2) return SetError(peParameterCount, entry.position);
    clsOperando& left = stack.At(count - 2);
    const clsOperando& right = stack.At(count - 1);
    switch (entry.code) {
    case '&':
        left.Concat(right);
        break;
    case 'A':
        left.SetUInt64(left.AsUInt64() & right.AsUInt64());
        break;
    case 'O':
        left.SetUInt64(left.AsUInt64() | right.AsUInt64());
        break;
    case 'X':
        left.SetUInt64(left.AsUInt64() ^ right.AsUInt64());
        break;
    case '=':
        SetTruth(left, left.IsEqual(right));
        break;
    case '8':
        SetTruth(left, left.IsNotEqual(right));
        break;
    case '<':
        SetTruth(left, left.IsLess(right));
        break;
    case '>':
        SetTruth(left, left.IsGreater(right));
        break;
    case '9':
        SetTruth(left, left.IsLessOrEqual(right));
        break;
    case ';':
        SetTruth(left, left.IsGreaterOrEqual(right));
        break;
    default: {
        const clsString a = left.ToString();
        const clsString b = right.ToString();
        bool r = false;
        switch (entry.code) {
        case '#': r = a.Compare(b, scContains) != 0; break;
        case 'N': r = a.Compare(b, scContains) == 0; break;
        case 'S': r = a.Compare(b, scStartsWith) != 0; break;
        case 'E': r = a.Compare(b, scEndsWith) != 0; break;
        case 'L': r = MatchesPattern(a, b); break;
        }
        SetTruth(left, r);
        break;
    }
    }
    stack.Pop();
    return 0;
}

int clsParser::ApplyWord(clsStack& stack, const clsOperatorEntry& entry, int argc)
{
    const int count = stack.Count();
    if (argc != 1) return SetError(peParameterCount, entry.position);
    if (entry.code == kAnd || entry.code == kOr) {
        if (count < 2) return SetError(peParameterCount, entry.position);
        clsOperando& left = stack.At(count - 2);
        const clsOperando& right = stack.At(count - 1);
        SetTruth(left, entry.code == kAnd ? left.And(right) : left.Or(right));
        stack.Pop();
        return 0;
    }
    clsOperando& top = stack.At(count - 1);
    if (entry.code == kNot) SetTruth(top, top.IsEqual(clsOperando(0.0)));
    else top.SetDouble(-top.AsDouble());
    return 0;
}

int clsParser::ApplyFunction(clsStack& stack, const clsOperatorEntry& entry, int argc, bool substitute)
{
    const FunctionBody body = BodyOf(entry.code);
    if (!body) return SetError(peUnknownFunction, entry.position);
    // Function bodies read their arguments' texts directly.
    for (int i = state_->first; i <= state_->top; ++i) stack.At(i).MakeText();
    const int r = (this->*body)(stack, entry, argc, substitute);
    if (r != 0) return r;
    for (int i = 1; i < argc; ++i) stack.Pop();
    return 0;
}

} // namespace ortanis
