/*
 * Moves work from the built-in panel to a second display while another input is shown. Refresh
 * stores the ids and rectangles of the product display and of one other display, and the input,
 * engage and foreground paths then act on those values. mutex_ guards them: the public methods
 * take the lock, and the private helpers that touch them expect it held. Init has to come first,
 * because it finds the plug-ins behind the display list and the service calls.
 */
#include "Vistrel/plugins/osd/MultiScreen_NorvikAIO.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WinEventsHookArgs.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IDisplayTopology.h"
#include "Vistrel/core/features/ILumiraService.h"
#include "Vistrel/core/plugins/PluginAs.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/display/DisplaySettings.h"
#include "Platform/modules/ModuleLoader.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace Lumira {

namespace {

constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr std::int32_t RestartBoth = 2;
constexpr DWORD ClassNameLimit = 300;
constexpr DWORD TaskbarClassLimit = 199;
constexpr DWORD ImagePathLimit = 1000;

// From the display's current settings: its place on the desktop.
RECT DisplayRect(const DisplayInfo& record)
{
    Platform::DEVMODEW mode;
    const std::u16string device = Platform::Utf8ToUtf16(record.adapterDeviceName);
    if (!Platform::EnumDisplaySettingsW(device.c_str(), Platform::ENUM_CURRENT_SETTINGS, &mode)) {
        return {};
    }
    // Position plus size gives the far edges: a 1920 by 1080 screen at (1920, 0) becomes {1920, 0,
    // 3840, 1080}.
    return {mode.dmPosition.x, mode.dmPosition.y, mode.dmPosition.x + static_cast<LONG>(mode.dmPelsWidth),
            mode.dmPosition.y + static_cast<LONG>(mode.dmPelsHeight)};
}

bool Inside(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

std::string ClassName(HWND window, std::size_t limit)
{
    std::string name = Platform::GetClassName(window);
    if (name.size() >= limit) {
        name.resize(limit - 1);
    }
    return name;
}

// The lower-cased image path of the window's process, through psapi.dll bound at run time.
std::optional<std::string> ProcessImage(HWND window)
{
    DWORD processId = 0;
    Platform::GetWindowThreadProcessId(window, &processId);
    // GetModuleFileNameExW needs both rights on the process. Where they are refused there is no
    // path, and IsTaskbarWindow then answers no.
    HANDLE process = Platform::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (process == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> image;
    if (HMODULE psapi = Platform::LoadLibrary("psapi.dll", Platform::LoadScope::SystemFolder)) {
        auto get = reinterpret_cast<Platform::GetModuleFileNameExWFunction>(
            Platform::GetProcAddress(psapi, "GetModuleFileNameExW"));
        std::array<char16_t, ImagePathLimit> path{};
        if (get != nullptr) {
            const DWORD length = get(process, nullptr, path.data(), static_cast<DWORD>(path.size()));
            if (length > 0) {
                image = Platform::ToLowerAscii(Platform::Utf16ToUtf8(std::u16string_view(path.data(), length)));
            }
        }
        Platform::FreeLibrary(psapi);
    }
    Platform::CloseHandle(process);
    return image;
}

} // namespace

void MultiScreen_NorvikAIO::Init()
{
    displays_ = PluginAs<IDisplay>(product_, PluginIds::Displays);
    service_ = PluginAs<ILumiraService>(product_, PluginIds::DisplayService);
    // The plug-in pointers are set before the lock is taken, so Init must finish before another
    // thread uses the object.
    std::lock_guard lock(mutex_);
    Refresh();
}

void MultiScreen_NorvikAIO::Refresh()
{
    if (displays_ == nullptr) {
        return;
    }
    DisplayProbe probe = DisplayProbe::FromProduct(product_);
    probe.display = displays_;
    productDisplay_ = TestSystemInfo::GetProductDisplayIndex(probe);
    std::vector<DisplayInfo> screens;
    static_cast<void>(displays_->GetScreens(screens)); // none found: no other display
    // Cleared first so that a detached display is forgotten; 0 stands for none. Only the first
    // display that is not the product's is kept: with product display 1 and screens 1, 2 and 3,
    // otherDisplay_ becomes 2.
    otherDisplay_ = 0;
    for (const auto& screen : screens) {
        if (screen.displayId == productDisplay_) {
            productRect_ = DisplayRect(screen);
        } else if (otherDisplay_ == 0) {
            otherDisplay_ = screen.displayId;
            otherRect_ = DisplayRect(screen);
        }
    }
    if (pointerConfined_) {
        ConfinePointer(); // the rectangle may have moved
    }
}

void MultiScreen_NorvikAIO::Enable(bool on)
{
    std::lock_guard lock(mutex_);
    Refresh();
    if (on && HasOther()) {
        enabled_ = 1;
        return;
    }
    if (pointerConfined_) {
        ReleasePointer();
        pointerConfined_ = false;
    }
    enabled_ = 0;
}

bool MultiScreen_NorvikAIO::HasSecondDisplay()
{
    // For callers without the lock. Code that already holds mutex_ asks HasOther, because one
    // thread cannot lock a std::mutex twice.
    std::lock_guard lock(mutex_);
    return HasOther();
}

void MultiScreen_NorvikAIO::ReleasePointer()
{
    if (service_ != nullptr) {
        service_->SendScalerRects({});
    }
}

void MultiScreen_NorvikAIO::ConfinePointer()
{
    if (!HasOther()) {
        return;
    }
    if (service_ != nullptr) {
        service_->SendScalerRects(std::span<const RECT>(&otherRect_, 1));
    }
    POINT cursor{};
    // A pointer already on the other display stays where it is. Otherwise it goes to the centre:
    // {1920, 0, 3840, 1080} gives (2880, 540).
    if (Platform::GetCursorPos(&cursor) && !Inside(otherRect_, cursor)) {
        static_cast<void>(Platform::SetCursorPos((otherRect_.left + otherRect_.right) / 2,
                                                 (otherRect_.top + otherRect_.bottom) / 2));
    }
}

void MultiScreen_NorvikAIO::RestartInputDevices()
{
    if (service_ == nullptr) {
        return;
    }
    const bool keyboardMonitor =
        TestSystemInfo::GetMonitorType(DisplayProbe::FromProduct(product_), 0) == MonitorType::ManufacturerE3Mute;
    service_->RestartInputDevices(keyboardMonitor ? RestartBoth : 0, RestartBoth);
}

void MultiScreen_NorvikAIO::ApplyInput(std::uint32_t, std::int32_t input)
{
    std::lock_guard lock(mutex_);
    // There is no Refresh here: the ids are those stored by the last Init, Enable or Engage.
    if (!IsEnabled() || !HasOther()) {
        return;
    }
    auto* topology = PluginAs<IDisplayTopology>(product_, PluginIds::Displays);
    if (input == ComputerInput) {
        // Cleared so that a later Refresh does not confine the pointer again.
        pointerConfined_ = false;
        ReleasePointer();
        // The primary role goes back only if it was moved here, so a primary display chosen
        // elsewhere is left alone.
        if (primarySwitched_) {
            if (topology != nullptr) {
                topology->SetPrimaryDisplay(productDisplay_);
            }
            primarySwitched_ = false;
        }
        return;
    }
    // Set for both branches below. After a primary switch the pointer is not confined at once, but
    // the next Refresh sees the flag and does it.
    pointerConfined_ = true;
    RestartInputDevices();
    std::vector<DisplayInfo> screens;
    bool productIsPrimary = false;
    // If the list cannot be read, the product display counts as not primary, and the pointer is
    // confined instead of the primary role being moved.
    if (displays_ != nullptr && displays_->GetScreens(screens)) {
        productIsPrimary = std::any_of(screens.begin(), screens.end(), [&](const DisplayInfo& screen) {
            return screen.displayId == productDisplay_ && screen.primary;
        });
    }
    if (productIsPrimary) {
        if (topology != nullptr) {
            topology->SetPrimaryDisplay(otherDisplay_);
        }
        primarySwitched_ = true;
    } else {
        ConfinePointer();
    }
}

void MultiScreen_NorvikAIO::Engage()
{
    std::lock_guard lock(mutex_);
    Refresh();
    if (!IsEnabled() || !HasOther()) {
        return;
    }
    RestartInputDevices();
    pointerConfined_ = true;
    // Refresh confined the pointer only if the flag was already set, so the first Engage has to do
    // it here. The primary display stays as it is.
    ConfinePointer();
}

void MultiScreen_NorvikAIO::OnSystemEvent(std::uint32_t type, const SystemEventArgs* args)
{
    if (!IsEnabled()) {
        return;
    }
    if (type == SystemEventId::DisplayChange) {
        std::lock_guard lock(mutex_);
        ReleasePointer(); // the flag stays: the next refresh confines it again
    }
    if (type == SystemEventId::ForegroundChanged && IsEnabled()) {
        if (const auto* hook = dynamic_cast<const WinEventsHookArgs*>(args)) {
            OnForegroundWindow(*hook);
        }
    }
}

bool MultiScreen_NorvikAIO::IsTaskbarWindow(HWND window)
{
    static constexpr std::string_view Classes[] = {"Shell_TrayWnd", "Shell_SecondaryTrayWnd", "TaskListThumbnailWnd"};
    const std::string name = ClassName(window, TaskbarClassLimit);
    if (std::find(std::begin(Classes), std::end(Classes), name) == std::end(Classes)) {
        return false;
    }
    // A class name alone does not prove that the window belongs to the shell, so its process must
    // be Explorer too.
    const auto image = ProcessImage(window);
    return image && image->find("explorer.exe") != std::string::npos;
}

void MultiScreen_NorvikAIO::OnForegroundWindow(const WinEventsHookArgs& args)
{
    HWND window = args.window;
    if (!Platform::IsWindow(window)) {
        return;
    }
    const auto style = static_cast<DWORD>(Platform::GetWindowLongPtr(window, GWL_STYLE));
    // Child windows are skipped except for two classes, and those two also bypass the visibility
    // and taskbar tests.
    if ((style & WS_CHILD) != 0) {
        const std::string name = ClassName(window, ClassNameLimit);
        if (name != "NetUIHWND" && name != "AdImpApplicationFrame") {
            return;
        }
    } else if ((style & WS_VISIBLE) == 0 || IsTaskbarWindow(window)) {
        return;
    }
    // Locked only now, as the tests above use no shared state. The flag is read again because
    // Enable(false) may have run since the event was let through.
    std::lock_guard lock(mutex_);
    if (IsEnabled() && OnProductDisplay(window)) {
        MoveToOtherDisplay(window);
    }
}

bool MultiScreen_NorvikAIO::IsWindowOnProductDisplay(HWND window)
{
    std::lock_guard lock(mutex_);
    return OnProductDisplay(window);
}

bool MultiScreen_NorvikAIO::OnProductDisplay(HWND window) const
{
    RECT r{};
    if (!Platform::GetWindowRect(window, &r)) {
        return false;
    }
    // A maximised window reaches a few pixels past its monitor, so its corners can lie on the
    // neighbour. The centre does not have that problem: {-8, -8, 1928, 1048} gives (960, 520).
    if (Platform::IsZoomed(window)) {
        return Inside(productRect_, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    for (POINT corner : {POINT{r.left, r.top}, POINT{r.right, r.top}, POINT{r.left, r.bottom}, POINT{r.right, r.bottom}}) {
        if (Inside(productRect_, corner)) {
            return true;
        }
    }
    return false;
}

void MultiScreen_NorvikAIO::MoveToOtherDisplay(HWND window)
{
    if (Platform::IsIconic(window) || service_ == nullptr || !HasOther()) {
        return;
    }
    RECT r{};
    if (!Platform::GetWindowRect(window, &r)) {
        return;
    }
    // The full rectangle serves when the monitor's work area, which leaves out the taskbar, cannot
    // be read.
    RECT work = otherRect_;
    Platform::MONITORINFOEXA info;
    if (HMONITOR monitor = Platform::MonitorFromRect(&otherRect_, Platform::MONITOR_DEFAULTTONEAREST);
        monitor != nullptr && Platform::GetMonitorInfoA(monitor, &info)) {
        work = info.rcWork;
    }
    const int width = work.right - work.left;
    const int height = work.bottom - work.top;
    const int w = std::min<int>(r.right - r.left, width);
    const int h = std::min<int>(r.bottom - r.top, height);
    // An overlap is negative when the two lie apart. With work {1920, 0, 3840, 1040} and a window
    // {100, 100, 900, 700}, overlapX is 900 - 1920 = -1020, so the window is centred: x = 560 and
    // y = 220, which becomes (2480, 220) once the origin is added. An overlap of at least 3 both
    // ways skips the centring and puts the window at the work area's top left.
    const long overlapX = std::min(r.right, work.right) - std::max(r.left, work.left);
    const long overlapY = std::min(r.bottom, work.bottom) - std::max(r.top, work.top);
    int x = 0;
    int y = 0;
    if (overlapX < MinimumOverlap || overlapY < MinimumOverlap) {
        x = (width - w) / 2;
        y = (height - h) / 2;
    }
    // Within the work area: its origin is where the other display begins.
    x += work.left;
    y += work.top;
    UINT flags = SWP_NOZORDER;
    // A window with a maximise box keeps its own size; the limited w and h apply only to the
    // others.
    if ((static_cast<DWORD>(Platform::GetWindowLongPtr(window, GWL_STYLE)) & WS_MAXIMIZEBOX) != 0) {
        flags |= SWP_NOSIZE;
    }
    // Windows maximises a window on the monitor it lies on, so it is restored and moved first and
    // maximised again after that.
    if (Platform::IsZoomed(window)) {
        service_->PostWindowMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0);
        service_->SetWindowPos(window, nullptr, x, y, w, h, flags | SWP_NOSIZE | SWP_SHOWWINDOW);
        service_->PostWindowMessage(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        service_->SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
        return;
    }
    service_->SetWindowPos(window, nullptr, x, y, w, h, flags);
}

bool MultiScreen_NorvikAIO::PointerConfined()
{
    std::lock_guard lock(mutex_);
    return pointerConfined_;
}

bool MultiScreen_NorvikAIO::PrimarySwitched()
{
    std::lock_guard lock(mutex_);
    return primarySwitched_;
}

} // namespace Lumira
