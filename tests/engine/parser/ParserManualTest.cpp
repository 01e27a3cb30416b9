// The formula manual against the evaluator: it names every built-in function of the function
// table, and each of its examples written as `formula` → `result` gives that result.
#include "FormulaCases.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace ortanis;
using namespace ortanis::testing;

namespace {

std::string Manual()
{
    std::ifstream in(PARSER_MANUAL, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names the evaluator's own function table holds.
std::vector<std::string> FunctionNames()
{
    std::vector<std::string> names;
    for (const clsString& name : clsParser().FunctionNames()) names.push_back(name.c_str());
    return names;
}

TEST(ParserManual, NamesEveryBuiltInFunction)
{
    const std::string manual = Manual();
    ASSERT_FALSE(manual.empty()) << PARSER_MANUAL;
    const std::vector<std::string> names = FunctionNames();
    ASSERT_GT(names.size(), 100u);
    for (const std::string& name : names) {
        const bool named = manual.find("`" + name + "(") != std::string::npos ||
                           manual.find("`" + name + "`") != std::string::npos;
        EXPECT_TRUE(named) << name;
    }
}

TEST(ParserManual, EveryExampleGivesTheResultItShows)
{
    const std::string manual = Manual();
    // The results are texts exactly as the evaluator gives them; the manual's Markdown code spans
    // hold no backquote, so neither side can contain one.
    const std::regex example("`([^`]+)` → `([^`]*)`");
    int examples = 0;
    for (auto it = std::sregex_iterator(manual.begin(), manual.end(), example); it != std::sregex_iterator(); ++it) {
        ++examples;
        FormulaEvaluator e;
        EXPECT_EQ(Evaluate(e.parser, (*it)[1].str()), (*it)[2].str()) << (*it)[1].str();
    }
    EXPECT_GT(examples, 100);
}

} // namespace
