/*
 * Makes one query and lets the text end by content alone, without looking at the returned type or
 * size.
 */
#include "Tarnel/probes/RegistryText.h"

#include "Platform/registry/Registry.h"

#include <array>

namespace Tarnel {

std::optional<std::u16string> ReadRegistryText(HKEY key, std::string_view valueName)
{
    std::array<BYTE, kRegistryTextBufferBytes> buffer{};
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD type = 0;
    if (Platform::RegQueryValueEx(key, valueName, &type, buffer.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Little-endian UTF-16 units up to the first NUL, never past the buffer.
    std::u16string text;
    // The zero fill ends a value stored without its NUL and completes an odd last byte; 300 units
    // fill all 600 bytes, and then the bound ends the loop.
    for (std::size_t i = 0; i + 1 < buffer.size(); i += 2) {
        const auto unit = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
        if (unit == u'\0') {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

} // namespace Tarnel
