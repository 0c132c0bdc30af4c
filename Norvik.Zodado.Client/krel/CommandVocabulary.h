// The numbers the KREL commands pass to the service clients: BIOS WMI
// commands, firmware features, data sizes and SMBIOS string indexes.
#pragma once

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

enum class Command : std::int32_t {
    Read = 1,
    Write = 2,
    UsbTypeC = 131083, // 0x2000B
};

enum class CommandTypes : std::int32_t {
    UsbTypeCConfig = 0,
    BatteryInfo = 7,
    SingleScanCode = 9,
    LastHotKey = 10,
    BiosFeatures = 13,
    FeatureSupport = 13,
    SmartAdapterStatus = 15,
    DiagsWarranty = 16,
    BatteryChargeControl = 31,
    BatteryChargeControlOverride = 43,
    PowerControlPeakShift = 54,
    PowerControlBatterySwitchThreshold = 56,
    PrivacyPanelState = 62,
    PowerControlBatteryChargeInfo = 75,
    PowerControlIntelligentChargeScheduler = 88,
    DeviceMode = 90,
    PowerControlIntelligentHibernateTimes = 91,
};

enum class InputOutputDataBytes : std::int32_t {
    Bytes0 = 0,
    Bytes1 = 1,
    Bytes4 = 4,
    Bytes6 = 6,
    Bytes8 = 8,
    Bytes128 = 128,
};

// String indexes of SMBIOS structure type 1 (system information).
enum class SmbiosIndex : std::int32_t {
    Manufacturer = 4,
    ModelName = 5,
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
