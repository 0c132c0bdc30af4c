// The folder under which every stand-in keeps its state.
#pragma once

#include <filesystem>
#include <optional>

namespace Platform {

// NORVIK_PLATFORM_ROOT, else $XDG_STATE_HOME/norvik-platform, else
// ~/.local/state/norvik-platform; an override set by a test wins over all.
std::filesystem::path StateRoot();

// Tests point the whole process at a fresh root; nullopt returns to the environment.
void SetStateRootOverride(std::optional<std::filesystem::path> root);

} // namespace Platform
