/*
 * Specialises the DDC channel with a split display mode write, one retry after the driver has
 * enumerated again, an extra colour preset and slower polling after mode changes. SetVCPFeature
 * and GetVCPFeature try once through the base class and ask PrepareRetry whether a second try
 * makes sense. The base class calls back into the overridden settle and polling methods around
 * each command.
 */
#include "Vistrel/plugins/ddc/DdcChannel_NorvikAIO.h"

#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/plugins/ddc/ISdkAPI.h"

#include "Vistrel/display/DdcTiming.h"

namespace Lumira {

namespace {

// The single value GetSupportedValues offers for ColorPreset when the model name contains "Pellin"
// and the monitor does not list the code.
constexpr std::int32_t PellinPreset = 11;
constexpr std::uint32_t DriverInfoSize = 100;

} // namespace

bool DdcChannel_NorvikAIO::WriteStep(std::int32_t code, std::int32_t value)
{
    // Only a low byte of 6 is split: 0x0306 writes 6 to DisplayMode and then 3 to
    // DisplayModeHighByte, if that code is listed. 0x0305 goes out as one write.
    if (code != VcpCode::DisplayMode || (value & 0xFF) != 6) {
        return DdcChannel::SetVCPFeature(code, value);
    }
    const bool written = DdcChannel::SetVCPFeature(VcpCode::DisplayMode, 6);
    if (!GetSupportedValues(VcpCode::DisplayModeHighByte, nullptr)) {
        return written;
    }
    return DdcChannel::SetVCPFeature(VcpCode::DisplayModeHighByte, (value >> 8) & 0xFF);
}

bool DdcChannel_NorvikAIO::PrepareRetry(std::int32_t code)
{
    // A code the monitor does not list would fail again, so enumerating the driver's displays is
    // spared for it.
    if (!IsSupported() || !GetSupportedValues(code, nullptr)) {
        return false;
    }
    ISdkAPI* driver = GetSharedDriver();
    if (driver == nullptr) {
        return false;
    }
    SdkDriverInfo info;
    info.size = DriverInfoSize;
    if (!driver->GetDriverInfo(GetDisplayId(), info) || info.kind != ReenumerableDriverKind) {
        return false;
    }
    static_cast<void>(driver->Reenumerate()); // the command sent again tells whether it helped
    return true;
}

bool DdcChannel_NorvikAIO::SetVCPFeature(std::int32_t code, std::int32_t value)
{
    // At most one repeat. The answer is true whatever the tries gave, so callers cannot read the
    // monitor's acceptance from it.
    if (!WriteStep(code, value) && PrepareRetry(code)) {
        WriteStep(code, value);
    }
    return true;
}

bool DdcChannel_NorvikAIO::GetVCPFeature(std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                                         std::int32_t& current)
{
    if (DdcChannel::GetVCPFeature(code, minimum, maximum, current)) {
        return true;
    }
    // When no retry is due, the outputs stay as the first read left them.
    return PrepareRetry(code) && DdcChannel::GetVCPFeature(code, minimum, maximum, current);
}

bool DdcChannel_NorvikAIO::GetSupportedValues(std::int32_t code, std::vector<std::int32_t>* values)
{
    if (DdcChannel::GetSupportedValues(code, values)) {
        return true;
    }
    if (code != VcpCode::ColorPreset || GetModel().find("Pellin") == std::string::npos) {
        return false;
    }
    if (values != nullptr) {
        *values = {PellinPreset};
    }
    return true;
}

std::int32_t DdcChannel_NorvikAIO::GetSettleTime(std::int32_t code, bool isWrite, std::int32_t value)
{
    // A mode write makes the next command poll at the slow pace, including the high byte write
    // that follows it in WriteStep.
    if (isWrite && code == VcpCode::DisplayMode) {
        return DdcTiming::kPollSlowlySettle;
    }
    return DdcChannel::GetSettleTime(code, isWrite, value);
}

void DdcChannel_NorvikAIO::WaitUntilResponsive(std::int32_t settle)
{
    if (!Acquire()) {
        return;
    }
    // The settle value serves here only to choose the pause between polls.
    const std::int64_t pauseMs =
        settle == DdcTiming::kPollSlowlySettle ? DdcTiming::kSlowResponsivePollMs : DdcTiming::kResponsivePollMs;
    std::int32_t version = 0;
    for (int poll = 0; poll < DdcTiming::kResponsivePolls && !IsDdcVersion(version); ++poll) {
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        version = 0;
        // Fetched anew for every poll; without a driver the poll just waits and the version stays
        // 0.
        if (ISdkAPI* driver = GetSharedDriver()) {
            // A read that fails leaves 0, which is no VCP version.
            static_cast<void>(driver->GetVCP(GetDisplayId(), VcpCode::VcpVersion, minimum, maximum, version));
        }
        DdcTiming::Wait(pauseMs);
    }
    Release();
}

} // namespace Lumira
