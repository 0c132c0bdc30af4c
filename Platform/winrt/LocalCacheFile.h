// Files of the package's local cache folder (LocalCache), reached by plain
// file names only. An append that cannot be made is an error, not a silent loss.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The host folder of the current package's LocalCache (not created here).
std::filesystem::path LocalCacheFolder();

// Creates the folder and the file as needed and appends `text`. Throws
// std::runtime_error when the name is no plain file name or the write fails.
void AppendToLocalCacheFile(std::string_view fileName, std::string_view text);

// The file's whole text; nullopt when it is absent or unreadable.
std::optional<std::string> ReadLocalCacheFile(std::string_view fileName);

// While set, every append fails as a full or read-only disk would.
void SetLocalCacheAppendFaultForTest(bool fail);

} // namespace Platform
