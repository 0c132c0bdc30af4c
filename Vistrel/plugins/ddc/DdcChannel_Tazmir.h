// The Marlo external monitor: it keeps its backlight on the manufacturer code
// 0xE5 when it lists it, so brightness is read and written there.
#pragma once

#include "Vistrel/plugins/ddc/DdcChannel_NorvikAIO.h"

namespace Lumira {

class DdcChannel_Tazmir : public DdcChannel_NorvikAIO {
public:
    using DdcChannel_NorvikAIO::DdcChannel_NorvikAIO;

    [[nodiscard]] bool SetVCPFeature(std::int32_t code, std::int32_t value) override;
    // A brightness maximum of 0 is reported as 100.
    [[nodiscard]] bool GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                     std::int32_t& current) override;
    [[nodiscard]] bool GetSupportedValues(std::int32_t code, std::vector<std::int32_t>* values) override;

private:
    // 0xE5 for brightness when the monitor lists it, else the code itself.
    std::int32_t BrightnessRoad(std::int32_t code);
};

} // namespace Lumira
