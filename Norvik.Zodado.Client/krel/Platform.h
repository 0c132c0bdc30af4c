// KREL platform commands: the system manufacturer and model name (SMBIOS) and
// the USB Type-C ports. Every command blocks its caller while a worker runs one
// request, catches every failure and answers false; nothing is logged.
#pragma once

#include "Norvik.Zodado.Client/krel/USBTypeCInfo.h"

#include <optional>
#include <string>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

class Platform {
public:
    Platform() = default;

    // The first system-information structure's string exactly as the firmware
    // holds it (absent when that structure has none). False, text unchanged,
    // when there is no such structure or the read failed.
    bool GetManufacturer(std::optional<std::string>& szManufacturer) const;
    bool GetModelName(std::optional<std::string>& szModelName) const;

    // Flag: whether the machine has any USB Type-C port.
    bool GetUsbcSupported(bool& bSupported) const;
    // Resets the record first; on false it may hold what was decoded before the failure.
    bool GetUSBCConfiguration(USBTypeCInfo& usbTypeCInfo) const;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
