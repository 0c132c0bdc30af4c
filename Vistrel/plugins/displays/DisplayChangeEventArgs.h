// Arguments of the displays plug-in's change events.
#pragma once

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/system/GlobalNames.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Lumira {

// "ConfigChanged": each active display's id before (0 when new) and now.
class DispConfigChangedEventArgs : public DataEventArgs {
public:
    explicit DispConfigChangedEventArgs(std::vector<std::pair<std::uint32_t, std::uint32_t>> changes = {})
        : DataEventArgs(std::string(GlobalNames::ConfigChangedEvent)), changes(std::move(changes))
    {
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> changes;
};

// "SettingChanged".
class DispSettingChangedEventArgs : public DataEventArgs {
public:
    DispSettingChangedEventArgs() : DataEventArgs(std::string(GlobalNames::SettingChangedEvent)) {}
};

// "display.hdr": the product display's HDR state, 1 on, 0 off.
class HDREventArg : public DataEventArgs {
public:
    explicit HDREventArg(std::int32_t hdr) : DataEventArgs(std::string(GlobalNames::HdrEvent)), hdr(hdr) {}

    std::int32_t hdr;
};

} // namespace Lumira
