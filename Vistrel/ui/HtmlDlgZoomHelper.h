// The zoom helper of a page's host dialog: the page is zoomed by the DPI of
// the window's monitor (at least 125 percent, the size the pages are drawn
// for) times the user's zoom, relative to the browser's own zoom, and the
// window keeps its logical size at that zoom. Runs on the window's thread.
#pragma once

#include "Vistrel/ui/IGui.h"
#include "Vistrel/ui/IZoomHelper.h"

namespace Lumira {

class HtmlDlgZoomHelper : public IZoomHelper {
public:
    explicit HtmlDlgZoomHelper(IGui* gui) : gui_(gui) {}

    // The window's current size becomes the logical size and its monitor's
    // DPI the DPI percent.
    void Init(HWND window);

    std::int32_t SetDpiZoom(std::int32_t dpiPercent) override;
    std::uint32_t GetDpi() override;
    bool SetWindowPos(HWND insertAfter, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                      UINT flags) override;
    bool ScaleSize(std::int32_t& width, std::int32_t& height) override;
    void OnDpiChanged() override;
    std::int32_t GetZoom() override { return userZoom_; }
    std::int32_t SetZoom(std::int32_t percent) override;
    void GetScale(double& x, double& y) override
    {
        x = scaleX_;
        y = scaleY_;
    }

    // The window at this logical size, where it is.
    bool Resize(std::int32_t width, std::int32_t height);

    std::int32_t DpiZoom() const { return dpiZoom_; }
    std::int32_t EffectiveZoom() const { return effectiveZoom_; }

private:
    void Apply();
    HWND Window() const;

    std::int32_t appliedDpiZoom_ = 0;
    std::int32_t dpiZoom_ = 0;
    std::int32_t baseZoom_ = 0;
    std::int32_t userZoom_ = 100;
    std::int32_t effectiveZoom_ = 100;
    IGui* gui_;
    std::int32_t logicalWidth_ = 0;
    std::int32_t logicalHeight_ = 0;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
};

} // namespace Lumira
