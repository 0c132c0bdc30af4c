// Requests can carry the BIOS setup password. These wipe a text buffer before
// it is released, so no copy of a secret is left in freed memory.
#pragma once

#include "Platform/core/SecureWipe.h"

#include <optional>
#include <string>

namespace Norvik::Zodado::Client::Utils {

// Zeroes the whole buffer (capacity, not just the length) and empties the text.
template <class Char>
void WipeText(std::basic_string<Char>& text) noexcept
{
    Platform::SecureWipe(text);
}

template <class Char>
void WipeText(std::optional<std::basic_string<Char>>& text) noexcept
{
    if (text) {
        WipeText(*text);
    }
}

// Wipes one text when the scope ends, on every path.
template <class Text>
class ScopedWipe {
public:
    explicit ScopedWipe(Text& text) noexcept : text_(text) {}
    ~ScopedWipe() { WipeText(text_); }
    ScopedWipe(const ScopedWipe&) = delete;
    ScopedWipe& operator=(const ScopedWipe&) = delete;

private:
    Text& text_;
};

} // namespace Norvik::Zodado::Client::Utils
