// The displays plug-in's topology part: a cache of the active display
// configuration and the operations on it. Every use of the cache, refreshes
// included, holds the one mutex, so no operation reads arrays another is
// freeing and refilling; none calls another locked operation.
#pragma once

#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IDisplaySettings.h"
#include "Vistrel/core/features/IDisplayTopology.h"

#include "Platform/display/DisplayConfig.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace Lumira {

class DisplayTopologyCache : public IDisplayTopology {
public:
    // Flags of SetDisplayConfig.
    static constexpr UINT ApplySupplied = 0x2A0;
    static constexpr UINT ApplyClone = 0x82;
    static constexpr UINT ApplyExtend = 0x84;
    static constexpr UINT ValidateAllowingChanges = 0x460;
    static constexpr UINT ApplyAllowingChanges = 0x6A0;

    DisplayTopologyCache(IDisplay& displays, IDisplaySettings& settings);
    virtual ~DisplayTopologyCache() = default;

    std::int32_t SetPrimaryDisplay(std::uint32_t display) override;
    std::int32_t SetCloneTopology() override;
    std::int32_t SetExtendTopology() override;
    std::int32_t SetRotation(std::uint32_t display, std::uint32_t rotation) override;
    std::int32_t GetRotation(std::uint32_t display, std::uint32_t& rotation) override;
    std::int32_t SetPosition(std::uint32_t display, std::int32_t x, std::int32_t y) override;
    std::int32_t RefreshTopology() override;
    std::int32_t GetPathInfo(std::uint32_t display, DisplayPathRecord& record) override;
    std::int32_t GetPathRecords(std::vector<DisplayPathRecord>& records) override;
    std::int32_t ApplyPathRecords(const std::vector<DisplayPathRecord>& records) override;

    // The output technology of the display's path in the cache; -1 when the
    // display has no path there.
    std::int32_t OutputTechnologyOf(const DisplayInfo& record);

private:
    using Paths = std::vector<Platform::DISPLAYCONFIG_PATH_INFO>;
    using Modes = std::vector<Platform::DISPLAYCONFIG_MODE_INFO>;

    // The helpers below expect mutex_ held.
    LONG Refresh();
    // Two attempts; false when both fail.
    bool RefreshTwice();
    // The path whose source mode sits at the display's desktop position; past
    // the paths when the display's mode cannot be read.
    std::size_t PathIndexOfDisplay(std::uint32_t display) const;
    // For a clone member the path whose target has the display's EDID ids;
    // past the paths when there is none.
    std::size_t PathIndexOfDisplayInfo(const DisplayInfo& record) const;
    std::uint32_t DisplayIdOfPath(std::size_t path) const;
    // The source entry of the display, or none.
    Platform::DISPLAYCONFIG_MODE_INFO* SourceEntryOf(std::uint32_t display);
    LONG ApplyCache() const;
    std::int32_t ApplyLocked(const std::vector<DisplayPathRecord>& records);

    IDisplay& displays_;
    IDisplaySettings& settings_;
    std::mutex mutex_;
    Paths paths_;
    Modes modes_;
};

} // namespace Lumira
