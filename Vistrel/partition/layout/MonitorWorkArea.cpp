/*
 * Finds the monitor behind a screen number and expresses pixel rectangles as fractions of its work
 * area. GetDisplayMonitorInfo goes from screen number to display record, to the adapter's current
 * mode, to the monitor at that mode's position, and stops at the first step that fails.
 * RectsToFractions builds on it and on RectToFraction.
 */
#include "Vistrel/partition/layout/MonitorWorkArea.h"

#include "Vistrel/partition/layout/CellGeometry.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/features/IDisplay.h"

#include "Platform/core/Text.h"
#include "Platform/display/DisplaySettings.h"

namespace Lumira {

bool GetDisplayMonitorInfo(IDisplay* displays, std::uint32_t screen, Platform::MONITORINFOEXA& info)
{
    if (displays == nullptr) {
        return false;
    }
    DisplayInfo record;
    const std::uint32_t id = displays->GetScreenByNumber(screen);
    // Id 0 means there is no such screen, so no record is asked for.
    if (id == 0 || !displays->GetDisplayInfo(id, record)) {
        return false;
    }
    Platform::DEVMODEW mode;
    mode.dmFields = Platform::DM_POSITION | Platform::DM_PELSWIDTH | Platform::DM_PELSHEIGHT;
    const std::u16string device = Platform::Utf8ToUtf16(record.adapterDeviceName);
    if (!Platform::EnumDisplaySettingsW(device.c_str(), Platform::ENUM_CURRENT_SETTINGS, &mode)) {
        return false;
    }
    // With the null default, a position on no monitor fails instead of yielding some other
    // monitor.
    HMONITOR monitor = Platform::MonitorFromPoint(mode.dmPosition, Platform::MONITOR_DEFAULTTONULL);
    return monitor != nullptr && Platform::GetMonitorInfoA(monitor, &info);
}

bool RectsToFractions(IDisplay* displays, std::uint32_t screen, const std::vector<RECT>& rects, DPRects& out)
{
    Platform::MONITORINFOEXA info;
    if (!GetDisplayMonitorInfo(displays, screen, info)) {
        return false;
    }
    // Emptied only once the monitor is known, so a failed lookup leaves the caller's list as it
    // was.
    out.clear();
    const RECT& work = info.rcWork;
    for (const RECT& rect : rects) {
        DPRect fraction;
        // The work area's origin is passed along, so on a work area from 1920 to 3840 a left edge
        // of 2881 becomes 960 / 1920 = 0.5.
        if (!RectToFraction(work.right - work.left, work.bottom - work.top, rect, fraction, work.left, work.top)) {
            return false;
        }
        out.push_back(fraction);
    }
    return true;
}

} // namespace Lumira
