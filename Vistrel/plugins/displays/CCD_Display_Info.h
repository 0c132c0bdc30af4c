// A snapshot of the display configuration taken with chosen query flags, and
// the search for the path that shows a display of the displays plug-in.
#pragma once

#include "Vistrel/core/containers/DisplayInfo.h"

#include "Platform/display/DisplayConfig.h"

#include <cstdint>
#include <vector>

namespace Lumira {

class IDisplay;

class CCD_Display_Info {
public:
    // A query that fails leaves the snapshot empty. Without `display` no path is found.
    CCD_Display_Info(UINT flags, IDisplay* display);
    virtual ~CCD_Display_Info() = default;

    const std::vector<Platform::DISPLAYCONFIG_PATH_INFO>& Paths() const { return paths_; }
    const std::vector<Platform::DISPLAYCONFIG_MODE_INFO>& Modes() const { return modes_; }
    UINT GetPathCount() const { return static_cast<UINT>(paths_.size()); }
    UINT GetModeCount() const { return static_cast<UINT>(modes_.size()); }

    // The index of the path whose source name is part of the record's source
    // name and whose target has the EDID's manufacturer and product codes;
    // among several, the one whose position among the source's paths is the
    // display's monitor number. -1 when none matches or the display has no EDID.
    std::int32_t FindPathOfDisplay(const DisplayInfo& record) const;

private:
    std::vector<Platform::DISPLAYCONFIG_PATH_INFO> paths_;
    std::vector<Platform::DISPLAYCONFIG_MODE_INFO> modes_;
    UINT flags_;
    IDisplay* display_;
};

// Whether the target of `path` carries the manufacturer and product codes of
// EDID bytes 8-9 and 10-11.
bool TargetHasEdidIds(const Platform::DISPLAYCONFIG_PATH_INFO& path, const std::uint8_t* edid);

} // namespace Lumira
