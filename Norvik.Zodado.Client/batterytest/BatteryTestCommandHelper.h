// The battery test's raw material: the readings taken apart from the battery
// information document, and whether AC power is present, the AC adapter is
// acceptable and the firmware lets software control charging.
//
// ParseBatteryData throws for a missing element or a number outside 0..65535,
// after storing what it read before. The BIOS commands' service failures reach
// the caller; refusals answer false.
#pragma once

#include "Norvik.Zodado.Client/batterytest/BatteryInfo.h"
#include "Norvik.Zodado.Client/batterytest/BatteryTestRecords.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

enum ChargeControlSupport : std::int32_t {
    Failed = -1,
    NotSupported = 0,
    Supported = 1,
};

class BatteryTestCommandHelper {
public:
    // Written by the battery test driver.
    std::int32_t ChargeControlSupported = NotSupported;

    // Nothing changes without a document.
    void ParseBatteryData(const pugi::xml_document* BatteryXmlData, BatteryData& batteryData,
                          BatteryInfo& batteryInfo) const;
    // An inadequate supply counts as present.
    bool GetACPowerStatus() const;
    // The status read goes to `ACAdapterStatus`; a failed read leaves it.
    bool GetSmartAdapterStatus(std::uint64_t& ACAdapterStatus) const;
    // `ulBatteryChargeControl` holds the word of the read that succeeded, else 0.
    ChargeControlSupport GetChargeControlStatus(std::uint64_t& ulBatteryChargeControl) const;
    // Writes ChargeState * 256 + BatteryIndex (index 99 counts as 0 for the
    // override); after a written word, waits 3 seconds.
    bool SetBatteryChargeState(std::uint8_t BatteryIndex, std::uint8_t ChargeState) const;

private:
    std::array<pugi::xml_document*, 2> TestBatteryXmlData{};
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
