// FNOREP, FANY and FMIX through whole formulas.
#include "FormulaCases.h"

using namespace ortanis;
using namespace ortanis::testing;

TEST(clsParserLists, SplitsPairsAndEvaluatesItems)
{
    const FormulaCase cases[] = {
        {"FNOREP('a,b,a,d,b', ',')", "a,b,,d,"},
        {"FNOREP('A,a', ',')", "A,"},               // letter case ignored
        {"FNOREP('a,b,', ',')", "a,b"},             // no empty item after a final separator
        {"FNOREP(',a,,a', ',')", ",a,,"},           // empty items repeat like any other
        {"FNOREP('2x apple,3x pear,1x Apple', ',', 'x')", "3x Apple,3x pear,"},
        {"FNOREP('-2k a;5k a;+1k a', ';', 'k')", "4k a;;"},
        {"FNOREP('4 a;3;1 A', ';', ' ')", "5 A;3;"},
        {"FNOREP('5;3', ';', 'x')", "8x;"},         // no count character: the empty key
        {"FNOREP('2147483647x a;1x a', ';', 'x')", "-2147483648x a;"}, // 32-bit counts wrap
        {"FNOREP('', ',')", ""},
        {"FNOREP(1212, 1)", "121"},     // numbers as texts: the items '', 2 and 2
        {"FNOREP('a', ';;')", "#12 Bad parameter 2 for Function: FNOREP('a', ';;')"},
        {"FNOREP('a', '')", "#12 Bad parameter 2 for Function: FNOREP('a', '')"},
        {"FNOREP('a', ';', 'xy')", "#13 Bad parameter 3 for Function: FNOREP('a', ';', 'xy')"},
        {"FNOREP('a')", "#8 Too many or missing parameters: FNOREP('a')"},
        {"FNOREP('a', ';', 'x', 1)", "#8 Too many or missing parameters: FNOREP('a', ';', 'x', 1)"},

        {"FANY('1,2,3', ',', '#ANY#*2', '+')", "2+4+6"},
        {"FANY('ab,d', ',', 'FLEN(|#any#|)', ';')", "2;1"},
        {"FANY('ab,d', ',', '|#any#|&|!|', ';')", "ab!;d!"},
        {"FANY('1,2', ',', 'FANY(|a,b|, |,|, |#ANY#|, |-|)', '/')", "1-1/2-2"}, // the inner placeholder is replaced too
        {"FANY('3,,4', ',', '|[#ANY#]|', '')", "[3][][4]"},
        {"FANY('', ',', '1/0', '+')", ""},          // no item, nothing evaluated
        {"FANY('5', ',', '#ANY#', '')+1", "6"},     // results are texts, read back as numbers
        {"FANY('1,x', ',', '10/#ANY#', ',')", "#4 Unknown variable: FANY('1,x', ',', '10/#ANY#', ',')"},
        {"FANY('1,0', ',', '10/#ANY#', ',')", "#14 Error in Function: FANY('1,0', ',', '10/#ANY#', ',')"},
        {"FANY('1', ',,', '1', '')", "#8 Too many or missing parameters: FANY('1', ',,', '1', '')"},
        {"FANY('1', '', '1', '')", "#8 Too many or missing parameters: FANY('1', '', '1', '')"},
        {"FANY('1', ',', '1')", "#8 Too many or missing parameters: FANY('1', ',', '1')"},

        {"FMIX('a,b,d', ',', '1,2', ',', '=', ';')", "a=1;b=2;d="},
        {"FMIX('', ',', 'x,y', ',', '-', '|')", "-x|-y"},
        {"FMIX('', ',', '', ',', '-', '|')", ""},
        {"FMIX('a;', ';', ',1', ',', ':', ' ')", "a: :1"},
        {"FMIX('a', ',,', 'b', ',', '=', ';')", "#8 Too many or missing parameters: FMIX('a', ',,', 'b', ',', '=', ';')"},
        {"FMIX('a', ',', 'b', '', '=', ';')", "#8 Too many or missing parameters: FMIX('a', ',', 'b', '', '=', ';')"},
        {"FMIX('a', ',', 'b', ',', '=')", "#8 Too many or missing parameters: FMIX('a', ',', 'b', ',', '=')"},
    };
    CheckFormulas(cases);
}

TEST(clsParserLists, NestedEvaluationsSeeVariablesAndStopAtTheDepthLimit)
{
    FormulaEvaluator e;
    e.parser.AddVariable("k=10");
    e.parser.AddSubstitution("20", "twenty");
    EXPECT_EQ(Evaluate(e.parser, "FANY('1,2', ',', '#ANY#*k', ',')"), "10,20");
    EXPECT_EQ(Evaluate(e.parser, "FANY('1,2', ',', '#ANY#*k', ',')", true), "10,twenty");

    // Each FANY evaluates its items one level deeper: a formula that evaluates itself stops
    // with an error at the depth limit instead of exhausting the stack.
    e.parser.AddVariable2("f", clsOperando("FANY('1', ',', f, '')"));
    EXPECT_EQ(Evaluate(e.parser, "f&FANY('1', ',', f, '')"), "#2 clsParser error: FANY('1', ',', f, '')");
    EXPECT_EQ(e.parser.GetLevel(), 0);
    EXPECT_EQ(Evaluate(e.parser, "FANY('1,2', ',', '#ANY#+1', ',')"), "2,3");
}
