// One set of smart-battery readings, as the battery information document
// gives them (fields in alphabetical order, the order they are filled in).
#pragma once

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

struct BatteryInfo {
    std::uint16_t CellVoltage1 = 0; // mV; 0 = no such cell
    std::uint16_t CellVoltage2 = 0;
    std::uint16_t CellVoltage3 = 0;
    std::uint16_t CellVoltage4 = 0;
    std::uint16_t Current = 0; // mA, unsigned: a discharge reads as a large value
    std::uint16_t CycleCount = 0;
    std::uint16_t DesignCapacity = 0;     // mAh
    std::uint16_t DesignVoltage = 0;      // mV
    std::uint16_t FullChargeCapacity = 0; // mAh
    std::uint16_t MaxError = 0;           // percent
    std::uint16_t StatusWord = 0;
    std::uint16_t Temperature = 0; // degrees Celsius
    std::uint16_t Voltage = 0;     // mV
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
