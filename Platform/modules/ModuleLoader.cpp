#include "Platform/modules/ModuleLoader.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <utility>

namespace Platform {

namespace {

constexpr std::string_view kDefaultExecutableName = "Vistrel.exe";
const HMODULE kExecutableHandle = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x00400000u));
constexpr std::uintptr_t kFirstModuleHandle = 0x10000000u;
// Keeps handles distinct: the first module gets 0x10000000, the second 0x10010000, and both lie
// above the executable's 0x00400000.
constexpr std::uintptr_t kModuleHandleStep = 0x10000u;

// One module with at least one open reference. Loading the same name in the same scope again
// raises the count instead of adding an entry.
struct LoadedModule {
    std::string key; // lower-case file name
    LoadScope scope;
    std::string path;
    int references = 0;
    void* library = nullptr; // a shared library laid into the program folder
};

// The mutex guards every other field. Names are stored in the form Key() gives them, so a lookup
// with another spelling misses. Registered modules are told apart by name and scope, while the
// absent sets go by name alone and so act on both scopes.
struct ModuleState {
    std::mutex mutex;
    std::map<std::pair<std::string, LoadScope>, SimulatedModule> registered;
    std::set<std::string> absentModules;
    std::set<std::pair<std::string, std::string>> absentFunctions;
    // Keyed by handle value. A std::map keeps its entries in place, so a pointer from FindLoaded
    // survives other loads until its own entry is erased.
    std::map<std::uintptr_t, LoadedModule> loaded;
    std::uintptr_t nextHandle = kFirstModuleHandle;
    std::string executableName{kDefaultExecutableName};
    std::map<UINT, std::string> executableStrings;
    std::vector<ModuleLoadRecord> log;
};

ModuleState& State()
{
    static ModuleState state;
    // The initialiser of a local static runs once, so the reset is registered on the first use of
    // the loader and not on each call.
    static const bool registered = (RegisterProcessReset(ResetModulesForTest), true);
    (void)registered;
    return state;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A real shared library at the program folder's mapped path (a simulator a
// test or `make run` laid there); only a regular file of this user is opened.
void* OpenLaidLibrary(const std::string& windowsPath)
{
    // A path that cannot be mapped to the host's file system counts as no library, just like a
    // missing file.
    const auto mapped = MapWindowsPath(windowsPath);
    if (!mapped) {
        return nullptr;
    }
    struct stat info {};
    if (::stat(mapped->c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        return nullptr;
    }
    // RTLD_NOW makes a library with unresolved symbols fail here and not at a later call;
    // RTLD_LOCAL keeps its symbols from satisfying those of other libraries.
    return ::dlopen(mapped->c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Windows appends ".dll" to a file name without an extension.
std::string WithDefaultExtension(std::string_view name)
{
    std::string file(name);
    // Any dot counts as an extension, so "Kernel32" becomes "Kernel32.dll" while "driver.v2" stays
    // as it is.
    if (file.find('.') == std::string::npos) {
        file += ".dll";
    }
    return file;
}

// The common form for comparing names: "KERNEL32" and "Kernel32.dll" both become "kernel32.dll".
std::string Key(std::string_view fileName) { return ToLowerAscii(WithDefaultExtension(fileName)); }

// Splits at either slash and drops empty and "." parts, so "C:\Windows\\.\System32\" gives "C:",
// "Windows", "System32". A ".." part is kept, because Resolve has to see it to refuse it.
std::vector<std::string> Components(std::string_view path)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (IsSeparator(c)) {
            if (!current.empty() && current != ".") {
                parts.push_back(current);
            }
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty() && current != ".") {
        parts.push_back(current);
    }
    return parts;
}

// Compares part by part without regard to case, so doubled or mixed slashes in the original paths
// make no difference.
bool SameFolder(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!EqualsIgnoreCase(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

// Wants a letter, a colon and a separator. "C:x.dll" fails, since on Windows it depends on the
// drive's current folder.
bool IsDrivePath(std::string_view path)
{
    const bool letter = !path.empty() && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
    return letter && path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]);
}

// The outcome of name checking alone; a path that resolves may still have no module behind it.
struct Resolution {
    std::string path;     // full Windows path, empty when refused
    std::string fileName; // last component
    DWORD error = ERROR_SUCCESS;
};

Resolution Refused(DWORD error) { return Resolution{{}, {}, error}; }

// Accepts a full path only when it names a file directly in the given folder; a subfolder has one
// part more and is refused.
Resolution ResolveFullPath(std::string_view fileName, std::string_view folder)
{
    if (!IsDrivePath(fileName)) {
        return Refused(ERROR_INVALID_PARAMETER);
    }
    if (!MapWindowsPath(fileName)) {
        // Passes on the reason the mapping left in the last error, or access denied if it left
        // none, so a refusal does not carry the success code.
        return Refused(GetLastError() == ERROR_SUCCESS ? ERROR_ACCESS_DENIED : GetLastError());
    }
    std::vector<std::string> parts = Components(fileName);
    // "C:\" alone leaves one part, the drive, and names no file.
    if (parts.size() < 2) {
        return Refused(ERROR_INVALID_PARAMETER);
    }
    std::string file = WithDefaultExtension(parts.back());
    parts.pop_back();
    if (!SameFolder(parts, Components(folder))) {
        return Refused(ERROR_ACCESS_DENIED);
    }
    // Built from the known folder and not from the caller's text, so different spellings of the
    // folder give one path.
    return Resolution{JoinWindowsPath(folder, file), file, ERROR_SUCCESS};
}

// Checks run from general to specific: malformed names, then ".." parts, then paths with two
// leading separators, and only then the rules of the scope. None of them looks at whether the
// module exists.
Resolution Resolve(std::string_view fileName, LoadScope scope)
{
    // An embedded zero would end the name early once it is handed on as a C string, so the checked
    // name and the opened one would differ.
    if (fileName.empty() || fileName.find('\0') != std::string_view::npos) {
        return Refused(ERROR_INVALID_PARAMETER);
    }
    for (const std::string& part : Components(fileName)) {
        if (part == "..") {
            return Refused(ERROR_ACCESS_DENIED);
        }
    }
    if (fileName.size() >= 2 && IsSeparator(fileName[0]) && IsSeparator(fileName[1])) {
        return Refused(ERROR_ACCESS_DENIED); // UNC and device namespaces
    }
    // A colon also makes a name not bare, so "C:x.dll" goes to ResolveFullPath and is refused
    // there as no drive path.
    const bool bare = fileName.find_first_of("\\/") == std::string_view::npos && fileName.find(':') == std::string_view::npos;
    switch (scope) {
    case LoadScope::SystemFolder: {
        const std::string folder = KnownFolderPath(KnownFolder::System);
        if (bare) {
            if (!IsPlainWindowsName(fileName)) {
                return Refused(ERROR_INVALID_PARAMETER);
            }
            const std::string file = WithDefaultExtension(fileName);
            return Resolution{JoinWindowsPath(folder, file), file, ERROR_SUCCESS};
        }
        return ResolveFullPath(fileName, folder);
    }
    case LoadScope::ProgramFolder:
        if (bare) {
            return Refused(ERROR_INVALID_PARAMETER); // never along a search path
        }
        return ResolveFullPath(fileName, KnownFolderPath(KnownFolder::ProgramFolder));
    }
    // Reached only by a scope value that has no case above.
    return Refused(ERROR_INVALID_PARAMETER);
}

// The caller holds the state's mutex and must keep it while using the pointer, because FreeLibrary
// may erase the entry.
LoadedModule* FindLoaded(ModuleState& state, HMODULE module)
{
    auto it = state.loaded.find(reinterpret_cast<std::uintptr_t>(module));
    return it == state.loaded.end() ? nullptr : &it->second;
}

std::string ExecutablePath(const ModuleState& state)
{
    return JoinWindowsPath(KnownFolderPath(KnownFolder::ProgramFolder), state.executableName);
}

} // namespace

// A later registration under the same name and scope replaces the earlier one. Handles already
// given out see the new functions, because GetProcAddress looks the module up by name each time.
void RegisterModule(SimulatedModule module)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Made in its own statement, before the module is moved from, since it needs the file name.
    auto key = std::make_pair(Key(module.fileName), module.location);
    state.registered.insert_or_assign(std::move(key), std::move(module));
}

bool IsModuleRegistered(std::string_view fileName, LoadScope location)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.registered.contains(std::make_pair(Key(fileName), location));
}

// Stops new loads only; a handle given out earlier keeps working.
void SetModuleAbsentForTest(std::string_view fileName, bool absent)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (absent) {
        state.absentModules.insert(Key(fileName));
    } else {
        state.absentModules.erase(Key(fileName));
    }
}

// Takes effect at the next GetProcAddress, for registered modules and laid libraries alike. The
// module's name ignores case, the function's does not.
void SetFunctionAbsentForTest(std::string_view fileName, std::string_view function, bool absent)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto key = std::make_pair(Key(fileName), std::string(function));
    if (absent) {
        state.absentFunctions.insert(std::move(key));
    } else {
        state.absentFunctions.erase(key);
    }
}

HMODULE LoadLibrary(std::string_view fileName, LoadScope scope)
{
    // Needs nothing from the shared state, so it runs before the lock is taken.
    Resolution where = Resolve(fileName, scope);
    auto& state = State();
    std::lock_guard lock(state.mutex);
    HMODULE handle = nullptr;
    if (where.error == ERROR_SUCCESS) {
        const std::string key = ToLowerAscii(where.fileName);
        const bool present =
            state.registered.contains(std::make_pair(key, scope)) && !state.absentModules.contains(key);
        void* library = nullptr;
        // A registered module wins over a file in the program folder, and one marked absent is not
        // looked for on disk either.
        if (!present && scope == LoadScope::ProgramFolder && !state.absentModules.contains(key)) {
            library = OpenLaidLibrary(where.path);
        }
        if (!present && library == nullptr) {
            where.error = ERROR_MOD_NOT_FOUND;
        } else {
            // The same name in the other scope is a separate module with a handle of its own.
            for (auto& [value, module] : state.loaded) {
                if (module.key == key && module.scope == scope) {
                    ++module.references;
                    handle = reinterpret_cast<HMODULE>(value);
                    break;
                }
            }
            if (!handle) {
                const std::uintptr_t value = state.nextHandle;
                // Moves on and does not go back when a module is freed, so until a reset an old
                // handle cannot come to mean another module.
                state.nextHandle += kModuleHandleStep;
                state.loaded.emplace(value, LoadedModule{key, scope, where.path, 1, library});
                // The table entry owns the library from here on; clearing the pointer keeps the
                // check below from closing it.
                library = nullptr;
                handle = reinterpret_cast<HMODULE>(value);
            }
            // Still set only when the module was loaded already. Each dlopen adds a reference, and
            // the entry holds the first one, so the extra one is given back here.
            if (library != nullptr) {
                ::dlclose(library);
            }
        }
    }
    // Refused and failed loads are logged too: a refused name has an empty path, a missing module
    // the path it resolved to.
    state.log.push_back(ModuleLoadRecord{std::string(fileName), scope, where.path, where.error});
    SetLastError(where.error);
    return handle;
}

FARPROC GetProcAddress(HMODULE module, std::string_view functionName)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const LoadedModule* loaded = FindLoaded(state, module);
    if (!loaded) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A laid library answers from its own symbols, and the table of registered functions is not
    // consulted.
    if (loaded->library != nullptr) {
        if (state.absentFunctions.contains(std::make_pair(loaded->key, std::string(functionName)))) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        void* symbol = ::dlsym(loaded->library, std::string(functionName).c_str());
        if (symbol == nullptr) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        return reinterpret_cast<FARPROC>(symbol);
    }
    auto registered = state.registered.find(std::make_pair(loaded->key, loaded->scope));
    if (registered == state.registered.end() ||
        state.absentFunctions.contains(std::make_pair(loaded->key, std::string(functionName)))) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    auto function = registered->second.functions.find(std::string(functionName));
    // A function registered with a null pointer counts as missing, so success cannot return null.
    if (function == registered->second.functions.end() || !function->second) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return function->second;
}

BOOL FreeLibrary(HMODULE module)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto it = state.loaded.find(reinterpret_cast<std::uintptr_t>(module));
    if (it == state.loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Only the last release closes a laid library and retires the handle. Function pointers taken
    // from that library must not be called afterwards, as its code may be unmapped.
    if (--it->second.references == 0) {
        if (it->second.library != nullptr) {
            ::dlclose(it->second.library);
        }
        state.loaded.erase(it);
    }
    return TRUE;
}

// Finds a module that is already loaded and takes no reference, so the result must not be paid
// back with FreeLibrary. Any folder in the name is ignored.
HMODULE GetModuleHandle(std::string_view fileName)
{
    if (fileName.empty()) {
        return kExecutableHandle;
    }
    std::string_view name = fileName;
    if (auto slash = name.find_last_of("\\/"); slash != std::string_view::npos) {
        name = name.substr(slash + 1);
    }
    const std::string key = Key(name);
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Goes through the handles in rising order, so when both scopes hold the name, the one loaded
    // first is returned.
    for (const auto& [value, module] : state.loaded) {
        if (module.key == key) {
            return reinterpret_cast<HMODULE>(value);
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

std::optional<std::string> GetModuleFileName(HMODULE module)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (module == nullptr || module == kExecutableHandle) {
        return ExecutablePath(state);
    }
    if (const LoadedModule* loaded = FindLoaded(state, module)) {
        return loaded->path;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return std::nullopt;
}

// Splits the path at the last separator: "C:\Tools\App.exe" gives the name "App.exe" and the
// program folder "C:\Tools". An empty path, one without a separator or one that ends in a
// separator restores the defaults. Name and folder change under one lock, so GetModuleFileName
// cannot pair the new name with the old folder.
void SetExecutablePath(std::string_view windowsPath)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto slash = windowsPath.find_last_of("\\/");
    if (windowsPath.empty() || slash == std::string_view::npos || slash + 1 == windowsPath.size()) {
        state.executableName = std::string(kDefaultExecutableName);
        SetProgramFolder("");
        return;
    }
    state.executableName = std::string(windowsPath.substr(slash + 1));
    SetProgramFolder(windowsPath.substr(0, slash));
}

void SetExecutableStrings(std::map<UINT, std::string> strings)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.executableStrings = std::move(strings);
}

std::optional<std::string> FindModuleString(HMODULE module, UINT id)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const std::map<UINT, std::string>* table = nullptr;
    if (module == nullptr || module == kExecutableHandle) {
        table = &state.executableStrings;
    } else if (const LoadedModule* loaded = FindLoaded(state, module)) {
        // A laid library has no strings here: without a registration the table stays null and the
        // string is reported as not found, while an unknown handle is an invalid one.
        auto registered = state.registered.find(std::make_pair(loaded->key, loaded->scope));
        if (registered != state.registered.end()) {
            table = &registered->second.strings;
        }
    } else {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    if (!table) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    auto it = table->find(id);
    if (it == table->end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    return it->second;
}

std::vector<ModuleLoadRecord> ModuleLoadLog()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Returned as a copy, so the caller can read it without the lock while loads go on.
    return state.log;
}

void ResetModulesForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Registrations go as well, so a test has to install its modules again after a reset.
    state.registered.clear();
    state.absentModules.clear();
    state.absentFunctions.clear();
    // Laid libraries are closed whatever their reference count, and this has to happen before the
    // entries with their pointers are cleared.
    for (auto& [handle, module] : state.loaded) {
        if (module.library != nullptr) {
            ::dlclose(module.library);
        }
    }
    state.loaded.clear();
    // Handle values start over, so one kept from before the reset may match a module loaded after
    // it.
    state.nextHandle = kFirstModuleHandle;
    state.executableName = std::string(kDefaultExecutableName);
    state.executableStrings.clear();
    state.log.clear();
    SetProgramFolder("");
}

} // namespace Platform
