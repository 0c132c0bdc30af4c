// Base64 with the standard alphabet and padding.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

std::string Base64Encode(std::span<const std::uint8_t> data);

// Strict: the length is a multiple of four, '=' only as the final one or two
// characters, the bits that padding leaves over all zero ("QR==" is no "QQ=="),
// no whitespace; anything else gives nullopt. The empty text is empty data.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

} // namespace Platform
