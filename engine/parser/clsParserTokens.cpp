// The functions that cut, search, pad and choose texts: the FTOKEN family, FINSTR, FFILL, the
// choosers FNE, FEQ, FSELECT and FVALIDATE, and FPARSE. A separator or fill character is the
// first byte of its argument's text, 0 when that text is empty (a separator that never matches).
#include "clsParser.h"

#include "clsFormula.h"

#include <utility>
#include <vector>

namespace ortanis {

namespace {

char FirstByte(const clsString& text) { return text[0]; }

} // namespace

int clsParser::FnToken(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 3) return SetError(peParameterCount, entry.position);
    const clsString text = Arg(0).ToString();
    const char separator = FirstByte(Arg(1).ToString());
    const int index = Arg(2).AsInt();
    const int defaultIndex = argc >= 4 ? Arg(3).AsInt() : index;
    if (defaultIndex > index) return SetError(peDefaultIndex, entry.position);

    clsString result;
    clsString defaultToken;
    int pos = 0;
    // Only tokens that exist are taken; a missing one leaves the result empty, default or not.
    for (int k = 0; k <= index && pos >= 0 && pos < text.Length(); ++k) {
        const int start = pos;
        const clsString token = clsString::NextToken(text, separator, pos);
        if (k == defaultIndex) defaultToken = token;
        if (k != index) continue;
        // The byte after the token is its separator, unless the token is the last one.
        const int end = start + token.Length();
        const bool last = end >= text.Length();
        switch (entry.code) {
        case 326: result = last ? text : text.Left(end); break;
        case 327: result = last ? clsString() : text.Mid(end + 1); break;
        default: result = token; break;
        }
        if (defaultIndex != index && result.IsEmpty()) result = defaultToken;
    }
    Arg(0).SetText(result);
    return 0;
}

int clsParser::FnTokenLR(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2) return SetError(peParameterCount, entry.position);
    const clsString text = Arg(0).ToString();
    const char separator = FirstByte(Arg(1).ToString());
    Arg(0).SetText(entry.code == 324 ? text.FirstToken(separator) : text.AfterFirst(separator, true));
    return 0;
}

int clsParser::FnInStr(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2 && argc != 3) return SetError(peParameterCount, entry.position);
    const clsString needle = Arg(0).ToString();
    const clsString text = Arg(1).ToString();
    const int start = argc == 3 ? Arg(2).AsInt() : 0;
    Arg(0).SetInt(text.FindOutsideQuotes(needle, start, 0, 0));
    return 0;
}

int clsParser::FnFill(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 3) return SetError(peParameterCount, entry.position);
    const int width = Arg(1).AsInt();
    // A text past the string limit could never be stored or sent.
    if (width > quilbase::kMaxStringLength || width < -quilbase::kMaxStringLength)
        return SetError(peParameter2, entry.position);
    clsString text = Arg(0).ToString();
    const char fill = FirstByte(Arg(2).ToString());
    if (width > 0) text.PadLeft(fill, width);
    else text.PadRight(fill, -width);
    Arg(0).SetText(text);
    return 0;
}

int clsParser::FnNe(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 1) return SetError(peParameterCount, entry.position);
    clsString result;
    for (int i = 0; i < argc && result.IsEmpty(); ++i) result = Arg(i).ToString();
    Arg(0).SetText(result);
    return 0;
}

int clsParser::FnEq(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 2) return SetError(peParameterCount, entry.position);
    const clsString key = Arg(0).ToString();
    bool found = false;
    for (int i = 1; i < argc && !found; ++i) found = Arg(i).ToString().CompareNoCase(key) == 0;
    Arg(0).SetText(found ? "1" : "0");
    return 0;
}

int clsParser::FnSelect(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 4) return SetError(peParameterCount, entry.position);
    const clsString key = Arg(0).ToString();
    clsString result;
    for (int i = 1; i < argc; i += 2) {
        if (Arg(i).ToString().CompareNoCase(key) != 0) continue;
        // A value in the last place has no result after it.
        if (i + 1 < argc) result = Arg(i + 1).ToString();
        break;
    }
    Arg(0).SetText(result);
    return 0;
}

int clsParser::FnValidate(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 2 || argc % 2 != 0) return SetError(peParameterCount, entry.position);
    // The conditions are read before the level changes: Arg reads the running level's stack.
    std::vector<std::pair<clsString, clsString>> pairs;
    for (int i = 0; i + 1 < argc; i += 2) pairs.emplace_back(Arg(i).ToString(), Arg(i + 1).ToString());

    clsString result;
    PushState();
    for (const auto& [condition, value] : pairs) {
        AddVariable2("$", clsOperando(value));
        clsString outcome;
        // A condition that fails to evaluate only passes its value over.
        if (Solve(condition, outcome, false, false) == 0 && outcome.ToDouble(0) != 0) {
            result = value;
            break;
        }
    }
    PopState();
    Arg(0).SetText(result);
    return 0;
}

int clsParser::FnParse(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2) return SetError(peParameterCount, entry.position);
    const clsString selector = Arg(0).ToString();
    if (selector.CompareNoCase("P") != 0 && selector.CompareNoCase("PARAMETERS") != 0)
        return SetError(peParameterCount, entry.position);
    const quilbase::clsFormula formula(Arg(1).ToString(), true);
    clsStrings names;
    formula.Names(names, true);
    clsString result;
    for (int i = 0; i < names.Count(); ++i) {
        if (i > 0) result += ",";
        if (const clsString* name = names.GetKey(i)) result += *name;
    }
    Arg(0).SetText(result);
    return 0;
}

} // namespace ortanis
