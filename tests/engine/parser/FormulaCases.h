// Formulas evaluated through Compute for the tests of the built-in functions: the result text,
// or "#code message" for a failure, from a parser of a fake archive.
#pragma once

#include "FakeParserArchive.h"
#include "clsParser.h"

#include <gtest/gtest.h>

#include <string>

namespace ortanis::testing {

inline std::string Text(const clsString& s) { return std::string(s.c_str(), s.Length()); }

inline std::string Evaluate(clsParser& parser, const std::string& formula, bool substitute = false)
{
    clsString result;
    clsString text;
    text.Assign(static_cast<int>(formula.size()), formula.data(), 0);
    const int r = parser.Compute(text, result, substitute);
    if (r == 0) return Text(result);
    clsString message;
    parser.GetError(message);
    return std::string("#") + std::to_string(r) + " " + Text(message);
}

struct FormulaCase {
    const char* formula;
    std::string result;
};

struct FormulaEvaluator {
    FakeParserArchive archive;
    clsParser parser{&archive};
};

// Each formula on a fresh parser, so that no state is left from a previous case.
template <size_t N>
void CheckFormulas(const FormulaCase (&cases)[N])
{
    for (const FormulaCase& c : cases) {
        FormulaEvaluator e;
        EXPECT_EQ(Evaluate(e.parser, c.formula), c.result) << c.formula;
    }
}

} // namespace ortanis::testing
