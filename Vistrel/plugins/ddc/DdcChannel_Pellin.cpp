#include "Vistrel/plugins/ddc/DdcChannel_Pellin.h"

namespace Lumira {

namespace {

constexpr std::int32_t BrightnessCode = 0x10;
constexpr std::int32_t ColourPresetCode = 0x14;
constexpr std::int32_t BacklightCode = 0xE5;
constexpr std::int32_t ReportedMaximum = 100;

} // namespace

bool DdcChannel_Pellin::SetVCPFeature(std::int32_t code, std::int32_t value)
{
    if (code == ColourPresetCode) {
        return true;
    }
    if (code == BrightnessCode) {
        code = BacklightCode;
    }
    return DdcChannel_NorvikAIO::SetVCPFeature(code, value);
}

bool DdcChannel_Pellin::GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                      std::int32_t& current)
{
    if (code == ColourPresetCode) {
        minimum = 0;
        maximum = FixedPreset;
        current = FixedPreset;
        return true;
    }
    if (code != BrightnessCode && code != BacklightCode) {
        return DdcChannel_NorvikAIO::GetVCPFeature(code, minimum, maximum, current);
    }
    if (!DdcChannel_NorvikAIO::GetVCPFeature(BacklightCode, minimum, maximum, current)) {
        return false;
    }
    if (maximum == 0) {
        maximum = ReportedMaximum;
    }
    return true;
}

bool DdcChannel_Pellin::GetSupportedValues(std::int32_t code, std::vector<std::int32_t>* values)
{
    if (DdcChannel_NorvikAIO::GetSupportedValues(code, values)) {
        return true;
    }
    switch (code) {
    case ColourPresetCode:
        if (values != nullptr) {
            *values = {FixedPreset};
        }
        return true;
    case BrightnessCode:
        return DdcChannel_NorvikAIO::GetSupportedValues(BacklightCode, values);
    case BacklightCode:
        return DdcChannel_NorvikAIO::GetSupportedValues(BrightnessCode, values);
    default:
        return false;
    }
}

} // namespace Lumira
