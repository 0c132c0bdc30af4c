// How the process's heap gives memory back. Large blocks (window surfaces,
// monitor pictures, encoded images) come and go with pages and windows, each
// on whichever thread served it. glibc raises its mapping threshold to the
// largest block freed so far; from then on such blocks come from the arena of
// the thread that asked, and each arena keeps a free top of up to twice that
// threshold: a program with dozens of threads keeps hundreds of megabytes it
// no longer uses. A fixed threshold maps every large block on its own and
// unmaps it when it is freed.
#pragma once

#include <cstddef>

namespace Platform {

// Blocks of this size and more are mapped on their own: glibc's own starting
// threshold, kept fixed.
inline constexpr std::size_t LargeBlockBytes = std::size_t{128} << 10;

// Once, early in main. False when the allocator takes no such setting (a
// sanitizer's own allocator), which then keeps its own policy.
[[nodiscard]] bool ReturnLargeBlocksToSystem();

} // namespace Platform
