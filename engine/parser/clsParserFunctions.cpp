// The function table and the dispatch of the built-in functions. A function name maps to a code
// (257..369); the code maps to the member that does the work. A name whose code has no body yet
// is found by the tokenizer but fails, when applied, as an unknown function does.
#include "clsParser.h"

#include <algorithm>
#include <vector>

namespace ortanis {

namespace {

// The table below is written in code order, which is of no use for a search by name, so these
// plain pairs are only the source from which SortedBuiltins makes its ordered copy.
struct NamedCode {
    const char* name;
    int code;
};

// Codes 276 and 365 have no name; 352..355 are the word operators.
const NamedCode kBuiltinFunctions[] = {
    {"FT", 257},        {"FTY", 258},       {"FMIN", 259},      {"FMAX", 260},      {"FINTER", 261},
    {"FP", 262},        {"FN", 263},        {"FE", 264},        {"FQ", 265},        {"FS", 266},
    {"FSS", 267},       {"FGET", 268},      {"FGETX", 269},     {"FGETF", 270},     {"FGETV", 271},
    {"FLIST", 272},     {"FSORT", 273},     {"FSEARCH", 274},   {"FTSEARCH", 275},  {"FSUBST", 277},
    {"FMID", 278},      {"FMUL", 279},      {"FSUM", 280},      {"FNOREP", 281},    {"FANY", 282},
    {"FONLYONE", 283},  {"FMIX", 284},      {"FTRIM", 285},     {"FTRIML", 286},    {"FTRIMR", 287},
    {"IF", 288},        {"AND", 289},       {"OR", 290},        {"NOT", 291},       {"NEG", 292},
    {"MIN", 293},       {"MAX", 294},       {"AVG", 295},       {"FLEN", 296},      {"FCASE", 297},
    {"FTEXT", 298},     {"FCHAR", 299},     {"FMD5", 300},      {"FHEX", 301},      {"FBIN", 302},
    {"F64", 303},       {"FREVERSE", 304},  {"FNOTA", 305},     {"FV", 306},        {"FVAR", 307},
    {"FVARN", 308},     {"FVARNAMES", 309}, {"FVAROK", 310},    {"FVARKO", 311},    {"FSET", 312},
    {"FSETVARS", 313},  {"FSWAP", 314},     {"FSETOPT", 315},   {"FGETOPT", 316},   {"FPARSE", 317},
    {"FINSTR", 318},    {"FNE", 319},       {"FSELECT", 320},   {"FVALIDATE", 321}, {"FEQ", 322},
    {"FTOKEN", 323},    {"FTOKENL", 324},   {"FTOKENR", 325},   {"FTOKENLW", 326},  {"FTOKENRW", 327},
    {"FABS", 328},      {"FSIN", 329},      {"FCOS", 330},      {"FTAN", 331},      {"FASIN", 332},
    {"FACOS", 333},     {"FATAN", 334},     {"FRAD", 335},      {"FDEG", 336},      {"FSQR", 337},
    {"FINT", 338},      {"FMOD", 339},      {"FROUND", 340},    {"FDIST", 341},     {"FFILL", 342},
    {"FMACRO", 343},    {"FMACROGET", 344}, {"FMACROADD", 345}, {"FMACRODEL", 346}, {"FMACROCLEAR", 347},
    {"FEXECUTE", 348},  {"FSCRIPT", 349},   {"FDPIC", 350},     {"FCURR", 351},     {"FRADD", 356},
    {"FRADDM", 357},    {"FRADDM2", 358},   {"FRMAX", 359},     {"FRMIN", 360},     {"FRMED", 361},
    {"FRCOUNT", 362},   {"FRNOZERO", 363},  {"FRZERO", 364},    {"SUM", 366},       {"ROUND", 367},
    {"ROUNDUP", 368},   {"ROUNDDOWN", 369},
};

// The range 257..369 spans 113 codes; taking away 276, 365 and the four word operators leaves 107.
// A row lost or added by mistake stops the build here, but a name or code written twice in place
// of another does not.
static_assert(sizeof(kBuiltinFunctions) / sizeof(kBuiltinFunctions[0]) == 107);

// The name is already a clsString here, so the key comparison in the sort and in FindFunction
// needs no conversion from a literal at each step.
struct Builtin {
    clsString name;
    int code;
};

// The built-in names in the order of the function table's keys, made once for every parser:
// each archive's users make parsers, and a load makes them again.
const std::vector<Builtin>& SortedBuiltins()
{
    // A local static is initialised on the first call, once even when several threads arrive
    // together, and is constant afterwards, so parsers can share it without a lock.
    static const std::vector<Builtin> sorted = [] {
        std::vector<Builtin> builtins;
        for (const NamedCode& f : kBuiltinFunctions) builtins.push_back({clsString(f.name), f.code});
        // FindFunction searches this list by halving, so both must use CollectionKeyOrder. Sorting
        // by another rule, such as plain byte order, could make existing names impossible to find.
        std::sort(builtins.begin(), builtins.end(),
                  [](const Builtin& a, const Builtin& b) { return quilbase::CollectionKeyOrder(a.name, b.name) < 0; });
        return builtins;
    }();
    return sorted;
}

} // namespace

// Nothing is put into functions_. The call only makes sure that the shared list is built;
// FindFunction would build it on demand anyway.
void clsParser::AddBuiltinFunctions() { SortedBuiltins(); }

// Registers a further name beside the built-in ones. A name equal to a built-in one can be stored,
// but FindFunction will still answer with the built-in code.
void clsParser::AddFunction(const clsString& name, int code)
{
    Function* function = new Function{code};
    // A negative index means that the collection did not take the entry, so it must be freed here;
    // after a success the pointer lives on in functions_ and must not be deleted.
    if (functions_.AddPair(&name, function) < 0) delete function;
    // The stamp moves on every call, also when the entry was refused, so a changed stamp does not
    // prove that a new name exists.
    ++functionStamp_;
}

// Built-in names come first in key order, then the added ones in the order of their collection.
// The two groups are not merged, so the whole is not sorted, and an added name that equals a
// built-in one is listed twice.
std::vector<clsString> clsParser::FunctionNames() const
{
    std::vector<clsString> names;
    for (const Builtin& b : SortedBuiltins()) names.push_back(b.name);
    for (int i = 0; i < functions_.Count(); ++i) names.push_back(functions_.KeyAt(i));
    return names;
}

// Gives the code of a name, or -1 when neither the built-in list nor the added functions have it.
// The code says nothing about a body; that is for BodyOf to answer.
int clsParser::FindFunction(const clsString& name) const
{
    // A built-in name comes first, as it did when it stood first in the function table.
    const std::vector<Builtin>& builtins = SortedBuiltins();
    const auto at = std::lower_bound(builtins.begin(), builtins.end(), name, [](const Builtin& b, const clsString& n) {
        return quilbase::CollectionKeyOrder(b.name, n) < 0;
    });
    // The search stops at the first entry not less than the name, which for an absent name is a
    // neighbour or the end. Both tests are therefore needed, the end test first, because the end
    // must not be read.
    if (at != builtins.end() && quilbase::CollectionKeyOrder(at->name, name) == 0) return at->code;
    const Function* function = functions_.GetValueOf(&name);
    return function ? function->code : -1;
}

// Several codes may share one member, which then tells them apart by entry.code: FnAndOrNot, for
// example, looks for a zero on 289 and for a non-zero value on 290 and 291. When a code is moved
// to another body, that body must know it.
clsParser::FunctionBody clsParser::BodyOf(int code)
{
    switch (code) {
    case 356:
    case 357:
    case 358:
    case 359:
    case 360:
    case 361:
    case 363:
    case 364:
    case 365:
        return &clsParser::KeepFirstArgument;
    // Nine codes share this body because each builds one statement and reads its answer. FINTER
    // (261) lies between them but stands apart, as it needs two statements and calculates from
    // both answers.
    case 257:
    case 258:
    case 259:
    case 260:
    case 268:
    case 269:
    case 270:
    case 271:
    case 272: return &clsParser::FnTableLookup;
    case 261: return &clsParser::FnInter;
    case 362: return &clsParser::FnRowCount;
    case 262: return &clsParser::FnPick;
    case 263: return &clsParser::FnNumber;
    case 264: return &clsParser::FnIndirect;
    case 265: return &clsParser::FnQuote;
    case 266:
    case 267: return &clsParser::FnJoin;
    case 273: return &clsParser::FnSort;
    case 277: return &clsParser::FnSubst;
    case 278: return &clsParser::FnMid;
    case 279:
    case 280: return &clsParser::FnListArithmetic;
    case 288: return &clsParser::FnIf;
    case 289:
    case 290:
    case 291: return &clsParser::FnAndOrNot;
    case 292: return &clsParser::FnNeg;
    case 293:
    case 294: return &clsParser::FnMinMax;
    case 295: return &clsParser::FnAvg;
    case 281: return &clsParser::FnNoRep;
    case 282: return &clsParser::FnAny;
    case 284: return &clsParser::FnMix;
    case 283: return &clsParser::FnOnlyOne;
    case 285:
    case 286:
    case 287: return &clsParser::FnTrim;
    case 296: return &clsParser::FnLen;
    case 297: return &clsParser::FnCase;
    case 298: return &clsParser::FnText;
    case 299: return &clsParser::FnChar;
    case 300: return &clsParser::FnMd5;
    case 301:
    case 302:
    case 303: return &clsParser::FnDigits;
    case 304: return &clsParser::FnReverse;
    case 305: return &clsParser::FnNota;
    case 306:
    case 307:
    case 308: return &clsParser::FnVariableValue;
    case 309: return &clsParser::FnVarNames;
    case 310:
    case 311: return &clsParser::FnVariableExists;
    case 312: return &clsParser::FnSet;
    case 313: return &clsParser::FnSetVars;
    case 314: return &clsParser::FnSwap;
    case 315:
    case 316: return &clsParser::FnOption;
    case 317: return &clsParser::FnParse;
    case 318: return &clsParser::FnInStr;
    case 319: return &clsParser::FnNe;
    case 320: return &clsParser::FnSelect;
    case 321: return &clsParser::FnValidate;
    case 322: return &clsParser::FnEq;
    case 323:
    case 326:
    case 327: return &clsParser::FnToken;
    case 324:
    case 325: return &clsParser::FnTokenLR;
    case 342: return &clsParser::FnFill;
    case 328:
    case 329:
    case 330:
    case 331:
    case 332:
    case 333:
    case 334:
    case 335:
    case 336: return &clsParser::FnMath;
    case 337: return &clsParser::FnSqr;
    case 338: return &clsParser::FnInt;
    case 339: return &clsParser::FnMod;
    case 340: return &clsParser::FnRound;
    case 341: return &clsParser::FnDist;
    case 350: return &clsParser::FnDpic;
    case 351: return &clsParser::FnCurr;
    case 366: return &clsParser::FnSum;
    case 343:
    case 344: return &clsParser::FnMacro;
    case 345:
    case 346:
    case 347: return &clsParser::FnMacroEdit;
    case 348: return &clsParser::FnExecute;
    case 349: return &clsParser::FnScript;
    case 274: return &clsParser::FnSearch;
    case 275: return &clsParser::FnTableSearch;
    case 367:
    case 368:
    case 369: return &clsParser::FnRoundDecimals;
    // Codes without a case end here, among them 276, the word operators 352..355 and any code
    // given to AddFunction that is not listed above. The caller must test for null before it
    // applies the result.
    default:
        return nullptr;
    }
}

// Functions leave their result in the slot of their first argument, so returning 0 without
// touching the stack makes that argument the result.
int clsParser::KeepFirstArgument(clsStack&, const clsOperatorEntry&, int, bool) { return 0; }

} // namespace ortanis
