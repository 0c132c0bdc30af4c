// The all-in-one panel of the Pellin platform: its backlight is the
// manufacturer code 0xE5, and it has one colour preset (11), which is
// answered here and never sent.
#pragma once

#include "Vistrel/plugins/ddc/DdcChannel_NorvikAIO.h"

namespace Lumira {

class DdcChannel_Pellin : public DdcChannel_NorvikAIO {
public:
    static constexpr std::int32_t FixedPreset = 11;

    using DdcChannel_NorvikAIO::DdcChannel_NorvikAIO;

    [[nodiscard]] bool SetVCPFeature(std::int32_t code, std::int32_t value) override;
    [[nodiscard]] bool GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                     std::int32_t& current) override;
    // Brightness and the backlight code stand in for each other.
    [[nodiscard]] bool GetSupportedValues(std::int32_t code, std::vector<std::int32_t>* values) override;
};

} // namespace Lumira
