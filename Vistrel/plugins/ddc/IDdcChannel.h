// The DDC plug-in's handle on one display's DDC/CI link.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class IDdcChannel {
public:
    virtual ~IDdcChannel() = default;

    // Takes a use of the shared driver; false (and no use taken) when the driver cannot be had.
    [[nodiscard]] virtual bool Acquire() = 0;
    // Gives a use back; always true.
    virtual bool Release() = 0;
    [[nodiscard]] virtual bool SetVCPFeature(std::int32_t code, std::int32_t value) = 0;
    [[nodiscard]] virtual bool GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                             std::int32_t& current) = 0;
    [[nodiscard]] virtual bool GetVCPFeatures(std::intptr_t first, std::intptr_t second) = 0;
    [[nodiscard]] virtual bool SetVCPFeatures(std::intptr_t first, std::intptr_t second) = 0;
    // Whether the monitor lists the code; `values` (may be null) gets its permitted values.
    [[nodiscard]] virtual bool GetSupportedValues(std::int32_t code, std::vector<std::int32_t>* values) = 0;
    [[nodiscard]] virtual bool IsValueSupported(std::int32_t code, std::int32_t value) = 0;
    virtual void SetSettleTime(std::int32_t milliseconds) = 0;
    virtual void WaitSettle() = 0;
    virtual std::uint32_t GetDisplayId() const = 0;
    virtual std::string GetModel() const = 0;
};

} // namespace Lumira
