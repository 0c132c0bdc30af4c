// The all-in-one line's default DDC channel. A failed command on a listed code
// is sent once more after the monitor driver re-enumerated (monitors of this
// line drop off the bus for a moment); display mode 6 carries its high byte
// to a side code; a display-mode change makes the next command wait, polling
// once a second, until the monitor answers again.
#pragma once

#include "Vistrel/plugins/ddc/DdcChannel.h"

namespace Lumira {

class DdcChannel_NorvikAIO : public DdcChannel {
public:
    static constexpr std::uint32_t ReenumerableDriverKind = 3;

    using DdcChannel::DdcChannel;

    // Answers true even when both attempts failed.
    [[nodiscard]] bool SetVCPFeature(std::int32_t code, std::int32_t value) override;
    [[nodiscard]] bool GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                     std::int32_t& current) override;
    // Pellin models that do not list the colour preset get the one preset 11.
    [[nodiscard]] bool GetSupportedValues(std::int32_t code, std::vector<std::int32_t>* values) override;

protected:
    std::int32_t GetSettleTime(std::int32_t code, bool isWrite, std::int32_t value) override;
    void WaitUntilResponsive(std::int32_t settle) override;

private:
    bool WriteStep(std::int32_t code, std::int32_t value);
    // Supported, the code listed and a driver that can re-enumerate; then re-enumerates it.
    bool PrepareRetry(std::int32_t code);
};

} // namespace Lumira
