/*
 * Reads a leading number in 64 bits, then clamps it to 32. The length counts skipped blanks and
 * the sign: "  -12x" gives -12 and length 5.
 */
#include "Platform/core/WholeNumber.h"

#include <algorithm>

namespace Platform {

LeadingWholeNumber ReadLeadingWholeNumber(std::string_view text)
{
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string_view::npos) {
        return {};
    }
    const bool negative = text[at] == '-';
    if (text[at] == '+' || text[at] == '-') {
        ++at;
    }
    const std::size_t digits = at;
    // Counting stops just past the largest magnitude, so no digit run overflows.
    constexpr std::int64_t PastRange = std::int64_t{INT32_MAX} + 2;
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // The cap is 2147483649, one more than INT32_MIN's magnitude, so "-2147483648" is still
        // exact and "-2147483649" is flagged.
        magnitude = std::min(magnitude * 10 + (text[at] - '0'), PastRange);
    }
    if (at == digits) {
        return {};
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    const std::int64_t kept = std::clamp<std::int64_t>(signedValue, INT32_MIN, INT32_MAX);
    return {static_cast<std::int32_t>(kept), at, kept != signedValue};
}

} // namespace Platform
