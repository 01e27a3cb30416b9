// The operators applied to a prepared stack: operand counts, the minus rules and the frame of
// the function dispatch. Whole formulas are in clsParserTest.cpp.
#include "clsParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ortanis;
namespace {

// An archive that offers nothing: operators only need one to be there.
class OpenArchive : public clsParserArchive {
public:
    int GetDebugLogLevel() const override { return 0; }
    void LogQuery(const clsString&) override {}
    int LoadConstants(clsParser&) override { return 0; }
    int SqlQuery(const clsString&, int, const clsString&) override { return -1; }
    int SqlNext(int) override { return -2; }
    bool SqlEof(int) const override { return true; }
    clsString SqlGetTextFieldByName(int, const clsString&, int) override { return clsString(); }
    int SqlClose(int) override { return 0; }
    int SqlGetRowCount(int) const override { return 0; }
    clsString SqlGetTextFieldByColumn(int, int, int) override { return clsString(); }
    int SqlGetFieldColumn(int, const clsString&) const override { return -1; }
    int SqlFindRowByRange(int, const clsString&, const clsString&, const clsString&, bool, bool) override { return -1; }
    bool GetTableKeyText(const clsString&, clsString&) const override { return false; }
    bool GetTableFieldNames(const clsString&, clsString&) const override { return false; }
};

// The stack after the entry, top last, as text forms; or "error N".
std::string Apply(clsParser& parser, std::vector<double> operands, int code, int depth)
{
    clsStack& stack = parser.State().stack;
    stack.Clear();
    for (double v : operands) stack.Push(clsOperando(v));
    clsOperatorEntry entry;
    entry.code = code;
    entry.depth = depth;
    entry.position = 3;
    const int r = parser.ApplyOperator(stack, entry, false);
    if (r != 0) return std::string("error ") + std::to_string(r) + "@" + std::to_string(parser.State().errorPos);
    std::string s;
    for (int i = 0; i < stack.Count(); ++i) {
        if (i) s += " ";
        s += stack.At(i).ToString().c_str();
    }
    return s;
}

} // namespace

TEST(clsParserOperators, OperandCountsAndMinusRules)
{
    OpenArchive archive;
    clsParser parser(&archive);
    struct Case {
        std::vector<double> operands;
        int code;
        int depth;
        const char* stack;
    } cases[] = {
        {{5, 2}, '+', 1, "7"},
        {{9, 5, 2}, '+', 0, "9 7"}, // the count since the entry does not matter to '+'
        {{5}, '+', 0, "error 16@3"},
        {{}, '-', 0, "error 16@3"},
        {{5}, '-', 0, "-5"},        // one operand: 0 minus it
        {{5}, '-', 1, "-5"},
        {{4, 5}, '-', 2, "4 -5"},   // nothing pushed since the '-': the top is negated
        {{4, 5}, '-', 1, "-1"},
        {{}, '~', 0, "error 16@3"},
        {{0}, '~', 0, "18446744073709551615"},
        {{7, 2}, '\\', 1, "3"},
        {{-7, 2}, '\\', 1, "-4"},
        {{2, 10}, '^', 1, "1024"},
        {{-8, 0.5}, '^', 1, "0"},  // no real power
        {{10, 400}, '^', 1, "0"},  // out of range
        {{1, 2}, '=', 1, "0"},
        {{1, 2}, '=', 0, "error 8@3"},   // two operands since the entry
        {{2}, '=', 0, "error 8@3"},      // no left operand
        {{1, 2}, clsParser::kAnd, 0, "error 8@3"},
        {{1, 2}, clsParser::kOr, 1, "1"},
        {{2}, clsParser::kAnd, 0, "error 8@3"},
        {{0}, clsParser::kNot, 0, "1"},
        {{3}, clsParser::kNeg, 0, "-3"},
        {{3}, clsParser::kNeg, 1, "error 8@3"},
        {{1, 2, 3}, 356, 0, "1"},        // FRADD keeps its first argument
        {{1, 2, 3}, 276, 0, "error 3@3"}, // a code without a body
        {{1}, ')', 5, "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Apply(parser, c.operands, c.code, c.depth), c.stack) << char(c.code) << " " << c.code;
}

TEST(clsParserOperators, NothingAppliesWithoutAnArchive)
{
    clsParser parser;
    parser.SetError(4, 9);
    EXPECT_EQ(Apply(parser, {1, 2}, '+', 1), "error 7@9"); // the previous position stays
}
