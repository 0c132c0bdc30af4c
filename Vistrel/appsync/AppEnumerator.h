// The running applications, taken from the process snapshot and the windows:
// every visible window of another process names its program, hosts are seen
// through ("dllhost.exe" and "rundll32.exe" by window title, a frame of
// "applicationframehost.exe" by its core window, "wwahost.exe" by its package
// folder), and the shell's own core windows are left out. One enumerator
// serves one listing, on one thread.
#pragma once

#include "Vistrel/appsync/AppID.h"

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Lumira {

class AppEnumerator final {
public:
    AppEnumerator();
    AppEnumerator(const AppEnumerator&) = delete;
    AppEnumerator& operator=(const AppEnumerator&) = delete;

    // Takes the snapshot, walks the windows and gives the first application.
    virtual bool First(AppID& out);
    virtual bool Next(AppID& out);

private:
    void TakeSnapshot();
    void EnumWindowProc(HWND window);
    void AddFromWindow(HWND coreWindow);
    void AddUnique(const AppID& id);

    std::map<DWORD, std::u16string> processes_; // id -> executable name, as the snapshot gives it
    std::vector<AppID> apps_;                   // in the order found
    std::size_t cursor_ = 0;
    DWORD ownProcessId_ = 0;
};

// The identity of a core window's application: named by its package's
// manifest, else by the window's or its frame's clean title; kind 1.
AppID MakeModernAppID(const std::u16string& lowerImagePath, HWND window);
// False for the shell's own core windows ("shellexperiencehost.exe", "searchui.exe").
bool IsNotExcludedShellApp(const AppID& app);

} // namespace Lumira
