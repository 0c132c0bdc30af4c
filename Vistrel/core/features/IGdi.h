// The GDI gamma plug-in (PluginIds::GdiGamma) as the on-screen-display
// plug-ins drive it: a display without DDC/CI made to look like a monitor
// with control codes, emulated through its gamma ramp. A display without
// settings, or a code that is not emulated, answers false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lumira {

class IGdi {
public:
    virtual ~IGdi() = default;

    // Restores the display's defaults (code 0x04).
    virtual void Reset(std::uint32_t display) = 0;
    virtual bool GetVcp(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                        std::int32_t& value) = 0;
    // True when the setting changed and its apply was queued.
    virtual bool SetVcp(std::uint32_t display, std::int32_t code, std::int32_t value) = 0;
    // Whether the code is emulated; the values a non-continuous code accepts.
    virtual bool GetSupportedValues(std::uint32_t display, std::int32_t code, std::vector<std::int32_t>& values) = 0;
    // Three ramps of 256 16-bit entries: `bytes` must be 1536.
    virtual bool SetRampTable(std::uint32_t display, const std::uint16_t* tables, std::size_t bytes) = 0;
    // Queues an apply of the current settings without saving them.
    virtual bool Reapply(std::uint32_t display) = 0;
};

} // namespace Lumira
