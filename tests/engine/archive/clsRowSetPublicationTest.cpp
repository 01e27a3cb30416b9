// A row's values published as a formula's variables: a double reads as what its text reads
// as, whether the row keeps it packed or in a field of its own, and whatever its digits.
#include "DecimalParts.h"
#include "clsArchivio.h"
#include "clsOperando.h"
#include "clsRowData.h"
#include "clsRowSet.h"
#include "clsUser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace ortanis;
using quilbase::clsString;

namespace {

std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

uint64_t Bits(double v)
{
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// What a double published from a row must read as: the number its text reads back as, or the
// column's text when that number is 0.
clsOperando Expected(clsRowSet* t, int column, int row)
{
    clsOperando expected;
    const double read = t->GetDoubleFieldByColumn(column, row, -1);
    if (read == 0) expected.SetText(t->GetTextFieldByColumn(column, row, -1));
    else SetDecimalNumber(read, expected);
    return expected;
}

std::string Shown(const clsOperando& value)
{
    return std::to_string(value.kind) + " " + std::to_string(value.numberKnown) + " " +
           std::to_string(value.numberKnown ? Bits(value.number) : 0) + " " + S(value.ToString());
}

std::vector<double> AwkwardDoubles()
{
    std::vector<double> values = {0.1 + 0.2, 1.0 / 3, 2.0 / 3, 1e-9, -1e-9, 1.0000000001e-9, 9.99999999e-10,
                                  5e-11, 1e17, 1e18, 9.99999999999e17, -1e18, 123456789.123456789,
                                  0.00000000005, 0.00000000015, 1234.56, -1234.565, 4503599627370495.5,
                                  9007199254740993.0, 0.0, -0.0, 1e-300, 1e300, INFINITY, -INFINITY, NAN};
    std::mt19937_64 random(65);
    std::uniform_int_distribution<int> digits(0, 12);
    std::uniform_int_distribution<int64_t> whole(-1000000000000, 1000000000000);
    std::uniform_real_distribution<double> exponent(-12, 19);
    for (int i = 0; i < 6000; ++i) {
        // Typed numbers, a few decimals each; any double of any size; just off a printed one.
        values.push_back(static_cast<double>(whole(random)) / std::pow(10.0, digits(random)));
        values.push_back((i % 2 ? -1 : 1) * std::pow(10.0, exponent(random)));
        values.push_back(std::nextafter(values[values.size() - 2], INFINITY));
    }
    return values;
}

} // namespace

TEST(HeldDecimalNumber, ReadsAsTheNumberItsTextReadsBackAs)
{
    for (const double v : AwkwardDoubles()) {
        if (!std::isfinite(v)) continue;
        clsOperando held, read;
        SetHeldDecimalNumber(v, held);
        SetDecimalNumber(quilbase::DecimalReadBack(v), read);
        ASSERT_EQ(Shown(held), Shown(read)) << v;
    }
}

TEST(RowPublication, ADoubleReadsAsItsTextReadsPackedOrInAFieldOfItsOwn)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(clsTableInfo(nullptr, "W", "D,F,L,S", "DFLT", nullptr, nullptr, clsString(), 0,
                                                 nullptr, 1, -1, 0, 0, nullptr, clsString(), 0)));
    clsRowSet* t = archive.FindRowSet(clsString("W"));
    clsUser* user = archive.GetCurrentUser();
    const int packed = t->NewDataRow(false);
    const int held = t->NewDataRow(false);
    // Asking a row for its field gives that column a field object of its own.
    ASSERT_NE(t->GetRow(held)->GetField(1), nullptr);
    t->SetIntFieldByColumn(2, 12, packed, -1);
    t->SetTextFieldByColumn(3, "Scala B", packed, -1);
    for (const double v : AwkwardDoubles()) {
        for (const int r : {packed, held}) {
            t->SetDoubleFieldByColumn(1, v, r, -1);
            t->AddRowVariables("W", r);
            clsOperando published;
            ASSERT_TRUE(user->GetVariable("W.F", published));
            ASSERT_EQ(Shown(published), Shown(Expected(t, 1, r))) << v << " row " << r;
        }
    }
    // A null date shows its text; the other columns as they are held.
    t->AddRowVariables("W", packed);
    for (int c : {0, 2, 3}) {
        clsOperando published;
        ASSERT_TRUE(user->GetVariable("W." + t->GetFieldName(c), published));
        EXPECT_EQ(S(published.ToString()), S(t->GetTextFieldByColumn(c, packed, -1))) << c;
    }
}
