// printf-style formatting into a caller's buffer of 260 wide characters; a
// result that does not fit, terminator included, fails and leaves it empty.
#pragma once

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/core/Text.h"

#include <array>
#include <string>

namespace Lumira {

inline constexpr std::size_t FormatWStringUnits = 260;

// The characters written, or -1.
template <class... Args>
int FormatWString(std::u16string& buffer, DebugFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    const std::array<DebugArgument, sizeof...(Args)> arguments{DebugArgument(args)...};
    std::u16string text = Platform::Utf8ToUtf16(DebugPrintDetail::FormatText(format.Text(), arguments));
    if (text.size() >= FormatWStringUnits) {
        buffer.clear();
        return -1;
    }
    buffer = std::move(text);
    return static_cast<int>(buffer.size());
}

} // namespace Lumira
