// Points the whole fuzzing process at a fresh state root, removed at exit, so
// that no input reaches the user's own state. Its stored files skip the
// flush to disk.
#pragma once

#include <filesystem>

namespace Fuzz {

// Made on the first call; the same folder afterwards.
const std::filesystem::path& FuzzStateRoot();

} // namespace Fuzz
