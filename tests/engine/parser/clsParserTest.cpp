// Whole formulas through Compute: priorities, operators, literals, numbers, errors and their
// messages, variables and scopes, levels, limits, and malformed input.
#include "FakeParserArchive.h"
#include "clsParser.h"
#include "clsWorkBudget.h"
#include "SlowFormula.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ortanis;
using ortanis::testing::FakeParserArchive;

namespace {

std::string Text(const clsString& s) { return std::string(s.c_str(), s.Length()); }

// The result text, or "#code message" for a failure.
std::string Evaluate(clsParser& parser, const std::string& formula, bool substitute = false)
{
    clsString result;
    const int r = parser.Compute(clsString(formula.c_str()), result, substitute);
    if (r == 0) return Text(result);
    clsString message;
    parser.GetError(message);
    return std::string("#") + std::to_string(r) + " " + Text(message);
}

// A parser of an archive, with the variable v holding the text 10 and n the number 10.
struct Evaluator {
    FakeParserArchive archive;
    clsParser parser{&archive};
    Evaluator()
    {
        parser.AddVariable("v=10");
        parser.AddVariable2("n", clsOperando(10.0));
    }
};

struct Case {
    const char* formula;
    const char* result;
};

void Check(const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) {
        Evaluator e; // fresh, so that no error position is left from a previous case
        EXPECT_EQ(Evaluate(e.parser, c->formula), c->result) << c->formula;
    }
}

// A table "T" whose current row has Code = A7; it evaluates a formula whenever it is read.
class TableT : public clsParserRowSet {
public:
    explicit TableT(clsParser& parser) : parser_(parser) {}
    clsString GetName() const override { return "T"; }
    int GetFieldCount() const override { return 1; }
    int GetFieldIndex(const clsString& name) const override { return name.CompareNoCase("Code") == 0 ? 0 : -1; }
    clsString GetFieldName(int column) const override { return column == 0 ? "Code" : ""; }
    clsString GetTextFieldByColumn(int, int, int) override
    {
        clsString r;
        sameLevel = parser_.Compute("1+1", r);
        ownLevel = parser_.Solve("2+2", r, false, true) == 0 ? Text(r) : "failed";
        return "A7";
    }
    int sameLevel = 0;
    std::string ownLevel;

private:
    clsParser& parser_;
};

std::string Repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

} // namespace

TEST(clsParser, PrioritiesAndLeftToRight)
{
    const Case cases[] = {
        {"2+3*4", "14"},
        {"(2+3)*4", "20"},
        {"8-3-2", "3"},
        {"2^3^2", "64"},
        {"2^10", "1024"},
        {"12/2/3", "2"},
        {" ( ( 1 + 2 ) ) * 3 ", "9"},
        {"1+2&3", "33"},
        {"1&2+3", "15"},
        {"1+2=3", "1"},
        {"1=1 AND 2=2", "1"},
        {"3 AND 0", "0"},
        {"0 OR 2", "1"},
        {"1 OR 0 AND 0", "1"},
        {"NOT 0", "1"},
        {"NOT 5", "0"},
        {"NOT 1=2", "1"},
        {"neg 2+3", "-5"},
        {"2\t+\n3", "5"}, // tabs and line ends only separate tokens
    };
    Check(std::begin(cases), std::end(cases));
}

TEST(clsParser, MinusRules)
{
    const Case cases[] = {
        {"-5", "-5"},
        {"(-5)", "-5"},
        {"2*-3", "-6"},
        {"2*(-3)+1", "-5"},
        {"1*-3+4", "-7"}, // the unary minus reaches to the end of its group
        {"2*-3+4*2", "-22"},
        {"(2*-3)+4", "-2"},
        {"5--3", "8"},
        {"5 - - 3", "8"},
        {"7\\2", "3"},
        {"(0-7)\\2", "-4"},
        {"-7\\2", "-3"}, // a leading minus is the two-operand one and applies after the division
        {"2*3-", "-6"},  // a trailing minus negates
        {"1<=2*-3", "0"},
        {"NEG 0", "0"},
        {"MAX(-2, -7)", "-2"},           // a unary minus ends with its argument
        {"FFILL('7', -3, '*')", "7**"},
        {"FMOD(-7, 5)", "-2"},
        {"ROUNDUP(-1.21, 1)", "-1.2"},
        {"FCURR(-1234.5)", "-1,234.50"},
        {"MIN(-1+4, 2)", "-5"},          // it still covers its whole argument
        {"MIN(-(1+4), 2)", "-5"},
        {"FRADD(-2*3, -1)", "-6"},
        {"MIN(2, -3)*-2", "6"},
    };
    Check(std::begin(cases), std::end(cases));
}

TEST(clsParser, NumbersAndTheirTextForms)
{
    const Case cases[] = {
        {"5/2", "2.5"},
        {"6/2", "3"},
        {"1/3", "0.3333333333"},
        {"0.1+0.2", "0.3"},
        {"1.5e3", "1500"},
        {"2abc", "2"}, // reading stops where the number does
        {"0x10+1", "17"},
        {"0X10", "0"}, // only a lower-case x
        {"0x1-0x2", "18446744073709551615"},
        {"0x10/0x3", "5"},
        {"0b101", "5"},
        {"3=3", "1"},
        {"~0", "18446744073709551615"},
        {"0x0F#&0x3C", "12"},
        {"5#|2", "7"},
        {"6#^3", "5"},
        {"-1#&0xFF", "255"},
    };
    Check(std::begin(cases), std::end(cases));
}

// A result and where the reading of a token stopped short (ReadingStop), -1 for nowhere.
struct ReadCase {
    const char* formula;
    const char* result;
    int stop;
};

void CheckReading(const ReadCase* begin, const ReadCase* end)
{
    for (const ReadCase* c = begin; c != end; ++c) {
        Evaluator e;
        EXPECT_EQ(Evaluate(e.parser, c->formula), c->result) << c->formula;
        EXPECT_EQ(e.parser.ReadingStop(), c->stop) << c->formula;
    }
}

TEST(clsParser, ASignedExponentBelongsToItsNumber)
{
    const ReadCase cases[] = {
        {"1e-05", "0.00001", -1},
        {"1E5", "100000", -1},
        {"2.5e+3", "2500", -1},
        {"2.5E+3", "2500", -1},
        {"1e+5", "100000", -1},
        {"1.5e-3", "0.0015", -1},
        {".5e-1", "0.05", -1},
        {"3e-2*100", "3", -1},
        {"1e-3*1000", "1", -1},
        {"2-1e-1", "1.9", -1},
        {"2*1E-5-1", "-0.99998", -1},
        {"(1e-1)", "0.1", -1},
        // Without a digit after it the number ends before the "e".
        {"1e", "1", 1},
        {"1e-", "-1", 1},
        {"1e--5", "6", 1},
        {"1e-5e-3", "-2.99999", 4},
        // Integers in hexadecimal and binary and the unary minus stay as they were.
        {"0x1e-5", "25", -1},
        {"0b1e-1", "0", 3},
        {"1*-3+4", "-7", -1},
        {"e-5", "#4 Unknown variable: e-5", -1},
        {"10^400", "0", -1},          // an overflowing power gives 0
        {"1e300*1e300", "inf", -1},
    };
    CheckReading(std::begin(cases), std::end(cases));
}

TEST(clsParser, TheCallerLearnsWhereReadingStoppedShort)
{
    const ReadCase cases[] = {
        {"4x5", "4", 1},
        {"5.25x4", "5.25", 4},
        {"5.25*4.1.5", "21.525", 8},
        {"2abc+1", "3", 1},
        {"0x1Fg", "31", 4},
        {"'a'b&'c'", "ac", 3},
        {"'a' & 'b'", "ab", -1},
        {"1+2", "3", -1},
        {"", "", -1},
    };
    CheckReading(std::begin(cases), std::end(cases));

    // Each evaluation tells of its own formula; an empty one and a pass-through read nothing.
    Evaluator e;
    for (const char* formula : {"4x5", "", "4x5", "abc"}) {
        if (formula[0] == 'a') e.parser.SetSmartExpression(true);
        Evaluate(e.parser, formula);
        EXPECT_EQ(e.parser.ReadingStop(), formula[0] == '4' ? 1 : -1) << formula;
    }
    e.parser.SetSmartExpression(false);
    // An evaluation on its own level leaves the outer level's answer alone.
    Evaluate(e.parser, "4x5");
    clsString result;
    EXPECT_EQ(e.parser.Solve("2.5y", result, false, true), 0);
    EXPECT_EQ(e.parser.ReadingStop(), 1);
}

TEST(clsParser, TextsLiteralsAndComparisons)
{
    const Case cases[] = {
        {"'It''s'", "It's"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"'a'&\"b'c\"", "ab'c"},
        {"xyz'abc'", "abc"},      // a token before a literal is dropped
        {"'abc'xyz+1", "1"},      // and what follows it up to the operator is ignored
        {"'abc'='ABC'", "1"},
        {"'ab'<'abc'", "1"},
        {"10>9", "1"},
        {"v>9", "0"},   // the text 10 on the left compares as text
        {"n>9", "1"},   // the number 10 compares as a number
        {"9<v", "1"},   // a number on the left reads the text as a number
        {"v+1", "11"},
        {"'abc'#'B'", "1"},
        {"'abc'#<'AB'", "1"},
        {"'abc'#>'bc'", "1"},
        {"'abc'#!'x'", "1"},
        {"'abc'#!'B'", "0"},
        {"'abc'#''", "1"},
        {"'abc'#<''", "0"},
        {"'Rossi Mario'#%'ro%mar%'", "1"},
        {"'Rossi Mario'#%'ro%x%'", "0"},
        {"'Rossi Mario'#%'%MARIO'", "1"},
        {"'abab'#%'ab'", "1"},
        {"\"'x'\"#%\"'%'\"", "0"},   // a quoted '%' is no wildcard
        {"\"'%'z\"#%\"'%'%\"", "1"},
        {"'a'&(7/0)", "a"},          // an error on the right of '&' is an empty text
        {"(7/0)=1", "0"},            // a comparison with an error gives 0
    };
    Check(std::begin(cases), std::end(cases));
}

TEST(clsParser, FunctionCalls)
{
    const Case cases[] = {
        {"FRADD(4,5,6)", "4"},
        {"fradd(4)+1", "5"},
        {"FRADD(1+2,3)*2", "6"},
        {"'FRADD'(9,8)", "9"},      // a literal before '(' names the function
        {"FRADD(FRADD(1,2),3)", "1"},
        {"FRADD()", "#6 Missing operator or too many parameters: FRADD()"},
        {"FMACRO(1)", "1"}, // a name without a macro stays as the result
        {"1+fabs(-2)", "3"},
        {"NOSUCH(2)", "#3 Unknown function: NOSUCH(2)"},
        {"2(3)", "#3 Unknown function: 2(3)"},
        {"FABS (2)", "#4 Unknown variable: FABS (2)"},
    };
    Check(std::begin(cases), std::end(cases));
}

TEST(clsParser, ErrorsAndTheirMessages)
{
    const Case cases[] = {
        {"7/0", "#14 Error in Function: 7/0"},
        {"1+(7/0)*2", "#14 Error in Function: 1+(7/0)*2"},
        {"1+abc*2", "#4 Unknown variable: abc*2"},
        {"1<=x", "#4 Unknown variable: x"}, // positions survive the rewriting of "<="
        {"(1+2", "#5 Bad (((...))): (1+2"},
        {"1+2)", "#5 Bad (((...))): 1+2)"},
        {"1 2", "#6 Missing operator or too many parameters: 1 2"},
        {"1,2", "#6 Missing operator or too many parameters: 1,2"},
        {"   ", "#6 Missing operator or too many parameters:    "},
        {"\"abc", "#17 Missing last \": \"abc"},
        {"'a''", "#17 Missing last \": 'a''"},
        {"1 2 =", "#8 Too many or missing parameters: ="},
        {"1<", "#8 Too many or missing parameters: 1<"},
        {"5 AND", "#8 Too many or missing parameters: AND"},
        {"*2", "#16 Missing some parameter or bad )(: *2"},
        {"2+", "#16 Missing some parameter or bad )(: 2+"},
        {"", ""},
    };
    Check(std::begin(cases), std::end(cases));
}

TEST(clsParser, NothingEvaluatesWithoutAnArchive)
{
    clsParser parser;
    EXPECT_EQ(Evaluate(parser, "1+1"), "#7 Archive is closed: 1+1");
    EXPECT_EQ(Evaluate(parser, "5"), "5"); // no operator to apply
    clsOperando cr;
    EXPECT_FALSE(parser.GetVariable("CR", cr)); // and no constants
}

TEST(clsParser, ComputeEntryRules)
{
    Evaluator e;
    clsString same("1+1");
    EXPECT_EQ(e.parser.Compute(same, same), -1);

    e.archive.debugLogLevel = 2;
    EXPECT_EQ(Evaluate(e.parser, "2*2"), "4");
    EXPECT_EQ(Evaluate(e.parser, ""), "");
    ASSERT_EQ(e.archive.log.size(), 2u);
    EXPECT_EQ(e.archive.log[0], "2*2");
    e.archive.debugLogLevel = 1;
    Evaluate(e.parser, "1");
    EXPECT_EQ(e.archive.log.size(), 2u);

    e.parser.SetSmartExpression(true);
    EXPECT_EQ(Evaluate(e.parser, "abc"), "abc");
    EXPECT_EQ(Evaluate(e.parser, "=1+1"), "2");
    EXPECT_EQ(Evaluate(e.parser, "=(1"), "#5 Bad (((...))): (1");
    e.parser.SetSmartExpression(false);

    e.parser.AddSubstitution("3", "three");
    e.parser.AddSubstitution("THREE", "never"); // only the result is replaced, once
    e.parser.AddSubstitution("3", "second");
    EXPECT_EQ(Evaluate(e.parser, "1+2", true), "three");
    EXPECT_EQ(Evaluate(e.parser, "1+2", false), "3");
    EXPECT_EQ(Evaluate(e.parser, "'Three'", true), "never");

    // An empty formula leaves the previous error in place.
    EXPECT_EQ(Evaluate(e.parser, "1+"), "#16 Missing some parameter or bad )(: 1+");
    clsString result("x");
    EXPECT_EQ(e.parser.Compute("", result), 0);
    EXPECT_TRUE(result.IsEmpty());
    clsString message;
    EXPECT_EQ(e.parser.GetError(message), 16);
    EXPECT_EQ(Evaluate(e.parser, "1"), "1");
    EXPECT_EQ(e.parser.GetError(message), 0);
}

TEST(clsParser, FunctionTableIgnoresCase)
{
    clsParser parser;
    EXPECT_EQ(parser.FindFunction("froundup"), -1);
    EXPECT_EQ(parser.FindFunction("RoundUp"), 368);
    EXPECT_EQ(parser.FindFunction("fmacroclear"), 347);
    EXPECT_EQ(parser.FindFunction("FT"), 257);
    EXPECT_EQ(parser.FindFunction("AND"), 289);
    parser.AddFunction("Extra", 999);
    EXPECT_EQ(parser.FindFunction("EXTRA"), 999);
    EXPECT_EQ(parser.FindFunction("ft"), 257);
}

TEST(clsParser, VariablesAndScopes)
{
    Evaluator e;
    clsParser& p = e.parser;
    EXPECT_EQ(Evaluate(p, "CR&LF=CRLF"), "1"); // the archive's constants in scope 0
    EXPECT_EQ(e.archive.constantLoads, 1);

    EXPECT_EQ(p.AddVariable("a=5"), 1);
    EXPECT_EQ(Evaluate(p, "a+1"), "6");
    EXPECT_EQ(Evaluate(p, "a>10"), "1"); // the text 5 compares as text
    p.AddVariable2("b", clsOperando(5.0));
    EXPECT_EQ(Evaluate(p, "b>10"), "0");

    EXPECT_EQ(p.AddVariable("?c=2*3"), 1);
    clsOperando c;
    ASSERT_TRUE(p.GetVariable("C", c));
    EXPECT_EQ(c.kind, clsOperando::kText);
    EXPECT_EQ(Text(c.ToString()), "6");
    EXPECT_EQ(p.AddVariable("?bad=1+"), 1);
    ASSERT_TRUE(p.GetVariable("bad", c));
    EXPECT_EQ(Text(c.ToString()), "");

    EXPECT_EQ(p.AddVariable("Abc=1"), 1);
    EXPECT_EQ(p.AddVariable("ABC=2"), 1);
    EXPECT_EQ(Evaluate(p, "abc"), "2");

    EXPECT_EQ(p.AddVariable("q'='x=y"), 1); // '=' inside quotes is part of the name
    ASSERT_TRUE(p.GetVariable("q'='x", c));
    EXPECT_EQ(Text(c.ToString()), "y");
    EXPECT_EQ(p.AddVariable("=7"), 0);
    EXPECT_EQ(p.AddVariable("flag"), 1);
    EXPECT_EQ(Evaluate(p, "flag&'!'"), "!");
    EXPECT_EQ(p.AddVariable(" sp = 1"), 1); // nothing is trimmed
    EXPECT_TRUE(p.GetVariable(" sp ", c));

    p.AddVariable("$T.F=7");
    EXPECT_EQ(Evaluate(p, "$T.$F"), "7");
    EXPECT_EQ(Evaluate(p, "$t.f+1"), "8");

    EXPECT_EQ(Evaluate(p, "A1:B3"), "A1:B3"); // a range name
}

TEST(clsParser, InnerScopesHideOuterOnes)
{
    Evaluator e;
    clsParser& p = e.parser;
    p.AddVariable("x=1");
    EXPECT_TRUE(p.PushVariables());
    p.AddVariable("X=2");
    EXPECT_EQ(Evaluate(p, "x"), "2");
    p.AddGlobalVariable("g", "global"); // always scope 0
    EXPECT_TRUE(p.PopVariables());
    EXPECT_EQ(Evaluate(p, "x"), "1");
    EXPECT_EQ(Evaluate(p, "g"), "global");

    quilbase::clsPCollection<clsVariabili> scopes(1);
    EXPECT_EQ(p.ListVariables(scopes), 2);
    EXPECT_FALSE(scopes.Owns());
    EXPECT_EQ(Text(scopes.Get(0)->List(",", "", true, true)), "CR=\r,CRLF=\r\n,g=global,LF=\n,NULL=,TAB=\t");

    EXPECT_TRUE(p.PopVariables()); // scope 1 may go too
    EXPECT_FALSE(p.PopVariables());
    EXPECT_EQ(Evaluate(p, "x"), "#4 Unknown variable: x");
    p.AddVariable("y=3"); // now into scope 0
    EXPECT_TRUE(p.ClearVariables());
    EXPECT_EQ(Evaluate(p, "y"), "#4 Unknown variable: y");
    EXPECT_EQ(Evaluate(p, "TAB"), "\t");
    EXPECT_EQ(e.archive.constantLoads, 2);
    EXPECT_TRUE(p.PopVariables());
    EXPECT_FALSE(p.PopVariables());
}

TEST(clsParser, VariableLists)
{
    Evaluator e;
    clsParser& p = e.parser;
    quilbase::clsCStrings lines;
    lines.AddValue("a=1");
    lines.AddValue("?b=a+1");
    lines.AddValue("");
    EXPECT_EQ(p.AddVariables(lines), 3);
    EXPECT_EQ(Evaluate(p, "b"), "2");

    clsStrings pairs;
    pairs.AddKeyValue(nullptr, new clsString("c=3"));
    EXPECT_EQ(p.SetVariables(pairs), 1);
    EXPECT_EQ(Evaluate(p, "c"), "3");
    EXPECT_EQ(Evaluate(p, "a"), "#4 Unknown variable: a"); // the scope was emptied first

    e.archive.tables["Costanti"] = {{{"Nome", "k1"}, {"Valore", "10"}}, {{"Nome", "?k2"}, {"Valore", "k1*2"}}};
    EXPECT_EQ(p.SetConstantsFromTable("Costanti"), 1);
    EXPECT_EQ(Evaluate(p, "k1+k2"), "30");
    EXPECT_EQ(e.archive.openCursors, 0);
    EXPECT_EQ(p.SetConstantsFromTable("Missing"), 1);
}

TEST(clsParser, BoundRowSetAndReentry)
{
    Evaluator e;
    clsParser& p = e.parser;
    TableT table(p);
    p.PushVariables();
    p.SetRowSet(&table, -3);
    EXPECT_EQ(Evaluate(p, "T.Code&'!'"), "A7!");
    // Read in the middle of an evaluation: the same level refuses, a level of its own works.
    EXPECT_EQ(table.sameLevel, -1);
    EXPECT_EQ(table.ownLevel, "4");
    EXPECT_EQ(Evaluate(p, "T.Other"), "#4 Unknown variable: T.Other");
    p.PopVariables();
    EXPECT_EQ(Evaluate(p, "T.Code"), "#4 Unknown variable: T.Code");
}

// A row set "T" with one field whose name can change; reading it evaluates a formula never seen
// before on a level of its own.
class RenamableT : public clsParserRowSet {
public:
    explicit RenamableT(clsParser& parser) : parser_(parser) {}
    clsString GetName() const override { return "T"; }
    int GetFieldCount() const override { return 1; }
    int GetFieldIndex(const clsString& name) const override { return name.CompareNoCase(field.c_str()) == 0 ? 0 : -1; }
    clsString GetFieldName(int column) const override { return column == 0 ? clsString(field.c_str()) : ""; }
    clsString GetTextFieldByColumn(int, int, int) override
    {
        ++reads;
        return parser_.SolveText(clsString((std::to_string(reads) + "+0").c_str()), false, true);
    }
    std::string field = "Code";
    int reads = 0;

private:
    clsParser& parser_;
};

// The parser keeps the tokens of the formulas it evaluates and remembers where their variables
// were found: the same text must still see every change of the scopes, of a bound row set and of
// the function table.
TEST(clsParser, KeptFormulasSeeEveryChange)
{
    Evaluator e;
    clsParser& p = e.parser;
    const std::string f = "x*2";
    EXPECT_EQ(Evaluate(p, f), "#4 Unknown variable: x*2");
    p.AddVariable("x=3");
    EXPECT_EQ(Evaluate(p, f), "6");
    p.AddVariable("x=4");
    EXPECT_EQ(Evaluate(p, f), "8");
    p.AddVariable("a=1"); // sorts before x, which moves
    p.AddVariable("w=1");
    EXPECT_EQ(Evaluate(p, f), "8");
    p.AddGlobalVariable("x", "100");
    EXPECT_EQ(Evaluate(p, f), "8");
    p.PushVariables();
    EXPECT_EQ(Evaluate(p, f), "8");
    p.AddVariable("X=5"); // now hides the outer one
    EXPECT_EQ(Evaluate(p, f), "10");
    p.PopVariables();
    p.PushVariables();
    EXPECT_EQ(Evaluate(p, f), "8");
    p.PopVariables();
    clsStrings other;
    other.AddKeyValue(nullptr, new clsString("z=1"));
    p.SetVariables(other);
    EXPECT_EQ(Evaluate(p, f), "200");
    p.ClearVariables();
    EXPECT_EQ(Evaluate(p, f), "#4 Unknown variable: x*2");

    EXPECT_EQ(Evaluate(p, "BIGGEST(4,9)"), "#3 Unknown function: BIGGEST(4,9)");
    p.AddFunction("BIGGEST", 294);
    EXPECT_EQ(Evaluate(p, "BIGGEST(4,9)"), "9");

    // A bound row set's fields are looked up each time: their names change under the same scope.
    RenamableT table(p);
    p.AddGlobalVariable("T.Code", "outer");
    p.PushVariables();
    p.SetRowSet(&table, -3);
    EXPECT_EQ(Evaluate(p, "T.Code"), "1");
    table.field = "Other";
    EXPECT_EQ(Evaluate(p, "T.Code"), "outer");
    table.field = "Code";
    EXPECT_EQ(Evaluate(p, "T.Code"), "2");
    p.SetRowSet(nullptr, -1);
    EXPECT_EQ(Evaluate(p, "T.Code"), "outer");

    // Many texts, each reading the row set, whose reading evaluates yet another text: kept
    // tokens are dropped only while no evaluation walks them.
    p.SetRowSet(&table, -3);
    for (int i = 0; i < 1500; ++i) {
        const std::string formula = "T.Code+" + std::to_string(i * 1000);
        EXPECT_EQ(Evaluate(p, formula), std::to_string(table.reads + 1 + i * 1000)) << formula;
    }
    p.PopVariables();

    // A text too long to keep is cut each time.
    std::string sum = "0";
    for (int i = 0; i < 2000; ++i) sum += "+1";
    EXPECT_EQ(Evaluate(p, sum), "2000");
    EXPECT_EQ(Evaluate(p, sum), "2000");
}

TEST(clsParser, LevelsAndNesting)
{
    Evaluator e;
    clsParser& p = e.parser;
    clsString result;
    EXPECT_EQ(p.Solve("1+", result, false, true), 16);
    EXPECT_EQ(p.GetLevel(), 0);
    clsString message;
    EXPECT_EQ(p.GetError(message), 0); // the failure stayed in level 1
    EXPECT_EQ(Text(p.SolveText("2*4", false, true)), "8");
    EXPECT_EQ(Text(p.SolveText("2*", false, false)), "");
    EXPECT_EQ(p.GetError(message), 16);

    for (int i = 1; i < clsParser::kMaxLevels; ++i) p.PushState();
    EXPECT_EQ(Evaluate(p, "1+1"), "2"); // level 63
    EXPECT_EQ(p.Solve("1+1", result, false, true), 2);
    p.PushState();
    EXPECT_EQ(Evaluate(p, "1+1"), "#2 clsParser error: ");
    for (int i = 0; i < clsParser::kMaxLevels; ++i) p.PopState();
    EXPECT_EQ(p.GetLevel(), 0);
    EXPECT_EQ(Evaluate(p, "1+1"), "2");
}

TEST(clsParser, OperandAndOperatorLimitsGiveErrors)
{
    Evaluator e;
    clsParser& p = e.parser;
    clsString message;

    // 511 operands fit on the stack at once, the 512th does not.
    const std::string fits = std::string("FRADD(7") + Repeat(",1", 510) + ")";
    EXPECT_EQ(Evaluate(p, fits), "7");
    EXPECT_EQ(Evaluate(p, std::string("FRADD(7") + Repeat(",1", 511) + ")").substr(0, 3), "#6 ");
    EXPECT_EQ(p.State().errorPos, 6 + 2 * 511);
    EXPECT_EQ(Evaluate(p, Repeat("1 ", 600)).substr(0, 3), "#6 ");
    EXPECT_EQ(p.State().errorPos, 2 * 511);

    // 512 pending entries fit, the 513th does not.
    EXPECT_EQ(Evaluate(p, Repeat("(", 512) + "1" + Repeat(")", 512)), "1");
    EXPECT_EQ(Evaluate(p, Repeat("(", 513) + "1" + Repeat(")", 513)).substr(0, 3), "#5 ");
    EXPECT_EQ(p.State().errorPos, 512);
    EXPECT_EQ(Evaluate(p, Repeat("FRADD(", 300) + "1" + Repeat(")", 300)).substr(0, 3), "#5 ");

    // Unmatched ")" far past any real formula stop before the level leaves the int range.
    EXPECT_EQ(Evaluate(p, std::string("1") + Repeat(")", 600000)).substr(0, 3), "#5 ");
}

TEST(clsParser, ASpentWorkBudgetStopsEveryEvaluation)
{
    Evaluator e;
    clsParser& p = e.parser;
    {
        const quilbase::clsWorkBudget ample(std::chrono::hours(1));
        EXPECT_EQ(Evaluate(p, "FSUBST('abc','b','x')&(1+2)"), "axc3");
        const quilbase::clsWorkBudget spent(std::chrono::nanoseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The plain arithmetic too, and a function whose arguments are all there.
        for (const char* formula : {"1+2", "FLEN('abc')", "FSUBST('abc','b','x')"})
            EXPECT_EQ(Evaluate(p, formula).substr(0, 3), "#2 ") << formula;
    }
    EXPECT_EQ(Evaluate(p, "FSUBST('abc','b','x')&(1+2)"), "axc3");
    EXPECT_EQ(Evaluate(p, "FLEN(" + SlowFormula(0) + ")"), "10000000");
}

TEST(clsParser, MillionsOfSubstitutionsStopSoonAfterTheBudgetIsSpent)
{
    Evaluator e;
    const auto start = std::chrono::steady_clock::now();
    {
        const quilbase::clsWorkBudget budget(std::chrono::milliseconds(200));
        EXPECT_EQ(Evaluate(e.parser, SlowFormula()).substr(0, 3), "#2 ");
        EXPECT_TRUE(budget.Stopped());
    }
    // A hang guard: without the budget it computes for minutes in the sanitizer tree.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

namespace {

// The lists that the option and macro functions read.
class ListsParser : public clsParser {
public:
    std::string Options() const { return Join(options_); }
    std::string Macros() const { return Join(macros_); }
    std::string FtField() const { return Text(ftField_); }

private:
    static std::string Join(const clsStrings& list)
    {
        std::string r;
        for (int i = 0; i < list.Count(); ++i) {
            const clsString* key = list.GetKey(i);
            const clsString* value = list.GetValue(i);
            if (!key || !value) continue;
            if (!r.empty()) r += ",";
            r += Text(*key) + "=" + Text(*value);
        }
        return r;
    }
};

} // namespace

TEST(clsParser, OptionsAndMacros)
{
    ListsParser parser;
    EXPECT_EQ(parser.Options(), "FT_FIELD=@0");
    EXPECT_EQ(parser.FtField(), "@0");
    parser.SetOption("ft_field", "@1");
    parser.SetOption("B", "2");
    parser.SetOption("A", "1");
    parser.SetOption("b", "3");
    EXPECT_EQ(parser.Options(), "A=1,b=3,ft_field=@1");
    EXPECT_EQ(parser.FtField(), "@1");

    parser.AddMacro("sq", "#1#*#1#");
    parser.AddMacro("cube", "#1#^3");
    parser.AddMacro("SQ", "x");
    EXPECT_EQ(parser.Macros(), "SQ=x,cube=#1#^3");
    parser.DeleteMacro("none");
    parser.DeleteMacro("sq");
    EXPECT_EQ(parser.Macros(), "cube=#1#^3");
    parser.ClearMacros();
    EXPECT_EQ(parser.Macros(), "");
}

TEST(clsParser, AMacroThatCallsItselfEndsAtTheLevelLimit)
{
    Evaluator e;
    // Twice per level, this fanned out into 2^64 calls before the limit ended the whole descent.
    e.parser.AddMacro("twice", "FMACRO(\"twice\")&FMACRO(\"twice\")");
    e.parser.AddMacro("sq", "#1#*#1#");
    EXPECT_EQ(Evaluate(e.parser, "FMACRO(\"twice\")&'end'"), "end");
    EXPECT_EQ(e.parser.GetLevel(), 0);
    EXPECT_EQ(Evaluate(e.parser, "FMACRO(\"sq\",3)"), "9"); // the next evaluation nests again
}

TEST(clsParser, MalformedFormulasNeverCrash)
{
    const char* seeds[] = {
        "2+3*4",          "(2+3)*4",        "2*-3",           "'It''s'&\"x\"", "FRADD(1,(2),3)",
        "a>10 AND NOT b", "'abc'#%'a%c'",   "0x1F#&0b11",     "1<=2<>3>=4",    "v&n#<'1'",
        "NEG -(-1)",      "A1:B3",          "$T.$F",          "~0^2\\3",       "((1,2),(3))",
        "1 OR 0 AND 1",   "'ab'#!'c'#|1",   "fradd(n,v)/0",   "--1e3",         "7\\0",
    };
    const char extra[] = "()'\",=#<>&+-*/\\^~ !%|x0aZ$:\t\n";
    uint32_t seed = 12345;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };

    Evaluator e;
    e.parser.AddVariable("a=1");
    e.parser.AddVariable("b=0");
    int runs = 0;
    for (const char* s : seeds) {
        const std::string base(s);
        for (int m = 0; m < 40; ++m) {
            std::string f = base;
            const int edits = 1 + static_cast<int>(next() % 3);
            for (int k = 0; k < edits; ++k) {
                const size_t at = f.empty() ? 0 : next() % (f.size() + 1);
                switch (next() % 5) {
                case 0: if (at < f.size()) f.erase(at, 1); break;
                case 1: f.insert(at, 1, extra[next() % (sizeof(extra) - 1)]); break;
                case 2: if (at < f.size()) f[at] = extra[next() % (sizeof(extra) - 1)]; break;
                case 3: f = f.substr(0, at); break;
                case 4: f.insert(at, f.substr(at / 2, 3)); break;
                }
            }
            clsString result;
            const int r = e.parser.Compute(clsString(f.c_str()), result);
            EXPECT_GE(r, -1) << f;
            EXPECT_LE(r, 25) << f;
            clsString message;
            e.parser.GetError(message);
            EXPECT_EQ(e.parser.GetLevel(), 0);
            ++runs;
        }
    }
    EXPECT_EQ(runs, 800);
}

// A formula of operands and + - * / alone is worked in an order known from its tokens; inside
// parentheses the same formula goes the general way. Both must give the same results and errors.
TEST(clsParser, ArithmeticAloneGivesWhatTheGeneralOrderGives)
{
    const char* const formulas[] = {
        "2+3*4",   "2*3+4*5",   "8-3-2",      "12/2/3",     "1+2*3-4/2", "2*3*4-5-6/3*2", "v*2+n",  "n/v-v*n+1",
        "v+w",     "1/0",       "n/(v-10)",   "'3'*'4'",    "'abc'*2",   "0.1+0.2",       "1e3/7",  "v",
        "'x'",     "1e300*1e10", "7-7*1e-12", "x.y+1",      "v-n-1",     "3*v/4",         "5-v*2",  "2 * 3",
    };
    for (const char* formula : formulas) {
        Evaluator e;
        const std::string alone = Evaluate(e.parser, formula);
        const std::string general = Evaluate(e.parser, std::string("(") + formula + ")");
        // An error names the formula from its failing token: one character further in parentheses.
        if (alone.rfind('#', 0) == 0) EXPECT_EQ(alone.substr(0, 4), general.substr(0, 4)) << formula;
        else EXPECT_EQ(alone, general) << formula;
    }
    Evaluator e;
    EXPECT_EQ(Evaluate(e.parser, "2*3+4*5"), "26");
    EXPECT_EQ(Evaluate(e.parser, "v+w"), "#4 Unknown variable: w");
    EXPECT_EQ(Evaluate(e.parser, "1/0"), "#14 Error in Function: 1/0");
    clsParser closed;
    EXPECT_EQ(Evaluate(closed, "unknown+1"), "#4 Unknown variable: unknown+1");
}

// A number variable carries its text unmade through arithmetic; wherever it is read as text
// the text is the one its number was published with.
TEST(clsParser, NumberVariablesReadAsTheirTexts)
{
    Evaluator e;
    clsVariabili* scope = e.parser.InnermostScope();
    ASSERT_NE(scope, nullptr);
    const auto decimal = [](uint64_t bits, clsOperando& value) {
        double number = 0;
        std::memcpy(&number, &bits, sizeof number);
        SetDecimalNumber(number, value);
    };
    const auto integer = [](uint64_t bits, clsOperando& value) { SetIntegerNumber(static_cast<int64_t>(bits), value); };
    const double tenth = 0.1 + 0.2;
    uint64_t bits = 0;
    std::memcpy(&bits, &tenth, sizeof bits);
    scope->SetDeferred("d", decimal, bits);
    scope->SetDeferred("i", integer, static_cast<uint64_t>(int64_t{-42}));
    const Case cases[] = {
        {"d", "0.3"},       {"d*10", "3"},        {"d&'x'", "0.3x"}, {"FLEN(d)", "3"},       {"d='0.3'", "1"},
        {"d<'0.4'", "1"},   {"i", "-42"},         {"i+d", "-41.7"}, {"i&i", "-42-42"},     {"MAX(i, d)", "0.3"},
        {"i='-42'", "1"},   {"IF(i, d, 0)", "0.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(Evaluate(e.parser, c.formula), c.result) << c.formula;
    clsOperando value;
    ASSERT_TRUE(e.parser.GetVariable("d", value));
    EXPECT_FALSE(value.TextPending());
    EXPECT_EQ(Text(value.text), "0.3");
}
