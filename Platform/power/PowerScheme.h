// The system power status and the active power scheme's value indexes
// (powrprof): writes are stored for the tests to read, nothing is applied.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <vector>

namespace Platform::Power {

struct SYSTEM_POWER_STATUS {
    std::uint8_t ACLineStatus = 1; // 0 battery, 1 mains, 255 unknown
    std::uint8_t BatteryFlag = 0;
    std::uint8_t BatteryLifePercent = 255;
};

// The scheme the simulated machine has active.
inline constexpr GUID ActiveSchemeGuid{0x381B4222u, 0xF694, 0x41F0, {0x96, 0x85, 0xFF, 0x5B, 0xB2, 0x60, 0xDF, 0x2E}};
inline constexpr GUID GUID_VIDEO_SUBGROUP{0x7516B95Fu, 0xF776, 0x4464, {0x8C, 0x53, 0x06, 0x16, 0x7F, 0x40, 0xCC, 0x99}};
inline constexpr GUID GUID_DEVICE_POWER_POLICY_VIDEO_BRIGHTNESS{
    0xADED5E82u, 0xB909, 0x4619, {0x99, 0x49, 0xF5, 0xD7, 0x1D, 0xAC, 0x0B, 0xCB}};

[[nodiscard]] bool GetSystemPowerStatus(SYSTEM_POWER_STATUS* status);
[[nodiscard]] DWORD PowerGetActiveScheme(GUID* scheme);
[[nodiscard]] DWORD PowerWriteACValueIndex(const GUID& scheme, const GUID& subgroup, const GUID& setting, DWORD value);
[[nodiscard]] DWORD PowerWriteDCValueIndex(const GUID& scheme, const GUID& subgroup, const GUID& setting, DWORD value);

struct PowerValueWrite {
    bool ac = true;
    GUID scheme;
    GUID subgroup;
    GUID setting;
    DWORD value = 0;
};

void SetAcLineStatusForTest(std::uint8_t status);
std::vector<PowerValueWrite> PowerValueWritesForTest();

} // namespace Platform::Power
