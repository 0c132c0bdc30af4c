#include "Vistrel/plugins/ddc/DdcChannel_Tazmir.h"

namespace Lumira {

namespace {

constexpr std::int32_t BrightnessCode = 0x10;
constexpr std::int32_t BacklightCode = 0xE5;
constexpr std::int32_t ReportedMaximum = 100;

} // namespace

std::int32_t DdcChannel_Tazmir::BrightnessRoad(std::int32_t code)
{
    return DdcChannel::GetSupportedValues(BacklightCode, nullptr) ? BacklightCode : code;
}

bool DdcChannel_Tazmir::SetVCPFeature(std::int32_t code, std::int32_t value)
{
    if (code == BrightnessCode) {
        code = BrightnessRoad(code);
    }
    return DdcChannel_NorvikAIO::SetVCPFeature(code, value);
}

bool DdcChannel_Tazmir::GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                      std::int32_t& current)
{
    if (code != BrightnessCode && code != BacklightCode) {
        return DdcChannel_NorvikAIO::GetVCPFeature(code, minimum, maximum, current);
    }
    if (!DdcChannel_NorvikAIO::GetVCPFeature(BrightnessRoad(code), minimum, maximum, current)) {
        return false;
    }
    if (maximum == 0) {
        maximum = ReportedMaximum;
    }
    return true;
}

bool DdcChannel_Tazmir::GetSupportedValues(std::int32_t code, std::vector<std::int32_t>* values)
{
    if (code == BrightnessCode) {
        code = BrightnessRoad(code);
    }
    return DdcChannel_NorvikAIO::GetSupportedValues(code, values);
}

} // namespace Lumira
