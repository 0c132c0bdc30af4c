#include "Platform/core/ConstantTimeEquals.h"

#include <cstddef>

namespace Platform {

bool ConstantTimeEquals(std::string_view secret, std::string_view offered) noexcept
{
    // Every byte of the offer is looked at and the differences are gathered
    // without a branch on them; volatile keeps the compiler from stopping early.
    volatile unsigned char difference = secret.size() == offered.size() ? 0 : 1;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const unsigned char expected = secret.empty() ? 0 : static_cast<unsigned char>(secret[i % secret.size()]);
        difference = difference | (expected ^ static_cast<unsigned char>(offered[i]));
    }
    return difference == 0;
}

} // namespace Platform
