/*
 * Picks the code that brightness travels on by asking what the monitor lists, then leaves the
 * transaction to DdcChannel_NorvikAIO. Other codes pass unchanged.
 */
#include "Vistrel/plugins/ddc/DdcChannel_Tazmir.h"

#include "Vistrel/core/features/VcpCodes.h"

namespace Lumira {

namespace {

constexpr std::int32_t ReportedMaximum = 100;

} // namespace

std::int32_t DdcChannel_Tazmir::BrightnessRoad(std::int32_t code)
{
    // Asks DdcChannel by name, which bypasses the overrides here and in DdcChannel_NorvikAIO. The
    // null pointer asks only whether the code is listed.
    return DdcChannel::GetSupportedValues(VcpCode::ManufacturerBrightness, nullptr) ? VcpCode::ManufacturerBrightness
                                                                                    : code;
}

bool DdcChannel_Tazmir::SetVCPFeature(std::int32_t code, std::int32_t value)
{
    if (code == VcpCode::Brightness) {
        code = BrightnessRoad(code);
    }
    return DdcChannel_NorvikAIO::SetVCPFeature(code, value);
}

bool DdcChannel_Tazmir::GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                      std::int32_t& current)
{
    if (code != VcpCode::Brightness && code != VcpCode::ManufacturerBrightness) {
        return DdcChannel_NorvikAIO::GetVCPFeature(code, minimum, maximum, current);
    }
    // The manufacturer code may come in directly; BrightnessRoad hands it back either way.
    if (!DdcChannel_NorvikAIO::GetVCPFeature(BrightnessRoad(code), minimum, maximum, current)) {
        return false;
    }
    // Keeps the range usable for callers that clamp or scale by it.
    if (maximum == 0) {
        maximum = ReportedMaximum;
    }
    return true;
}

bool DdcChannel_Tazmir::GetSupportedValues(std::int32_t code, std::vector<std::int32_t>* values)
{
    if (code == VcpCode::Brightness) {
        code = BrightnessRoad(code);
    }
    return DdcChannel_NorvikAIO::GetSupportedValues(code, values);
}

} // namespace Lumira
