/*
 * Adapts the platform decoder, which returns an optional, to a success flag and an output vector.
 */
#include "Tabrix/Base64Decode.h"

#include "Platform/core/Base64.h"

namespace Tabrix {

bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    auto decoded = Platform::Base64Decode(text);
    if (!decoded)
        return false;
    bytes = std::move(*decoded);
    return true;
}

} // namespace Tabrix
