/*
 * Turns text arguments into owned UTF-8, with "(null)" standing in for a null pointer, and reads
 * stored integers back at the caller's width.
 */
#include "Vistrel/core/diagnostics/DebugArgument.h"

#include "Platform/core/Text.h"

namespace Lumira {

DebugArgument::DebugArgument(const char* text) : kind_(Kind::Text), text_(text ? text : "(null)") {}

DebugArgument::DebugArgument(const char16_t* text)
    : kind_(Kind::Text), text_(text ? Platform::Utf16ToUtf8(text) : std::string("(null)"))
{
}

DebugArgument::DebugArgument(std::u16string_view text) : kind_(Kind::Text), text_(Platform::Utf16ToUtf8(text)) {}

long long DebugArgument::AsSigned() const
{
    switch (byteSize_) {
    case 1: return static_cast<std::int8_t>(bits_);
    case 2: return static_cast<std::int16_t>(bits_);
    case 4: return static_cast<std::int32_t>(bits_);
    default: return static_cast<std::int64_t>(bits_);
    }
}

unsigned long long DebugArgument::AsUnsigned() const
{
    // Narrowing drops the sign extension left by widening to 64 bits: an int -1 is held as
    // 0xFFFFFFFFFFFFFFFF and comes back as 4294967295, as "%u" would print it.
    switch (byteSize_) {
    case 1: return static_cast<std::uint8_t>(bits_);
    case 2: return static_cast<std::uint16_t>(bits_);
    case 4: return static_cast<std::uint32_t>(bits_);
    default: return bits_;
    }
}

} // namespace Lumira
