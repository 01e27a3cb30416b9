// FV, FVAR, FVARN, FVAROK, FVARKO, FNOTA, FVARNAMES, FSET, FSETVARS, FSWAP, FSETOPT and FGETOPT
// through whole formulas.
#include "FormulaCases.h"

using namespace ortanis;
using namespace ortanis::testing;

namespace {

// The public using-declarations let a test construct the parser from an archive and call FtField,
// whatever access the base class gives it.
class FtFieldParser : public clsParser {
public:
    using clsParser::clsParser;
    using clsParser::FtField;
};

} // namespace

TEST(clsParserVariableFunctions, ReadsVariablesWithTheirDefaults)
{
    // Rows chain calls with &, which binds more loosely than arithmetic and runs left to right, so
    // a leading FSET prepares the variable that later calls read. FSET returns the value it
    // stored: 'V' set to 3 gives 3, then 3*2, hence 36. In the long row the parts are abc, abc, 0,
    // 1, 0, since FVARN reads a text without leading digits as 0. FNOTA splits its arguments at
    // commas and looks for a variable named NOTA_ plus the code; one hit is enough for 1.
    const FormulaCase cases[] = {
        {"FV('v')", ""},
        {"FVAR('v')", "0"},
        {"FVARN('v')", "0"},
        {"FVAROK('v')", "0"},
        {"FVARKO('v')", "1"},
        {"FSET('v', 'abc')&FV('v')&FVARN('v')&FVAROK('v')&FVARKO('v')", "abcabc010"},
        {"FSET('v', '')&FVAROK('v')", "1"},                // an empty value still exists
        {"FSET('v', '12x')&'|'&FVARN('v')+1", "12x|13"},
        {"FSET('V', 3)&FVAR('v')*2", "36"},                 // names ignore letter case, numbers stay numbers
        {"FVAROK('TAB')", "1"},                             // the archive's constants are variables too
        {"FNOTA('x,y')", "0"},
        {"FSET('NOTA_y', 1)&FNOTA('x,y')", "11"},
        {"FSET('NOTA_y', 1)&FNOTA('x, y')", "10"},          // blanks stay part of the code
        {"FSET('NOTA_ y', 1)&FNOTA('x, y')", "11"},
        {"FSET('NOTA_', 1)&FNOTA('a', '')", "11"},          // an empty text is one empty code
        {"FSET('NOTA_b', 1)&FNOTA('a', 'c,b')", "11"},
        {"FV()", "#8 Too many or missing parameters: FV()"},
        {"FV('a', 'b')", "#8 Too many or missing parameters: FV('a', 'b')"},
        {"FVARN('a', 'b')", "#8 Too many or missing parameters: FVARN('a', 'b')"},
        {"FVAROK()", "#8 Too many or missing parameters: FVAROK()"},
        {"FVARKO('a', 1)", "#8 Too many or missing parameters: FVARKO('a', 1)"},
        {"FNOTA()", "#8 Too many or missing parameters: FNOTA()"},
    };
    CheckFormulas(cases);
}

TEST(clsParserVariableFunctions, SetsAndSwapsVariables)
{
    // FSET returns the last value it was given, FSETVARS the number of items in its text, and
    // FSWAP the previous value, or 0 if there was none. FSETVARS counts items even if they set
    // nothing: '=5;d=6' gives 2, then d as 6, then 0 for the empty name, hence 260. An empty text
    // counts as one item.
    const FormulaCase cases[] = {
        {"FSET('a', 1, 'b', 2)", "2"},
        {"FSET('a', 1, 'b', 2)&FV('a')+FV('b')", "23"},
        {"FSET('', 5)&FVAROK('')", "50"},                    // an empty name sets nothing
        {"FSET('a')", "#8 Too many or missing parameters: FSET('a')"},
        {"FSET('a', 1, 'b')", "#8 Too many or missing parameters: FSET('a', 1, 'b')"},
        {"FSETVARS('a=1;b=2', ';', 1)&FV('a')&FV('b')", "212"},
        {"FSETVARS('', ';', 1)", "1"},
        {"FSETVARS('=5;d=6', ';', 1)&FV('d')&FVAROK('')", "260"},
        {"FSETVARS('a=1;b=2', '', 1)&FV('a')", "11;b=2"},   // no separator: the value runs to the end
        {"FSETVARS('a=1,b=2', ',x', 1)&FV('b')", "22"},      // only the first byte separates
        {"FSETVARS('a', ';', 1)&FVAROK('a')&'['&FV('a')&']'", "11[]"},
        {"FSETVARS('a=1', ',')", "#8 Too many or missing parameters: FSETVARS('a=1', ',')"},
        {"FSWAP('v', 5)", "0"},
        {"FSWAP('v', 5)&FSWAP('v', 6)&FV('v')", "056"},
        {"FSWAP('v')", "#8 Too many or missing parameters: FSWAP('v')"},
    };
    // Rows must not see each other's variables: had v stayed at 5 after the first FSWAP row, the
    // next would give 556 instead of 056.
    CheckFormulas(cases);
}

TEST(clsParserVariableFunctions, ValuesKeepTheirKind)
{
    FormulaEvaluator e;
    // The literal 2 is stored as a number and '2' as a text. Both print alike, so the test
    // compares the stored kinds; t stays the text reference for the checks below.
    EXPECT_EQ(Evaluate(e.parser, "FSET('n', 2, 't', '2')"), "2");
    clsOperando n;
    clsOperando t;
    ASSERT_TRUE(e.parser.GetVariable("n", n));
    ASSERT_TRUE(e.parser.GetVariable("t", t));
    EXPECT_NE(n.kind, t.kind);

    // FSETVARS stores texts, also where they read as numbers; FSWAP too.
    EXPECT_EQ(Evaluate(e.parser, "FSETVARS('n=2', ';', 1)"), "1");
    // n has to be fetched again, since the earlier copy still holds the number that FSETVARS has
    // just replaced.
    ASSERT_TRUE(e.parser.GetVariable("n", n));
    EXPECT_EQ(n.kind, t.kind);
    EXPECT_EQ(Evaluate(e.parser, "FSWAP('m', 7)"), "0");
    clsOperando m;
    ASSERT_TRUE(e.parser.GetVariable("m", m));
    EXPECT_EQ(m.kind, t.kind);
}

TEST(clsParserVariableFunctions, SettingShadowsOuterScopesOnly)
{
    FormulaEvaluator e;
    EXPECT_EQ(Evaluate(e.parser, "FSET('v', 'outer')"), "outer");
    // From here on writes go to the new innermost scope, and reads look there first.
    ASSERT_TRUE(e.parser.PushVariables());
    EXPECT_EQ(Evaluate(e.parser, "FSET('v', 'inner')&FSWAP('w', 1)"), "inner0");
    EXPECT_EQ(Evaluate(e.parser, "FV('v')"), "inner");
    ASSERT_TRUE(e.parser.PopVariables());
    // Popping drops the inner v and w together, so the untouched outer v shows again and w no
    // longer exists.
    EXPECT_EQ(Evaluate(e.parser, "FV('v')&FVAROK('w')"), "outer0");
}

TEST(clsParserVariableFunctions, ClearingKeepsOnlyTheConstants)
{
    FormulaEvaluator e;
    e.parser.AddVariable("old=1");
    // With old in the outer scope and inner in the pushed one, the test shows that clearing
    // reaches both.
    ASSERT_TRUE(e.parser.PushVariables());
    e.parser.AddVariable("inner=2");
    // The third argument 0 clears before the items are set, so a itself survives; the result is
    // still the item count.
    EXPECT_EQ(Evaluate(e.parser, "FSETVARS('a=1', ',', 0)"), "1");
    EXPECT_EQ(Evaluate(e.parser, "FVARNAMES('')"), "CR,CRLF,LF,NULL,TAB,a");
    EXPECT_EQ(Evaluate(e.parser, "FVAROK('old')&FVAROK('inner')"), "00");
}

TEST(clsParserVariableFunctions, ListsVariableNames)
{
    // The cases share this one parser because they depend on its variables and on the pushed
    // scope.
    FormulaEvaluator e;
    EXPECT_EQ(Evaluate(e.parser, "FVARNAMES('')"), "CR,CRLF,LF,NULL,TAB"); // an empty scope adds no item
    e.parser.AddVariable("xaby=1");
    e.parser.AddVariable("zz=2");
    ASSERT_TRUE(e.parser.PushVariables());
    e.parser.AddVariable("AB=x");
    // Names are listed scope by scope, outermost first and sorted within each, which is why AB
    // comes last. The first argument filters by a part of the name in any letter case, so 'ab'
    // also finds TAB. A non-empty second argument separates the items and adds the values; an
    // empty one gives the plain comma list.
    const FormulaCase cases[] = {
        {"FVARNAMES('')", "CR,CRLF,LF,NULL,TAB,xaby,zz,AB"},
        {"FVARNAMES('ab', ';')", "TAB=\t;xaby=1;AB=x"},
        {"FVARNAMES('aB')", "TAB,xaby,AB"},
        {"FVARNAMES('ab', '')", "TAB,xaby,AB"},
        {"FVARNAMES('q', ';')", ""},
        {"FVARNAMES()", "#8 Too many or missing parameters: FVARNAMES()"},
        {"FVARNAMES('a', ';', 1)", "#8 Too many or missing parameters: FVARNAMES('a', ';', 1)"},
    };
    for (const FormulaCase& c : cases) EXPECT_EQ(Evaluate(e.parser, c.formula), c.result) << c.formula;
}

TEST(clsParserVariableFunctions, SetsAndReadsThisUsersOptions)
{
    // Option names ignore letter case: setting a to 1 and A to 2 leaves one option, so the row
    // gives 1, 2, 2. The value is computed before it is stored, so 1+2 reads back as 3.
    const FormulaCase cases[] = {
        {"FGETOPT('never')", ""},
        {"FSETOPT('Colour', 'red')", "red"},
        {"FSETOPT('Colour', 'red')&FGETOPT('COLOUR')", "redred"},
        {"FSETOPT('n', 1+2)&FGETOPT('n')", "33"},
        {"FSETOPT('a', 1)&FSETOPT('A', 2)&FGETOPT('a')", "122"},
        {"FGETOPT()", "#8 Too many or missing parameters: FGETOPT()"},
        {"FGETOPT('a', 'b')", "#8 Too many or missing parameters: FGETOPT('a', 'b')"},
        {"FSETOPT('a')", "#8 Too many or missing parameters: FSETOPT('a')"},
    };
    CheckFormulas(cases);

    // The lookup functions' value column follows FT_FIELD, whatever the letter case.
    FakeParserArchive archive;
    // The parser keeps working on this archive, so the archive is declared first and outlives it.
    FtFieldParser parser(&archive);
    EXPECT_EQ(Evaluate(parser, "FSETOPT('ft_field', 'X')"), "X");
    EXPECT_EQ(Evaluate(parser, "FGETOPT('FT_FIELD')"), "X");
    EXPECT_EQ(Text(parser.FtField()), "X");
}
