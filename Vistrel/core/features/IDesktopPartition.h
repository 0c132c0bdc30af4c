// The desktop-partition plug-in (PluginIds::Partition). Display 0 is the current screen.
#pragma once

#include <cstdint>

namespace Lumira {

class IDesktopPartition {
public:
    virtual ~IDesktopPartition() = default;

    // -1 when the display has no layout.
    virtual std::int32_t GetLayoutType(std::uint32_t display) = 0;
    virtual void SetLayoutType(std::uint32_t display, std::int32_t layout) = 0;
    // Posts the layout-selection message of the partition window.
    virtual void ShowGrids(std::uint32_t display) = 0;
    // Available on this system and switched on.
    virtual bool IsEnabled() = 0;
    virtual void SetEnabled(bool on) = 0;
};

} // namespace Lumira
