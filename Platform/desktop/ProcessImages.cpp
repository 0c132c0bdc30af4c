/*
 * Answers questions about processes from an in-memory table and the virtual desktop's records.
 * OpenProcess turns a known process id into a numbered handle; the calls that read an image, a
 * module list or a user model id take the handle back to its id under the table's mutex, check for
 * a fault set on that process, and only then look the answer up. An image named by a test goes
 * before the executable's own path and before a desktop record. Static initializers tie the table
 * to the process reset and to the image reader, and the psapi and Oleacc functions are reached
 * through the modules registered near the end.
 */
#include "Platform/desktop/ProcessImages.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/detail/ProcessTable.h"
#include "Platform/modules/Kernel32Module.h"
#include "Platform/modules/ModuleLoader.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

namespace {

// Module handles of other processes: the image at the base, then one apart each.
constexpr std::uintptr_t kModuleBase = 0x00400000;
constexpr std::uintptr_t kModuleStep = 0x00010000;

// The mutex guards every field. The member functions and the helpers that take a ProcessTable& do
// not lock, so their caller must hold the mutex; as it is not recursive, locking again inside them
// would deadlock.
struct ProcessTable {
    std::mutex mutex;
    std::map<DWORD, std::string> images;
    std::map<std::uintptr_t, DWORD> handles;
    std::set<std::pair<DWORD, ProcessFault>> faults;
    // Only grows, and a reset leaves it alone, so a handle kept from before a reset does not come
    // to name a process opened later.
    std::uintptr_t next = 0x5000;

    bool Faulty(DWORD processId, ProcessFault fault) const { return faults.count({processId, fault}) != 0; }
    // Empty for a handle that was closed or never given, null included, since numbering starts at
    // 0x5000.
    std::optional<DWORD> ProcessOf(HANDLE handle) const
    {
        const auto found = handles.find(reinterpret_cast<std::uintptr_t>(handle));
        return found == handles.end() ? std::nullopt : std::optional<DWORD>(found->second);
    }
};

ProcessTable& Table()
{
    // Made on first use, so static initializers can reach it in whatever order they run, and never
    // deleted, so it is still there while other statics are destroyed.
    static ProcessTable* table = new ProcessTable;
    return *table;
}

// The comma expression yields a bool, which lets the registration run as part of static
// initialization.
const bool g_tableReset = (RegisterProcessReset([] {
                               ProcessTable& table = Table();
                               std::lock_guard lock(table.mutex);
                               table.images.clear();
                               table.handles.clear();
                               table.faults.clear();
                           }),
                           true);

// The image of a known process; this one's is the executable's unless a test
// named another; the virtual desktop's processes are known by their records.
std::optional<std::string> ImageOf(ProcessTable& table, DWORD processId)
{
    // Looked up first, so a test can override the image of this process and of a desktop process
    // alike.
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

// The image, then the further modules; none for an unknown process.
std::vector<std::string> ModulesOf(ProcessTable& table, DWORD processId)
{
    std::optional<std::string> image = ImageOf(table, processId);
    if (!image) {
        return {};
    }
    std::vector<std::string> modules{std::move(*image)};
    // This process lists its image alone; a process known only by an image from a test has no
    // record and does the same. Where a desktop process has such an image, that image comes first
    // and the record's modules still follow.
    if (processId != GetCurrentProcessId()) {
        if (const DesktopProcess* process = CurrentDesktop()->FindProcess(processId)) {
            modules.insert(modules.end(), process->modules.begin(), process->modules.end());
        }
    }
    return modules;
}

std::string FileNameOf(const std::string& path)
{
    // Either separator ends a folder: "C:\Apps\tool.exe" gives "tool.exe", and a path without one
    // is returned whole.
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The image for QueryFullProcessImageNameW; false with the last error set.
bool ReadImage(HANDLE process, std::string& image)
{
    ProcessTable& table = Table();
    std::lock_guard lock(table.mutex);
    const std::optional<DWORD> id = table.ProcessOf(process);
    if (!id) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (table.Faulty(*id, ProcessFault::ImagePath)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::optional<std::string> found = ImageOf(table, *id);
    // An open handle can outlast what is known of its process: a test that forgets the image
    // leaves the handle in the table with nothing behind it.
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    image = std::move(*found);
    return true;
}

// Hands the reader over during static initialization, so no install call is needed for it.
const bool g_imageReader = (SetProcessImageReader(&ReadImage), true);

// Goes from window to process id to OpenProcess, so the handle lands in the same table, is closed
// with CloseHandle, and is refused with OpenProcess's own errors. The table's mutex must not be
// held here, because OpenProcess takes it.
HANDLE GetProcessHandleFromHwnd(HWND hwnd)
{
    // Starts at 0 so that a lookup that writes no id is seen as a missing window.
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    if (processId == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
}

// Finds the path under the lock, then converts and copies it after the lock is released. A path
// that does not fit is cut without an error, so a result of size - 1 may mean a shortened path.
DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, char16_t* name, DWORD size)
{
    // A size of 0 must stop here: size - 1 below would wrap round to a huge count.
    if (name == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ProcessTable& table = Table();
    std::optional<std::string> path;
    // Stands for every miss below: an unknown handle, a process no longer known, a module value
    // off the grid, or an index past the list. Only a fault replaces it.
    DWORD error = ERROR_INVALID_HANDLE;
    {
        std::lock_guard lock(table.mutex);
        if (const std::optional<DWORD> id = table.ProcessOf(process)) {
            const auto at = reinterpret_cast<std::uintptr_t>(module);
            // A null module asks for the image and heeds the ImagePath fault; a module handle
            // heeds the Modules fault, even the handle at kModuleBase that also names the image.
            if (table.Faulty(*id, module == nullptr ? ProcessFault::ImagePath : ProcessFault::Modules)) {
                error = ERROR_ACCESS_DENIED;
            } else if (module == nullptr) {
                path = ImageOf(table, *id);
            } else if (at >= kModuleBase && (at - kModuleBase) % kModuleStep == 0) {
                const std::vector<std::string> modules = ModulesOf(table, *id);
                // Undoes the numbering of EnumProcessModulesEx: 0x00420000 is 0x20000 past the
                // base, so index 2, the third module. The list is built afresh, so a handle names
                // a position and not a fixed path.
                const std::size_t index = (at - kModuleBase) / kModuleStep;
                if (index < modules.size()) {
                    path = modules[index];
                }
            }
        }
    }
    if (!path) {
        SetLastError(error);
        return 0;
    }
    const std::u16string wide = Utf8ToUtf16(*path);
    // One unit is kept for the zero: with size 8 and a path of 20 units, 7 are copied, name[7] is
    // the zero and 7 is returned.
    const DWORD copied = static_cast<DWORD>(std::min<std::size_t>(wide.size(), size - 1));
    std::copy_n(wide.begin(), copied, name);
    name[copied] = u'\0';
    return copied;
}

// Succeeds even when the buffer is too small, so a caller can pass a null buffer with 0 bytes,
// read the size from needed, and call again.
BOOL EnumProcessModulesEx(HANDLE process, HMODULE* modules, DWORD bytes, DWORD* needed, DWORD /*filter*/)
{
    if (needed == nullptr || (modules == nullptr && bytes != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ProcessTable& table = Table();
    std::lock_guard lock(table.mutex);
    const std::optional<DWORD> id = table.ProcessOf(process);
    if (!id) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (table.Faulty(*id, ProcessFault::Modules)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const std::size_t count = ModulesOf(table, *id).size();
    *needed = static_cast<DWORD>(count * sizeof(HMODULE));
    // Whole handles only: with 8-byte handles, 3 modules and 20 bytes, needed is 24 and 2 handles
    // are written.
    const std::size_t room = std::min<std::size_t>(count, bytes / sizeof(HMODULE));
    for (std::size_t i = 0; i < room; ++i) {
        modules[i] = reinterpret_cast<HMODULE>(kModuleBase + i * kModuleStep);
    }
    return TRUE;
}

} // namespace

namespace DesktopDetail {

// Merges the three sources by process id, a later one replacing an earlier one, so each id appears
// once and the list is in ascending order of id.
std::vector<KnownProcess> KnownProcesses()
{
    ProcessTable& table = Table();
    std::lock_guard lock(table.mutex);
    std::map<DWORD, KnownProcess> known;
    known[GetCurrentProcessId()] = KnownProcess{GetCurrentProcessId(), {}, GetModuleFileName(nullptr).value_or("")};
    for (const DesktopProcess& process : CurrentDesktop()->processes) {
        known[process.id] = KnownProcess{process.id, process.name, process.image};
    }
    // Replaces the entire entry, so a name from the desktop's record goes too and is derived again
    // from the new image's file name below.
    for (const auto& [id, image] : table.images) {
        known[id] = KnownProcess{id, {}, image};
    }
    std::vector<KnownProcess> list;
    for (auto& [id, process] : known) {
        if (process.name.empty()) {
            process.name = FileNameOf(process.image);
        }
        list.push_back(std::move(process));
    }
    return list;
}

std::optional<DWORD> ProcessOfHandle(HANDLE handle)
{
    ProcessTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.ProcessOf(handle);
}

} // namespace DesktopDetail

// Each call gives a new handle, also for a process already open, so closing one leaves the others
// valid. Access and inheritance are ignored.
HANDLE OpenProcess(DWORD /*access*/, BOOL /*inherit*/, DWORD processId)
{
    ProcessTable& table = Table();
    std::lock_guard lock(table.mutex);
    // Checked before the fault, so an unknown process gives ERROR_INVALID_PARAMETER even with the
    // Open fault set.
    if (!ImageOf(table, processId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (table.Faulty(processId, ProcessFault::Open)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::uintptr_t handle = table.next++;
    table.handles[handle] = processId;
    return reinterpret_cast<HANDLE>(handle);
}

DWORD GetProcessId(HANDLE process)
{
    if (const std::optional<DWORD> id = DesktopDetail::ProcessOfHandle(process)) {
        return *id;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

// Tries the process handles first, then the snapshots. Their numbers start far apart, at 0x5000
// and 0x20000000, so one value is not meant for both.
BOOL CloseHandle(HANDLE handle)
{
    {
        ProcessTable& table = Table();
        std::lock_guard lock(table.mutex);
        if (table.handles.erase(reinterpret_cast<std::uintptr_t>(handle)) != 0) {
            return TRUE;
        }
    }
    // The process table's mutex is already released here; CloseSnapshot takes the snapshot table's
    // own, and the two are not held together.
    if (DesktopDetail::CloseSnapshot(handle)) {
        return TRUE;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// Reports through its return value and leaves the last error alone, unlike its neighbours.
LONG GetApplicationUserModelId(HANDLE process, std::uint32_t* length, char16_t* id)
{
    if (length == nullptr) {
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    }
    std::string aumid;
    {
        ProcessTable& table = Table();
        std::lock_guard lock(table.mutex);
        const std::optional<DWORD> processId = table.ProcessOf(process);
        if (!processId) {
            return static_cast<LONG>(ERROR_INVALID_HANDLE);
        }
        if (table.Faulty(*processId, ProcessFault::UserModelId)) {
            return static_cast<LONG>(ERROR_ACCESS_DENIED);
        }
        // This process skips the desktop's records, so its id stays empty and it ends in
        // APPMODEL_ERROR_NO_APPLICATION.
        if (*processId != GetCurrentProcessId()) {
            if (const DesktopProcess* record = CurrentDesktop()->FindProcess(*processId)) {
                aumid = record->aumid;
            }
        }
    }
    if (aumid.empty()) {
        return APPMODEL_ERROR_NO_APPLICATION;
    }
    const std::u16string wide = Utf8ToUtf16(aumid);
    // Counts the zero: an id of 8 units needs 9. The caller gets this number both when the buffer
    // is short and on success.
    const auto needed = static_cast<std::uint32_t>(wide.size() + 1);
    if (id == nullptr || *length < needed) {
        *length = needed;
        return static_cast<LONG>(ERROR_INSUFFICIENT_BUFFER);
    }
    std::copy(wide.begin(), wide.end(), id);
    id[wide.size()] = u'\0';
    *length = needed;
    return static_cast<LONG>(ERROR_SUCCESS);
}

// The check makes repeated calls harmless; the functions registered here are otherwise private to
// this translation unit.
void InstallPsapiModule()
{
    if (IsModuleRegistered("psapi.dll", LoadScope::SystemFolder)) {
        return;
    }
    RegisterModule(SimulatedModule{"psapi.dll",
                                   LoadScope::SystemFolder,
                                   {{"GetModuleFileNameExW", ToFarProc(&GetModuleFileNameExW)},
                                    {"EnumProcessModulesEx", ToFarProc(&EnumProcessModulesEx)}},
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

// Faults are kept as pairs of process and kind, so one process can have several at once and each
// is switched off by itself.
void SetProcessFaultForTest(DWORD processId, ProcessFault fault, bool on)
{
    ProcessTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (on) {
        table.faults.insert({processId, fault});
    } else {
        table.faults.erase({processId, fault});
    }
}

} // namespace Platform
