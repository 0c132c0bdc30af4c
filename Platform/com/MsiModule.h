// "Msi.dll" among the system libraries, with the two installer calls that turn
// an advertised shortcut into its program: MsiGetShortcutTargetW reads the
// product, feature and component codes a link file carries, and
// MsiProvideComponentW gives the installed path of a component. The loader's
// knobs make the module or either function absent.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <string_view>

namespace Platform {

inline constexpr UINT ERROR_UNKNOWN_COMPONENT = 1607;
inline constexpr UINT ERROR_FUNCTION_FAILED = 1627;
inline constexpr UINT ERROR_MORE_DATA_MSI = 234;
inline constexpr DWORD INSTALLMODE_EXISTING = static_cast<DWORD>(-1);
// Each code buffer holds a GUID text and its NUL.
inline constexpr std::size_t MsiCodeUnits = 39;

// `product`, `feature` and `component` hold MsiCodeUnits units each (any may be
// null). ERROR_FUNCTION_FAILED for a file that is no installer shortcut or
// whose codes do not fit.
using MsiGetShortcutTargetWFunction = UINT (*)(const char16_t* target, char16_t* product, char16_t* feature,
                                               char16_t* component);
// `units` gives the buffer's size in units and comes back as the path's length;
// ERROR_MORE_DATA_MSI when it does not fit, ERROR_UNKNOWN_COMPONENT for a
// component never installed.
using MsiProvideComponentWFunction = UINT (*)(const char16_t* product, const char16_t* feature,
                                              const char16_t* component, DWORD installMode, char16_t* path,
                                              DWORD* units);

UINT MsiGetShortcutTargetW(const char16_t* target, char16_t* product, char16_t* feature, char16_t* component);
UINT MsiProvideComponentW(const char16_t* product, const char16_t* feature, const char16_t* component,
                          DWORD installMode, char16_t* path, DWORD* units);

// Idempotent.
void InstallMsiModule();

// The Windows path the component of that product was installed at.
void SetInstalledComponentForTest(std::string_view product, std::string_view component, std::string_view path);

} // namespace Platform
