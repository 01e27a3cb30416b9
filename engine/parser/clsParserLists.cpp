// FNOREP, FANY and FMIX: lists held in one text, items cut at a one-byte separator with the plain
// rule (no quoting, empty items kept, no empty item after a final separator; an exhausted list
// reads as empty items).
#include "clsParser.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ortanis {

namespace {

// The one byte of a separator argument, or -1 when the text is not exactly one byte long.
int OneByte(const clsString& text) { return text.Length() == 1 ? static_cast<unsigned char>(text[0]) : -1; }

// A list still has items while its reading position lies inside the text.
bool HasItems(const clsString& list, int pos) { return pos >= 0 && pos < list.Length(); }

// The signed 32-bit count at the start of an item: blanks, one sign, digits; wraps like the
// 32-bit integer it stands for.
int32_t LeadingCount(const clsString& text)
{
    int i = 0;
    while (text[i] == ' ') ++i;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    uint32_t v = 0;
    while (text[i] >= '0' && text[i] <= '9') v = v * 10u + static_cast<uint32_t>(text[i++] - '0');
    if (negative) v = 0u - v;
    return static_cast<int32_t>(v);
}

} // namespace

int clsParser::FnNoRep(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2 && argc != 3) return SetError(peParameterCount, entry.position);
    const int separator = OneByte(Arg(1).ToString());
    if (separator < 0) return SetError(peParameter2, entry.position);
    int countChar = -1;
    if (argc == 3) {
        countChar = OneByte(Arg(2).ToString());
        if (countChar < 0) return SetError(peParameter3, entry.position);
    }
    const clsString list = Arg(0).ToString();
    const char sep = static_cast<char>(separator);
    const char k = static_cast<char>(countChar);

    // (key, text) in list order; looked up by a linear scan, letter case ignored.
    std::vector<std::pair<clsString, clsString>> entries;
    for (int pos = 0; HasItems(list, pos);) {
        const clsString item = clsString::NextToken(list, sep, pos);
        clsString key = item;
        if (countChar >= 0) {
            const int at = item.IndexOf(k);
            key = at < 0 ? clsString() : item.Mid(at + 1);
        }
        size_t found = 0;
        while (found < entries.size() && entries[found].first.CompareNoCase(key) != 0) ++found;
        if (found == entries.size()) {
            entries.emplace_back(key, item);
            continue;
        }
        if (countChar >= 0) {
            const uint32_t sum = static_cast<uint32_t>(LeadingCount(item)) +
                                 static_cast<uint32_t>(LeadingCount(entries[found].second));
            clsString text;
            text.SetNumber64(static_cast<int32_t>(sum));
            text += k;
            text += key;
            entries[found].second = text;
        }
        entries.emplace_back(clsString(), clsString());
    }

    clsString result;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) result += sep;
        result += entries[i].second;
    }
    Arg(0).SetText(result);
    return 0;
}

int clsParser::FnAny(clsStack&, const clsOperatorEntry& entry, int argc, bool substitute)
{
    if (argc != 4) return SetError(peParameterCount, entry.position);
    const int separator = OneByte(Arg(1).ToString());
    if (separator <= 0) return SetError(peParameterCount, entry.position);
    const clsString list = Arg(0).ToString();
    // A formula written inside a string literal carries its own literals with "|".
    const clsString formula = Arg(2).ToString().ReplaceChar('|', '"');
    const clsString joiner = Arg(3).ToString();
    const char sep = static_cast<char>(separator);

    clsString result;
    bool first = true;
    for (int pos = 0; HasItems(list, pos);) {
        const clsString item = clsString::NextToken(list, sep, pos);
        if (!ReplacedWithinLimit(formula, "#ANY#", item))
            return SetError(peFunction, entry.position);
        const clsString itemFormula = formula.Replaced("#ANY#", item);
        clsString value;
        // A level of its own, so that the running evaluation's text and stack stay untouched.
        const int r = Solve(itemFormula, value, substitute, true);
        if (r != 0) return SetError(r > 0 ? r : peGeneric, entry.position);
        if ((!first && !AppendWithinLimit(result, joiner)) || !AppendWithinLimit(result, value))
            return SetError(peFunction, entry.position);
        first = false;
    }
    Arg(0).SetText(result);
    return 0;
}

int clsParser::FnMix(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 6) return SetError(peParameterCount, entry.position);
    const int separator1 = OneByte(Arg(1).ToString());
    const int separator2 = OneByte(Arg(3).ToString());
    if (separator1 <= 0 || separator2 <= 0) return SetError(peParameterCount, entry.position);
    const clsString list1 = Arg(0).ToString();
    const clsString list2 = Arg(2).ToString();
    const clsString middle = Arg(4).ToString();
    const clsString joiner = Arg(5).ToString();

    clsString result;
    int pos1 = 0, pos2 = 0;
    bool first = true;
    while (HasItems(list1, pos1) || HasItems(list2, pos2)) {
        if ((!first && !AppendWithinLimit(result, joiner)) ||
            !AppendWithinLimit(result, clsString::NextToken(list1, static_cast<char>(separator1), pos1)) ||
            !AppendWithinLimit(result, middle) ||
            !AppendWithinLimit(result, clsString::NextToken(list2, static_cast<char>(separator2), pos2)))
            return SetError(peFunction, entry.position);
        first = false;
    }
    Arg(0).SetText(result);
    return 0;
}

} // namespace ortanis
