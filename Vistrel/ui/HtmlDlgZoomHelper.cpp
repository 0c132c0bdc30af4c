/*
 * Combines the monitor's DPI percent, the user's percent and the browser's base zoom into one
 * browser zoom, then sizes the window to match. Init records the logical size and the DPI percent
 * without applying them; SetDpiZoom reads the base zoom and applies, and SetZoom applies later
 * changes by the user. Both go through Apply, which asks the browser for a zoom and scales the
 * window by the zoom it reports back. The logical size is kept unscaled, so repeated changes do
 * not add up.
 */
#include "Vistrel/ui/HtmlDlgZoomHelper.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/system/DpiApi.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/DpiAwareness.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/RectMath.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/gdiplus/GdiSurfaces.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace Lumira {

namespace {

// The pages are laid out for this DPI percent; smaller scalings show them so too.
constexpr std::int64_t PageDpiPercent = 125;

// The smaller of the monitor's two effective DPI values; 0 without the call.
std::uint32_t MonitorDpi(HMONITOR monitor)
{
    const auto getDpi = DpiApi::GetDpiForMonitor();
    UINT x = 0;
    UINT y = 0;
    if (getDpi == nullptr || getDpi(monitor, Platform::MDT_EFFECTIVE_DPI, &x, &y) != S_OK) {
        return 0;
    }
    return std::min(x, y);
}

// A monitor that yields no DPI falls back to the window's device context.
std::uint32_t DpiOf(HMONITOR monitor, HWND window)
{
    const std::uint32_t dpi = MonitorDpi(monitor);
    return dpi != 0 ? dpi : DeviceContextDpi(window);
}

// A DPI past any screen's is held to the largest percent, not wrapped.
std::int32_t PercentOf(std::uint32_t dpi)
{
    // 96 DPI is 100 percent, so 120 gives 125 and 144 gives 150; fractions are cut off by the
    // cast.
    return static_cast<std::int32_t>(std::min(dpi / 96.0 * 100, double{std::numeric_limits<std::int32_t>::max()}));
}

// The product, or the 64-bit limit of its sign.
std::int64_t SaturatedProduct(std::int64_t a, std::int64_t b)
{
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        // An overflow needs two nonzero factors, so comparing their signs is enough to choose the
        // limit.
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return product;
}

} // namespace

HWND HtmlDlgZoomHelper::Window() const { return gui_ != nullptr ? gui_->GetHwnd() : nullptr; }

void HtmlDlgZoomHelper::Init(HWND window)
{
    RECT rect{};
    if (Platform::GetWindowRect(window, &rect)) {
        const SIZE size = Platform::RectSize(rect);
        logicalWidth_ = size.cx;
        logicalHeight_ = size.cy;
    }
    scaleX_ = 1.0;
    scaleY_ = 1.0;
    // Half the 64-bit width is added to the left edge: from 100 to 500 the centre is 300. Summing
    // the two edges as 32-bit values could overflow.
    const POINT centre{
        Platform::SaturatedLong(rect.left + (std::int64_t{rect.right} - rect.left) / 2),
        Platform::SaturatedLong(rect.top + (std::int64_t{rect.bottom} - rect.top) / 2)};
    dpiZoom_ = PercentOf(DpiOf(Platform::MonitorFromPoint(centre, Platform::MONITOR_DEFAULTTOPRIMARY), window));
}

std::int32_t HtmlDlgZoomHelper::SetDpiZoom(std::int32_t dpiPercent)
{
    // Zero means no new value: the percent stored by Init or an earlier call is applied.
    if (dpiPercent != 0) {
        dpiZoom_ = dpiPercent;
    }
    // Read while it is still 0, then kept as the reference for later zooms. This has to happen
    // before SetZoom can have effect, because Apply multiplies by the base and a base of 0 asks
    // the browser for 0.
    if (baseZoom_ == 0 && gui_ != nullptr) {
        baseZoom_ = gui_->Zoom(0);
    }
    // An unchanged percent skips Apply, which would otherwise show and resize the window for
    // nothing.
    if (appliedDpiZoom_ != dpiZoom_) {
        Apply();
    }
    return appliedDpiZoom_;
}

std::uint32_t HtmlDlgZoomHelper::GetDpi()
{
    const HWND window = Window();
    return DpiOf(Platform::MonitorFromWindow(window, Platform::MONITOR_DEFAULTTOPRIMARY), window);
}

bool HtmlDlgZoomHelper::SetWindowPos(HWND insertAfter, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height, UINT flags)
{
    // Stored before scaling, as Apply starts again from these values on the next zoom change.
    logicalWidth_ = width;
    logicalHeight_ = height;
    std::int32_t scaledWidth = width;
    std::int32_t scaledHeight = height;
    static_cast<void>(ScaleSize(scaledWidth, scaledHeight));
    // The ratio is taken from the whole window, frame included: a width of 400 that becomes 600
    // gives 1.5. A width of zero or less would make it meaningless, so 1 is used. A failed
    // ScaleSize leaves the sizes alone, which also gives 1.
    scaleX_ = width > 0 ? static_cast<double>(scaledWidth) / width : 1.0;
    scaleY_ = height > 0 ? static_cast<double>(scaledHeight) / height : 1.0;
    return Platform::SetWindowPos(Window(), insertAfter, x, y, scaledWidth, scaledHeight, flags) != FALSE;
}

bool HtmlDlgZoomHelper::ScaleSize(std::int32_t& width, std::int32_t& height)
{
    const HWND window = Window();
    // The zoom applies to the contents and the frame is added afterwards: 400 by 300 at 150
    // percent is 600 by 450 plus the borders. The arguments are written only on success.
    RECT rect{0, 0, Platform::SaturatedLong(std::int64_t{effectiveZoom_} * width / 100),
              Platform::SaturatedLong(std::int64_t{effectiveZoom_} * height / 100)};
    const auto style = static_cast<DWORD>(Platform::GetWindowLongPtr(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(Platform::GetWindowLongPtr(window, GWL_EXSTYLE));
    if (!Platform::AdjustWindowRectEx(&rect, style, FALSE, exStyle)) {
        return false;
    }
    const SIZE size = Platform::RectSize(rect);
    width = size.cx;
    height = size.cy;
    return true;
}

void HtmlDlgZoomHelper::OnDpiChanged()
{
    const std::int32_t percent = PercentOf(GetDpi());
    // The zoom is applied before the page is told, so its script runs against the new size. The
    // page gets the monitor's percent, not the one raised to the page minimum.
    SetDpiZoom(percent);
    if (gui_ != nullptr) {
        gui_->CallScript("dpi_changed", {std::to_string(percent)});
    }
}

std::int32_t HtmlDlgZoomHelper::SetZoom(std::int32_t percent)
{
    // The range is not checked here; HtmlPresenter::Zoom does that before calling.
    if (percent != userZoom_) {
        userZoom_ = percent;
        Apply();
    }
    return userZoom_;
}

bool HtmlDlgZoomHelper::Resize(std::int32_t width, std::int32_t height)
{
    return SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

// With DPI 150, user zoom 120 and base 100 the browser is asked for 150 * 120 / 100 = 180, times
// 100 / 125 = 144. A DPI percent of 100 counts as 125, so at user zoom 100 it asks for exactly the
// base.
void HtmlDlgZoomHelper::Apply()
{
    appliedDpiZoom_ = dpiZoom_;
    // Left to right in integers, as the browser is asked for whole percents;
    // a zoom past the range is held to it.
    const std::int64_t browserZoom =
        SaturatedProduct(std::max<std::int64_t>(dpiZoom_, PageDpiPercent) * userZoom_ / 100, baseZoom_) /
        PageDpiPercent;
    std::int64_t effective = gui_ != nullptr ? gui_->Zoom(Platform::SaturatedLong(browserZoom)) : 0;
    if (baseZoom_ != 0) {
        // The browser's answer is made relative to its base, so 300 on a base of 200 scales the
        // window by 150 percent.
        effective = effective * 100 / baseZoom_;
    }
    effectiveZoom_ = Platform::SaturatedLong(effective);

    const HWND window = Window();
    // Noted before the window is shown normally for resizing, so that it can be minimised again at
    // the end.
    const bool minimised = Platform::IsIconic(window) != FALSE;
    Platform::ShowWindow(window, SW_SHOWNORMAL);
    // Copies, because ScaleSize overwrites its arguments and the logical size must stay as it is.
    std::int32_t width = logicalWidth_;
    std::int32_t height = logicalHeight_;
    if (!ScaleSize(width, height) ||
        !Platform::SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER)) {
        DebugPrintW("Fail to resize window. Error Code = %x.\n", Platform::GetLastError());
    }
    if (minimised) {
        Platform::ShowWindow(window, SW_MINIMIZE);
    }
}

} // namespace Lumira
