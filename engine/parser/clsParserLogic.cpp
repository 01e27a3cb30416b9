// IF, AND, OR, NOT, NEG, MIN, MAX and AVG. Every argument has been evaluated before these run, so
// IF only chooses between two computed values, and AND, OR and NOT stop reading, not evaluating,
// at the deciding argument. Arguments are read by their numeric value: a text that is no number
// counts as 0, and so does an error operand, whose error goes no further.
#include "clsParser.h"

namespace ortanis {

namespace {

// The text form of a number, as the aggregate functions give it.
clsString NumberText(double value) { return clsOperando(value).ToString(); }

} // namespace

int clsParser::FnIf(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 3) return SetError(peParameterCount, entry.position);
    // A text condition compares as text with "0": only "0" itself is false.
    const bool condition = Arg(0).IsNotEqual(clsOperando(0.0));
    Arg(0).Assign(Arg(condition ? 1 : 2));
    return 0;
}

int clsParser::FnAndOrNot(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 1) return SetError(peParameterCount, entry.position);
    const int code = entry.code;
    // AND looks for a zero, OR and NOT for a non-zero value.
    const bool lookForZero = code == 289;
    bool found = false;
    for (int i = 0; i < argc && !found; ++i) found = (Arg(i).AsDouble() == 0.0) == lookForZero;
    bool result;
    if (code == 289) result = !found;
    else if (code == 290) result = found;
    else result = !found;
    Arg(0).SetInt(result ? 1 : 0);
    return 0;
}

int clsParser::FnNeg(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 1) return SetError(peParameterCount, entry.position);
    Arg(0).SetDouble(-Arg(argc - 1).AsDouble());
    return 0;
}

int clsParser::FnMinMax(clsStack& stack, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc <= 0) {
        // Without arguments there is no slot to write into: the result is pushed.
        stack.Push(clsOperando("0"));
        return 0;
    }
    const bool minimum = entry.code == 293;
    double accumulator = 0.0;
    for (int i = 0; i < argc; ++i) {
        const double v = Arg(i).AsDouble();
        if (i == 0 || (minimum ? v < accumulator : v > accumulator)) accumulator = v;
    }
    Arg(0).SetText(NumberText(accumulator));
    return 0;
}

int clsParser::FnAvg(clsStack& stack, const clsOperatorEntry&, int argc, bool)
{
    if (argc <= 0) {
        stack.Push(clsOperando("0"));
        return 0;
    }
    double sum = 0.0;
    for (int i = 0; i < argc; ++i) sum += Arg(i).AsDouble();
    Arg(0).SetText(NumberText(sum / argc));
    return 0;
}

} // namespace ortanis
