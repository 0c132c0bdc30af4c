// A printf-style format for the diagnostics functions. It can only be built
// from a text known at compile time, and it is checked then against the
// arguments: outside text can never act as a format, and a wrong argument is a
// build error instead of undefined behaviour. "%n" and "*" widths are refused.
#pragma once

#include "Vistrel/core/diagnostics/DebugArgument.h"
#include "Vistrel/core/diagnostics/DebugDirective.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace Lumira {

namespace DebugFormatCheck {

template <class T>
consteval DebugArgument::Kind KindOf()
{
    using U = std::decay_t<T>;
    if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        return DebugArgument::Kind::Integer;
    } else if constexpr (std::is_floating_point_v<U>) {
        return DebugArgument::Kind::Floating;
    } else if constexpr (std::is_convertible_v<U, std::string_view> || std::is_convertible_v<U, std::u16string_view>) {
        return DebugArgument::Kind::Text;
    } else {
        static_assert(std::is_pointer_v<U> || std::is_null_pointer_v<U>, "this type cannot be printed");
        return DebugArgument::Kind::Pointer;
    }
}

// Not constexpr: reaching it during the compile-time check stops the build.
void FormatDoesNotMatchArguments();

template <std::size_t N>
consteval void Check(std::string_view format, const std::array<DebugArgument::Kind, N>& kinds)
{
    std::size_t used = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == '%') {
            continue;
        }
        i = DebugDirective::SkipLength(format, DebugDirective::SkipFlagsWidthPrecision(format, i));
        if (i >= format.size() || used >= N) {
            FormatDoesNotMatchArguments();
        }
        DebugArgument::Kind want{};
        switch (format[i]) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'c': case 'C':
            want = DebugArgument::Kind::Integer;
            break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
            want = DebugArgument::Kind::Floating;
            break;
        case 's': case 'S':
            want = DebugArgument::Kind::Text;
            break;
        case 'p':
            want = DebugArgument::Kind::Pointer;
            break;
        default:
            FormatDoesNotMatchArguments();
        }
        if (kinds[used] != want) {
            FormatDoesNotMatchArguments();
        }
        ++used;
    }
    if (used != N) {
        FormatDoesNotMatchArguments();
    }
}

} // namespace DebugFormatCheck

template <class... Args>
class DebugFormat {
public:
    template <class S>
        requires std::convertible_to<const S&, std::string_view>
    consteval DebugFormat(const S& text) : text_(text)
    {
        DebugFormatCheck::Check(text_, std::array<DebugArgument::Kind, sizeof...(Args)>{DebugFormatCheck::KindOf<Args>()...});
    }

    std::string_view Text() const { return text_; }

private:
    std::string_view text_;
};

} // namespace Lumira
