// What a product line's partition plug-in tells the send-to panel, the snap
// toolbar and the grid editor about its sizes, colours and art. They reach it
// by a cast of the partition plug-in; a plug-in without it leaves them on
// their built-in values.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/gdiplus/GdiplusImages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class IDPSCToolBar;

// A GDI+ bitmap and the status of the last call made on it.
struct ThumbnailBitmap {
    Platform::Gdiplus::GpBitmap* image = nullptr;
    Platform::Gdiplus::Status status = Platform::Gdiplus::Ok;
};

class IDPCustimization {
public:
    virtual ~IDPCustimization() = default;

    virtual std::int32_t GetBorderWidth() = 0;
    virtual std::int32_t GetPadding() = 0;
    virtual std::int32_t GetMargin() = 0;
    // A screen picture's background and frame; zones are bitmap pixels
    // (left, top, right, bottom).
    virtual void DrawThumbnail(std::uint32_t screen, ThumbnailBitmap* bitmap, const std::vector<RECT>& zones) = 0;
    virtual std::uint8_t GetPanelAlpha() = 0;
    // The string shown when customising starts.
    virtual std::int32_t GetEditHintTextId(std::uint32_t screen) = 0;
    virtual void LayoutToolbar(std::uint32_t screen, IDPSCToolBar* toolbar) = 0;
    virtual bool IsToolbarButtonShown(std::uint32_t screen, std::uint32_t button) = 0;
    virtual bool GetItemSize(std::int32_t& width, std::int32_t& height) = 0;
    // False leaves the caller on its own file names.
    virtual bool GetToolbarBackground(std::uint32_t /*dpi*/, std::string& /*name*/) { return false; }
    virtual bool GetToolbarButtonImages(std::uint32_t /*dpi*/, std::uint32_t /*button*/, std::string& /*normal*/,
                                        std::string& /*hover*/, std::string& /*pressed*/, std::string& /*disabled*/)
    {
        return false;
    }
};

} // namespace Lumira
