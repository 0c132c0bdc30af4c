/*
 * Sends brightness traffic to the manufacturer's code and answers the colour preset locally; other
 * codes pass unchanged to DdcChannel_NorvikAIO.
 */
#include "Vistrel/plugins/ddc/DdcChannel_Pellin.h"

#include "Vistrel/core/features/VcpCodes.h"

namespace Lumira {

namespace {

// Stands in for a brightness maximum the monitor reports as 0.
constexpr std::int32_t ReportedMaximum = 100;

} // namespace

bool DdcChannel_Pellin::SetVCPFeature(std::int32_t code, std::int32_t value)
{
    if (code == VcpCode::ColorPreset) {
        return true;
    }
    if (code == VcpCode::Brightness) {
        code = VcpCode::ManufacturerBrightness;
    }
    return DdcChannel_NorvikAIO::SetVCPFeature(code, value);
}

bool DdcChannel_Pellin::GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                      std::int32_t& current)
{
    // Reads as range 0 to 11 with 11 current, without a monitor transaction.
    if (code == VcpCode::ColorPreset) {
        minimum = 0;
        maximum = FixedPreset;
        current = FixedPreset;
        return true;
    }
    if (code != VcpCode::Brightness && code != VcpCode::ManufacturerBrightness) {
        return DdcChannel_NorvikAIO::GetVCPFeature(code, minimum, maximum, current);
    }
    if (!DdcChannel_NorvikAIO::GetVCPFeature(VcpCode::ManufacturerBrightness, minimum, maximum, current)) {
        return false;
    }
    // A caller that clamps into the range, as DdcPlugin::AdjustEach does, could otherwise not
    // raise the value above 0.
    if (maximum == 0) {
        maximum = ReportedMaximum;
    }
    return true;
}

bool DdcChannel_Pellin::GetSupportedValues(std::int32_t code, std::vector<std::int32_t>* values)
{
    // The base's answer wins; the cases below apply only when it refuses the code.
    if (DdcChannel_NorvikAIO::GetSupportedValues(code, values)) {
        return true;
    }
    switch (code) {
    case VcpCode::ColorPreset:
        if (values != nullptr) {
            *values = {FixedPreset};
        }
        return true;
    // Both crossings call the base by name, so the two cases cannot send each other round in a
    // loop.
    case VcpCode::Brightness:
        return DdcChannel_NorvikAIO::GetSupportedValues(VcpCode::ManufacturerBrightness, values);
    case VcpCode::ManufacturerBrightness:
        return DdcChannel_NorvikAIO::GetSupportedValues(VcpCode::Brightness, values);
    default:
        return false;
    }
}

} // namespace Lumira
