// An input value of the display service (PluginIds::DisplayService), asked on the second
// session pipe, which this product does not name: it fails after its tries.
#pragma once

#include <cstdint>

namespace Lumira {

class ILumiraInput {
public:
    virtual ~ILumiraInput() = default;

    virtual bool Query40(std::uint32_t& value) = 0;
};

} // namespace Lumira
