// A registry value read the way the probes read it: into a zero-filled buffer
// of 600 bytes whatever its type, and taken up to the first NUL.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace Tarnel {

inline constexpr std::size_t kRegistryTextBufferBytes = 600;

// nullopt when the value is absent, cannot be read or is longer than the buffer.
std::optional<std::u16string> ReadRegistryText(HKEY key, std::string_view valueName);

} // namespace Tarnel
