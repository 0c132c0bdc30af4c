/*
 * Turns the foreground window into an application identity, and an identity back into the displays
 * its window covers. GetForegroundAppID goes from window to process to path, then switches to the
 * core window if there is one. It stores the chosen window in the identity, and GetDisplaysForApp
 * relies on that handle for the window's rectangle and monitors.
 */
#include "Vistrel/appsync/ForegroundApp.h"

#include "Vistrel/appsync/AppPathText.h"
#include "Vistrel/appsync/ProcessQueries.h"
#include "Vistrel/appsync/WindowQueries.h"
#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IAppSync.h"
#include "Vistrel/core/features/IDisplay.h"

#include "Platform/desktop/Monitors.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/ProcessSnapshot.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace Lumira {

namespace {

// The executable name the snapshot gives the process; none when it is not there.
std::optional<std::u16string> SnapshotName(DWORD processId)
{
    HANDLE snapshot = Platform::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<std::u16string> name;
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Platform::Process32FirstW(snapshot, &entry); more && !name;
         more = Platform::Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == processId) {
            const std::u16string_view field(entry.szExeFile, std::size(entry.szExeFile));
            // The name ends at the first NUL; without one, find gives npos and the whole field is
            // taken.
            name = std::u16string(field.substr(0, field.find(u'\0')));
        }
    }
    (void)Platform::CloseHandle(snapshot);
    return name;
}

} // namespace

bool GetForegroundAppID(AppID& out)
{
    HWND window = Platform::GetForegroundWindow();
    if (window == nullptr || !Platform::IsWindow(window)) {
        return false;
    }
    const DWORD processId = ProcessOfWindow(window);
    // A process the snapshot does not list leaves `path` empty below, so the call ends with false.
    const std::optional<std::u16string> exeName = SnapshotName(processId);
    std::u16string path;
    std::u16string name;
    if (exeName && GetProcessImagePath(processId, path)) {
        path = ToLowerPath(path);
        // These two run code on behalf of others, so the window title is added to tell one use
        // from another.
        if (ContainsText(path, u"dllhost.exe") || ContainsText(path, u"rundll32.exe")) {
            (void)GetCleanWindowTitle(window, name, HostTitleUnits);
        }
    } else if (exeName) {
        // The image path could not be read, so the bare file name has to do, for example
        // "name.exe" with no folder.
        path = ToLowerPath(*exeName);
    }
    if (path.empty()) {
        return false;
    }
    DebugPrintW("hCoreWnd = %x\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(window)));

    HWND core = window;
    // FindCoreWindow replaces `core` when it finds another window, which is why it is compared
    // with `window` below.
    if (FindCoreWindow(core)) {
        std::u16string title;
        (void)GetCleanWindowTitle(core, title, ModernTitleUnits);
        const DWORD coreProcess = core != window ? ProcessOfWindow(core) : processId;
        if (core != window) {
            // The frame around a modern application can belong to a different process, so the path
            // is taken from the core window's owner; if that fails, the foreground path stays.
            if (std::u16string corePath; GetProcessImagePath(coreProcess, corePath)) {
                path = ToLowerPath(corePath);
            }
        }
        std::u16string folder;
        // The shared host's path says nothing about the application, so its package folder is
        // looked up among the loaded modules.
        if (ContainsText(path, u"wwahost.exe")) {
            GetWindowsAppsModuleFolder(coreProcess, folder);
        }
        out = AppID(path, title, folder, nullptr, 1);
        out.window = AppWindowInfo::FromWindow(core);
        return true;
    }
    out = AppID(path, name, u"", nullptr, 0);
    out.window = AppWindowInfo::FromWindow(window);
    return true;
}

std::int32_t GetDisplaysForApp(IAppSync& sync, IDisplay* displayPlugin, const AppID& app,
                               std::vector<std::int32_t>* displays)
{
    // The desktop is dealt with entirely here: its restore action runs and 0 tells the caller that
    // there is no display list to use.
    if (sync.IsRestoreEnabled() && sync.IsDesktopWindow(app)) {
        if (IAppSyncAction* action = sync.GetAction()) {
            (void)action->ApplyDesktopAction(0);
        }
        return 0;
    }
    AppSync::_SETTING setting{};
    if (!sync.FindSetting(app, setting)) {
        return 0;
    }
    RECT rect{};
    if (!Platform::GetWindowRect(app.window.hwnd, &rect) || rect.right - rect.left == 0 ||
        rect.bottom - rect.top == 0) {
        return 0;
    }
    std::vector<DisplayInfo> current;
    if (displayPlugin == nullptr || !displayPlugin->GetDisplays(false, current)) {
        return 0;
    }
    // Without a list to fill, the caller only learns that the application has a setting and a
    // usable window.
    if (displays == nullptr) {
        return 1;
    }
    std::vector<HMONITOR> monitors;
    // A maximised window's rectangle reaches slightly past its monitor, so its corners could hit a
    // neighbour; the window itself is asked for its one monitor instead.
    if (Platform::IsZoomed(app.window.hwnd)) {
        monitors.push_back(Platform::MonitorFromWindow(app.window.hwnd, Platform::MONITOR_DEFAULTTONULL));
    } else {
        // The corners' last pixels: the right and bottom edges lie outside the window.
        const LONG right = std::max(rect.left, rect.right - 1);
        const LONG bottom = std::max(rect.top, rect.bottom - 1);
        for (const POINT corner : {POINT{rect.left, rect.top}, POINT{right, rect.top}, POINT{rect.left, bottom},
                                   POINT{right, bottom}}) {
            monitors.push_back(Platform::MonitorFromPoint(corner, Platform::MONITOR_DEFAULTTONULL));
        }
    }
    std::vector<std::int32_t> found;
    for (HMONITOR monitor : monitors) {
        Platform::MONITORINFOEXA info;
        // A corner off every monitor gives null and is skipped.
        if (monitor == nullptr || !Platform::GetMonitorInfoA(monitor, &info)) {
            continue;
        }
        for (const DisplayInfo& display : current) {
            const auto index = static_cast<std::int32_t>(display.displayId);
            // Monitor and display are matched by device name. Several corners on one monitor find
            // the same display again, hence the duplicate check.
            if (display.adapterDeviceName == info.szDevice &&
                std::find(found.begin(), found.end(), index) == found.end()) {
                found.push_back(index);
            }
        }
    }
    *displays = std::move(found);
    // Also 1 with an empty list, when no corner met a listed display.
    return 1;
}

} // namespace Lumira
