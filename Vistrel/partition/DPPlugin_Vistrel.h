// This product line's desktop partitioning: three custom templates per screen
// seeded from a per-screen template type, the whole built-in layout table, a
// default grid of four columns and a stricter window filter.
#pragma once

#include "Vistrel/partition/DesktopPartitonPlugin.h"

#include "Vistrel/core/containers/LockedMap.h"

#include <atomic>
#include <string>
#include <vector>

namespace Lumira {

class DPPlugin_Vistrel : public DesktopPartitonPlugin {
public:
    static constexpr std::uint32_t FeatureFlags = 0x8004;
    // The template type of a screen that has none stored: quadrants.
    static constexpr std::int32_t DefaultTemplateType = 4;

    explicit DPPlugin_Vistrel(IProduct* owner);

    std::uint32_t GetFeatureFlags() override;
    bool IsEnabled() override;
    std::int32_t SetLayoutType(std::uint32_t display, std::int32_t layoutType) override;
    void ShowGrids(std::uint32_t display, std::int32_t templateIndex) override;
    std::int32_t GetCurrentTemplateType() override;
    bool GetTemplateLayoutTypes(std::vector<std::int32_t>& types) override;
    bool GetDefaultGrid(std::uint32_t display, DPRects& rects) override;
    bool GetBuiltInLayoutRects(std::int32_t layoutType, DPRects& rects) override;
    bool GetStoredGridRects(std::uint32_t display, DPRects& rects, std::int32_t templateIndex) override;
    void LoadDisplayLayouts() override;
    bool IsSnappableWindow(HWND window) override;

    // The screen's template type; 4 when it has none. Display 0 is the current screen.
    std::int32_t GetTemplateType(std::uint32_t display);

    // Titles of the maker's other tools that are never snapped; empty unless configured.
    static void SetMakerToolTitles(std::vector<std::string> titles);

private:
    LockedMap<std::uint32_t, std::int32_t> templateTypes_;
    std::atomic<std::int32_t> currentTemplateType_{29};
};

} // namespace Lumira
