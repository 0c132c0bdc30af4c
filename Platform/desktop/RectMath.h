// Sums on window coordinates, which pages, scripts, fixture files and other
// applications choose: each is taken in 64 bits and held to the 32-bit range,
// so no edge wraps; a scaled length is truncated and held to it the same way.
// A rectangle made here from a place and a size keeps right >= left for a
// width that is not negative, and a width that still fits in a LONG.
#pragma once

#include "Platform/core/WinTypes.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Platform {

// The value, or the nearest LONG to it.
constexpr LONG SaturatedLong(std::int64_t value)
{
    return static_cast<LONG>(std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(),
                                                      std::numeric_limits<LONG>::max()));
}

constexpr LONG SaturatedSum(std::int64_t a, std::int64_t b) { return SaturatedLong(a + b); }

// The value truncated toward zero, or the nearest LONG to it; 0 for a value
// that is not a number.
constexpr LONG TruncatedLong(double value)
{
    if (value != value) {
        return 0;
    }
    // 2^31 is the first value past the range; any above -2^31 - 1 truncates into it.
    if (value >= 2147483648.0) {
        return std::numeric_limits<LONG>::max();
    }
    if (value <= -2147483649.0) {
        return std::numeric_limits<LONG>::min();
    }
    return static_cast<LONG>(value);
}

// The rectangle at (x, y) of that width and height.
constexpr RECT RectAt(LONG x, LONG y, LONG width, LONG height)
{
    return RECT{x, y, SaturatedSum(x, width), SaturatedSum(y, height)};
}

// The rectangle moved by (dx, dy).
constexpr RECT RectMovedBy(const RECT& r, std::int64_t dx, std::int64_t dy)
{
    return RECT{SaturatedSum(r.left, dx), SaturatedSum(r.top, dy), SaturatedSum(r.right, dx),
                SaturatedSum(r.bottom, dy)};
}

// Its width and height; one past the range, as a placement may give, is held to it.
constexpr SIZE RectSize(const RECT& r)
{
    return SIZE{SaturatedSum(r.right, -std::int64_t{r.left}), SaturatedSum(r.bottom, -std::int64_t{r.top})};
}

} // namespace Platform
