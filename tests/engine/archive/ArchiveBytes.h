// The archive file's bytes as the tests write them by hand: varints (seven bits a byte, low
// group first), length-prefixed strings, little-endian 32-bit values and the markers.
#pragma once

#include <cstdint>
#include <string>

namespace archivebytes {

inline std::string V(uint32_t v)
{
    std::string out;
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    return out + static_cast<char>(v);
}

inline std::string Str(const std::string& text) { return V(static_cast<uint32_t>(text.size())) + text; }

inline std::string Int32(int value)
{
    std::string r;
    for (int i = 0; i < 4; ++i) r += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    return r;
}

inline const std::string kStart = V(0x12435687);
inline const std::string kEnd = V(0xBACDFE00);
inline const std::string kSkip = V(0x78685A4B);
inline const std::string kFileEnd = V(0x33774400);

} // namespace archivebytes
