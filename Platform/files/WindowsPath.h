// Windows path texts and where they live on this machine: a drive path
// `C:\A\B` is `<StateRoot()>/drive_c/A/B`. Outside text reaches the disk only
// through MapWindowsPath, which never yields a path outside the root.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Maps an absolute drive path (`\` or `/` separators, drive letter in any case)
// under the state root. Refused with nullopt and the last error set:
// ERROR_ACCESS_DENIED for `..` components, device names (CON, NUL, COM1...,
// also with an extension), `\\?\`, `\\.\`, UNC, embedded NUL and relative or
// drive-relative paths; ERROR_INVALID_NAME for characters no Windows name may
// hold (`< > : " | ? *`, control characters). As on Windows, "." components
// are dropped and trailing dots and spaces of a component are ignored.
[[nodiscard]] std::optional<std::filesystem::path> MapWindowsPath(std::string_view windowsPath);

// As MapWindowsPath, but where the mapped path does not exist, each component
// is looked up ignoring ASCII case as Windows does (any one match where several
// differ only in case); the mapped path itself when there is no such file.
[[nodiscard]] std::optional<std::filesystem::path> MapExistingWindowsPath(std::string_view windowsPath);

// `base` + `\` + `name`, with exactly one separator between them.
std::string JoinWindowsPath(std::string_view base, std::string_view name);

// CON, PRN, AUX, NUL, COM1-9, LPT1-9 (also COM¹²³, LPT¹²³), CONIN$, CONOUT$,
// in any case, with or without an extension ("nul.txt").
bool IsReservedDeviceName(std::string_view component);

// Whether `name` can stand as one path component as it is: not empty, no
// separator, no character Windows refuses, not only dots and spaces, no
// trailing dot or space, not a device name.
bool IsPlainWindowsName(std::string_view name);

} // namespace Platform
