// Built-in functions called with any count of awkward arguments: wrong counts, huge and
// non-finite numbers, negative sizes, empty and odd separators. Nothing may crash or leave the
// parser on another level; every answer is a result or one of the numbered errors.
#include "FormulaCases.h"

#include <cstdint>
#include <string>

using namespace ortanis;
using namespace ortanis::testing;

TEST(clsParserBuiltins, MalformedCallsNeverCrash)
{
    const char* functions[] = {
        "IF", "AND", "OR", "NOT", "NEG", "MIN", "MAX", "AVG", "FNOREP", "FANY", "FMIX",
        "FTRIM", "FTRIML", "FTRIMR", "FLEN", "FCASE", "FTEXT", "FCHAR", "FMD5", "FHEX", "FBIN",
        "F64", "FREVERSE", "FONLYONE", "FTOKEN", "FTOKENL", "FTOKENR", "FTOKENLW", "FTOKENRW",
        "FINSTR", "FFILL", "FNE", "FEQ", "FSELECT", "FVALIDATE", "FPARSE", "FABS", "FSIN", "FCOS",
        "FTAN", "FASIN", "FACOS", "FATAN", "FRAD", "FDEG", "FSQR", "FINT", "FMOD", "FROUND",
        "FDIST", "ROUND", "ROUNDUP", "ROUNDDOWN", "SUM", "FCURR", "FDPIC",
    };
    const char* values[] = {
        "0", "1", "(-1)", "2^31", "0-2^31", "2^63", "2^64", "1e308*10", "0-1e308*10", "FASIN(2)",
        "7/0", "''", "'a;b;;c'", "','", "';;'", "'|#ANY#|'", "'#ANY#*2'", "0x8000000000000000",
        "3e9", "0-3e9", "1e6", "(-1e6)", "'xx'", "A1:B2", "'P'", "'$'", "'1+'", "'.'", "~0", "10.5",
    };
    constexpr int kValues = sizeof(values) / sizeof(values[0]);
    uint32_t seed = 2024;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };

    FormulaEvaluator e;
    int runs = 0;
    for (const char* f : functions) {
        for (int call = 0; call < 30; ++call) {
            std::string formula = std::string(f) + "(";
            const int argc = static_cast<int>(next() % 8);
            for (int i = 0; i < argc; ++i) formula += std::string(i ? ", " : "") + values[next() % kValues];
            formula += ")";
            if (next() % 4 == 0) formula = "1+" + formula + "&'x'";
            clsString result;
            const int r = e.parser.Compute(clsString(formula.c_str()), result);
            EXPECT_GE(r, -1) << formula;
            EXPECT_LE(r, 25) << formula;
            EXPECT_EQ(e.parser.GetLevel(), 0) << formula;
            ++runs;
        }
    }
    EXPECT_EQ(runs, 30 * static_cast<int>(sizeof(functions) / sizeof(functions[0])));
    // The parser still evaluates normally afterwards.
    EXPECT_EQ(Evaluate(e.parser, "FDPIC(0)+ROUND(2.5, 0)"), "3");
}
