/*
 * Copies the paths and modes of the display configuration once, in the constructor, and later
 * searches that copy for the path showing a given display. The search narrows by source device
 * name, then compares EDID codes, and uses the monitor number to decide between equal monitors.
 * The copy is not refreshed, so a changed configuration needs a new object.
 */
#include "Vistrel/plugins/displays/CCD_Display_Info.h"

#include "Vistrel/core/features/IDisplay.h"

#include <array>

namespace Lumira {

using namespace Platform;

CCD_Display_Info::CCD_Display_Info(UINT flags, IDisplay* display) : flags_(flags), display_(display)
{
    UINT pathCount = 0;
    UINT modeCount = 0;
    if (GetDisplayConfigBufferSizes(flags_, &pathCount, &modeCount) != static_cast<LONG>(ERROR_SUCCESS)) {
        return;
    }
    paths_.resize(pathCount);
    modes_.resize(modeCount);
    UINT topologyId = 0;
    // The counts go in as buffer capacity and come back as the number filled. The topology pointer
    // must be given with QDC_DATABASE_CURRENT and be null otherwise, or the query fails.
    const LONG status = QueryDisplayConfig(flags_, &pathCount, paths_.data(), &modeCount, modes_.data(),
                                           (flags_ & QDC_DATABASE_CURRENT) ? &topologyId : nullptr);
    // Counts written by a failed query describe nothing that was filled in.
    if (status != static_cast<LONG>(ERROR_SUCCESS) || pathCount > paths_.size() || modeCount > modes_.size()) {
        paths_.clear();
        modes_.clear();
        return;
    }
    // Fewer elements than announced may be filled, so the blank tail is cut off.
    paths_.resize(pathCount);
    modes_.resize(modeCount);
}

bool TargetHasEdidIds(const DISPLAYCONFIG_PATH_INFO& path, const std::uint8_t* edid)
{
    DISPLAYCONFIG_TARGET_DEVICE_NAME target;
    target.header = {DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME, DisplayConfigTargetNameSize, path.targetInfo.adapterId,
                     path.targetInfo.id};
    if (DisplayConfigGetDeviceInfo(&target) != static_cast<LONG>(ERROR_SUCCESS)) {
        return false;
    }
    // The low byte comes first: bytes 0x34 and 0x12 give 0x1234. The caller must supply at least
    // 12 bytes.
    return target.edidManufactureId == static_cast<USHORT>(edid[8] | edid[9] << 8) &&
           target.edidProductCodeId == static_cast<USHORT>(edid[10] | edid[11] << 8);
}

std::int32_t CCD_Display_Info::FindPathOfDisplay(const DisplayInfo& record) const
{
    std::int32_t result = -1;
    std::uint32_t ordinal = 0;
    // Bits 16 to 23 of the id, so 0x20003 gives 2.
    const std::uint32_t monitorNumber = (record.displayId >> 16) & 0xFF;
    for (std::size_t j = 0; j < paths_.size(); ++j) {
        DISPLAYCONFIG_SOURCE_DEVICE_NAME source;
        source.header = {DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME, DisplayConfigSourceNameSize,
                         paths_[j].sourceInfo.adapterId, paths_[j].sourceInfo.id};
        if (DisplayConfigGetDeviceInfo(&source) != static_cast<LONG>(ERROR_SUCCESS) ||
            record.adapterDeviceName.find(source.viewGdiDeviceName) == std::string::npos) {
            continue;
        }
        std::array<std::uint8_t, 128> edid{};
        if (display_ && display_->GetEdid(record.displayId, edid.data(), edid.size()) &&
            TargetHasEdidIds(paths_[j], edid.data())) {
            // The first match stays as the fallback, and a later one replaces it only at the
            // wanted position.
            if (result == -1 || ordinal == monitorNumber) {
                result = static_cast<std::int32_t>(j);
            }
        }
        // Counts each path of this source, even when its EDID codes differ.
        ++ordinal;
    }
    return result;
}

} // namespace Lumira
