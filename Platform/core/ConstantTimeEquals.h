// Compares a secret (a host token, a key) with what a caller sent, so the time
// taken does not tell the caller how many leading characters were right.
#pragma once

#include <string_view>

namespace Platform {

// True when both are the same bytes. The time depends only on the length of
// `offered`; a length that differs is refused after the same work.
[[nodiscard]] bool ConstantTimeEquals(std::string_view secret, std::string_view offered) noexcept;

} // namespace Platform
