// The token family, FINSTR, FFILL, the choosers and FPARSE through whole formulas.
#include "FormulaCases.h"

using namespace ortanis;
using namespace ortanis::testing;

// Each row pairs a formula with the exact text it must give. Token indexes count from 0, so
// 'a;b;c' at 1 gives b. FTOKENLW keeps the text from the start through the indexed token, FTOKENRW
// what follows it: at index 1 they give 'a;b' and 'c'. Index 23 errors name FTOKEN for the wide
// form too, so only the formula after the colon tells which call failed.
TEST(clsParserTokens, CutsSearchesPadsAndChooses)
{
    // The sign of FFILL's width picks the side. A positive width pads on the left and keeps the
    // right end, so '12345' at 3 gives 345; a negative one pads on the right and keeps the left
    // end, giving 123. A width of 10485760 is still accepted with a minus sign, while 10485761 is
    // refused as a bad parameter. The choosers stop at the first match: FSELECT with 'b' listed
    // twice returns 1, not 2, and FNE returns 0 for a number 0 because only an empty text is
    // passed over.
    const FormulaCase cases[] = {
        {"FTOKEN('a;b;c', ';', 1)", "b"},
        {"FTOKEN('a;b;c', ';', 3)", ""},
        {"FTOKEN('a;;c', ';', 1, 0)", "a"},     // the token exists and is empty: the default
        {"FTOKEN('a;b', ';', 5, 0)", ""},       // the token does not exist: no default
        {"FTOKEN('a;b', ';', 0, 1)", "#23 DefaultIndex>Index in FTOKEN: FTOKEN('a;b', ';', 0, 1)"},
        {"FTOKEN(';a', ';', 0)", ""},
        {"FTOKEN(';a', ';', 1)", "a"},
        {"FTOKEN('a;b;', ';', 2)", ""},
        {"FTOKEN('a;b', '', 0)", "a;b"},        // no separator can match
        {"FTOKEN('a;b', ';;', 1)", "b"},        // the first byte counts
        {"FTOKEN('a;b', ';', -1)", ""},
        {"FTOKEN('a;b', ';', 2e10)", "a"},      // an index beyond any integer reads as 0
        {"FTOKEN('a;b', ';', 1, 0, 'extra')", "b"},
        {"FTOKEN(1.25, '.', 1)", "25"},
        {"FTOKEN('a;b', ';')", "#8 Too many or missing parameters: FTOKEN('a;b', ';')"},
        {"FTOKENLW('a;b;c', ';', 1)", "a;b"},
        {"FTOKENRW('a;b;c', ';', 1)", "c"},
        {"FTOKENLW('a;b;c', ';', 2)", "a;b;c"},
        {"FTOKENRW('a;b;c', ';', 2)", ""},
        {"FTOKENRW('a;;c;d', ';', 1)", "c;d"},
        {"FTOKENRW('a;b;', ';', 1)", ""},
        {"FTOKENLW('a;;c', ';', 5, 0)", ""},
        {"FTOKENRW('x;a;b', ';', 2, 0)", "x"},  // empty result: the default token
        {"FTOKENLW('a;b', ';', 0, 1)", "#23 DefaultIndex>Index in FTOKEN: FTOKENLW('a;b', ';', 0, 1)"},
        {"FTOKENRW('a', ';')", "#8 Too many or missing parameters: FTOKENRW('a', ';')"},
        {"FTOKENL('key=value', '=')", "key"},
        {"FTOKENR('key=value', '=')", "value"},
        {"FTOKENL('abc', '=')", "abc"},
        {"FTOKENR('abc', '=')", ""},
        {"FTOKENR('a=b=c', '=')", "b=c"},
        {"FTOKENL('=a', '=')", ""},
        {"FTOKENR('abc', '')", ""},
        {"FTOKENL('a', '=', 1)", "#8 Too many or missing parameters: FTOKENL('a', '=', 1)"},

        {"FINSTR('B', 'abc')", "1"},
        {"FINSTR('b', 'abcb', 2)", "3"},
        {"FINSTR('x', 'abc')", "-1"},
        {"FINSTR('a', 'abc', -1)", "-1"},
        {"FINSTR('', 'abc', 1)", "1"},
        {"FINSTR('', 'abc', 3)", "-1"},
        {"FINSTR('a', '')", "-1"},
        {"FINSTR('c''d', 'ab''c''d')", "3"},    // quotes are ordinary bytes
        {"FINSTR('a', 'abc', 9e99)", "0"},      // a start beyond any integer reads as 0
        {"FINSTR('a')", "#8 Too many or missing parameters: FINSTR('a')"},
        {"FINSTR('a', 'b', 1, 2)", "#8 Too many or missing parameters: FINSTR('a', 'b', 1, 2)"},

        {"FFILL('7', 3, '0')", "007"},
        {"FFILL('12345', 3, '0')", "345"},
        {"FFILL('7', (-3), '*')", "7**"},
        {"FFILL('12345', 0-3, '*')", "123"},
        {"FFILL('abc', 0, ' ')", ""},
        {"FLEN(FFILL('a', 3, ''))", "3"},       // padded with zero bytes
        {"FLEN(FFILL('', 0-10485760, 'x'))", "10485760"},
        {"FFILL('a', 10485761, 'x')", "#12 Bad parameter 2 for Function: FFILL('a', 10485761, 'x')"},
        {"FFILL('a', 0-2147483648, 'x')", "#12 Bad parameter 2 for Function: FFILL('a', 0-2147483648, 'x')"},
        {"FFILL('a', 3)", "#8 Too many or missing parameters: FFILL('a', 3)"},

        {"FNE('', '', 'x', 'y')", "x"},
        {"FNE('', 7/0)", ""},
        {"FNE(0, 'x')", "0"},
        {"FNE()", "#8 Too many or missing parameters: FNE()"},
        {"FEQ('ab', 'AB')", "1"},
        {"FEQ('ab', 'x', 'aB')", "1"},
        {"FEQ('ab', 'abc')", "0"},
        {"FEQ(1, '1.0')", "0"},                 // texts, not numbers
        {"FEQ('1', 1)+1", "2"},
        {"FEQ('ab')", "#8 Too many or missing parameters: FEQ('ab')"},
        {"FSELECT('b', 'a', 1, 'B', 2)", "2"},
        {"FSELECT('z', 'a', 1, 'b', 2)", ""},
        {"FSELECT('b', 'a', 1, 'b')", ""},      // the last value has no result after it
        {"FSELECT('b', 'b', 1, 'b', 2)", "1"},
        {"FSELECT(2, 1, 'one', 2, 'two')", "two"},
        {"FSELECT('b', 'a', 1)", "#8 Too many or missing parameters: FSELECT('b', 'a', 1)"},

        {"FVALIDATE('0', 'a', '1', 'b')", "b"},
        {"FVALIDATE('0', 'a')", ""},
        {"FVALIDATE('$=''b''', 'a', '$=''b''', 'b')", "b"},
        {"FVALIDATE('FLEN($)>2', 'ab', 'FLEN($)>2', 'abc')", "abc"},
        {"FVALIDATE('1+', 'a', 'nosuch', 'b', '2', 'c')", "c"}, // failing conditions are passed over
        {"FVALIDATE('''x''', 'a')", ""},
        {"FVALIDATE('1', 'a', '2')", "#8 Too many or missing parameters: FVALIDATE('1', 'a', '2')"},
        {"FVALIDATE('1')", "#8 Too many or missing parameters: FVALIDATE('1')"},

        {"FPARSE('P', 'a+b*2')", "a,b,2"},
        {"FPARSE('parameters', 'FE(\"X\")+FNOTA(''Y'')+z')", "FE_X,NOTA_Y,z"},
        {"FPARSE('p', '')", ""},
        {"FPARSE('x', 'a')", "#8 Too many or missing parameters: FPARSE('x', 'a')"},
        {"FPARSE('P')", "#8 Too many or missing parameters: FPARSE('P')"},
    };
    // Failing calls are ordinary rows: the expected text is the error number, its message and the
    // formula as written, so a change to any of the three breaks them.
    CheckFormulas(cases);
}

// FVALIDATE takes pairs of a condition, itself the text of a formula, and a value. It puts the
// value in $ and evaluates the condition with the outer formula still half done, so the nested run
// must not disturb the pending operators.
TEST(clsParserTokens, ValidationLeavesTheLastValueTriedAndTheRunningFormulaIntact)
{
    // One parser serves the whole test, because $ must carry over from one evaluation to the next.
    // The order of the lines matters.
    FormulaEvaluator e;
    // Neither condition holds, so FVALIDATE gives an empty text of length 0 and the sum is 1+0*10
    // = 1. The 1+ read before the nested evaluations and the *10 read after them must both
    // survive.
    EXPECT_EQ(Evaluate(e.parser, "1+FLEN(FVALIDATE('0', 'a', '0', 'bcd'))*10"), "1");
    // The last value tried stays in $ although its condition failed.
    EXPECT_EQ(Evaluate(e.parser, "$"), "bcd");
    // 9>5 holds at once, so the second pair is not tried; otherwise $ would end as 1 and the
    // result would be 9/1.
    EXPECT_EQ(Evaluate(e.parser, "FVALIDATE('$>5', 9, '1', 1)&'/'&$"), "9/9");
    EXPECT_EQ(e.parser.GetLevel(), 0);
    e.parser.AddVariable("limit=3");
    // Conditions see the parser's own variables: 'long' has 4 bytes, over the limit of 3, and 'ok'
    // has 2.
    EXPECT_EQ(Evaluate(e.parser, "FVALIDATE('FLEN($)<=limit', 'long', 'FLEN($)<=limit', 'ok')"), "ok");
}
