// Lumira's extension library "WRTExtension.dll", which carries the start-up
// task and voice-command functions. It is loaded once per process, and only
// by its full path in the program's own folder.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string_view>

namespace Lumira {

inline constexpr std::string_view WRTExtensionFileName = "WRTExtension.dll";
inline constexpr std::string_view InitVoiceCommandFunction = "InitVoiceCommand";
inline constexpr std::string_view EnableStartupTaskFunction = "EnableStartupTask";

// Loads the library when no handle is held and marks the load attempted, also
// when it failed. The handle is kept for the life of the process.
void LoadWRTExtension();

// Null when the library is not loaded.
HMODULE GetWRTExtension();
bool IsWRTExtensionLoadAttempted();

} // namespace Lumira
