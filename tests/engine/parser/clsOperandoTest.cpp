/*
 * Checks how operands convert, calculate, compare and print according to their kind. Small
 * builders make an operand of a given kind, and Show turns a result into kind and text, so the
 * case tables can check both in one string. The closing tests compare the fast number formatting
 * with that of clsString over many values, and check the number an operand remembers for a text
 * made from it. That remembered number must equal what parsing the text would give, and must
 * vanish as soon as the value changes.
 */
#include "clsOperando.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace ortanis;

namespace {

clsOperando N(double v) { return clsOperando(v); }
// Compares the representation, since == would take 0.0 and -0.0 for equal and a NaN for different
// from itself.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
clsOperando T(const char* v) { return clsOperando(v); }
clsOperando U(uint64_t v)
{
    clsOperando o;
    o.SetUInt64(v);
    return o;
}
clsOperando E(int pos)
{
    clsOperando o;
    o.SetError(pos);
    return o;
}

// Kind letter and text form, so a case states both at once: "N:2.5", "U:5", "T:ab", "E@3".
std::string Show(const clsOperando& o)
{
    // An error is shown by its position because its text form is empty.
    switch (o.kind) {
    case clsOperando::kNumber: return std::string("N:") + o.ToString().c_str();
    case clsOperando::kUInt64: return std::string("U:") + o.ToString().c_str();
    case clsOperando::kText: return std::string("T:") + o.ToString().c_str();
    case clsOperando::kName: return std::string("R:") + o.ToString().c_str();
    case clsOperando::kError: return std::string("E@") + std::to_string(o.errorPos);
    default: return "?";
    }
}

} // namespace

TEST(clsOperando, TextFormOfNumbersAndIntegers)
{
    struct Case {
        clsOperando value;
        const char* text;
    } cases[] = {
        {N(2.5), "2.5"},
        {N(3), "3"},
        {N(1.0 / 3), "0.3333333333"},
        {N(2.0 / 3), "0.6666666667"},
        {N(-1234567.125), "-1234567.125"},
        {N(-1e-12), "0"}, // rounds to nothing: no "-0"
        {N(1e15), "1000000000000000"},
        {U(18446744073709551615ull), "18446744073709551615"},
        {T("abc"), "abc"},
        {E(4), ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.value.ToString().c_str(), c.text) << c.text;
}

// Reading stops at the first character that does not fit, and no digits at all give 0. "-7.5e1x"
// is -75 as a double, with the "x" ignored, while the unsigned reading stops at the point and
// gives 7.
TEST(clsOperando, ReadsTextAsNumbers)
{
    struct Case {
        const char* text;
        double asDouble;
        uint64_t asUInt64;
    } cases[] = {
        {"1,234.5", 1234.5, 1}, // only the double reading skips the thousands comma
        {"1,5", 15, 1},
        {"0x1A", 26, 26},
        {"0b101", 5, 5},
        {"-7.5e1x", -75, 7}, // the unsigned reading drops the sign
        {"abc", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(T(c.text).AsDouble(), c.asDouble) << c.text;
        EXPECT_EQ(T(c.text).AsUInt64(), c.asUInt64) << c.text;
    }
    // Negative numbers are truncated and then wrap modulo 2^64: -2.7 becomes -2, which is
    // 18446744073709551614. Values beyond 64 bits and NaN give 0.
    EXPECT_EQ(N(-1).AsUInt64(), 18446744073709551615ull);
    EXPECT_EQ(N(-2.7).AsUInt64(), 18446744073709551614ull);
    EXPECT_EQ(N(1e30).AsUInt64(), 0u);
    EXPECT_EQ(N(std::nan("")).AsUInt64(), 0u);
    // 2^63 does not fit a signed 64-bit integer but must still convert exactly; -2^63 wraps to the
    // same unsigned value.
    EXPECT_EQ(N(9223372036854775808.0).AsUInt64(), 9223372036854775808ull);
    EXPECT_EQ(N(-9223372036854775808.0).AsUInt64(), 9223372036854775808ull);
    EXPECT_EQ(N(-7.9).AsInt(), -7);
    // 3e9 is above the largest 32-bit int, 2147483647, and such values give 0 instead of being
    // clamped.
    EXPECT_EQ(N(3e9).AsInt(), 0);
    EXPECT_EQ(N(std::numeric_limits<double>::infinity()).AsInt(), 0);
    EXPECT_EQ(E(2).AsDouble(), 0);
    EXPECT_EQ(N(-3.5).integer, 18446744073709551613ull); // a number keeps its truncation
}

// Two unsigned operands stay unsigned, wrapping on overflow and dropping the remainder, so 16 / 3
// is 5. Other pairs calculate as doubles. The left error wins over the right one and over a
// division by zero. Concat differs: an error on the right only adds its empty text, so "a" stays
// "a". The sum of 0.1 and 0.2 shows as 0.3 because the text is rounded to ten decimals.
TEST(clsOperando, ArithmeticByKindAndErrorCarrying)
{
    enum Op { Add, Sub, Mul, Div, Cat, Min };
    struct Case {
        clsOperando left;
        Op op;
        clsOperando right;
        const char* result;
    } cases[] = {
        {N(0.1), Add, N(0.2), "N:0.3"},
        {N(10), Div, N(4), "N:2.5"},
        {N(7), Div, N(0), "E@0"},
        {N(7), Div, T("abc"), "E@0"}, // text read as 0
        {N(7), Div, N(-0.0), "E@0"},
        {N(7), Div, N(std::nan("")), "E@0"},
        {U(0x10), Div, U(3), "U:5"},
        {U(1), Div, U(0), "E@0"},
        {U(1), Sub, U(2), "U:18446744073709551615"},
        {U(1ull << 63), Mul, U(2), "U:0"},
        {U(16), Add, N(1), "N:17"},
        {T("2"), Mul, T("3"), "N:6"},
        {E(3), Add, E(5), "E@3"},
        {N(1), Sub, E(5), "E@5"},
        {E(3), Div, N(0), "E@3"},
        {N(1), Div, E(6), "E@6"},
        {N(1.5), Cat, T("x"), "T:1.5x"},
        {U(7), Cat, N(2), "T:72"},
        {T("a"), Cat, E(2), "T:a"},
        {E(2), Cat, T("a"), "E@2"},
        {N(0), Min, N(5), "N:-5"},
        {N(0), Min, U(5), "N:-5"},
        {N(0), Min, E(9), "E@9"},
    };
    for (const Case& c : cases) {
        // Works on a copy, because the operations change their left operand and the failure
        // message still needs the original. Minus instead returns a new operand.
        clsOperando r(c.left);
        switch (c.op) {
        case Add: r.Add(c.right); break;
        case Sub: r.Subtract(c.right); break;
        case Mul: r.Multiply(c.right); break;
        case Div: r.Divide(c.right); break;
        case Cat: r.Concat(c.right); break;
        case Min: r = clsOperando::Minus(c.left, c.right); break;
        }
        EXPECT_EQ(Show(r), c.result) << Show(c.left) << " op " << c.op << " " << Show(c.right);
    }
}

// Rounds towards minus infinity, so -2.5 gives -3 and not -2. A text becomes a number, while
// unsigned values and errors pass unchanged.
TEST(clsOperando, FloorByKind)
{
    struct Case {
        clsOperando value;
        const char* result;
    } cases[] = {
        {N(-2.5), "N:-3"}, {T("7.9"), "N:7"}, {U(9), "U:9"}, {E(1), "E@1"},
    };
    for (const Case& c : cases) {
        clsOperando r(c.value);
        r.Floor();
        EXPECT_EQ(Show(r), c.result);
    }
}

// Swapping the sides need not flip the result: "10" against 9 is -1 because the character 1 sorts
// before 9, and 9 against "10" is -1 because 9 is less than 10. Texts compare without regard to
// case. NaN or an error on the left gives -1, so Compare alone cannot reveal that a value was not
// comparable.
TEST(clsOperando, LeftOperandDecidesHowToCompare)
{
    struct Case {
        clsOperando left;
        clsOperando right;
        int compare;
    } cases[] = {
        {T("abc"), T("ABC"), 0},
        {T("ab"), T("abc"), -1},
        {T(""), T("a"), -1},
        {T(""), T(""), 0},
        {T("10"), N(9), -1}, // as texts
        {N(9), T("10"), -1}, // as numbers
        {N(10), T("9"), 1},
        {U(5), T("0x5"), 0},
        {U(5), N(-1), -1}, // -1 reads as the largest unsigned value
        {N(std::nan("")), N(1), -1},
        {E(0), N(1), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.left.Compare(c.right), c.compare) << Show(c.left) << " vs " << Show(c.right);

    const clsOperando error = E(0);
    EXPECT_EQ(error.Compare(error), 0); // the same object
    // The relations reject errors before they look at the order, so even an operand that compares
    // as 0 with itself is not equal to itself.
    EXPECT_FALSE(error.IsEqual(error));
    // IsNotEqual is not the plain negation of IsEqual: with an error operand it is false too.
    EXPECT_FALSE(N(1).IsNotEqual(E(0)));
    EXPECT_FALSE(N(1).IsLess(E(0)));
    EXPECT_TRUE(N(1).IsLessOrEqual(T("1")));
    EXPECT_TRUE(T("b").IsGreater(T("A")));
}

// Any nonzero value counts as true, fractions included: 0.5 is not truncated to 0 first. An error
// on either side makes both results false, even "or" with a 1.
TEST(clsOperando, AndOrReadNumbers)
{
    struct Case {
        clsOperando left;
        clsOperando right;
        bool andResult;
        bool orResult;
    } cases[] = {
        {T("abc"), N(1), false, true},
        {N(2), T("0.5"), true, true},
        {U(0), N(3), false, true},
        {U(4), T("0x0"), false, true},
        {N(0), N(0), false, false},
        {E(0), N(1), false, false},
        {N(1), E(0), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left.And(c.right), c.andResult) << Show(c.left) << " and " << Show(c.right);
        EXPECT_EQ(c.left.Or(c.right), c.orResult) << Show(c.left) << " or " << Show(c.right);
    }
}

TEST(clsOperando, SettersReplaceTheWholeValue)
{
    clsOperando o(T("abc"));
    o.SetDouble(2.75);
    EXPECT_EQ(o.text.Length(), 0);
    // The integer member follows the number by truncation, so 2.75 leaves 2 there.
    EXPECT_EQ(o.integer, 2u);
    o.SetError(7);
    EXPECT_EQ(o.number, 0);
    EXPECT_EQ(o.integer, 0u);
    EXPECT_EQ(o.Length(), 0);
    o.SetName("A1:B3");
    EXPECT_EQ(Show(o), "R:A1:B3");
    EXPECT_EQ(o.errorPos, 0);
    EXPECT_EQ(o.Length(), 5);

    clsOperando n(N(4.5));
    // Plants a text that does not belong to a number. Assign must take over only what the kind
    // uses, or the leftover would reach the target; the number 9 put into an empty text below
    // checks the same for the other direction.
    n.text = "stale";
    o.Assign(n);
    EXPECT_EQ(Show(o), "N:4.5");
    EXPECT_EQ(o.text.Length(), 0);
    o.Assign(E(3));
    EXPECT_EQ(Show(o), "E@3");
    clsOperando t;
    t.number = 9;
    o.Assign(t);
    EXPECT_EQ(Show(o), "T:");
    EXPECT_EQ(o.number, 0);
    // A signed integer is kept as a number, not as the unsigned kind, so -4 does not wrap.
    o.SetInt(-4);
    EXPECT_EQ(Show(o), "N:-4");
}

// DecimalText and IntegerText stand in for SetDouble(value, -1, false, false) and SetNumber on the
// evaluator's hot paths: the texts must be the same for every value, ties at the tenth decimal
// and the edges of the integer path included.
TEST(clsOperando, NumberTextsAreThoseOfClsString)
{
    const auto reference = [](double v) {
        quilbase::clsString s;
        s.SetDouble(v, -1, false, false);
        return std::string(s.c_str());
    };
    // Chosen edges: signed zero, values around half of the tenth decimal such as 4e-11, 5e-11 and
    // 6e-11, carries such as 9.99999999995, the limits of 64-bit integers, the extremes of double,
    // infinities and NaN.
    std::vector<double> values = {0.0, -0.0, 1, -1, 0.5, 0.1, 0.3, 0.1 + 0.2, 123.45, -123.45, 1e-10, 4e-11, 5e-11,
                                  6e-11, 1e-11, 2.5e-10, 0.00048828125, 0.00146484375, 9.99999999995, 9.99999999994999,
                                  0.99999999995, 1e15, 1e16 + 2, 1e19, 18446744073709549568.0, 18446744073709551616.0,
                                  1e300, -1e300, 4.9e-324, std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), std::nan(""), 2.675, 1.005, 3.14159265358979};
    // Exact ties: odd multiples of 2^-k that have eleven or more decimals.
    for (int k = 30; k <= 40; ++k)
        for (int m = 1; m < 64; m += 2) values.push_back(std::ldexp(m, -k)), values.push_back(-std::ldexp(m + 1e6, -k));
    // Every binary exponent, with scattered mantissas.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 60000; ++i) {
        // A xorshift generator with a fixed nonzero seed: every run tests the same values, so a
        // failure can be repeated, and the state never gets stuck at zero.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double v = 0;
        // Takes the 64 bits as a double, which can also produce infinities, NaNs and denormals.
        std::memcpy(&v, &state, sizeof v);
        values.push_back(v);
        // The upper 53 bits fit a double exactly; dividing by a power of two up to 2^89 moves them
        // across the decimal point.
        values.push_back(std::ldexp(static_cast<double>(state >> 11), -static_cast<int>(state % 90)));
        // Everyday amounts with two decimals, from -10000.00 to 9999.99: a remainder of 1012345
        // gives 12345 / 100 = 123.45.
        values.push_back(static_cast<double>(static_cast<int64_t>(state % 2000000) - 1000000) / 100);
    }
    // The last generator state and its shifted forms add long integers of different digit counts
    // to the round ones.
    for (uint64_t v : {uint64_t{0}, uint64_t{9}, uint64_t{10}, uint64_t{99}, uint64_t{100}, uint64_t{2147483648u},
                       ~uint64_t{0}, state, state >> 20, state >> 40})
        for (bool negative : {false, true}) {
            quilbase::clsString expected, got;
            expected.SetNumber(v, negative, 10);
            IntegerText(v, negative, got);
            EXPECT_STREQ(got.c_str(), expected.c_str());
            clsOperando operand;
            SetIntegerText(v, negative, operand);
            EXPECT_STREQ(operand.text.c_str(), expected.c_str());
            // The number kept beside the text must match bit for bit what parsing that text gives,
            // the sign of a zero included.
            EXPECT_TRUE(SameBits(operand.AsDouble(), expected.ToDouble(0, false))) << expected.c_str();
        }
    int mismatches = 0;
    for (double v : values) {
        const std::string expected = reference(v);
        const std::string got = DecimalText(v).c_str();
        // Every mismatch is counted, but only the first ten are printed, so a broken formatter
        // does not flood the log. The final check on the count still fails for the rest.
        if (got != expected && ++mismatches <= 10) ADD_FAILURE() << v << ": " << got << " instead of " << expected;
        // The number an operand made from the text keeps must be the one reading the text gives.
        clsOperando operand;
        SetDecimalText(v, operand);
        // The reference is the rounded text, not v itself: for a third it is 0.3333333333, and
        // keeping the full double would make the operand differ from its own text.
        const double read = quilbase::clsString(expected.c_str()).ToDouble(0, false);
        if ((operand.text.c_str() != expected || !SameBits(operand.AsDouble(), read)) && ++mismatches <= 10)
            ADD_FAILURE() << v << ": operand " << operand.text.c_str() << " reads " << operand.AsDouble() << " instead of "
                          << read;
    }
    EXPECT_EQ(mismatches, 0);
}

// A text made from a number keeps what it reads as; any later change of value must forget it.
TEST(clsOperando, KnownNumberOfATextGoesWithItsText)
{
    clsOperando made;
    SetDecimalText(2.5, made);
    EXPECT_EQ(made.AsDouble(), 2.5);

    clsOperando copy;
    copy.Assign(made);
    EXPECT_EQ(copy.AsDouble(), 2.5);
    // Adding uses the remembered 2.5 and turns the copy into a number, so 3.5 must replace what
    // was remembered.
    copy.Add(T("1"));
    EXPECT_EQ(copy.AsDouble(), 3.5);

    clsOperando renamed = made;
    renamed.SetName(clsString("A1:B3"));
    // A name reads as 0, so a 2.5 here would mean the number outlived its text.
    EXPECT_EQ(renamed.AsDouble(), 0);
    made.SetText("7");
    EXPECT_EQ(made.AsDouble(), 7);
    made.SetUInt64(4);
    // An unsigned value plus a text is calculated in doubles, the path on which a leftover 2.5 or
    // 7 would show; 4 + 1 must give 5.
    made.Add(T("1"));
    EXPECT_EQ(Show(made), "N:5");
}
