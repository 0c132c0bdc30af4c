#include "Platform/desktop/ProcessImages.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/modules/ModuleLoader.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace Platform {

namespace {

struct ProcessTable {
    std::mutex mutex;
    std::map<DWORD, std::string> images;
    std::map<std::uintptr_t, DWORD> handles;
    std::uintptr_t next = 0x5000;
};

ProcessTable& Table()
{
    static ProcessTable* table = new ProcessTable;
    return *table;
}

const bool g_tableReset = (RegisterProcessReset([] {
                               ProcessTable& table = Table();
                               std::lock_guard lock(table.mutex);
                               table.images.clear();
                               table.handles.clear();
                           }),
                           true);

// The image of a known process; this one's is the executable's unless a test
// named another; the virtual desktop's processes are known by their records.
std::optional<std::string> ImageOf(ProcessTable& table, DWORD processId)
{
    if (auto found = table.images.find(processId); found != table.images.end()) {
        return found->second;
    }
    if (processId == GetCurrentProcessId()) {
        return GetModuleFileName(nullptr);
    }
    if (const DesktopProcess* process = CurrentDesktop()->FindProcess(processId)) {
        return process->image;
    }
    return std::nullopt;
}

HANDLE GetProcessHandleFromHwnd(HWND hwnd)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    if (processId == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
}

DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, char16_t* name, DWORD size)
{
    if (module != nullptr || name == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ProcessTable& table = Table();
    std::optional<std::string> image;
    {
        std::lock_guard lock(table.mutex);
        const auto found = table.handles.find(reinterpret_cast<std::uintptr_t>(process));
        if (found != table.handles.end()) {
            image = ImageOf(table, found->second);
        }
    }
    if (!image) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::u16string wide = Utf8ToUtf16(*image);
    const DWORD copied = static_cast<DWORD>(std::min<std::size_t>(wide.size(), size - 1));
    std::copy_n(wide.begin(), copied, name);
    name[copied] = u'\0';
    return copied;
}

} // namespace

HANDLE OpenProcess(DWORD /*access*/, BOOL /*inherit*/, DWORD processId)
{
    ProcessTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (!ImageOf(table, processId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::uintptr_t handle = table.next++;
    table.handles[handle] = processId;
    return reinterpret_cast<HANDLE>(handle);
}

DWORD GetProcessId(HANDLE process)
{
    ProcessTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.handles.find(reinterpret_cast<std::uintptr_t>(process));
    if (found == table.handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return found->second;
}

BOOL CloseHandle(HANDLE handle)
{
    ProcessTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (table.handles.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

void InstallPsapiModule()
{
    if (IsModuleRegistered("psapi.dll", LoadScope::SystemFolder)) {
        return;
    }
    RegisterModule(SimulatedModule{"psapi.dll",
                                   LoadScope::SystemFolder,
                                   {{"GetModuleFileNameExW", ToFarProc(&GetModuleFileNameExW)}},
                                   {}});
}

void InstallOleaccModule()
{
    if (IsModuleRegistered("Oleacc.dll", LoadScope::SystemFolder)) {
        return;
    }
    RegisterModule(SimulatedModule{"Oleacc.dll",
                                   LoadScope::SystemFolder,
                                   {{"GetProcessHandleFromHwnd", ToFarProc(&GetProcessHandleFromHwnd)}},
                                   {}});
}

void SetProcessImageForTest(DWORD processId, std::string_view windowsPath)
{
    ProcessTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (windowsPath.empty()) {
        table.images.erase(processId);
    } else {
        table.images[processId] = std::string(windowsPath);
    }
}

} // namespace Platform
