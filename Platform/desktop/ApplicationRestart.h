// Restart registration with Windows and the HTML control's feature switches
// of the process: recorded, nothing restarts a process here.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr DWORD RESTART_NO_CRASH = 1;
inline constexpr DWORD RESTART_NO_HANG = 2;
inline constexpr DWORD RESTART_NO_PATCH = 4;
inline constexpr DWORD RESTART_NO_REBOOT = 8;

inline constexpr int FEATURE_DISABLE_NAVIGATION_SOUNDS = 21;
inline constexpr DWORD SET_FEATURE_ON_PROCESS = 0x00000002;

namespace Platform {

struct RestartRegistration {
    std::string commandLine;
    DWORD flags = 0;
};

[[nodiscard]] HRESULT RegisterApplicationRestart(std::string_view commandLine, DWORD flags);
std::optional<RestartRegistration> CurrentRestartRegistration();

[[nodiscard]] HRESULT CoInternetSetFeatureEnabled(int feature, DWORD flags, BOOL enable);
bool IsInternetFeatureEnabled(int feature);

void ResetApplicationRestartForTest();

} // namespace Platform
