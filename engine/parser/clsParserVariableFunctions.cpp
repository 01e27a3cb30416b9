// FNOTA, FV, FVAR, FVARN, FVARNAMES, FVAROK, FVARKO, FSET, FSETVARS, FSWAP, FSETOPT and FGETOPT:
// named variables reached by a computed name, and this user's option list. A missing variable
// is never an error; each function has its own default.
#include "clsParser.h"

namespace ortanis {

int clsParser::FnVariableValue(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1) return SetError(peParameterCount, entry.position);
    const clsString name = Arg(0).ToString();
    clsOperando value;
    if (!GetVariable(name, value)) value.SetText(entry.code == 306 ? "" : "0");
    if (entry.code == 308) value.SetDouble(value.AsDouble());
    Arg(0) = value;
    return 0;
}

int clsParser::FnVariableExists(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1) return SetError(peParameterCount, entry.position);
    int index = -1;
    const bool found = FindVariable(Arg(0).ToString(), index) != nullptr;
    Arg(0).SetInt((entry.code == 310) == found ? 1 : 0);
    return 0;
}

int clsParser::FnNota(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 1) return SetError(peParameterCount, entry.position);
    int found = 0;
    for (int a = 0; a < argc && !found; ++a) {
        const clsString codes = Arg(a).ToString();
        // Plain split: every comma cuts, blanks stay part of the code.
        for (int pos = 0; pos >= 0 && !found;) {
            clsString name("NOTA_");
            name += clsString::NextToken(codes, ',', pos);
            int index = -1;
            if (FindVariable(name, index)) found = 1;
        }
    }
    Arg(0).SetInt(found);
    return 0;
}

int clsParser::FnVarNames(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1 && argc != 2) return SetError(peParameterCount, entry.position);
    const clsString filter = Arg(0).ToString();
    clsString sep = argc == 2 ? Arg(1).ToString() : clsString();
    const bool withValues = sep.Length() > 0;
    if (!withValues) sep = ",";
    clsString result;
    for (int i = 0; i <= scopeIndex_; ++i) {
        const clsVariabili* scope = scopes_.Get(i);
        if (!scope) continue;
        // A scope that lists nothing adds no empty item.
        const clsString listing = scope->List(sep, filter, withValues, filter.Length() == 0);
        if (listing.Length() == 0) continue;
        if (result.Length() > 0) result += sep;
        result += listing;
    }
    Arg(0).SetText(result);
    return 0;
}

int clsParser::FnSet(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 2 || argc % 2 != 0) return SetError(peParameterCount, entry.position);
    for (int i = 0; i < argc; i += 2) {
        const clsString name = Arg(i).ToString();
        if (name.Length() > 0) AddVariable2(name, Arg(i + 1));
    }
    const clsOperando last = Arg(argc - 1);
    Arg(0) = last;
    return 0;
}

int clsParser::FnSetVars(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 3) return SetError(peParameterCount, entry.position);
    const clsString list = Arg(0).ToString();
    const clsString sepText = Arg(1).ToString();
    // An empty separator reads as the zero byte, which no list holds: the value runs to the end.
    const char sep = sepText.Length() > 0 ? sepText[0] : '\0';
    if (Arg(2).AsDouble() == 0) ClearVariables();
    int pairs = 0;
    for (int pos = 0; pos >= 0;) {
        const clsString name = clsString::NextToken(list, '=', pos);
        const clsString value = pos >= 0 ? clsString::NextToken(list, sep, pos) : clsString();
        ++pairs;
        if (name.Length() > 0) {
            clsOperando text;
            text.SetText(value);
            AddVariable2(name, text);
        }
    }
    Arg(0).SetInt(pairs);
    return 0;
}

int clsParser::FnSwap(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2) return SetError(peParameterCount, entry.position);
    const clsString name = Arg(0).ToString();
    clsOperando fresh;
    fresh.SetText(Arg(1).ToString());
    clsOperando old;
    if (!GetVariable(name, old)) old.SetDouble(0);
    if (name.Length() > 0) AddVariable2(name, fresh);
    Arg(0) = old;
    return 0;
}

int clsParser::FnOption(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (entry.code == 315) {
        if (argc != 2) return SetError(peParameterCount, entry.position);
        const clsString name = Arg(0).ToString();
        const clsString value = Arg(1).ToString();
        // Only this user's list: the archive's stored options stay as they are.
        SetOption(name, value);
        Arg(0).SetText(value);
        return 0;
    }
    if (argc != 1) return SetError(peParameterCount, entry.position);
    const clsString name = Arg(0).ToString();
    clsString value;
    for (int i = 0; i < options_.Count(); ++i) {
        const clsString* key = options_.GetKey(i);
        if (key && key->CompareNoCase(name) == 0) {
            value = options_.ValueAt(i);
            break;
        }
    }
    Arg(0).SetText(value);
    return 0;
}

} // namespace ortanis
