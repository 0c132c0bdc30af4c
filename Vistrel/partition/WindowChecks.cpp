#include "Vistrel/partition/WindowChecks.h"

#include "Vistrel/partition/layout/LayoutTypes.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/core/system/DpiApi.h"

#include "Platform/desktop/DpiAwareness.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/RectMath.h"
#include "Platform/desktop/Themes.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/gdiplus/GdiSurfaces.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/modules/OsVersion.h"
#include "Platform/modules/WorkstationInfo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace Lumira::WindowChecks {

namespace {

using GetDpiForMonitorFn = HRESULT (*)(HMONITOR, int, UINT*, UINT*);
using GetProcessDpiAwarenessFn = HRESULT (*)(HANDLE, int*);
using GetDpiForWindowFn = UINT (*)(HWND);

// Looked up on every use: a module or function that was missing may be there later.
template <class F>
F Lookup(const char* module, const char* function)
{
    HMODULE handle = Platform::LoadLibrary(module, Platform::LoadScope::SystemFolder);
    if (handle == nullptr) {
        return nullptr;
    }
    F result = reinterpret_cast<F>(Platform::GetProcAddress(handle, function));
    Platform::FreeLibrary(handle);
    return result;
}

// The hung window's message would block us; a short abort-if-hung send stands in.
constexpr UINT kMinMaxTimeoutMs = 200;

std::string Cut(std::string text, std::size_t limit)
{
    if (text.size() > limit) {
        text.resize(limit);
    }
    return text;
}

DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(Platform::GetWindowLongPtr(window, GWL_STYLE));
}

// What the window's process said to the awareness query: its result and the
// awareness as the query left it (unaware unless the query wrote it). None
// when the query is missing or the process cannot be opened.
struct AwarenessAnswer {
    HRESULT result = S_OK;
    int awareness = Platform::PROCESS_DPI_UNAWARE;
};

std::optional<AwarenessAnswer> AskDpiAwareness(HWND window)
{
    auto query = Lookup<GetProcessDpiAwarenessFn>("Shcore.dll", "GetProcessDpiAwareness");
    if (query == nullptr) {
        return std::nullopt;
    }
    DWORD processId = 0;
    Platform::GetWindowThreadProcessId(window, &processId);
    // A process with higher rights may refuse this access. Then there is no answer, and both
    // checks below come out false.
    HANDLE process = Platform::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return std::nullopt;
    }
    AwarenessAnswer answer;
    answer.result = query(process, &answer.awareness);
    Platform::CloseHandle(process);
    return answer;
}

// The minimum size is scaled unless the process says it is aware: a failed
// query leaves the awareness at unaware, and so does an unaware answer.
bool MaySizeAsUnaware(HWND window)
{
    const std::optional<AwarenessAnswer> answer = AskDpiAwareness(window);
    // An error code passes this test as long as the awareness was left at its default;
    // AnswersUnaware accepts S_OK alone.
    return answer && answer->result != S_FALSE && answer->awareness == Platform::PROCESS_DPI_UNAWARE;
}

// The target is shrunk only for a process that answers that it is unaware.
bool AnswersUnaware(HWND window)
{
    const std::optional<AwarenessAnswer> answer = AskDpiAwareness(window);
    return answer && answer->result == S_OK && answer->awareness == Platform::PROCESS_DPI_UNAWARE;
}

int MonitorDpi(HMONITOR monitor)
{
    auto getDpi = Lookup<GetDpiForMonitorFn>("Shcore.dll", "GetDpiForMonitor");
    if (getDpi == nullptr || monitor == nullptr) {
        // 0 means that no DPI could be read; callers test for it before they fall back to the
        // device context.
        return 0;
    }
    UINT x = 0;
    UINT y = 0;
    if (getDpi(monitor, Platform::MDT_EFFECTIVE_DPI, &x, &y) != 0) {
        return 0;
    }
    return static_cast<int>(std::min(x, y));
}


bool IsWindows10OrLater()
{
    std::unique_ptr<Platform::WKSTA_INFO_102> info;
    // The version helper decides only when the workstation query fails or returns no record.
    if (Platform::NetWkstaGetInfo(nullptr, 102, &info) == 0 && info) {
        return info->wki102_ver_major >= 10;
    }
    return Platform::IsWindowsVersionOrGreater(10, 0, 0);
}

bool HasFrameWindowAncestor(HWND window)
{
    // Bounded: a loop of parents must not hold us.
    for (int depth = 0; depth < 64 && window != nullptr && Platform::IsWindow(window); ++depth) {
        if (Platform::GetClassName(window) == "ApplicationFrameWindow") {
            return true;
        }
        window = Platform::GetParent(window);
    }
    return false;
}

// Out by the frame's borders; the top stays. A target at the range's end stays there.
void Grow(RECT& target, LONG left, LONG right, LONG bottom)
{
    target.left = Platform::SaturatedSum(target.left, -std::int64_t{left});
    target.right = Platform::SaturatedSum(target.right, right);
    target.bottom = Platform::SaturatedSum(target.bottom, bottom);
}

// Before Windows 10 the themed frame is transparent only where the theme says so.
void ExtendForThemedFrame(HWND window, RECT& target)
{
    if (!Platform::IsWindowsVersionOrGreater(6, 0, 0)) {
        return;
    }
    HTHEME theme = Platform::OpenThemeData(window, "WINDOW");
    if (theme == nullptr) {
        return;
    }
    const bool transparent = Platform::IsThemeBackgroundPartiallyTransparent(theme, 38, 1) != FALSE;
    Platform::CloseThemeData(theme);
    if (!transparent) {
        return;
    }
    if (HasFrameWindowAncestor(window)) {
        Grow(target, 10, 10, 10);
        return;
    }
    const std::string title = Platform::GetWindowText(window);
    for (const char* ownFrame : {"Excel", "Word", "PowerPoint", "Slack"}) {
        if (title.find(ownFrame) != std::string::npos) {
            return;
        }
    }
    if (Platform::IsWindowsVersionOrGreater(6, 2, 0)) {
        Grow(target, 7, 7, 7);
    }
}

// One extra pixel for an edge that does not lie on the work area's edge, so the widening differs
// between inner cell borders and the screen side.
int Edge(bool differs)
{
    return differs ? 1 : 0;
}

} // namespace

bool IsSpecialChildWindow(HWND window)
{
    const std::string name = Cut(Platform::GetClassName(window), 300);
    return name == "NetUIHWND" || name == "AdImpApplicationFrame";
}

std::u16string GetWindowProcessImage(HWND window)
{
    auto getImage = Lookup<Platform::GetModuleFileNameExWFunction>("psapi.dll", "GetModuleFileNameExW");
    if (getImage == nullptr) {
        return {};
    }
    DWORD processId = 0;
    Platform::GetWindowThreadProcessId(window, &processId);
    HANDLE process = Platform::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (process == nullptr) {
        return {};
    }
    constexpr DWORD Units = 1000;
    char16_t path[Units] = {};
    const DWORD length = getImage(process, nullptr, path, Units);
    Platform::CloseHandle(process);
    // A failed call returns 0 and gives an empty string. A cut path reports the full buffer size
    // of 1000, which is held to 999 units.
    return std::u16string(path, std::min(length, Units - 1));
}

bool IsTaskbarWindow(HWND window)
{
    const std::string name = Cut(Platform::GetClassName(window), 199);
    // The class is checked first, so a process is opened only for the few windows that carry one
    // of these names.
    if (name != "Shell_TrayWnd" && name != "Shell_SecondaryTrayWnd" && name != "TaskListThumbnailWnd") {
        return false;
    }
    std::string lower;
    for (const char16_t c : GetWindowProcessImage(window)) {
        // Characters outside ASCII become '?', which no file name can contain, so they cannot
        // produce a false match for the image name.
        lower.push_back(c < 128 ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : '?');
    }
    return lower.find("explorer.exe") != std::string::npos;
}

bool IsUntrackableWindow(HWND window)
{
    const DWORD style = StyleOf(window);
    // Children are ruled out except the special ones, and those are accepted here without the
    // visibility and taskbar tests.
    if ((style & WS_CHILD) != 0) {
        return !IsSpecialChildWindow(window);
    }
    return (style & WS_VISIBLE) == 0 || IsTaskbarWindow(window);
}

bool IsAutodeskWindow(HWND window)
{
    const std::string title = Cut(Platform::GetWindowText(window), 299);
    return title.find("Autodesk") != std::string::npos || title.find("AUTODESK") != std::string::npos ||
           title.find("AutoCAD") != std::string::npos;
}

int GetWindowMonitorDpi(HWND window)
{
    const int dpi = MonitorDpi(Platform::MonitorFromWindow(window, Platform::MONITOR_DEFAULTTONEAREST));
    // Without the per-monitor answer the window's device context tells its DPI.
    return dpi > 0 ? dpi : static_cast<int>(DeviceContextDpi(window));
}

void FitWindowRect(HWND window, RECT& target, const RECT& workArea, std::uint32_t featureFlags)
{
    // Track sizes, the DPI and the window's own rectangle are another
    // application's: sizes are taken whole in 64 bits, and every edge made
    // from them is held to the 32-bit range.
    const DWORD style = StyleOf(window);
    if ((style & WS_MAXIMIZEBOX) == 0) {
        RECT own{};
        if (Platform::GetWindowRect(window, &own)) {
            target.right = Platform::SaturatedSum(target.left, std::int64_t{own.right} - own.left);
            target.bottom = Platform::SaturatedSum(target.top, std::int64_t{own.bottom} - own.top);
        }
    } else {
        MINMAXINFO info{};
        DWORD_PTR answer = 0;
        // A window that does not answer keeps the cell's size.
        const bool answered = Platform::SendMessageTimeout(window, WM_GETMINMAXINFO, 0,
                                                           reinterpret_cast<LPARAM>(&info), SMTO_ABORTIFHUNG,
                                                           kMinMaxTimeoutMs, &answer) != 0;
        if (answered) {
            const std::int64_t width = std::int64_t{target.right} - target.left;
            const std::int64_t height = std::int64_t{target.bottom} - target.top;
            if ((featureFlags & PartitionFeature::BenQLine) != 0 &&
                (width < info.ptMinTrackSize.x || height < info.ptMinTrackSize.y)) {
                info.ptMinTrackSize = POINT{100, 100};
            }
            double scale = 1.0;
            if (Lookup<Platform::GetProcessHandleFromHwndFunction>("Oleacc.dll", "GetProcessHandleFromHwnd") !=
                    nullptr &&
                MaySizeAsUnaware(window)) {
                scale = GetWindowMonitorDpi(window) / 96.0;
            }
            const LONG minWidth = Platform::TruncatedLong(info.ptMinTrackSize.x * scale);
            const LONG minHeight = Platform::TruncatedLong(info.ptMinTrackSize.y * scale);
            if (width < minWidth) {
                target.right = Platform::SaturatedSum(target.left, minWidth);
            } else if (info.ptMaxTrackSize.x > 0 && width > info.ptMaxTrackSize.x) {
                target.right = Platform::SaturatedSum(target.left, info.ptMaxTrackSize.x);
            }
            if (height < minHeight) {
                target.bottom = Platform::SaturatedSum(target.top, minHeight);
            } else if (info.ptMaxTrackSize.y > 0 && height > info.ptMaxTrackSize.y) {
                target.bottom = Platform::SaturatedSum(target.top, info.ptMaxTrackSize.y);
            }
        }
    }
    if (target.right > workArea.right) {
        const std::int64_t left = std::int64_t{workArea.right} - (std::int64_t{target.right} - target.left);
        if (left >= workArea.left) {
            target.left = Platform::SaturatedLong(left);
            target.right = workArea.right;
        }
    }
    if (target.bottom > workArea.bottom) {
        const std::int64_t top = std::int64_t{workArea.bottom} - (std::int64_t{target.bottom} - target.top);
        if (top >= workArea.top) {
            target.top = Platform::SaturatedLong(top);
            target.bottom = workArea.bottom;
        }
    }
}

void ScaleRectForUnawareProcess(HWND window, RECT& target)
{
    auto forWindow = Lookup<GetDpiForWindowFn>("User32.dll", "GetDpiForWindow");
    const UINT windowDpi = forWindow != nullptr ? forWindow(window) : 0;
    if (windowDpi == 96) {
        return;
    }
    if (!AnswersUnaware(window)) {
        return;
    }
    int dpi = MonitorDpi(Platform::MonitorFromRect(&target, Platform::MONITOR_DEFAULTTONEAREST));
    // Only a system without the per-window DPI falls back to the window's device context.
    if (dpi <= 0 && windowDpi == 0) {
        dpi = static_cast<int>(DeviceContextDpi(window));
    }
    if (dpi <= 96) {
        return;
    }
    // Whole sizes shrunk, then held to the range with the edge they start from.
    const double width = static_cast<double>(std::int64_t{target.right} - target.left);
    const double height = static_cast<double>(std::int64_t{target.bottom} - target.top);
    target.right = Platform::TruncatedLong(target.left + std::trunc(width * 96.0 / dpi));
    target.bottom = Platform::TruncatedLong(target.top + std::trunc(height * 96.0 / dpi));
}

void ExtendForInvisibleFrame(HWND window, RECT& target, const RECT& workArea)
{
    if (!IsWindows10OrLater()) {
        ExtendForThemedFrame(window, target);
        return;
    }
    if ((StyleOf(window) & WS_SYSMENU) == 0) {
        return;
    }
    const int d = GetWindowMonitorDpi(window);
    const int er = Edge(target.right != workArea.right);
    const int eb = Edge(target.bottom != workArea.bottom);
    int left = 7;
    int right = 7 + er;
    int bottom = 7 + eb;
    if (d >= 480) {
        left = 24, right = 24 + er, bottom = 24;
    } else if (d >= 384) {
        const int c = 20 + static_cast<int>(std::trunc((d - 384) / 96.0 * 4 + 0.5));
        left = c, right = c, bottom = c + 1;
    } else if (d >= 288) {
        const int k = static_cast<int>(std::trunc((d - 288) / 96.0 * 5 + 0.5));
        left = k + 15, right = k + 15 + er, bottom = k + 16;
    } else if (d >= 192) {
        const int v = 12 + static_cast<int>(std::trunc((d - 192) / 96.0 * 3 + 0.5));
        left = v, right = v, bottom = v;
    } else if (d >= 168) {
        left = 10, right = 10 + er, bottom = 10 + eb;
    } else if (d >= 144) {
        left = 9, right = 9 + er, bottom = 9 + eb;
    } else if (d >= 120) {
        left = 8, right = 8 + er, bottom = 8 + eb;
    }
    Grow(target, left, right, bottom);
}

bool SplitRect(int span, RECT& rect)
{
    // Whole halves: every new edge lies between the old ones.
    const std::int64_t w = (std::int64_t{rect.right} - rect.left) / 2;
    const std::int64_t h = (std::int64_t{rect.bottom} - rect.top) / 2;
    const auto at = [](LONG edge, std::int64_t offset) { return Platform::SaturatedSum(edge, offset); };
    switch (span) {
    case CellParts::TopHalf: rect.bottom = at(rect.top, h); break;
    case CellParts::BottomHalf: rect.top = at(rect.bottom, -h); break;
    case CellParts::LeftHalf: rect.right = at(rect.left, w); break;
    case CellParts::RightHalf: rect.left = at(rect.right, -w); break;
    case CellParts::TopLeft: rect.right = at(rect.left, w), rect.bottom = at(rect.top, h); break;
    case CellParts::TopRight: rect.left = at(rect.right, -w), rect.bottom = at(rect.top, h); break;
    case CellParts::BottomLeft: rect.right = at(rect.left, w), rect.top = at(rect.bottom, -h); break;
    case CellParts::BottomRight: rect.left = at(rect.right, -w), rect.top = at(rect.bottom, -h); break;
    default: break;
    }
    return span != -1;
}

bool RectWithin(const RECT& rect, const RECT& outer, int tolerance)
{
    // In 64 bits: another application's window may lie at the range's end.
    const auto inside = [&](std::int64_t x, std::int64_t y) {
        return x >= std::int64_t{outer.left} - tolerance && x <= std::int64_t{outer.right} + tolerance &&
               y >= std::int64_t{outer.top} - tolerance && y <= std::int64_t{outer.bottom} + tolerance;
    };
    return inside(rect.left, rect.top) && inside(rect.right, rect.top) && inside(rect.left, rect.bottom) &&
           inside(rect.right, rect.bottom);
}

} // namespace Lumira::WindowChecks
