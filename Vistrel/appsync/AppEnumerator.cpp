/*
 * Builds a list of the applications that have windows and hands it out one by one. First takes a
 * process snapshot, walks the desktop windows, then the core windows, and returns the first entry;
 * Next moves a cursor through the finished list. The snapshot must come before the walks, because
 * a window whose process is not in it is skipped. Each window becomes an identity by one of three
 * roads: core window, host process or plain desktop program. All of them end in AddUnique, so
 * several windows of one application give one entry.
 */
#include "Vistrel/appsync/AppEnumerator.h"

#include "Vistrel/appsync/AppDisplayNames.h"
#include "Vistrel/appsync/AppPathText.h"
#include "Vistrel/appsync/ProcessQueries.h"
#include "Vistrel/appsync/WindowQueries.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/ProcessSnapshot.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"

#include <array>

namespace Lumira {

namespace {

// Lower-cased first: the snapshot gives the name in the case of the file.
bool IsHostName(std::u16string_view name)
{
    const std::u16string lower = ToLowerPath(name);
    return ContainsText(lower, u"dllhost.exe") || ContainsText(lower, u"rundll32.exe");
}

// Prefers the small icon and falls back to the big one; null when the window offers neither. The
// handle stays the window's, so it is not to be destroyed here.
HICON WindowIcon(HWND window)
{
    auto icon = reinterpret_cast<HICON>(Platform::SendMessage(window, WM_GETICON, ICON_SMALL, 0));
    if (icon == nullptr) {
        icon = reinterpret_cast<HICON>(Platform::SendMessage(window, WM_GETICON, ICON_BIG, 0));
    }
    return icon;
}

} // namespace

AppEnumerator::AppEnumerator() : ownProcessId_(Platform::GetCurrentProcessId()) {}

bool AppEnumerator::First(AppID& out)
{
    TakeSnapshot();
    (void)Platform::EnumWindows(
        [this](HWND window, LPARAM) {
            EnumWindowProc(window);
            return TRUE;
        },
        0);
    // Core windows without a frame are top-level themselves.
    for (HWND core = Platform::FindWindowEx(nullptr, nullptr, CoreWindowClass, std::nullopt); core != nullptr;
         core = Platform::FindWindowEx(nullptr, core, CoreWindowClass, std::nullopt)) {
        if (IsAppWindow(core)) {
            // A core window already reached through its frame is met again only if it is
            // top-level, and AddUnique then keeps the list to one entry.
            AddFromWindow(core);
        }
    }
    cursor_ = 0;
    return Next(out);
}

// Copies the entry under the cursor and moves on. At the end it returns false and leaves out
// unchanged.
bool AppEnumerator::Next(AppID& out)
{
    if (cursor_ >= apps_.size()) {
        return false;
    }
    out = apps_[cursor_++];
    return true;
}

void AppEnumerator::TakeSnapshot()
{
    HANDLE snapshot = Platform::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        // Without a snapshot no names are added, and the walks skip windows of processes they do
        // not know.
        return;
    }
    PROCESSENTRY32W entry;
    // The size has to be filled in before the first call, which fails without it.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Platform::Process32FirstW(snapshot, &entry); more;
         more = Platform::Process32NextW(snapshot, &entry)) {
        // The name ends at its zero, never past the field.
        const std::u16string_view field(entry.szExeFile, std::size(entry.szExeFile));
        // With no zero in the field, find gives npos and the whole field is taken.
        processes_[entry.th32ProcessID] = std::u16string(field.substr(0, field.find(u'\0')));
    }
    (void)Platform::CloseHandle(snapshot);
}

// Sorts one top-level window onto its road. The order of the checks matters: core windows and
// frames must be dealt with before the process name is looked at.
void AppEnumerator::EnumWindowProc(HWND window)
{
    if (!IsAppWindow(window)) {
        return;
    }
    const DWORD processId = ProcessOfWindow(window);
    if (processId == ownProcessId_) {
        return;
    }
    // A core window in its own right is the core-window pass's, where the
    // shell's are left out; through the desktop road it would be listed.
    if (Platform::EqualsIgnoreCase(Platform::GetClassName(window), CoreWindowClass)) {
        return;
    }
    // A frame belongs to the frame host's process, so the identity is taken from the core window
    // inside it.
    if (HWND core = FindCoreDescendant(window)) {
        AddFromWindow(core);
        return;
    }
    const auto process = processes_.find(processId);
    if (process == processes_.end()) {
        return;
    }
    const std::u16string& exeName = process->second;
    // A host process runs other programs' code, so its file name alone would merge them all. The
    // window title is added to tell them apart.
    if (IsHostName(exeName)) {
        std::u16string title;
        (void)GetCleanWindowTitle(window, title, HostTitleUnits);
        AppID id(ToLowerPath(exeName), title, u"", nullptr, 0);
        id.appUserModelId = GetProcessAppUserModelId(processId);
        AddUnique(id);
        return;
    }
    std::u16string path;
    if (!GetProcessImagePath(processId, path)) {
        // The path can be refused, for example for a process with higher rights; the snapshot's
        // bare file name then stands in for it.
        path = exeName;
    }
    path = ToLowerPath(path);
    if (ContainsText(path, u"applicationframehost.exe")) {
        return; // a frame without its core window
    }
    AppID id(path, u"", u"", nullptr, 0);
    id.appUserModelId = GetProcessAppUserModelId(processId);
    AddUnique(id);
}

// Adds the application behind a core window, unless it is this process, unknown to the snapshot or
// one of the shell's own.
void AppEnumerator::AddFromWindow(HWND coreWindow)
{
    const DWORD processId = ProcessOfWindow(coreWindow);
    if (processId == ownProcessId_ || processes_.find(processId) == processes_.end()) {
        return;
    }
    std::u16string path;
    if (!GetProcessImagePath(processId, path)) {
        // Unlike the desktop road there is no fallback to the file name, because the package
        // folder is found from the full path.
        return;
    }
    AppID id = MakeModernAppID(ToLowerPath(path), coreWindow);
    if (IsNotExcludedShellApp(id)) {
        id.appUserModelId = GetProcessAppUserModelId(processId);
        AddUnique(id);
    }
}

// Compare decides what counts as the same application. The first one found stays, so the list
// keeps the order of discovery.
void AppEnumerator::AddUnique(const AppID& id)
{
    for (const AppID& app : apps_) {
        if (app.Compare(id) == 0) {
            return;
        }
    }
    apps_.push_back(id);
}

// Chooses the name in steps: the package manifest, then the window's title, then the parent's
// title. The path must already be lower case, as the host check below looks for lower-case text.
AppID MakeModernAppID(const std::u16string& lowerImagePath, HWND window)
{
    std::u16string name;
    if (const std::u16string root = GetPackageRoot(lowerImagePath); !root.empty()) {
        name = ReadManifestDisplayName(root);
    }
    if (name.empty()) {
        (void)GetCleanWindowTitle(window, name, ModernTitleUnits);
        // Starting from the window's own title means that a parent title left unfilled passes the
        // next check and changes nothing.
        std::u16string parentTitle = name;
        (void)GetCleanWindowTitle(Platform::GetParent(window), parentTitle, ModernTitleUnits);
        if (!ContainsText(parentTitle, name)) {
            // Used when the parent's title does not contain the window's. "Inbox - Mail" gives
            // "Mail"; with several dashes the first one counts, so "A - B - C" gives "B - C".
            if (const std::size_t dash = parentTitle.find(u'-'); dash != std::u16string::npos) {
                std::u16string_view after = std::u16string_view(parentTitle).substr(dash + 1);
                while (!after.empty() && after.front() == u' ') {
                    after.remove_prefix(1);
                }
                name = std::u16string(after);
            } else {
                name = parentTitle;
            }
        }
    }
    const HICON icon = WindowIcon(window);
    std::u16string folder;
    // This host runs many packaged web applications from one image path, so the folder of the
    // application's own module is needed to tell them apart.
    if (ContainsText(lowerImagePath, u"wwahost.exe")) {
        GetWindowsAppsModuleFolder(ProcessOfWindow(window), folder);
    }
    return AppID(lowerImagePath, name, folder, icon, 1);
}

bool IsNotExcludedShellApp(const AppID& app)
{
    // Made once for the process; a function-local static is initialised once even when threads race.
    static const std::array<AppID, 2> shell{AppID(u"shellexperiencehost.exe", u"", u"", nullptr, 0),
                                            AppID(u"searchui.exe", u"", u"", nullptr, 0)};
    // True means the application is kept; it must differ from both shell entries.
    return app.Compare(shell[0]) != 0 && app.Compare(shell[1]) != 0;
}

} // namespace Lumira
