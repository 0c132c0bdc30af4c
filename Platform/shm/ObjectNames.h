// Where the named kernel objects of a state root live on this machine.
// Processes under one root meet through these names; under different roots
// they never do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {

// FNV-1a, 64 bits.
std::uint64_t HashText(std::string_view text);

// One file-name component for any object name. "Local\X" is the session's
// own "X", as on Windows; "Global\X" is a name of its own. Letters, digits, '.', '-' and
// '_' stay, every other byte becomes %XX; a name longer than 200 bytes when
// encoded becomes "h" and its hash. Never empty for a non-empty name, never
// "." or "..", never holds '/'.
std::string EncodeObjectName(std::string_view name);

// "/norvik-<hash of the state root>-<encoded name>", for shm_open.
std::string SharedMemoryObjectName(std::string_view name);

// <root>/locks/<encoded name>
std::filesystem::path NamedLockPath(std::string_view name);

} // namespace Platform
