// The computer's own panel on the Quaro platforms: in the night and low-light
// display modes (6 to 9) the panel's brightness is fixed, so brightness
// writes are dropped while the last display mode seen is one of them.
#pragma once

#include "Vistrel/plugins/ddc/DdcChannel_NorvikAIO.h"

namespace Lumira {

class DdcChannel_Quaro : public DdcChannel_NorvikAIO {
public:
    using DdcChannel_NorvikAIO::DdcChannel_NorvikAIO;

    [[nodiscard]] bool SetVCPFeature(std::int32_t code, std::int32_t value) override;
    [[nodiscard]] bool GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                     std::int32_t& current) override;

    // The whole value last written to or read from the display mode; -1 before any.
    std::int32_t LastDisplayMode() const { return lastDisplayMode_; }

private:
    // Used only on the DDC worker thread.
    std::int32_t lastDisplayMode_ = -1;
};

} // namespace Lumira
