// One argument of a diagnostics line, taken by value in a form the formatter
// can print safely whatever the caller passed.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Lumira {

class DebugArgument {
public:
    enum class Kind { Integer, Floating, Text, Pointer };

    template <class T>
        requires(std::is_integral_v<T> || std::is_enum_v<T>)
    DebugArgument(T value) : kind_(Kind::Integer), byteSize_(sizeof(T))
    {
        if constexpr (std::is_enum_v<T>) {
            SetInteger(static_cast<std::underlying_type_t<T>>(value));
        } else {
            SetInteger(value);
        }
    }
    template <class T>
        requires std::is_floating_point_v<T>
    DebugArgument(T value) : kind_(Kind::Floating), floating_(static_cast<double>(value))
    {
    }
    DebugArgument(const char* text);
    DebugArgument(char* text) : DebugArgument(static_cast<const char*>(text)) {}
    DebugArgument(std::string_view text) : kind_(Kind::Text), text_(text) {}
    DebugArgument(const std::string& text) : kind_(Kind::Text), text_(text) {}
    DebugArgument(const char16_t* text);
    DebugArgument(std::u16string_view text);
    DebugArgument(const std::u16string& text) : DebugArgument(std::u16string_view(text)) {}
    DebugArgument(const void* pointer) : kind_(Kind::Pointer), pointer_(pointer) {}
    DebugArgument(std::nullptr_t) : kind_(Kind::Pointer) {}

    Kind GetKind() const { return kind_; }
    // The integer read as the caller's type of its size, signed or not, as a
    // C formatter would reinterpret it.
    long long AsSigned() const;
    unsigned long long AsUnsigned() const;
    double AsFloating() const { return floating_; }
    const std::string& AsText() const { return text_; }
    const void* AsPointer() const { return pointer_; }

private:
    template <class T>
    void SetInteger(T value)
    {
        bits_ = static_cast<std::uint64_t>(value);
    }

    Kind kind_;
    std::size_t byteSize_ = 0;
    std::uint64_t bits_ = 0;
    double floating_ = 0.0;
    std::string text_;
    const void* pointer_ = nullptr;
};

} // namespace Lumira
