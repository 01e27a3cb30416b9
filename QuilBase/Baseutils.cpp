/*
 * Low-level helpers: powers of ten read from tables, byte-wise text comparison, a binary search
 * over ints and a text copy made for throwing. Both public comparisons run through CompareBounded
 * and differ just in the key they give each byte. The power lookups check their index before
 * touching the table and raise through ThrowRuntimeError.
 */
#include "Baseutils.h"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace quilbase {

void ThrowRuntimeError(const char* message)
{
    throw std::runtime_error(message ? message : "");
}

namespace Baseutils {

namespace {

const double kP10[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11};

const int64_t kPow10[] = {
    1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL,
    1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL,
    100000000000000LL, 1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
    1000000000000000000LL};

bool ProbeLittleEndian()
{
    // 101 is 0x65, so a little-endian machine keeps 0x65 at the lowest address, where a big-endian
    // one has 0.
    int v = 101;
    unsigned char first;
    std::memcpy(&first, &v, 1);
    return first == 0x65;
}

const bool gLittleEndian = ProbeLittleEndian();

// Ten ASCII vowels, twelve copies of the UTF-8 replacement character's bytes, then y j Y J.
const char kVowels[] =
    "iuoaeIUOAE"
    "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
    "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
    "yjYJ";

template <typename Key>
int CompareBounded(const char* a, const char* b, int n, Key key)
{
    if (n == 0) return 0;
    // A null text orders before any other, even an empty one; two nulls are equal.
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    for (int i = 0; n < 0 || i < n; ++i) {
        const int ka = key(static_cast<unsigned char>(a[i]));
        const int kb = key(static_cast<unsigned char>(b[i]));
        if (ka != kb) return ka < kb ? -1 : 1;
        // The keys were equal, so both texts end here; without this stop n < 0 would read past
        // them. "ab" against "abc" has already returned -1 at index 2, NUL against 'c'.
        if (a[i] == 0) break;
    }
    return 0;
}

} // namespace

double P10(int i)
{
    if (i < 0 || i > 11) ThrowRuntimeError("Baseutils::P10");
    return kP10[i];
}

int64_t Pow10(int i)
{
    // 10^18 is the last power that fits, since int64_t ends near 9.22 * 10^18.
    if (i < 0 || i > 18) ThrowRuntimeError("Baseutils::Pow10");
    return kPow10[i];
}

bool IsLittleEndian() { return gLittleEndian; }

void Sleep(int milliseconds)
{
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    else std::this_thread::yield();
}

int CompareN(const char* a, const char* b, int n)
{
    return CompareBounded(a, b, n, [](unsigned char c) { return static_cast<int>(c); });
}

int CompareNoCaseN(const char* a, const char* b, int n)
{
    return CompareBounded(a, b, n, [](unsigned char c) { return FoldedByte(c); });
}

// Needs lo <= hi, because a[lo] is read before anything else. The range halves while a[lo] < value
// < a[hi] holds. For 25 in {10, 20, 30, 40}, mid is 1 and lo moves to 1; then two steps remain, 25
// < 30, and the result is 1.
int SearchSorted(int value, const int* a, int lo, int hi)
{
    for (;;) {
        if (value < a[lo]) return -1;
        if (value == a[lo]) return lo;
        if (value >= a[hi]) return hi;
        if (hi == lo + 1) return value == a[hi] ? hi : lo;
        if (hi == lo + 2) {
            if (value < a[lo + 1]) return lo;
            return value == a[hi] ? hi : lo + 1;
        }
        const int mid = (lo + hi) / 2;
        if (value == a[mid]) return mid;
        if (value > a[mid]) lo = mid;
        else hi = mid;
    }
}

bool IsVowel(char ch)
{
    // The terminating NUL is part of the searched set, so byte 0 counts as a vowel.
    return std::memchr(kVowels, static_cast<unsigned char>(ch), sizeof(kVowels)) != nullptr;
}

char* Reverse(char* p, unsigned n)
{
    if (p && n > 1) {
        for (unsigned i = 0, j = n - 1; i < j; ++i, --j) {
            const char t = p[i];
            p[i] = p[j];
            p[j] = t;
        }
    }
    return p;
}

} // namespace Baseutils

clsThrowString::clsThrowString(const char* text)
{
    // A null text is stored as an empty one, so Text() has a terminated string to return.
    const size_t n = text ? std::strlen(text) : 0;
    text_ = new char[n + 1];
    if (n) std::memcpy(text_, text, n);
    text_[n] = 0;
}

clsThrowString::~clsThrowString() { delete[] text_; }

} // namespace quilbase
