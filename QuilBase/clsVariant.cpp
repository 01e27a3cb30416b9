/*
 * Converts, compares and serialises values of several kinds behind one interface: numbers,
 * booleans, text, amounts and date-times. Assigning or comparing asks the other value for the
 * receiver's own form through its conversion methods, so one kind need not know another's class.
 * Serialize writes a type letter and then the kind's own value form; Deserialize checks the letter
 * and passes the same position on to ReadValue. SaveTo and LoadFrom put a file around that pair,
 * with the caller's buffer as working space. The numeric kinds share one template, instantiated
 * here for four element types.
 */
#include "clsVariant.h"

#include "clsFile.h"

#include <climits>
#include <cmath>
#include <type_traits>
#include <vector>

namespace quilbase {

namespace {

// Toward zero; outside the signed 64-bit range, NaN included, the value the conversion has
// always given there: -2^63.
int64_t Trunc(double x)
{
    // NaN fails both tests. The upper bound is excluded because 2^63 is one more than the largest
    // int64_t, and casting it would be undefined. 2.9 gives 2 and -2.9 gives -2.
    if (x >= -9223372036854775808.0 && x < 9223372036854775808.0) return static_cast<int64_t>(x);
    return INT64_MIN;
}

// Keeps the low 32 bits instead of saturating: 2^32 + 5 gives 5, and 4294967295 gives -1.
int Low32(uint64_t v) { return static_cast<int>(static_cast<uint32_t>(v)); }

template <typename T>
T FromSigned(int64_t v)
{
    if constexpr (std::is_same_v<T, int>) return Low32(static_cast<uint64_t>(v));
    else return static_cast<T>(v);
}

template <typename T>
T FromUnsigned(uint64_t v)
{
    // Kept apart from FromSigned for the sake of double: 2^64 - 1 must become about 1.8e19 there,
    // not -1.
    if constexpr (std::is_same_v<T, int>) return Low32(v);
    else return static_cast<T>(v);
}

template <typename T>
T FromDouble(double x)
{
    // Integer kinds pass through a signed 64-bit value, so -1.5 put into a uint64_t is cut to -1
    // and stored as 2^64 - 1.
    if constexpr (std::is_same_v<T, double>) return x;
    else return FromSigned<T>(Trunc(x));
}

// NaN on either side makes Equal, Less and LessOrEqual true and the other two false.
bool NumEqual(double x, double y) { return std::isnan(x) || std::isnan(y) || x == y; }
bool NumGreater(double x, double y) { return x > y; }
// Not the same as x < y, which would be false for NaN.
bool NumLess(double x, double y) { return !(x >= y); }
bool NumGreaterOrEqual(double x, double y) { return x >= y; }
bool NumLessOrEqual(double x, double y) { return !(x > y); }

int NumCompare(double x, double y)
{
    // NaN counts as equal here too, in step with NumEqual; without this test it would fall through
    // to -1.
    if (std::isnan(x) || std::isnan(y) || x == y) return 0;
    return x > y ? 1 : -1;
}

clsDateTime DateFromDays(double days)
{
    clsDateTime d;
    d.FromDouble(days);
    return d;
}

clsString NumberText(double x)
{
    clsString s;
    s = x;
    return s;
}

// An optional minus and decimal digits only, the form WriteValue writes: its magnitude in
// 64 bits, or false when the text has another form or the digits overflow.
bool ExactInteger(const clsString& token, bool& negative, uint64_t& magnitude)
{
    // "-5" gives negative and 5, "007" gives 7; an empty text, a lone "-", "+5" and "1.5" are
    // refused. The two outputs mean something only when the result is true.
    const char* p = token.c_str();
    const int n = token.Length();
    int i = 0;
    negative = n > 0 && p[0] == '-';
    if (negative) ++i;
    if (i >= n) return false;
    magnitude = 0;
    for (; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(p[i] - '0');
        // Tests before multiplying, because the product could wrap unnoticed. At
        // 1844674407370955161 a digit 5 still fits and gives 2^64 - 1; a digit 6 is refused.
        if (magnitude > (UINT64_MAX - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    return true;
}

// Asked before handing an amount to clsCurrency operations that depend on its count of decimals;
// see Store and Compare of the currency kind.
bool DecimalsInRange(int decimals) { return decimals >= 0 && decimals <= 18; }

} // namespace

// ---- clsVariant: what every kind shares ----

int32_t clsVariant::AsLong() const { return AsInt(); }
// The narrower getters go through AsInt and then drop high bits: -1 reads as 4294967295 here, and
// 70000 reads as 4464 in AsShort.
uint32_t clsVariant::AsULong() const { return static_cast<uint32_t>(AsInt()); }
short clsVariant::AsShort() const { return static_cast<short>(AsInt()); }
unsigned short clsVariant::AsUShort() const { return static_cast<unsigned short>(AsInt()); }
char clsVariant::AsChar() const { return static_cast<char>(AsInt()); }
unsigned char clsVariant::AsUChar() const { return static_cast<unsigned char>(AsInt()); }

// The casts choose the int or uint32_t overload, which each kind implements; without them these
// setters would call themselves. Signed values widen with their sign, unsigned ones without.
clsVariant& clsVariant::Set(short value) { return Set(static_cast<int>(value)); }
clsVariant& clsVariant::Set(unsigned short value) { return Set(static_cast<uint32_t>(value)); }
clsVariant& clsVariant::Set(char value) { return Set(static_cast<int>(value)); }
clsVariant& clsVariant::Set(unsigned char value) { return Set(static_cast<uint32_t>(value)); }

bool clsVariant::WriteTypeTag(clsString& buffer) const
{
    buffer.AppendVarUInt(static_cast<unsigned>(TypeLetter()));
    return true;
}

bool clsVariant::CheckTypeTag(const clsString& buffer, int& pos) const
{
    const uint64_t tag = buffer.ReadVarUInt64(pos);
    // Compared as 32-bit unsigned on both sides, so that a letter with a negative char value would
    // still match what WriteTypeTag wrote.
    return static_cast<uint32_t>(tag) == static_cast<uint32_t>(TypeLetter());
}

bool clsVariant::Serialize(clsString& buffer) const { return WriteTypeTag(buffer) && WriteValue(buffer); }

bool clsVariant::Deserialize(const clsString& buffer, int& pos)
{
    // The check comes first because it also moves pos past the tag, to where ReadValue begins. On
    // a mismatch the old value is cleared, so a failed read does not look like a successful one.
    if (CheckTypeTag(buffer, pos)) return ReadValue(buffer, pos);
    Clear();
    return false;
}

void clsVariant::AssignOrClear(const clsVariant* other)
{
    // A null source means the empty value of this kind, not "leave unchanged".
    if (other) Assign(*other);
    else Clear();
}

int clsVariant::SaveTo(clsFile& file, clsString& buffer) const
{
    buffer.Clear();
    if (!Serialize(buffer)) return 0;
    // A file that is not open is no error: the bytes are still left in buffer and their length
    // returned. A result of 0 means that serialising or writing failed.
    if (file.IsOpen() && !file.Write(buffer.Buffer(), buffer.Length())) return 0;
    return buffer.Length();
}

// Reads ahead without knowing the value's length, deserialises from memory, then moves the file to
// just behind the value. Returns the bytes used; on failure it returns 0 with the value cleared,
// and once reading has begun it seeks back to the start.
int clsVariant::LoadFrom(clsFile& file, clsString& buffer)
{
    buffer.Clear();
    const int start = file.Tell();
    if (start < 0) {
        Clear();
        return 0;
    }
    // The longest value is a text at the string limit with its tag and length in front.
    constexpr int kLimit = kMaxStringLength + 16;
    std::vector<char> bytes;
    char chunk[4096];
    while (static_cast<int>(bytes.size()) < kLimit) {
        // The last chunk is cut to what is left of the limit, so bytes cannot grow past kLimit.
        const int want = kLimit - static_cast<int>(bytes.size());
        const int got = file.Read(chunk, want < static_cast<int>(sizeof chunk) ? want : static_cast<int>(sizeof chunk));
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    buffer.SetBytes(bytes.data(), static_cast<int>(bytes.size()));
    int pos = 0;
    // A text cut short by the end of the file leaves pos past the bytes: nothing valid.
    if (!Deserialize(buffer, pos) || pos > buffer.Length()) {
        Clear();
        file.Seek(start);
        return 0;
    }
    // A negative pos is taken to mean that the value used up the bytes to their end.
    const int used = pos < 0 ? buffer.Length() : pos;
    // Positions are 32-bit: a value that ends past the largest one cannot be stepped over.
    if (used > INT_MAX - start) {
        Clear();
        file.Seek(start);
        return 0;
    }
    // Reading went further than the value: with start 100 and 7 bytes used, the next load must
    // begin at 107.
    file.Seek(start + used);
    return used;
}

// ---- numeric kinds ----

template <typename T>
void clsVariantNumeric<T>::Clear()
{
    value_ = T();
}

template <typename T>
clsVariant& clsVariantNumeric<T>::Assign(const clsVariant& other)
{
    // Takes the getter of the same width, so a copy between two int64_t values does not pass
    // through a double and keeps its low digits.
    if constexpr (std::is_same_v<T, int>) value_ = other.AsInt();
    else if constexpr (std::is_same_v<T, int64_t>) value_ = other.AsInt64();
    else if constexpr (std::is_same_v<T, uint64_t>) value_ = other.AsUInt64();
    else value_ = other.AsDouble();
    return *this;
}

template <typename T>
int clsVariantNumeric<T>::Compare(const clsVariant& other) const
{
    // Both sides are compared as doubles, which lets a fraction count: the int 2 is less than 2.5.
    // Integers beyond 2^53 are compared after rounding.
    return NumCompare(static_cast<double>(value_), other.AsDouble());
}

template <typename T>
clsString clsVariantNumeric<T>::ToString() const
{
    clsString s;
    if constexpr (std::is_same_v<T, double>) s = value_;
    else if constexpr (std::is_same_v<T, uint64_t>) s.SetNumber(value_, false);
    else s.SetNumber64(value_);
    return s;
}

template <typename T>
int clsVariantNumeric<T>::AsInt() const
{
    // A double is first cut toward zero and then reduced to 32 bits: 4294967297.5 gives 1.
    if constexpr (std::is_same_v<T, double>) return Low32(static_cast<uint64_t>(Trunc(value_)));
    else return Low32(static_cast<uint64_t>(value_));
}

template <typename T>
bool clsVariantNumeric<T>::AsBool() const
{
    // Decided on the double, not on AsInt, so 0.3 is true although its integer form is 0. NaN is
    // true as well.
    return AsDouble() != 0;
}

template <typename T>
int64_t clsVariantNumeric<T>::AsInt64() const
{
    if constexpr (std::is_same_v<T, double>) return Trunc(value_);
    else return static_cast<int64_t>(value_);
}

template <typename T>
uint64_t clsVariantNumeric<T>::AsUInt64() const
{
    // The bits carry over: -1 gives 2^64 - 1, and a uint64_t above the signed range comes back
    // unchanged.
    return static_cast<uint64_t>(AsInt64());
}

template <typename T>
double clsVariantNumeric<T>::AsDouble() const
{
    return static_cast<double>(value_);
}

template <typename T>
clsDateTime clsVariantNumeric<T>::AsDateTime() const
{
    // A number read as a date goes through clsDateTime::FromDouble, while Set(const clsDateTime&)
    // below takes the date's ToInt64. Keep the two routes in mind when changing either.
    return DateFromDays(AsDouble());
}

template <typename T>
clsCurrency clsVariantNumeric<T>::AsCurrency() const
{
    return clsCurrency(AsDouble(), 2);
}

template <typename T>
clsVariant& clsVariantNumeric<T>::SetText(const clsString& text)
{
    // The text becomes a double first, which rounds integers beyond 2^53: 9007199254740993 would
    // be stored as 9007199254740992. ReadValue has its own exact path for that reason.
    value_ = FromDouble<T>(text.ToDouble(0, false));
    return *this;
}

template <typename T>
clsVariant& clsVariantNumeric<T>::Set(int value)
{
    // A negative value put into the uint64_t kind wraps: -1 is stored as 2^64 - 1.
    value_ = FromSigned<T>(value);
    return *this;
}

template <typename T>
clsVariant& clsVariantNumeric<T>::Set(bool value)
{
    value_ = FromSigned<T>(value ? 1 : 0);
    return *this;
}

template <typename T>
clsVariant& clsVariantNumeric<T>::Set(int64_t value)
{
    value_ = FromSigned<T>(value);
    return *this;
}

template <typename T>
clsVariant& clsVariantNumeric<T>::Set(uint64_t value)
{
    value_ = FromUnsigned<T>(value);
    return *this;
}

template <typename T>
clsVariant& clsVariantNumeric<T>::Set(uint32_t value)
{
    // Widened without sign, so the 64-bit and double kinds keep 4000000000, while the int kind
    // takes its low 32 bits, -294967296.
    value_ = FromUnsigned<T>(value);
    return *this;
}

template <typename T>
clsVariant& clsVariantNumeric<T>::Set(double value)
{
    value_ = FromDouble<T>(value);
    return *this;
}

template <typename T>
clsVariant& clsVariantNumeric<T>::Set(const clsDateTime& value)
{
    // Goes through unsigned so that the double kind gets the same number as
    // clsVariantDateTime::AsDouble, for a negative count too.
    value_ = FromUnsigned<T>(static_cast<uint64_t>(value.ToInt64()));
    return *this;
}

template <typename T>
clsVariant& clsVariantNumeric<T>::Set(const clsCurrency& value)
{
    value_ = FromDouble<T>(value.ToDouble());
    return *this;
}

template <typename T>
bool clsVariantNumeric<T>::WriteValue(clsString& buffer) const
{
    buffer += ToString();
    // The TAB ends the number, since no length is written: 42 is stored as "42" and a TAB behind
    // the type tag. ReadValue splits at the same character.
    buffer.AppendChar('\t');
    return true;
}

template <typename T>
bool clsVariantNumeric<T>::ReadValue(const clsString& buffer, int& pos)
{
    const clsString token = clsString::NextToken(buffer, '\t', pos);
    if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>) {
        // Through a double, 64-bit values above 2^53 would come back rounded.
        bool negative = false;
        uint64_t magnitude = 0;
        if (ExactInteger(token, negative, magnitude)) {
            // int64_t accepts magnitudes up to 2^63 with a minus but 2^63 - 1 without; uint64_t
            // accepts 64 bits without a minus and up to 2^63 with one.
            const bool fits = std::is_same_v<T, int64_t> ? magnitude <= (negative ? 1ULL << 63 : (1ULL << 63) - 1)
                                                         : (!negative || magnitude <= 1ULL << 63);
            if (fits) {
                // Negated while still unsigned, where wrapping is defined: 5 becomes 2^64 - 5,
                // which casts to -5. Even -2^63 works, whose positive counterpart does not fit in
                // int64_t.
                value_ = static_cast<T>(negative ? 0 - magnitude : magnitude);
                return true;
            }
        }
    }
    // Other forms, such as "1.5", and integers that do not fit take the rounding route. The result
    // is true whatever the token holds, so bad text is not reported here.
    SetText(token);
    return true;
}

template <typename T>
clsString clsVariantNumeric<T>::ToLiteral() const
{
    return ToString();
}

template <typename T>
bool clsVariantNumeric<T>::Equal(const clsVariant& other) const
{
    return NumEqual(AsDouble(), other.AsDouble());
}

template <typename T>
bool clsVariantNumeric<T>::Greater(const clsVariant& other) const
{
    return NumGreater(AsDouble(), other.AsDouble());
}

template <typename T>
bool clsVariantNumeric<T>::Less(const clsVariant& other) const
{
    return NumLess(AsDouble(), other.AsDouble());
}

template <typename T>
bool clsVariantNumeric<T>::GreaterOrEqual(const clsVariant& other) const
{
    return NumGreaterOrEqual(AsDouble(), other.AsDouble());
}

template <typename T>
bool clsVariantNumeric<T>::LessOrEqual(const clsVariant& other) const
{
    return NumLessOrEqual(AsDouble(), other.AsDouble());
}

// The template's members are defined in this source file, so other sources can link only to the
// types instantiated here. A new type needs a line here and a look at the if constexpr chains,
// whose last branch would take it.
template class clsVariantNumeric<int>;
template class clsVariantNumeric<int64_t>;
template class clsVariantNumeric<uint64_t>;
template class clsVariantNumeric<double>;

clsVariant* clsVariantBool::Clone() const
{
    clsVariantBool* copy = new clsVariantBool;
    // The copy is brought to 0 or 1, so a stored 5 is cloned as 1. The caller owns the new object.
    copy->value_ = value_ != 0 ? 1 : 0;
    return copy;
}

clsVariant& clsVariantBool::Assign(const clsVariant& other)
{
    // Uses the other value's truth, not its integer form: 0.3 gives 1, where AsInt would give 0.
    value_ = other.AsBool() ? 1 : 0;
    return *this;
}

clsString clsVariantBool::ToLiteral() const { return clsString(value_ != 0 ? "true" : "false"); }

clsVariant* clsVariantInt::Clone() const { return new clsVariantInt(*this); }
clsVariant* clsVariantInt64::Clone() const { return new clsVariantInt64(*this); }
clsVariant* clsVariantUInt64::Clone() const { return new clsVariantUInt64(*this); }
clsVariant* clsVariantDouble::Clone() const { return new clsVariantDouble(*this); }

// ---- text ----

void clsVariantString::Clear() { value_.Clear(); }

clsVariant* clsVariantString::Clone() const { return new clsVariantString(*this); }

clsVariant& clsVariantString::Assign(const clsVariant& other)
{
    value_ = other.ToString();
    return *this;
}

// Ordering uses scOrder, while Equal and the other relations below use CompareNoCase. A result of
// 0 here and a true Equal are therefore separate questions.
int clsVariantString::Compare(const clsVariant& other) const { return value_.Compare(other.ToString(), scOrder); }

clsString clsVariantString::ToString() const { return value_; }

int clsVariantString::AsInt() const
{
    // Starts at 0, which remains the answer if ToValue stores nothing.
    int v = 0;
    value_.ToValue(v);
    return v;
}

bool clsVariantString::AsBool() const { return value_.ToBool(false); }
int64_t clsVariantString::AsInt64() const { return value_.ToInt64(0); }
uint64_t clsVariantString::AsUInt64() const { return value_.ToUInt64(0); }
double clsVariantString::AsDouble() const { return value_.ToDouble(0, false); }
clsDateTime clsVariantString::AsDateTime() const { return value_.ToDateTime(); }
clsCurrency clsVariantString::AsCurrency() const { return value_.ToCurrency(); }

clsVariant& clsVariantString::SetText(const clsString& text)
{
    value_ = text;
    return *this;
}

clsVariant& clsVariantString::Set(int value)
{
    value_.SetInt(value);
    return *this;
}

clsVariant& clsVariantString::Set(bool value)
{
    // Stored as a digit, not as the words that clsVariantBool::ToLiteral gives, so the text reads
    // as a number too.
    value_ = value ? "1" : "0";
    return *this;
}

clsVariant& clsVariantString::Set(int64_t value)
{
    value_.SetNumber64(value);
    return *this;
}

clsVariant& clsVariantString::Set(uint64_t value)
{
    value_.SetInteger(static_cast<double>(value));
    return *this;
}

clsVariant& clsVariantString::Set(uint32_t value)
{
    value_.SetNumber(value, false);
    return *this;
}

clsVariant& clsVariantString::Set(double value)
{
    value_ = value;
    return *this;
}

clsVariant& clsVariantString::Set(const clsDateTime& value)
{
    value_ = value.ToDouble();
    return *this;
}

clsVariant& clsVariantString::Set(const clsCurrency& value)
{
    value_ = value.ToDouble();
    return *this;
}

bool clsVariantString::WriteValue(clsString& buffer) const
{
    // The length goes in front, so the text may itself contain a TAB or a zero byte without ending
    // early. An empty text is just the length 0.
    buffer.AppendVarUInt(static_cast<unsigned>(value_.Length()));
    if (value_.Length() > 0) buffer.Append(value_.Buffer(), value_.Length());
    return true;
}

bool clsVariantString::ReadValue(const clsString& buffer, int& pos)
{
    // Cleared first, so that an empty or cut-off text does not leave the former value in place.
    value_.Clear();
    const int64_t length = static_cast<int64_t>(buffer.ReadVarUInt64(pos));
    // Also catches a length of 2^63 or more, which turns negative in the cast.
    if (length < 1) return true;
    if (pos >= 0 && pos < buffer.Length()) {
        // With pos 5, length 10 and a buffer of 8 bytes, 3 bytes are copied but pos becomes 15.
        // That is how LoadFrom notices a text that was cut short.
        const int64_t available = buffer.Length() - pos;
        value_.Assign(static_cast<int>(length < available ? length : available), buffer.Buffer() + pos, 0);
    }
    // pos moves on by the whole length, past the end of a short buffer; it never wraps.
    pos = length > static_cast<int64_t>(INT_MAX) - pos ? INT_MAX : pos + static_cast<int>(length);
    return true;
}

clsString clsVariantString::ToLiteral() const { return value_.Quote('\''); }

bool clsVariantString::Equal(const clsVariant& other) const { return value_.CompareNoCase(other.ToString()) == 0; }
bool clsVariantString::Greater(const clsVariant& other) const { return value_.CompareNoCase(other.ToString()) > 0; }
bool clsVariantString::Less(const clsVariant& other) const { return value_.CompareNoCase(other.ToString()) < 0; }

bool clsVariantString::GreaterOrEqual(const clsVariant& other) const
{
    return value_.CompareNoCase(other.ToString()) >= 0;
}

bool clsVariantString::LessOrEqual(const clsVariant& other) const { return value_.CompareNoCase(other.ToString()) <= 0; }

// ---- amount ----

void clsVariantCurrency::Store(double amount)
{
    // A count read from a foreign buffer may lie outside 0..18; clamp it rather than raise.
    if (DecimalsInRange(value_.decimals)) value_.Set(amount);
    else value_ = clsCurrency(amount, value_.decimals);
}

// Leaves the count of decimals alone, unlike Assign, which replaces the whole amount.
void clsVariantCurrency::Clear() { value_.value = 0; }

clsVariant* clsVariantCurrency::Clone() const { return new clsVariantCurrency(*this); }

clsVariant& clsVariantCurrency::Assign(const clsVariant& other)
{
    // The amount is taken over as the other value gives it; a numeric source builds it with 2
    // decimals.
    value_ = other.AsCurrency();
    return *this;
}

int clsVariantCurrency::Compare(const clsVariant& other) const
{
    const clsCurrency amount = other.AsCurrency();
    // Exact comparison needs a valid count of decimals on both sides, and ReadValue accepts counts
    // outside that range; such amounts are compared as doubles.
    if (DecimalsInRange(value_.decimals) && DecimalsInRange(amount.decimals)) return value_.Compare(amount);
    return NumCompare(value_.ToDouble(), amount.ToDouble());
}

clsString clsVariantCurrency::ToString() const { return NumberText(value_.ToDouble()); }
// The fraction is cut, not rounded: 12.99 gives 12 and -12.99 gives -12.
int clsVariantCurrency::AsInt() const { return Low32(static_cast<uint64_t>(Trunc(value_.ToDouble()))); }
bool clsVariantCurrency::AsBool() const { return value_.ToDouble() != 0; }
int64_t clsVariantCurrency::AsInt64() const { return Trunc(value_.ToDouble()); }
uint64_t clsVariantCurrency::AsUInt64() const { return static_cast<uint64_t>(Trunc(value_.ToDouble())); }
double clsVariantCurrency::AsDouble() const { return value_.ToDouble(); }
clsDateTime clsVariantCurrency::AsDateTime() const { return DateFromDays(value_.ToDouble()); }
clsCurrency clsVariantCurrency::AsCurrency() const { return value_; }

clsVariant& clsVariantCurrency::SetText(const clsString& text)
{
    value_ = text.ToCurrency();
    return *this;
}

clsVariant& clsVariantCurrency::Set(int value)
{
    // Plain numbers go through Store, which copes with a count of decimals out of range; Set(const
    // clsCurrency&) replaces the amount outright.
    Store(value);
    return *this;
}

clsVariant& clsVariantCurrency::Set(bool value)
{
    Store(value ? 1 : 0);
    return *this;
}

clsVariant& clsVariantCurrency::Set(int64_t value)
{
    Store(static_cast<double>(value));
    return *this;
}

clsVariant& clsVariantCurrency::Set(uint64_t value)
{
    Store(static_cast<double>(value));
    return *this;
}

clsVariant& clsVariantCurrency::Set(uint32_t value)
{
    Store(value);
    return *this;
}

clsVariant& clsVariantCurrency::Set(double value)
{
    Store(value);
    return *this;
}

clsVariant& clsVariantCurrency::Set(const clsDateTime& value)
{
    // Uses the day number, not ToInt64 as the numeric kinds do, because AsDateTime above hands the
    // amount to DateFromDays.
    Store(value.DayNumber());
    return *this;
}

clsVariant& clsVariantCurrency::Set(const clsCurrency& value)
{
    value_ = value;
    return *this;
}

bool clsVariantCurrency::WriteValue(clsString& buffer) const
{
    // The raw scaled integer is written, not a decimal text, so nothing is rounded. A negative one
    // is written as its unsigned bits, -1 as 2^64 - 1, and the cast in ReadValue restores it.
    buffer.AppendVarUInt64(static_cast<uint64_t>(value_.value));
    buffer.AppendVarUInt(static_cast<unsigned>(value_.decimals));
    return true;
}

bool clsVariantCurrency::ReadValue(const clsString& buffer, int& pos)
{
    // Must follow the order of WriteValue. The count of decimals is stored unchecked, which is why
    // Store and Compare test it before use.
    value_.value = static_cast<int64_t>(buffer.ReadVarUInt64(pos));
    value_.decimals = Low32(buffer.ReadVarUInt64(pos));
    return true;
}

clsString clsVariantCurrency::ToLiteral() const { return ToString(); }

bool clsVariantCurrency::Equal(const clsVariant& other) const { return NumEqual(AsDouble(), other.AsDouble()); }
bool clsVariantCurrency::Greater(const clsVariant& other) const { return NumGreater(AsDouble(), other.AsDouble()); }
bool clsVariantCurrency::Less(const clsVariant& other) const { return NumLess(AsDouble(), other.AsDouble()); }

bool clsVariantCurrency::GreaterOrEqual(const clsVariant& other) const
{
    return NumGreaterOrEqual(AsDouble(), other.AsDouble());
}

bool clsVariantCurrency::LessOrEqual(const clsVariant& other) const
{
    return NumLessOrEqual(AsDouble(), other.AsDouble());
}

// ---- date-time ----

void clsVariantDateTime::Clear() { value_.Clear(); }

clsVariant* clsVariantDateTime::Clone() const { return new clsVariantDateTime(*this); }

clsVariant& clsVariantDateTime::Assign(const clsVariant& other)
{
    value_ = other.AsDateTime();
    return *this;
}

// The other side is converted by its own AsDateTime, so a number is read through DateFromDays,
// whereas Set(int) here hands the number to SetInt64.
int clsVariantDateTime::Compare(const clsVariant& other) const { return value_.Compare(other.AsDateTime()); }

clsString clsVariantDateTime::ToString() const { return value_.ToString(); }
int clsVariantDateTime::AsInt() const { return Low32(static_cast<uint64_t>(value_.ToInt64())); }
// True means a valid date, not a non-zero number.
bool clsVariantDateTime::AsBool() const { return value_.IsValid(); }
int64_t clsVariantDateTime::AsInt64() const { return value_.ToInt64(); }
uint64_t clsVariantDateTime::AsUInt64() const { return static_cast<uint64_t>(value_.ToInt64()); }
// Passing through unsigned turns a negative count into a large positive double: -1 gives about
// 1.8e19.
double clsVariantDateTime::AsDouble() const { return static_cast<double>(static_cast<uint64_t>(value_.ToInt64())); }
clsDateTime clsVariantDateTime::AsDateTime() const { return value_; }
clsCurrency clsVariantDateTime::AsCurrency() const { return clsCurrency(AsDouble(), 2); }

clsVariant& clsVariantDateTime::SetText(const clsString& text)
{
    value_.Parse(text);
    return *this;
}

clsVariant& clsVariantDateTime::Set(int value)
{
    value_.SetInt64(value);
    return *this;
}

clsVariant& clsVariantDateTime::Set(bool value)
{
    // False empties the date. True names no date, so the present value stays.
    if (!value) value_.Clear();
    return *this;
}

clsVariant& clsVariantDateTime::Set(int64_t value)
{
    value_.SetInt64(value);
    return *this;
}

clsVariant& clsVariantDateTime::Set(uint64_t value)
{
    value_.SetInt64(static_cast<int64_t>(value));
    return *this;
}

clsVariant& clsVariantDateTime::Set(uint32_t value)
{
    value_.SetInt64(static_cast<int64_t>(value));
    return *this;
}

clsVariant& clsVariantDateTime::Set(double value)
{
    // The fraction is dropped; NaN and values outside the 64-bit range arrive as -2^63.
    value_.SetInt64(Trunc(value));
    return *this;
}

clsVariant& clsVariantDateTime::Set(const clsDateTime& value)
{
    value_ = value;
    return *this;
}

clsVariant& clsVariantDateTime::Set(const clsCurrency& value)
{
    value_.SetInt64(Trunc(value.ToDouble()));
    return *this;
}

bool clsVariantDateTime::WriteValue(clsString& buffer) const
{
    // The same 64-bit count that AsInt64 returns; ReadValue gives it back to SetInt64, with a
    // negative one carried as unsigned bits.
    buffer.AppendVarUInt64(static_cast<uint64_t>(value_.ToInt64()));
    return true;
}

bool clsVariantDateTime::ReadValue(const clsString& buffer, int& pos)
{
    value_.SetInt64(static_cast<int64_t>(buffer.ReadVarUInt64(pos)));
    return true;
}

clsString clsVariantDateTime::ToLiteral() const
{
    clsString s("'");
    s += value_.ToIso(false);
    s.AppendChar('\'');
    return s;
}

// Equal and the relations below rest on the same clsDateTime::Compare as Compare above, so for
// dates, unlike for text, they agree with it.
bool clsVariantDateTime::Equal(const clsVariant& other) const { return value_.Compare(other.AsDateTime()) == 0; }
bool clsVariantDateTime::Greater(const clsVariant& other) const { return value_.Compare(other.AsDateTime()) > 0; }
bool clsVariantDateTime::Less(const clsVariant& other) const { return value_.Compare(other.AsDateTime()) < 0; }

bool clsVariantDateTime::GreaterOrEqual(const clsVariant& other) const
{
    return value_.Compare(other.AsDateTime()) >= 0;
}

bool clsVariantDateTime::LessOrEqual(const clsVariant& other) const { return value_.Compare(other.AsDateTime()) <= 0; }

} // namespace quilbase
