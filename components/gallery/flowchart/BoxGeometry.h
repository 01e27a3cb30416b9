// Frames and sizes of boxes come from files, so arithmetic on them runs in 64 bits and lands
// back in int's range instead of overflowing.
#pragma once

#include "Graphics.h"

#include <algorithm>
#include <cstdint>

namespace quilgrafica {

inline int Clamped(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The rectangle grown by by on every side.
inline TRect Grown(const TRect& rect, int by)
{
    return {Clamped(int64_t{rect.Left} - by), Clamped(int64_t{rect.Top} - by), Clamped(int64_t{rect.Right} + by),
            Clamped(int64_t{rect.Bottom} + by)};
}

} // namespace quilgrafica
