// Small free functions at the bottom of the base library: powers of ten, the one
// raising helper, a byte-order probe, sleep, null-safe bounded comparisons of
// NUL-terminated texts, a floor search and the vowel test of the syllable splitter.
#pragma once

#include <cstdint>

namespace quilbase {

// Throws std::runtime_error carrying message; every raise of the base library goes through here.
[[noreturn]] void ThrowRuntimeError(const char* message);

namespace Baseutils {

double P10(int i);          // 10^i for 0..11, else raises "Baseutils::P10"
int64_t Pow10(int i);       // 10^i for 0..18, else raises "Baseutils::Pow10"
bool IsLittleEndian();
void Sleep(int milliseconds);

// Sign-only comparisons; n = 0 compares nothing, n < 0 compares whole texts.
int CompareN(const char* a, const char* b, int n);
// As CompareN with ASCII letters folded to upper case; 0xFF orders below everything, NUL included.
int CompareNoCaseN(const char* a, const char* b, int n);

// Index of the last element of the ascending a[lo..hi] not greater than value (-1 when none).
int SearchSorted(int value, const int* a, int lo, int hi);

bool IsVowel(char ch);
char* Reverse(char* p, unsigned n);

// The key of one byte under the case-insensitive order of CompareNoCaseN.
inline int FoldedByte(unsigned char c)
{
    if (c == 0xFF) return -1;
    if (c >= 'a' && c <= 'z') return c - 32;
    return c;
}

} // namespace Baseutils

// An exception object thrown by pointer, holding a short text; the catcher deletes it.
class clsThrowString {
public:
    explicit clsThrowString(const char* text);
    virtual ~clsThrowString();
    const char* Text() const { return text_; }

private:
    clsThrowString(const clsThrowString&) = delete;
    clsThrowString& operator=(const clsThrowString&) = delete;
    char* text_;
};

} // namespace quilbase
