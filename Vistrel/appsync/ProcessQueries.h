// What the presets read of another application's process: its image path,
// its modules, the package folder its modules come from and its application
// user model id. Every path is given as the process has it; callers lower-case.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>
#include <vector>

namespace Lumira {

// Units of the image path buffer and of a module path buffer, zero included.
inline constexpr DWORD ImagePathUnits = 500;
inline constexpr DWORD ModulePathUnits = 260;
// Handles one module listing holds; further modules are not seen.
inline constexpr DWORD MaxListedModules = 1024;

// "Kernel32.dll"'s QueryFullProcessImageNameW, else "psapi.dll"'s
// GetModuleFileNameExW; false (path untouched) when neither gives one.
bool GetProcessImagePath(DWORD processId, std::u16string& path);
// Lower-cased module paths in module order; nothing added on any failure.
void GetProcessModules(DWORD processId, std::vector<std::u16string>& modules);
// The folder of the first module under "\windowsapps\"; out unchanged when none is.
void GetWindowsAppsModuleFolder(DWORD processId, std::u16string& folder);
// Empty when the process has none or cannot be asked.
std::u16string GetProcessAppUserModelId(DWORD processId);

} // namespace Lumira
