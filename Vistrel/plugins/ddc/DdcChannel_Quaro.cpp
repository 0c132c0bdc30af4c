/*
 * Watches the display mode pass through reads and writes, and answers brightness writes with true,
 * unsent, while that mode forbids them.
 */
#include "Vistrel/plugins/ddc/DdcChannel_Quaro.h"

#include "Vistrel/core/features/VcpCodes.h"

namespace Lumira {

namespace {


bool FixesBrightness(std::int32_t mode) { return mode >= 6 && mode <= 9; }

} // namespace

bool DdcChannel_Quaro::SetVCPFeature(std::int32_t code, std::int32_t value)
{
    // The initial -1 lies outside 6 to 9, so brightness writes pass until a mode is seen.
    if (code == VcpCode::Brightness && FixesBrightness(lastDisplayMode_)) {
        return true;
    }
    // Stored before sending, whatever the base then answers.
    if (code == VcpCode::DisplayMode) {
        lastDisplayMode_ = value;
    }
    return DdcChannel_NorvikAIO::SetVCPFeature(code, value);
}

bool DdcChannel_Quaro::GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                     std::int32_t& current)
{
    if (!DdcChannel_NorvikAIO::GetVCPFeature(code, minimum, maximum, current)) {
        return false;
    }
    if (code == VcpCode::DisplayMode) {
        lastDisplayMode_ = current;
    }
    return true;
}

} // namespace Lumira
