/*
 * Checks an amount kept as a 64-bit integer scaled by a count of decimals: how it rounds,
 * compares, and converts to and from text and doubles. Table rows go through the constructor or
 * through Raw, which plants the two fields directly, and results are read back as fields or as
 * text from Bytes. RaisedBy turns an expected exception into its message, so a test can tell where
 * it was raised.
 */
#include "clsC.h"
#include "clsCurrency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

using namespace quilbase;

namespace {

// Building from the length rather than the terminator keeps an embedded zero byte in the result,
// where a comparison will notice it.
std::string Bytes(const clsString& s) { return std::string(s.c_str(), s.Length()); }

// Bypasses the constructor, which would turn -1 decimals into 2 and 25 into 18; this is how counts
// outside 0 to 18 get into an amount.
clsCurrency Raw(int64_t value, int decimals)
{
    clsCurrency c;
    c.value = value;
    c.decimals = decimals;
    return c;
}

// The plain function pointer accepts lambdas without captures. An empty result means nothing was
// raised; an exception not derived from std::runtime_error passes through and fails the test.
std::string RaisedBy(void (*f)())
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(clsCurrency, RoundsHalfAwayFromZeroOnTheDoubleProduct)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double amount; int decimals; int64_t value; int heldDecimals; } cases[] = {
        {1.005, 2, 100, 2}, // 100.49999999999999 is below the half
        {2.675, 2, 268, 2}, // the product rounds to 267.5
        {-2.675, 2, -268, 2},
        {1.5, 0, 2, 0},
        {-1.5, 0, -2, 0},
        {0.0, 2, 0, 2},
        {-0.4, 0, 0, 0},
        {3.0, -1, 300, 2},  // a negative count becomes 2
        {3.0, 25, 3000000000000000000LL, 18}, // above 18 becomes 18
        {1.0, 18, 1000000000000000000LL, 18},
        {123456.789, 3, 123456789, 3},
        // Past the 64-bit range, NaN and infinities there is no amount: 0.
        {9.3e18, 0, 0, 0},
        {-9.3e18, 0, 0, 0},
        {1e300, 18, 0, 18},
        {std::nan(""), 2, 0, 2},
        {inf, 2, 0, 2},
        {-inf, 2, 0, 2},
    };
    for (const Case& c : cases) {
        const clsCurrency a(c.amount, c.decimals);
        EXPECT_EQ(a.value, c.value) << c.amount << " at " << c.decimals;
        EXPECT_EQ(a.decimals, c.heldDecimals) << c.amount << " at " << c.decimals;
    }

    // Set keeps the count already held: -7.0005 at 3 decimals is -7000.5 thousandths, which rounds
    // away from zero to -7001.
    clsCurrency kept(1.0, 3);
    kept.Set(-7.0005);
    EXPECT_EQ(kept.value, -7001);
    EXPECT_EQ(kept.decimals, 3);
    EXPECT_EQ(clsCurrency().value, 0);
    EXPECT_EQ(clsCurrency().decimals, 2);
}

TEST(clsCurrency, DecimalCountOutsideTheRangeRaisesOrReadsZero)
{
    for (int decimals : {-1, 19, 1000}) {
        const clsCurrency bad = Raw(12345, decimals);
        EXPECT_EQ(bad.ToDouble(), 0.0) << decimals;
        clsCurrency set = bad;
        EXPECT_THROW(set.Set(1.0), std::runtime_error) << decimals;
        EXPECT_THROW(clsString{bad}, std::runtime_error) << decimals;
    }
    EXPECT_EQ(RaisedBy([] { Raw(1, 19).Set(1.0); }), "Baseutils::Pow10");
    EXPECT_EQ(RaisedBy([] { (void)clsString(Raw(1, -1)); }), "Baseutils::Pow10");
    // Scaling by more than 10^18 raises; a smaller gap still compares.
    EXPECT_EQ(RaisedBy([] { (void)Raw(1, 19).Compare(Raw(1, 0)); }), "Baseutils::Pow10");
    EXPECT_EQ(Raw(1, -1).Compare(Raw(10, 0)), 0); // 1 at -1 decimals is 10
    EXPECT_EQ(Raw(1, -1).Compare(Raw(11, 0)), -1);
    // Text treats a negative count as no decimals, so this is 5, although Compare above takes 1 at
    // -1 decimals as 10.
    EXPECT_EQ(Bytes(Raw(5, -1).ToString()), "5");
    EXPECT_EQ(Bytes(Raw(-5, 20).ToString()), "-0.00000000000000000005");
    EXPECT_EQ(Bytes(Raw(5, 0x7FFFFFFF).ToString()), "0");
}

TEST(clsCurrency, ComparesExactlyAcrossScales)
{
    // The fifth row sets -5.0 against -4.9: scaled to one decimal, -50 is below -49.
    struct Case { int64_t a; int da; int64_t b; int db; int expected; } cases[] = {
        {150, 2, 15, 1, 0},
        {151, 2, 15, 1, 1},
        {15, 1, 151, 2, -1},
        {-5, 0, -50, 1, 0},
        {-5, 0, -49, 1, -1},
        {0, 0, 0, 18, 0},
        // Scaling these would leave 64 bits; the order must still be right.
        {INT64_MAX, 0, INT64_MAX, 18, 1},
        {INT64_MIN, 0, INT64_MIN, 18, -1},
        {-1, 0, INT64_MIN, 18, 1},
        {10, 0, 1000000000000000000LL, 17, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Raw(c.a, c.da).Compare(Raw(c.b, c.db)), c.expected) << c.a << "/" << c.da << " vs " << c.b << "/" << c.db;
        // Swapping the operands must flip the sign, so each row also covers scaling on the other
        // side.
        EXPECT_EQ(Raw(c.b, c.db).Compare(Raw(c.a, c.da)), -c.expected);
        EXPECT_EQ(Raw(c.a, c.da) < Raw(c.b, c.db), c.expected < 0);
    }
    const clsCurrency same = Raw(INT64_MAX, 0);
    EXPECT_EQ(same.Compare(same), 0);

    // Lists of amounts order element by element.
    clsC<clsCurrency> x, y;
    x.AddValue(clsCurrency(1.5, 1));
    x.AddValue(clsCurrency(2.0, 2));
    // 1.5 held as 15 and 1.50 held as 150 are equal, so the first elements tie and 2.00 against
    // 2.01 decides.
    y.AddValue(clsCurrency(1.50, 2));
    y.AddValue(clsCurrency(2.01, 2));
    EXPECT_EQ(x.Compare(y), -1);
    EXPECT_EQ(y.Compare(x), 1);
    EXPECT_EQ(x.Compare(x), 0);
}

TEST(clsCurrency, WritesTextWithEitherConvention)
{
    // INT64_MIN has a magnitude one above INT64_MAX, so simply negating it before writing the
    // digits would overflow.
    struct Case { int64_t value; int decimals; bool comma, group; const char* expected; } cases[] = {
        {123456789, 2, true, true, "1.234.567,89"},
        {123456789, 2, false, true, "1,234,567.89"},
        {123456789, 2, false, false, "1234567.89"},
        {123456789, 2, true, false, "1234567,89"},
        {0, 2, false, false, "0.00"},
        {-5, 1, false, false, "-0.5"},
        {123, 0, false, true, "123"},
        {1234, 0, false, true, "1,234"},
        {-123456, 0, true, true, "-123.456"},
        {1000, 3, false, true, "1.000"}, // one integer digit: no group separator
        {1000, 3, true, true, "1,000"},
        {INT64_MIN, 0, false, true, "-9,223,372,036,854,775,808"},
        {INT64_MIN, 18, false, false, "-9.223372036854775808"},
        {7, 18, false, false, "0.000000000000000007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(Raw(c.value, c.decimals).ToString(c.comma, c.group)), c.expected) << c.value;
}

TEST(clsCurrency, ConvertsWithTextAndDoubles)
{
    struct Case { const char* text; int64_t value; } cases[] = {
        {"12.345", 1235}, {"-7.5", -750}, {"1,234.5", 123450}, {"  3", 300}, {"abc", 0}, {"", 0}, {"1.5e2", 15000},
    };
    for (const Case& c : cases) {
        // Starting with five decimals shows that assigning text resets the count to 2 instead of
        // keeping it. 12.345 then becomes 1234.5 hundredths and rounds to 1235.
        clsCurrency a(1.0, 5);
        a = clsString(c.text);
        EXPECT_EQ(a.value, c.value) << c.text;
        EXPECT_EQ(a.decimals, 2) << c.text;
        clsCurrency b;
        clsString(c.text).ToValue(b);
        EXPECT_EQ(b.value, c.value) << c.text;
    }

    EXPECT_EQ(Raw(1234, 2).ToDouble(), 12.34);
    EXPECT_EQ(Raw(-1, 18).ToDouble(), -1e-18);
    EXPECT_EQ(Bytes(clsString(Raw(1234, 2))), "12.34");
    // Conversion to clsString drops trailing zeros, unlike ToString, which pads to the full count
    // and would give 3.00.
    EXPECT_EQ(Bytes(clsString(Raw(300, 2))), "3");
    EXPECT_EQ(Bytes(clsString(Raw(1, 11))), "0"); // ten decimals at most
}
