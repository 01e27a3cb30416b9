// The arithmetic functions: elementary functions and angle conversions, whole numbers and
// rounding, the distance of two points, SUM, and the amount text FCURR with the decimal-comma
// switch FDPIC. Rounding here is the formula language's own: ROUND moves halves away from zero
// with no correction term, ROUNDUP and ROUNDDOWN are ceiling and floor, all on plain doubles.
#include "clsParser.h"
#include "clsParserCursor.h"

#include "Baseutils.h"
#include "clsCurrency.h"

#include <cmath>
#include <cstdint>

namespace ortanis {

namespace {

constexpr long double kPi = 3.141592653589793;
constexpr long double kOneOver180 = 1.0L / 180.0L;
constexpr long double kOneOverPi = 0.318309886183790671537767526745028724L;

// A whole number as the formula language keeps it: truncated in 64 bits, the low 32 bits kept.
// Beyond the 64-bit range, and for NaN, there is no whole number: 0.
int WholeNumber(long double value)
{
    if (!(value >= -9223372036854775808.0L && value < 9223372036854775808.0L)) return 0;
    const uint64_t bits = static_cast<uint64_t>(static_cast<int64_t>(value));
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// The nearest whole number, halves away from zero: adding the signed fraction carries a
// fraction of a half or more past the next whole number.
int NearestWhole(double x)
{
    const long double f = std::fmod(x, 1.0);
    return WholeNumber(std::trunc(static_cast<long double>(x) + f));
}

// The sum of the Value of the cells of a range written as sheet cells are named ($S1.A1:B4).
// A cell without a row counts 0; a reversed range, a missing corner, an unknown sheet or a
// range without a sheet part add nothing.
double SheetRangeSum(clsParserArchive* archive, const clsString& range)
{
    const int dot = range.IndexOf('.', 0);
    if (!archive || dot < 0) return 0;
    clsString code = range.Left(dot);
    code.Trim('$');
    const clsString corners = range.Mid(dot + 1);
    int pos = 0;
    const clsString first = clsString::NextToken(corners, ':', pos);
    const clsString second = pos >= 0 ? clsString::NextToken(corners, ':', pos) : clsString();
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    first.ParseCellName(r1, c1);
    second.ParseCellName(r2, c2);
    int64_t wanted = static_cast<int64_t>(c2 - c1 + 1) * (r2 - r1 + 1);
    if (wanted <= 0) return 0;

    int idSheet = 0;
    {
        const clsParserCursor sheet(archive, "select idSheet from ZSYST_SHEETS where Code=" + code.Quote('\''), 1);
        if (sheet.Open() && !archive->SqlEof(sheet.Handle()))
            idSheet = archive->SqlGetTextFieldByColumn(sheet.Handle(), 0, 0).ToIntRadix(10, false);
    }
    clsString number;
    number.SetInt(idSheet);
    const clsParserCursor cells(archive, "select * from ZSYST_CELLS where idSheet=" + number, 2);
    double total = 0;
    const int h = cells.Handle();
    for (; cells.Open() && wanted != 0 && !archive->SqlEof(h); archive->SqlNext(h)) {
        const int row = archive->SqlGetTextFieldByName(h, "Row", 0).ToIntRadix(10, false);
        const int column = archive->SqlGetTextFieldByName(h, "Column", 0).ToIntRadix(10, false);
        if (row < r1 || row > r2 || column < c1 || column > c2) continue;
        total += archive->SqlGetTextFieldByName(h, "Value", 0).ToDouble(0, false);
        --wanted;
    }
    return total;
}

} // namespace

int clsParser::FnMath(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1) return SetError(peParameterCount, entry.position);
    const double x = Arg(0).AsDouble();
    double r = 0;
    switch (entry.code) {
    case 328: r = std::fabs(x); break;
    case 329: r = std::sin(x); break;
    case 330: r = std::cos(x); break;
    case 331: r = std::tan(x); break;
    case 332: r = std::asin(x); break;
    case 333: r = std::acos(x); break;
    case 334: r = std::atan(x); break;
    case 335: r = static_cast<double>(x * kPi * kOneOver180); break;
    case 336: r = static_cast<double>(x * 180.0L * kOneOverPi); break;
    default: break;
    }
    Arg(0).SetDouble(r);
    return 0;
}

int clsParser::FnSqr(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1) return SetError(peParameterCount, entry.position);
    const double x = Arg(0).AsDouble();
    if (!(x >= 0)) return SetError(peSqrt, entry.position); // NaN too
    Arg(0).SetDouble(std::sqrt(x));
    return 0;
}

int clsParser::FnInt(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 1) return SetError(peParameterCount, entry.position);
    const double x = Arg(0).AsDouble();
    // The mode is read only when it is the one further argument.
    const int mode = argc == 2 ? Arg(1).AsInt() : 0;
    int r = 0;
    if (mode == 0) r = NearestWhole(x);
    else if (mode == -1) r = WholeNumber(std::floor(x));
    else if (mode == 1) r = WholeNumber(std::ceil(x));
    Arg(0).SetInt(r);
    return 0;
}

int clsParser::FnMod(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2) return SetError(peParameterCount, entry.position);
    const double y = Arg(1).AsDouble();
    if (y == 0) return SetError(peDivisionByZero, entry.position);
    Arg(0).SetDouble(std::fmod(Arg(0).AsDouble(), y));
    return 0;
}

int clsParser::FnRound(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1 && argc != 2) return SetError(peParameterCount, entry.position);
    const double x = Arg(0).AsDouble();
    if (argc == 1) {
        Arg(0).SetInt(NearestWhole(x));
        return 0;
    }
    // Cut toward zero to a whole multiple of y.
    const double y = Arg(1).AsDouble();
    if (y == 0) return SetError(peDivisionByZero, entry.position);
    Arg(0).SetDouble(x - std::fmod(x, y));
    return 0;
}

int clsParser::FnDist(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 6) return SetError(peParameterCount, entry.position);
    const double dx = Arg(0).AsDouble() - Arg(3).AsDouble();
    const double dy = Arg(1).AsDouble() - Arg(4).AsDouble();
    const double dz = Arg(2).AsDouble() - Arg(5).AsDouble();
    Arg(0).SetDouble(std::sqrt(dx * dx + dy * dy + dz * dz));
    return 0;
}

int clsParser::FnRoundDecimals(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2) return SetError(peParameterCount, entry.position);
    const int decimals = Arg(1).AsInt();
    if (decimals < 0 || decimals > 10) return SetError(peParameter2, entry.position);
    const double p = quilbase::Baseutils::P10(decimals);
    double x = Arg(0).AsDouble();
    if (p > 1) x = x * p;
    if (entry.code == 367) {
        // No tolerance: a scaled value just below a half rounds down.
        const double f = std::fmod(x, 1.0);
        if (f >= 0.5) x = x + 1;
        if (f <= -0.5) x = x - 1;
        x = x - f;
    } else if (entry.code == 368) {
        x = std::ceil(x);
    } else {
        x = std::floor(x);
    }
    if (p > 1) x = x / p;
    Arg(0).SetDouble(x);
    return 0;
}

int clsParser::FnSum(clsStack&, const clsOperatorEntry&, int argc, bool)
{
    double total = 0;
    for (int i = 0; i < argc; ++i) {
        const clsOperando& a = Arg(i);
        total += a.kind == clsOperando::kName ? SheetRangeSum(archive_, a.ToString()) : a.AsDouble();
    }
    // Without arguments the slot lies above the stack: the call leaves no result.
    Arg(0).SetDouble(total);
    return 0;
}

int clsParser::FnCurr(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc < 1) return SetError(peParameterCount, entry.position);
    const bool group = argc < 2 || Arg(1).AsInt() == 0;
    const int mode = argc >= 3 ? Arg(2).AsInt() : 0;
    const clsOperando& amount = Arg(0);
    double value;
    // A number is taken by its value; only a text is read by the separator conventions.
    if (amount.kind == clsOperando::kNumber || amount.kind == clsOperando::kUInt64)
        value = amount.AsDouble();
    else
        value = amount.ToString().ToDouble(0, mode == 3 || decimalComma_);
    bool comma = decimalComma_;
    if (mode == 1 || mode == 3) comma = true;
    else if (mode == 2) comma = false;
    Arg(0).SetText(quilbase::clsCurrency(value, 2).ToString(comma, group));
    return 0;
}

int clsParser::FnDpic(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1) return SetError(peParameterCount, entry.position);
    decimalComma_ = Arg(0).AsDouble() != 0;
    return 0;
}

} // namespace ortanis
