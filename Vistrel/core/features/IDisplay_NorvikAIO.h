// What the all-in-one displays plug-in (PluginIds::Displays) adds: the HDR state of
// the product display and the product display's id.
#pragma once

#include <cstdint>

namespace Lumira {

class IDisplay_NorvikAIO {
public:
    virtual ~IDisplay_NorvikAIO() = default;

    virtual bool IsHdrOn() = 0;
    // 0 until known.
    virtual std::int32_t GetProductDisplay() = 0;
    virtual void SetProductDisplay(std::int32_t display) = 0;
};

} // namespace Lumira
