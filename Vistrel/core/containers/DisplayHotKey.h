// A global hot key of the display settings: the RegisterHotKey modifiers
// (MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4, MOD_WIN 8), the virtual key, whether
// the system took it, and its display text (at most 99 characters).
#pragma once

#include <cstdint>
#include <string>

namespace Lumira {

struct DisplayHotKey {
    static constexpr std::size_t MaxName = 99;

    std::uint32_t modifiers = 0;
    std::uint32_t virtualKey = 0;
    bool registered = false;
    std::string name; // UTF-8
};

} // namespace Lumira
