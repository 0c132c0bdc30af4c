// A control-code change in the on-screen-display plug-ins' own form, copied
// into the jobs that carry it to their worker. Its fields run minimum,
// maximum, current, where VcpEventArgs runs current, maximum, minimum:
// conversions go by name, never by position.
#pragma once

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/events/VcpEventArgs.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Lumira {

class OSDDataEventArgs : public DataEventArgs {
public:
    OSDDataEventArgs(std::string name, std::uint32_t display, std::int32_t code, std::int32_t minimum,
                     std::int32_t maximum, std::int32_t current)
        : DataEventArgs(std::move(name)), display(display), code(code), minimum(minimum), maximum(maximum),
          current(current)
    {
    }
    // Named after the code.
    OSDDataEventArgs(std::uint32_t display, std::int32_t code, std::int32_t minimum, std::int32_t maximum,
                     std::int32_t current)
        : OSDDataEventArgs(VcpEventName(code), display, code, minimum, maximum, current)
    {
    }

    static OSDDataEventArgs From(const VcpEventArgs& vcp)
    {
        return OSDDataEventArgs(vcp.name, vcp.display, vcp.code, vcp.minimum, vcp.maximum, vcp.current);
    }
    VcpEventArgs ToVcp() const { return VcpEventArgs(name, display, code, current, maximum, minimum); }

    std::uint32_t display;
    std::int32_t code;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t current;
};

} // namespace Lumira
