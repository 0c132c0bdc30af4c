// Decoding of the Base64 texts in the service's replies.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Tabrix {

// Standard alphabet with padding, no line breaks or other characters; the empty
// text is no bytes. False (and `bytes` empty) when the text does not decode.
bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& bytes);

} // namespace Tabrix
