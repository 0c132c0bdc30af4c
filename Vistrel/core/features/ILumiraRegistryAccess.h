// Machine registry data through the display service (PluginIds::DisplayService).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace Lumira {

class ILumiraRegistryAccess {
public:
    virtual ~ILumiraRegistryAccess() = default;

    // `key` is "HKLM\" and the application's machine key or one below it (at
    // most 299 bytes); the value name at most 99 bytes, the data at most 100.
    virtual bool Write(std::string_view key, std::string_view name, std::span<const std::uint8_t> data) = 0;
};

} // namespace Lumira
