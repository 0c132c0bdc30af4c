// WriteFileAtomic's one step, which HeldFile shares.
#pragma once

#include <filesystem>
#include <string_view>

namespace Platform::Detail {

// Replaces `path` with `content` as WriteFileAtomic does. With `heldFd`, the
// new file carries an open-file lock from before it has its name, and stays
// open in *heldFd for the caller to keep.
[[nodiscard]] bool ReplaceFile(const std::filesystem::path& path, std::string_view content, int* heldFd);

} // namespace Platform::Detail
