// A monitor's control code changed ("vcp%d", or "ddc_sync" after a read of
// every code): raised by the DDC plug-in, relayed by the on-screen-display
// plug-in and read by the pages' view models.
#pragma once

#include "Vistrel/core/events/DataEventArgs.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Lumira {

// The event name of a change of the code: "vcp" and the code in decimal.
inline std::string VcpEventName(std::int32_t code) { return "vcp" + std::to_string(code); }

class VcpEventArgs : public DataEventArgs {
public:
    VcpEventArgs(std::string name, std::uint32_t display, std::int32_t code, std::int32_t current,
                 std::int32_t maximum, std::int32_t minimum)
        : DataEventArgs(std::move(name)), display(display), code(code), current(current), maximum(maximum),
          minimum(minimum)
    {
    }
    // Named after the code.
    VcpEventArgs(std::uint32_t display, std::int32_t code, std::int32_t current, std::int32_t maximum,
                 std::int32_t minimum)
        : VcpEventArgs(VcpEventName(code), display, code, current, maximum, minimum)
    {
    }

    std::uint32_t display;
    std::int32_t code;
    std::int32_t current;
    std::int32_t maximum;
    std::int32_t minimum;
};

} // namespace Lumira
