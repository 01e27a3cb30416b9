// FP, FN, FE, FQ, FS, FSS, FSORT, FSUBST, FMID, FMUL and FSUM through whole formulas.
#include "FormulaCases.h"

using namespace ortanis;
using namespace ortanis::testing;

// FP and FMID count from 1. FP(2, 'p', 'q', 'r') picks 'q', and a position of 0 or 4 gives an
// empty text, not an error. FMID cuts a length that runs past the end but returns nothing for
// start 0. FSORT ignores letter case, puts empty items first and takes no item after a final
// separator.
TEST(clsParserSelection, PicksQuotesJoinsAndCuts)
{
    const FormulaCase cases[] = {
        {"FP(2, 'p', 'q', 'r')", "q"},
        {"'x' & FP(2, 'p', 'q', 'r')", "xq"}, // operands below the call stay untouched
        {"FP(0, 'p', 'q', 'r')", ""},
        {"FP(4, 'p', 'q', 'r')", ""},
        {"FP()", ""},
        {"FN('12.5', 'x') + 1", "13.5"},
        {"FN()", "0"},
        {"FQ('It''s')", "'It''s'"},
        {"FQ('a', 'b')", "#10 Bad parameters for FE: FQ('a', 'b')"},
        {"FS('a', 1, 'b')", "a1b"},
        {"FS()", "#8 Too many or missing parameters: FS()"},
        {"FSS('-', 'a', 'b', 'c')", "a-b-c"},
        {"FSS('-', 'a')", "a"},
        {"FSS('-')", "#8 Too many or missing parameters: FSS('-')"},
        {"FSORT('b,,a', ',')", ",a,b"},
        {"FSORT('b,a,', ',')", "a,b"},
        {"FSORT('Abc;ab;B', ';')", "ab;Abc;B"},
        {"FSORT('', ',')", ""},
        {"FSORT('a')", "#8 Too many or missing parameters: FSORT('a')"},
        {"FSUBST('AbcAbc', 'B', 'x')", "AxcAxc"},
        {"FSUBST('', 'B', 'x')", ""},
        {"FSUBST('a', 'b')", "#8 Too many or missing parameters: FSUBST('a', 'b')"},
        {"FMID('abcdef', 2)", "bcdef"},
        {"FMID('abcdef', 2, 3)", "bcd"},
        {"FMID('abcdef', 5, 30)", "ef"},
        {"FMID('abcdef', 9)", ""},
        {"FMID('abcdef', 0, 2)", ""},
        {"FMID('abcdef')", "#8 Too many or missing parameters: FMID('abcdef')"},
    };
    CheckFormulas(cases);
}

TEST(clsParserSelection, MultipliesAndAddsLists)
{
    // With one list the result is a single total in which an empty item counts as 0, so '2,,3'
    // multiplies to 0. With two separators the first splits the lists and the second joins the
    // results per position: 1+10 and 2+20 give 11;22. The first list sets the number of results,
    // and a position without a value in either list stays empty.
    const FormulaCase cases[] = {
        {"FSUM(',', '1,2.5,3')", "6.5"},
        {"FMUL(',', '2,,3')", "0"},
        {"FSUM(',', '1,2,')", "3"},
        {"FMUL(',', '2,3 ,4')", "24"},
        {"FSUM(',', ';', '1,2,3', '10,20')", "11;22;"},
        {"FSUM(',', ';', '1,2', '10,20,30')", "11;22"},
        {"FMUL(',', ';', '1,,3', '2,5,4')", "2;;12"},
        {"FMUL(',')", ""},
        {"FSUM(',', '   ')", "#24 Empty list/item: FSUM(',', '   ')"},
        {"FMUL(',', ';', '1', ' ')", "#24 Empty list/item: FMUL(',', ';', '1', ' ')"},
        {"FSUM()", "#8 Too many or missing parameters: FSUM()"},
    };
    CheckFormulas(cases);
}

TEST(clsParserSelection, ReadsIndirectVariables)
{
    FormulaEvaluator e;
    // FE puts FE_ before its argument to find the variable, so 'rate' reads this one.
    e.parser.AddVariable2("FE_rate", clsOperando(2.5));
    EXPECT_EQ(Evaluate(e.parser, "FE('rate') * 2"), "5");
    EXPECT_EQ(Evaluate(e.parser, "FE('none')"), "#9 Error in FE: FE('none')");
    EXPECT_EQ(Evaluate(e.parser, "FE('rate', 1)"), "#10 Bad parameters for FE: FE('rate', 1)");
}

// The longest text that fits has 10485760 characters. Doubling 5242881 characters gives 10485762
// and fails, while doubling 5242880 lands exactly on the limit.
TEST(clsParserSelection, TextsPastTheStringLimitFailTheEvaluation)
{
    // A text past the string limit could never be stored: building one is an error, never a text
    // cut short or left as it was (200 MB once came back as the unchanged text, code 0).
    const char* failing[] = {
        "FSUBST(FFILL('a', 2000000, 'a'), 'a', FFILL('b', 100, 'b'))",
        "FSUBST(FFILL('a', 5242881, 'a'), 'A', 'bb')",
        "FS(FFILL('a', 10485760, 'a'), 'b')",
        "FFILL('a', 10485760, 'a') & 'b'",
        "FMIX('a;b', ';', 'c;d', ';', FFILL('m', 6000000, 'm'), ',')",
        "FANY('1;2', ';', '|x|', FFILL('j', 10485760, 'j'))",
    };
    for (const char* formula : failing) {
        // A fresh evaluator per formula keeps one failure from affecting the next.
        FormulaEvaluator e;
        // The first 21 characters are the error text without the formula that follows it.
        EXPECT_EQ(Evaluate(e.parser, formula).substr(0, 21), "#14 Error in Function") << formula;
    }
    // FLEN keeps the compared result short.
    const FormulaCase fitting[] = {
        {"FLEN(FSUBST(FFILL('a', 5242880, 'a'), 'A', 'bb'))", "10485760"},
        {"FLEN(FS(FFILL('a', 10485759, 'a'), 'b'))", "10485760"},
    };
    CheckFormulas(fitting);
}
