// This product line's desktop partitioning: three custom templates per screen
// seeded from a per-screen template type, the whole built-in layout table, a
// default grid of four columns and a stricter window filter.
#pragma once

#include "Vistrel/partition/DesktopPartitonPlugin.h"
#include "Vistrel/partition/IDPCustimization.h"
#include "Vistrel/partition/layout/LayoutTypes.h"

#include "Vistrel/core/containers/LockedMap.h"

#include <atomic>
#include <string>
#include <vector>

namespace Lumira {

class DPPlugin_Vistrel : public DesktopPartitonPlugin, public IDPCustimization {
public:
    // The template type of a screen that has none stored: quadrants.
    static constexpr std::int32_t DefaultTemplateType = LayoutTypes::Quadrants;
    static constexpr std::int32_t EditHintTextId = 186;

    explicit DPPlugin_Vistrel(IProduct* owner);
    ~DPPlugin_Vistrel() override;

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

    // IDPCustimization.
    std::int32_t GetBorderWidth() override;
    std::int32_t GetPadding() override;
    std::int32_t GetMargin() override;
    void DrawThumbnail(std::uint32_t screen, ThumbnailBitmap* bitmap, const std::vector<RECT>& zones) override;
    std::uint8_t GetPanelAlpha() override;
    std::int32_t GetEditHintTextId(std::uint32_t screen) override;
    void LayoutToolbar(std::uint32_t screen, IDPSCToolBar* toolbar) override;
    bool IsToolbarButtonShown(std::uint32_t screen, std::uint32_t button) override;
    bool GetItemSize(std::int32_t& width, std::int32_t& height) override;
    bool GetToolbarBackground(std::uint32_t dpi, std::string& name) override;
    bool GetToolbarButtonImages(std::uint32_t dpi, std::uint32_t button, std::string& normal, std::string& hover,
                                std::string& pressed, std::string& disabled) override;

    // The screen pictures' colours (ARGB), written and returned.
    virtual std::uint32_t GetThumbnailFillColor(std::uint32_t& argb);
    virtual std::uint32_t GetThumbnailFrameColor(std::uint32_t& argb);
    virtual std::uint32_t GetThumbnailCellColor(std::uint32_t& argb);

    // The screen's template type; 4 when it has none. Display 0 is the current screen.
    std::int32_t GetTemplateType(std::uint32_t display);

private:
    // The whole titles of the maker's other tools, never snapped: Vistrel's
    // machine setting, read when the plug-in is made.
    const std::vector<std::string> makerToolTitles_;
    LockedMap<std::uint32_t, std::int32_t> templateTypes_;
    std::atomic<std::int32_t> currentTemplateType_{29};
};

} // namespace Lumira
