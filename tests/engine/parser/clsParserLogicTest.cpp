// IF, AND, OR, NOT, NEG, MIN, MAX and AVG through whole formulas.
#include "FormulaCases.h"

using namespace ortanis;
using namespace ortanis::testing;

TEST(clsParserLogic, ChoosesAndCombinesEvaluatedArguments)
{
    const FormulaCase cases[] = {
        {"IF(1, 'a', 'b')", "a"},
        {"IF(0, 'a', 'b')", "b"},
        {"IF('0', 'a', 'b')", "b"},
        {"IF('', 'a', 'b')", "a"},     // a text condition is false only as the text 0
        {"IF('0.0', 'a', 'b')", "a"},
        {"IF(0x0, 'a', 'b')", "b"},
        {"IF(7/0, 'a', 'b')", "b"},    // an error condition is false
        {"IF(2>1, 5, 'x')", "5"},
        {"IF(0, 5, 'x')", "x"},
        {"IF(1, 10, 'x')>9", "1"},     // the chosen number stays a number
        {"IF(1, '10', 'x')>9", "0"},   // and a chosen text a text
        {"IF(0, 7/0, 1)", "1"},        // the error of the branch not chosen is dropped
        {"IF(1, 7/0, 1)", "#14 Error in Function: IF(1, 7/0, 1)"},
        {"IF(1, 1, nosuch)", "#4 Unknown variable: nosuch)"}, // both branches are evaluated
        {"IF(1, 2)", "#8 Too many or missing parameters: IF(1, 2)"},
        {"1+IF(1, 2, 3, 4)", "#8 Too many or missing parameters: IF(1, 2, 3, 4)"},
        {"IF()", "#8 Too many or missing parameters: IF()"},

        {"AND(1, 2, 3)", "1"},
        {"AND(1, 0, 3)", "0"},
        {"AND('abc')", "0"},           // a text that is no number reads as 0
        {"AND(' 5')", "1"},
        {"OR(0, '', 0.5)", "1"},
        {"OR(0, 7/0)", "0"},           // an error operand counts as 0
        {"NOT(0)", "1"},
        {"NOT(0, 0)", "1"},
        {"NOT(0, 2)", "0"},
        {"not(3)", "0"},
        {"AND(1, 1)+1", "2"},          // a number
        {"AND()", "#8 Too many or missing parameters: AND()"},
        {"OR()", "#8 Too many or missing parameters: OR()"},
        {"NOT()", "#8 Too many or missing parameters: NOT()"},

        {"NEG(3)", "-3"},
        {"NEG(1, 2)", "-2"},
        {"NEG('x')", "0"},
        {"NEG(3)<(-2)", "1"},            // a number, compared as one
        {"NEG()", "#8 Too many or missing parameters: NEG()"},

        {"MIN(3, 1.5, 2)", "1.5"},
        {"MAX((-2), -7)", "-2"},   // a bare leading minus would reach past the comma
        {"MIN('10', 9)", "9"},         // texts are read as numbers, never compared as texts
        {"MAX('abc', -1)", "0"},
        {"MIN(5)", "5"},
        {"MIN(10, 20)>9", "0"},        // the result is a text: "10" sorts before "9"
        {"MIN(10, 20)+1", "11"},
        {"MIN()", "0"},
        {"MAX()", "0"},
        {"MIN(1/3)", "0.3333333333"},
        {"AVG(1, 2)", "1.5"},
        {"AVG(1, 2, 4)", "2.3333333333"},
        {"AVG()", "0"},
        {"AVG(7/0, 4)", "2"},
        {"AVG()&'x'", "0x"},
    };
    CheckFormulas(cases);
}
