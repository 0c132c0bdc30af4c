// What the shell asks of the displays plug-in (plug-in 3). Display 0 is the
// current display.
#pragma once

#include "Vistrel/core/containers/DisplayInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class IDisplay {
public:
    virtual ~IDisplay() = default;

    // The record's model id (or "Plug & Play Display"), " (", serial (or "00000000"), ")".
    virtual std::string GetDisplayUid(const DisplayInfo& record, std::string& uid) = 0;
    virtual std::uint32_t GetCurrentDisplay() = 0;
    virtual bool GetDisplayInfo(std::uint32_t display, DisplayInfo& record) = 0;
    virtual bool GetDisplays(bool includeInactive, std::vector<DisplayInfo>& records) = 0;
};

} // namespace Lumira
