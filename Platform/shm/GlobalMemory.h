// The global-memory calls: blocks reached through a handle, locked for a
// pointer. Handles are checked, so a freed or made-up handle fails instead of
// touching memory.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>

namespace Platform {

using HGLOBAL = struct HGLOBAL__*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr DWORD ERROR_NOT_LOCKED = 158;

// nullptr with ERROR_NOT_ENOUGH_MEMORY when memory (or the failure knob) says
// no, ERROR_INVALID_PARAMETER for unknown flags.
[[nodiscard]] HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);

// The block's memory, counting one lock; nullptr with ERROR_INVALID_HANDLE.
[[nodiscard]] void* GlobalLock(HGLOBAL memory);

// As Windows: nonzero while locks remain; FALSE with ERROR_SUCCESS when the
// last lock went, FALSE with ERROR_NOT_LOCKED when it was not locked.
BOOL GlobalUnlock(HGLOBAL memory);

// Resizes an unlocked block (the handle stays); GMEM_ZEROINIT zeroes what it
// grows by. nullptr, the block unchanged, with ERROR_NOT_ENOUGH_MEMORY for a
// locked block or when memory says no.
[[nodiscard]] HGLOBAL GlobalReAlloc(HGLOBAL memory, std::size_t bytes, UINT flags);

// 0 with ERROR_INVALID_HANDLE for a handle that is not a block.
std::size_t GlobalSize(HGLOBAL memory);

// nullptr when freed; the handle back, with ERROR_INVALID_HANDLE, otherwise.
// The answer may be dropped: only a handle that is no block fails.
HGLOBAL GlobalFree(HGLOBAL memory);

// Knob: GlobalAlloc and GlobalReAlloc fail while set.
void SetGlobalAllocFailureForTest(bool fail);

} // namespace Platform
