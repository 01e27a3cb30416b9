// The numeric and rounding functions through whole formulas, and the decimal-comma switch.
#include "FormulaCases.h"

#include <cmath>
#include <string>

using namespace ortanis;
using namespace ortanis::testing;

TEST(clsParserNumeric, ComputesAndRounds)
{
    const FormulaCase cases[] = {
        {"FABS((-2))", "2"},
        {"FABS('-2.5')", "2.5"},
        {"FSIN(0)", "0"},
        {"FCOS(0)", "1"},
        {"FTAN(0)", "0"},
        {"FATAN(1)*4", "3.1415926536"},
        {"FASIN(1)*2", "3.1415926536"},
        {"FACOS(1)", "0"},
        {"FRAD(180)", "3.1415926536"},
        {"FRAD(180)=FATAN(1)*4", "1"},     // pi to the last bit
        {"FDEG(FRAD(90))", "90"},
        {"FDEG(FRAD(90))=90", "1"},
        {"FABS()", "#8 Too many or missing parameters: FABS()"},
        {"FSIN(1, 2)", "#8 Too many or missing parameters: FSIN(1, 2)"},
        {"FSQR(16)", "4"},
        {"FSQR(0)", "0"},
        {"FSQR(0-1)", "#19 Value<0 in sqrt: FSQR(0-1)"},
        {"FSQR(FASIN(2))", "#19 Value<0 in sqrt: FSQR(FASIN(2))"}, // a NaN is no number
        {"FSQR('x')", "0"},

        {"FINT(2.5)", "3"},
        {"FINT((-2.5))", "-3"},
        {"FINT(2.4999)", "2"},
        {"FINT((-2.4))", "-2"},
        {"FINT(2.7, (-1))", "2"},
        {"FINT((-2.1), (-1))", "-3"},
        {"FINT(2.1, 1)", "3"},
        {"FINT(2.7, 5)", "0"},
        {"FINT(2.7, 0, 9)", "3"},           // with three arguments the mode is not read
        {"FINT(2^32 + 5)", "5"},            // the whole number keeps the low 32 bits
        {"FINT(2^31)", "-2147483648"},
        {"FINT(2^64)", "0"},                // beyond 64 bits there is none
        {"FINT(1e308*10)", "0"},
        {"FINT(FASIN(2))", "0"},
        {"FINT()", "#8 Too many or missing parameters: FINT()"},
        {"FROUND(2.5)", "3"},
        {"FROUND(7.3, 0.5)", "7"},
        {"FROUND((-7.3), 0.5)", "-7"},
        {"FROUND(7, 5)", "5"},
        {"FROUND(7, (-5))", "5"},
        {"FROUND(7, 0)", "#20 Division by zero: FROUND(7, 0)"},
        {"FROUND(1, 2, 3)", "#8 Too many or missing parameters: FROUND(1, 2, 3)"},
        {"FMOD((-7), 5)", "-2"},
        {"FMOD(7, (-5))", "2"},
        {"FMOD(7.5, 2)", "1.5"},
        {"FMOD(7, 0)", "#20 Division by zero: FMOD(7, 0)"},
        {"FMOD(7, 'x')", "#20 Division by zero: FMOD(7, 'x')"},
        {"FMOD(7)", "#8 Too many or missing parameters: FMOD(7)"},
        {"FDIST(0, 0, 0, 3, 4, 0)", "5"},
        {"FDIST(1, 1, 1, 1, 1, 1)", "0"},
        {"FDIST(0, 0, 0, 3, 4)", "#8 Too many or missing parameters: FDIST(0, 0, 0, 3, 4)"},

        {"ROUND(2.5, 0)", "3"},
        {"ROUND((-2.5), 0)", "-3"},
        {"ROUND(2.4999, 0)", "2"},
        {"ROUND(0.125, 2)", "0.13"},
        {"ROUND(1.005, 2)", "1"},           // 100.49999999999999 once scaled: no tolerance
        {"ROUND(2.675, 2)", "2.68"},        // 267.5 once scaled
        {"ROUND((-0.125), 2)", "-0.13"},
        {"ROUND(1.23456789012, 10)", "1.2345678901"},
        {"ROUND(2, 11)", "#12 Bad parameter 2 for Function: ROUND(2, 11)"},
        {"ROUND(2, (-1))", "#12 Bad parameter 2 for Function: ROUND(2, (-1))"},
        {"ROUND(2, 1e300)", "2"},           // no integer: 0 decimals
        {"ROUND(2)", "#8 Too many or missing parameters: ROUND(2)"},
        {"ROUNDUP((-1.21), 1)", "-1.2"},
        {"ROUNDDOWN((-1.21), 1)", "-1.3"},
        {"ROUNDUP(1.21, 1)", "1.3"},
        {"ROUNDDOWN(0.29, 2)", "0.28"},     // 28.999999999999996 once scaled
        {"ROUNDUP(2, 0)", "2"},
        {"ROUNDUP(2, 11)", "#12 Bad parameter 2 for Function: ROUNDUP(2, 11)"},
        {"ROUNDDOWN(2, 1, 3)", "#8 Too many or missing parameters: ROUNDDOWN(2, 1, 3)"},

        {"SUM(1, '2', 3)", "6"},
        {"SUM(1, 7/0, 3)", "4"},            // an error value counts as 0
        {"SUM('1,000', 0.5)", "1000.5"},
        {"SUM(0x10, 1)", "17"},
        {"SUM($S1.A1:B2, 1)", "1"},         // no sheet cells reach the evaluator: a range adds 0
        {"SUM()", "#6 Missing operator or too many parameters: SUM()"},
        {"SUM()&'x'", "#8 Too many or missing parameters: &'x'"},
    };
    CheckFormulas(cases);
}

TEST(clsParserNumeric, NonFiniteResultsNeverCrash)
{
    const char* formulas[] = {
        "FSIN(1e308*10)", "FTAN(FASIN(2))", "FACOS(2)", "FRAD(1e308*10)", "FDEG(1e308)",
        "FMOD(1e308*10, 2)", "FMOD(2, FASIN(2))", "FROUND(1e308*10, 3)", "FINT(1e308*10, 1)",
        "ROUNDUP(1e308*10, 2)", "ROUNDDOWN(FASIN(2), 3)", "FDIST(1e308, 0, 0, 0-1e308, 0, 0)",
        "SUM(1e308, 1e308)", "ROUND(1e308*10, 2)", "ROUND(1e300, 10)", "FCURR(1e308*10)", "FCURR(FASIN(2))", "FCURR(1e300, 0, 3)",
    };
    for (const char* f : formulas) {
        FormulaEvaluator e;
        const std::string r = Evaluate(e.parser, f);
        EXPECT_TRUE(r.empty() || r[0] != '#') << f << " -> " << r;
    }
}

TEST(clsParserNumeric, FormatsAmounts)
{
    const FormulaCase cases[] = {
        {"FCURR(1234.5)", "1,234.50"},
        {"FCURR(1234.5, 1)", "1234.50"},
        {"FCURR(1234.5, 0, 1)", "1.234,50"},
        {"FCURR(1234.5, 0, 2)", "1,234.50"},
        {"FCURR('1.234,5', 0, 3)", "1.234,50"},
        {"FCURR(0-1234.5)", "-1,234.50"},
        {"FCURR(1234567.125)", "1,234,567.13"},   // 2 decimals, halves away from zero
        {"FCURR(0.005)", "0.01"},
        {"FCURR('1,234.5')", "1,234.50"},         // ',' skipped as a thousands separator
        {"FCURR('abc')", "0.00"},
        {"FCURR(7/0)", "0.00"},
        {"FCURR(12, 0, 0, 'ignored')", "12.00"},
        {"FCURR()", "#8 Too many or missing parameters: FCURR()"},
        {"FDPIC(1)", "1"},
        {"FDPIC('x')", "x"},
        {"FDPIC()", "#8 Too many or missing parameters: FDPIC()"},
        {"FDPIC(1, 2)", "#8 Too many or missing parameters: FDPIC(1, 2)"},
    };
    CheckFormulas(cases);
}

TEST(clsParserNumeric, DecimalCommaStaysWithTheParser)
{
    FormulaEvaluator e;
    clsParser& p = e.parser;
    // IF evaluates both branches, so the switch happens although the branch is not chosen.
    EXPECT_EQ(Evaluate(p, "IF(0, FDPIC(1), 2)"), "2");
    // A number is formatted from its value; only the separators follow the switch.
    EXPECT_EQ(Evaluate(p, "FCURR(1234.5)"), "1.234,50");
    EXPECT_EQ(Evaluate(p, "FCURR('1234,5')"), "1.234,50");
    EXPECT_EQ(Evaluate(p, "FCURR('1.234')"), "1.234,00"); // '.' is now the thousands separator
    EXPECT_EQ(Evaluate(p, "FCURR(1234.5, 0, 2)"), "1,234.50");
    EXPECT_EQ(Evaluate(p, "FCURR(1234.5, 1)"), "1234,50");

    FormulaEvaluator other; // each parser has a flag of its own
    EXPECT_EQ(Evaluate(other.parser, "FCURR(1234.5)"), "1,234.50");

    EXPECT_EQ(Evaluate(p, "FDPIC(0)"), "0");
    EXPECT_EQ(Evaluate(p, "FCURR(1234.5)"), "1,234.50");
}
