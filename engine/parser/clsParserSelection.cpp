// FP, FN, FE, FQ, FS, FSS, FSORT, FSUBST, FMID, FMUL and FSUM: picking, quoting, joining and
// cutting texts, and the products and sums of delimited lists.
#include "clsParser.h"
#include "clsWorkBudget.h"

#include <vector>

namespace ortanis {

namespace {

clsString NumberText(double value)
{
    clsString text;
    text.SetDouble(value);
    return text;
}

// Ends a walk of NextToken both when the position turns negative and when it reaches the list's
// length, so a separator in last place opens no further item: "1,2," holds two items, not three.
bool HasItems(const clsString& list, int pos) { return pos >= 0 && pos < list.Length(); }

// Takes its own copy and cuts blanks on the right only. A list or item made of blanks alone
// becomes empty and is then treated as missing.
clsString TrimmedRight(clsString text)
{
    text.TrimRight(' ');
    return text;
}

} // namespace

// The first argument is a choice counted from 1 among those after it: with 2, "a", "b", "c", argc
// is 4 and Arg(2) gives "b". A choice below 1 or from argc upwards gives the empty text, not an
// error.
int clsParser::FnPick(clsStack& stack, const clsOperatorEntry&, int argc, bool)
{
    // Without arguments there is no operand to overwrite with the result, so one is pushed.
    if (argc <= 0) {
        stack.Push(clsOperando(""));
        return 0;
    }
    const int k = Arg(0).AsInt();
    const clsString text = (k >= 1 && k < argc) ? Arg(k).ToString() : clsString();
    Arg(0).SetText(text);
    return 0;
}

int clsParser::FnNumber(clsStack& stack, const clsOperatorEntry&, int argc, bool)
{
    if (argc <= 0) {
        stack.Push(clsOperando(0.0));
        return 0;
    }
    Arg(0).SetDouble(Arg(0).AsDouble());
    return 0;
}

// Puts "FE_" before its argument and looks that name up through the scopes, so "ROW" reads the
// variable FE_ROW. A missing variable is an error here, unlike in FnVariableValue, which falls
// back to a default.
int clsParser::FnIndirect(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1) return SetError(peFEParameters, entry.position);
    clsString name = "FE_";
    name += Arg(0).ToString();
    clsOperando value;
    if (!GetVariable(name, value)) return SetError(peFE, entry.position);
    Arg(0) = value;
    return 0;
}

int clsParser::FnQuote(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1) return SetError(peFEParameters, entry.position);
    Arg(0).SetText(Arg(0).ToString().Quote('\''));
    return 0;
}

// Code 267 takes its first argument as the separator and so needs two; otherwise the texts are
// joined directly. Either way a join that would pass the length limit ends in peFunction, with
// Arg(0) not yet overwritten.
int clsParser::FnJoin(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    const bool withSeparator = entry.code == 267;
    if (argc < (withSeparator ? 2 : 1)) return SetError(peParameterCount, entry.position);
    clsString text;
    if (withSeparator) {
        const clsString separator = Arg(0).ToString();
        // The separator goes before each text except the first, and an empty text keeps its place:
        // "a", "", "b" with "," give "a,,b".
        for (int i = 1; i < argc; ++i)
            if ((i > 1 && !AppendWithinLimit(text, separator)) || !AppendWithinLimit(text, Arg(i).ToString()))
                return SetError(peFunction, entry.position);
    } else {
        for (int i = 0; i < argc; ++i)
            if (!AppendWithinLimit(text, Arg(i).ToString())) return SetError(peFunction, entry.position);
    }
    Arg(0).SetText(text);
    return 0;
}

int clsParser::FnSort(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2) return SetError(peParameterCount, entry.position);
    const clsString separator = Arg(1).ToString();
    // Only the first byte of the separator counts, for cutting and for joining: with "; " the text
    // is cut at ";" and joined again without the blank.
    const char sep = separator[0];
    clsStrings pieces;
    pieces.Split(Arg(0).ToString(), sep, 1);
    pieces.Sort();
    clsString joint;
    joint += sep;
    Arg(0).SetText(pieces.Join(joint));
    return 0;
}

int clsParser::FnSubst(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 3) return SetError(peParameterCount, entry.position);
    clsString text = Arg(0).ToString();
    const clsString old = Arg(1).ToString();
    const clsString with = Arg(2).ToString();
    // Tested before Replace runs, so a result beyond the limit is refused rather than built.
    if (!ReplacedWithinLimit(text, old, with)) return SetError(peFunction, entry.position);
    // Millions of matches take a while: the thread's budget may stop the search.
    if (text.Length() > 0) text.Replace(old, with, false, false, false, &quilbase::clsWorkBudget::Spent);
    // A stopped Replace may have changed only part of the text, so the result is dropped and
    // reported as an error.
    if (quilbase::clsWorkBudget::Spent()) return SetError(peParser, entry.position);
    Arg(0).SetText(text);
    return 0;
}

int clsParser::FnMid(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2 && argc != 3) return SetError(peParameterCount, entry.position);
    const clsString text = Arg(0).ToString();
    // The start counts from 1; a start before the text gives the empty text.
    const int start = Arg(1).AsInt();
    // Turns the start into an offset from 0: start 3 and count 2 on "abcdef" take offset 2 and
    // give "cd". A missing count is passed as -1, so an explicit -1 acts the same.
    const int s = start <= 0 ? -1 : start - 1;
    const int count = argc == 3 ? Arg(2).AsInt() : -1;
    Arg(0).SetText(text.SubString(s, count));
    return 0;
}

// Multiplies for code 279 and adds otherwise, in two shapes. With two arguments, the second is a
// list folded into one total: "1,2,3" gives 6 either way. With more, the second is the output
// separator and the lists after it are combined position by position.
int clsParser::FnListArithmetic(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 1) return SetError(peParameterCount, entry.position);
    const bool product = entry.code == 279;
    const char sep = Arg(0).ToString()[0];
    auto combine = [product](double a, double b) { return product ? a * b : a + b; };

    if (argc == 2) {
        const clsString list = TrimmedRight(Arg(1).ToString());
        if (list.Length() == 0) return SetError(peEmptyList, entry.position);
        // Starts from the value that leaves the first item unchanged: 1 for a product, 0 for a
        // sum.
        double accumulator = product ? 1.0 : 0.0;
        for (int pos = 0; HasItems(list, pos);) {
            const clsString item = TrimmedRight(clsString::NextToken(list, sep, pos));
            // An empty item makes the whole total 0, for sums too: "1,,3" gives 0, not 4.
            if (item.Length() == 0) {
                accumulator = 0.0;
                break;
            }
            accumulator = combine(accumulator, item.ToDouble());
        }
        Arg(0).SetText(NumberText(accumulator));
        return 0;
    }

    // With the item separator as sole argument no list follows, and the result is the empty text.
    const clsString outSeparator = argc >= 2 ? Arg(1).ToString() : clsString();
    struct Position {
        bool held;
        double value;
    };
    // One entry for each item of the first list, which fixes the length of the result; extra items
    // in later lists are ignored.
    std::vector<Position> positions;
    for (int i = 2; i < argc; ++i) {
        const clsString list = TrimmedRight(Arg(i).ToString());
        if (list.Length() == 0) return SetError(peEmptyList, entry.position);
        int pos = 0;
        if (i == 2) {
            while (HasItems(list, pos)) {
                const clsString item = TrimmedRight(clsString::NextToken(list, sep, pos));
                positions.push_back({item.Length() > 0, item.Length() > 0 ? item.ToDouble() : 0.0});
            }
            continue;
        }
        for (Position& p : positions) {
            // A list shorter than the first reads as empty items.
            const clsString item =
                HasItems(list, pos) ? TrimmedRight(clsString::NextToken(list, sep, pos)) : clsString();
            // One empty item empties its position for good, whatever later lists hold there.
            // Adding "1,2,3" and "10,,30" with output separator "," gives "11,,33"; adding "10,20"
            // instead gives "11,22,".
            if (item.Length() == 0) p.held = false;
            else if (p.held) p.value = combine(p.value, item.ToDouble());
        }
    }
    clsString text;
    for (size_t i = 0; i < positions.size(); ++i) {
        // Written for empty positions as well, so the results stay aligned with the items of the
        // first list.
        if (i > 0) text += outSeparator;
        if (positions[i].held) text += NumberText(positions[i].value);
    }
    Arg(0).SetText(text);
    return 0;
}

} // namespace ortanis
