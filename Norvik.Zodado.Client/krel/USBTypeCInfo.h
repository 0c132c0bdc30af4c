// The capabilities of the machine's USB Type-C ports, each flag ORed over all ports.
#pragma once

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

struct USBTypeCInfo {
    std::int32_t NumberOfPorts = 0;
    std::int32_t SizeOfPort = 0; // bytes of one port's block in the reply
    bool BasicUsbSupport = false;
    bool Usb31Gen2Support = false;
    bool UpstreamPowerDeliverySupport = false;
    bool DownstreamPowerDeliverySupport = false;
    bool DisplayPortSupport = false;
    bool ThunderboltSupport = false;
    bool DisplayPortLaneX2Support = false;
    bool DisplayPortLaneX4Support = false;
    std::int32_t MaxUpstreamPower = 0; // never reported; stays 0
    std::int32_t MaxDownstreamPower = 0; // the largest 10-bit power value of all ports

    bool operator==(const USBTypeCInfo&) const = default;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
