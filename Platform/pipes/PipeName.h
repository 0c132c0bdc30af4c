// Where a named pipe lives: "\\.\pipe\NAME" is a Unix-domain socket at
// <StateRoot()>/pipes/name. Names are case-insensitive, as on Windows, so the
// socket's file name is the ASCII lower-case form of NAME.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace Platform {

// Accepts "\\.\pipe\NAME" ("pipe" in any case) or a bare NAME. Refuses (nullopt,
// last error ERROR_INVALID_NAME) another server than ".", an empty name, and names
// holding '/', '\', NUL or "..", or starting with '.'; a socket path longer than
// the system allows gives ERROR_FILENAME_EXCED_RANGE.
[[nodiscard]] std::optional<std::filesystem::path> MapPipeName(std::string_view pipeName);

// <StateRoot()>/pipes.
std::filesystem::path PipesFolder();

} // namespace Platform
