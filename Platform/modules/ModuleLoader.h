// The library loader over a registry of simulated modules. Every load names
// where the library must lie: a system library comes only from the system
// folder, any other library only by its full path in the program's own folder.
// A bare name is never looked up along a search path, so no file planted in
// the working folder or on PATH can be loaded in place of the real one.
#pragma once

#include "Platform/core/WinTypes.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// What GetProcAddress hands out; callers cast it to the function's own type.
using FARPROC = void (*)();

template <class F>
FARPROC ToFarProc(F* function)
{
    return reinterpret_cast<FARPROC>(function);
}

enum class LoadScope {
    SystemFolder,   // "dxgi.dll" or "C:\Windows\System32\dxgi.dll"
    ProgramFolder,  // "<program folder>\WRTExtension.dll", the full path only
};

struct SimulatedModule {
    std::string fileName;                  // "dxgi.dll"; matched without regard to case
    LoadScope location = LoadScope::SystemFolder;
    std::map<std::string, FARPROC> functions; // by exact name
    std::map<UINT, std::string> strings;      // string resources, UTF-8
};

// Adds the module, replacing one of the same file name and location.
void RegisterModule(SimulatedModule module);
// Whether a module of that name is registered in that location (absent or not).
bool IsModuleRegistered(std::string_view fileName, LoadScope location);

// Knobs: an absent module fails to load (ERROR_MOD_NOT_FOUND); an absent
// function is not found (ERROR_PROC_NOT_FOUND), also in a module already loaded.
void SetModuleAbsentForTest(std::string_view fileName, bool absent);
void SetFunctionAbsentForTest(std::string_view fileName, std::string_view function, bool absent);

// Loads the module, or returns nullptr with the last error set:
// ERROR_INVALID_PARAMETER for an empty name, a bare name in the program scope,
// a relative path, or a system library named by anything but its name or its
// full path in the system folder; ERROR_ACCESS_DENIED for a path with ".." or
// device names, or one that lies outside the scope's folder (folders compare
// without regard to case); ERROR_MOD_NOT_FOUND when no such module is there.
// Loading a module again returns the same handle and counts one more reference.
[[nodiscard]] HMODULE LoadLibrary(std::string_view fileName, LoadScope scope);

// nullptr with ERROR_INVALID_HANDLE for a handle that is not loaded, or
// ERROR_PROC_NOT_FOUND for a function the module does not have.
[[nodiscard]] FARPROC GetProcAddress(HMODULE module, std::string_view functionName);

// Drops one reference; the handle is gone with the last. FALSE with
// ERROR_INVALID_HANDLE for a handle that is not loaded (the executable's own
// handle is never freed).
BOOL FreeLibrary(HMODULE module);

// An empty name gives the executable's handle; otherwise the handle of a
// loaded module of that file name, or nullptr with ERROR_MOD_NOT_FOUND.
[[nodiscard]] HMODULE GetModuleHandle(std::string_view fileName = {});

// The Windows path of the executable (nullptr or its handle) or of a loaded
// module; nullopt with ERROR_INVALID_HANDLE otherwise.
[[nodiscard]] std::optional<std::string> GetModuleFileName(HMODULE module);

// The executable's full Windows path; its folder becomes the program folder
// (KnownFolder::ProgramFolder). An empty text restores the default,
// "C:\Program Files\Norvik Vistrel\Vistrel.exe".
void SetExecutablePath(std::string_view windowsPath);
// The executable's string resources (what LoadString reads for its handle).
void SetExecutableStrings(std::map<UINT, std::string> strings);

struct ModuleLoadRecord {
    std::string requested;  // the text the caller gave
    LoadScope scope;
    std::string resolved;   // the full path looked for; empty when refused before that
    DWORD error;            // ERROR_SUCCESS when loaded
};
// Every LoadLibrary call of this process, in order.
std::vector<ModuleLoadRecord> ModuleLoadLog();

// Forgets every module, handle, knob, string and the log; the executable path
// returns to its default.
void ResetModulesForTest();

// The string resource `id` of a loaded module or of the executable (nullptr or
// its handle); nullopt with ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_INVALID_HANDLE.
[[nodiscard]] std::optional<std::string> FindModuleString(HMODULE module, UINT id);

} // namespace Platform
