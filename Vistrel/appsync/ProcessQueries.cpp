/*
 * Reads facts about another process through a handle opened for each query and closed by
 * ProcessHandle. The image path and module queries use functions found at run time, which may be
 * absent, while the application id comes from a direct Platform call. Module paths feed the
 * package folder search. Failures are not reported in detail: the caller gets false, an empty text
 * or an unchanged output.
 */
#include "Vistrel/appsync/ProcessQueries.h"

#include "Vistrel/appsync/AppPathText.h"
#include "Vistrel/appsync/LibraryCalls.h"

#include "Platform/desktop/ProcessImages.h"
#include "Platform/modules/Kernel32Module.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace Lumira {

namespace {

// A member stays null when its library or function is missing, so users test it before the call.
struct ProcessCalls {
    Platform::QueryFullProcessImageNameWFunction queryImage = nullptr;
    Platform::GetModuleFileNameExWFunction moduleFileName = nullptr;
    Platform::EnumProcessModulesExFunction enumModules = nullptr;
};

ProcessCalls TheProcessCalls()
{
    // The caller receives its own copy of the pointers, and the lookup itself runs only when none
    // are kept.
    return LibraryCallsOnce<ProcessCalls>([] {
        ProcessCalls calls;
        calls.queryImage = reinterpret_cast<Platform::QueryFullProcessImageNameWFunction>(
            LookUpSystemFunction("Kernel32.dll", "QueryFullProcessImageNameW"));
        calls.moduleFileName = reinterpret_cast<Platform::GetModuleFileNameExWFunction>(
            LookUpSystemFunction("psapi.dll", "GetModuleFileNameExW"));
        calls.enumModules = reinterpret_cast<Platform::EnumProcessModulesExFunction>(
            LookUpSystemFunction("psapi.dll", "EnumProcessModulesEx"));
        return calls;
    });
}

// Closes the handle when it goes.
struct ProcessHandle {
    HANDLE handle;
    explicit ProcessHandle(HANDLE h) : handle(h) {}
    // A copy would close the same handle a second time.
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle()
    {
        // OpenProcess reports failure with null, not with INVALID_HANDLE_VALUE.
        if (handle != nullptr) {
            (void)Platform::CloseHandle(handle);
        }
    }
};

} // namespace

bool GetProcessImagePath(DWORD processId, std::u16string& path)
{
    const ProcessHandle process(Platform::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
    if (process.handle == nullptr) {
        return false;
    }
    const ProcessCalls calls = TheProcessCalls();
    char16_t buffer[ImagePathUnits] = {};
    DWORD size = ImagePathUnits;
    // `size` goes in as the capacity and comes back as the length without the terminating zero;
    // the clamp keeps it at 499 or less.
    if (calls.queryImage != nullptr && calls.queryImage(process.handle, 0, buffer, &size)) {
        path.assign(buffer, std::min<DWORD>(size, ImagePathUnits - 1));
        return true;
    }
    // Reached when the first function is missing and also when its call fails.
    if (calls.moduleFileName != nullptr) {
        // A null module asks for the process's own executable.
        const DWORD copied = calls.moduleFileName(process.handle, nullptr, buffer, ImagePathUnits);
        if (copied > 0) {
            path.assign(buffer, std::min<DWORD>(copied, ImagePathUnits - 1));
            return true;
        }
    }
    return false;
}

void GetProcessModules(DWORD processId, std::vector<std::u16string>& modules)
{
    const ProcessCalls calls = TheProcessCalls();
    if (calls.enumModules == nullptr || calls.moduleFileName == nullptr) {
        return;
    }
    const ProcessHandle process(Platform::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (process.handle == nullptr) {
        return;
    }
    std::vector<HMODULE> handles(MaxListedModules);
    DWORD needed = 0;
    // Sizes are in bytes, and `needed` reports what all modules would take. With 8-byte handles,
    // 1500 modules give 12000, or 1500 entries, which is then cut to the 1024 held.
    if (!calls.enumModules(process.handle, handles.data(), static_cast<DWORD>(handles.size() * sizeof(HMODULE)),
                           &needed, LIST_MODULES_ALL)) {
        return;
    }
    // A process with more modules than the array holds: the first ones.
    const std::size_t count = std::min<std::size_t>(needed / sizeof(HMODULE), handles.size());
    // Collected apart from `modules`, so one module whose path cannot be read drops the whole
    // listing instead of leaving half of it with the caller.
    std::vector<std::u16string> found;
    for (std::size_t i = 0; i < count; ++i) {
        char16_t buffer[ModulePathUnits] = {};
        const DWORD copied = calls.moduleFileName(process.handle, handles[i], buffer, ModulePathUnits);
        if (copied == 0) {
            return;
        }
        found.push_back(ToLowerPath(std::u16string_view(buffer, std::min<DWORD>(copied, ModulePathUnits - 1))));
    }
    modules.insert(modules.end(), found.begin(), found.end());
}

void GetWindowsAppsModuleFolder(DWORD processId, std::u16string& folder)
{
    std::vector<std::u16string> modules;
    GetProcessModules(processId, modules);
    for (const std::u16string& module : modules) {
        // The search text is lower case, as GetProcessModules delivers the paths. Only the first
        // hit counts: if it yields no folder part, later modules are not tried.
        if (ContainsText(module, u"\\windowsapps\\")) {
            std::u16string part;
            if (GetFolderPart(module, part)) {
                folder = part;
            }
            return;
        }
    }
}

std::u16string GetProcessAppUserModelId(DWORD processId)
{
    const ProcessHandle process(Platform::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (process.handle == nullptr) {
        return {};
    }
    std::uint32_t length = 0;
    // The first call passes no buffer and only asks for the length. ERROR_INSUFFICIENT_BUFFER is
    // the expected answer here; another result means there is no id to fetch.
    if (Platform::GetApplicationUserModelId(process.handle, &length, nullptr) !=
        static_cast<LONG>(ERROR_INSUFFICIENT_BUFFER)) {
        return {};
    }
    // One unit more than asked for, zero-filled, so the text is terminated in any case.
    std::u16string id(std::size_t{length} + 1, u'\0');
    length += 1;
    if (Platform::GetApplicationUserModelId(process.handle, &length, id.data()) != static_cast<LONG>(ERROR_SUCCESS)) {
        return {};
    }
    // Drops the terminator and the spare units, which would otherwise count as part of the id and
    // spoil comparisons.
    id.resize(std::u16string_view(id.c_str()).size());
    return id;
}

} // namespace Lumira
