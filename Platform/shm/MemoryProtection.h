// CryptProtectMemory and CryptUnprotectMemory. In the cross-process (and
// same-logon) mode the data is scrambled with a key that every process of the
// state root shares, <root>/shm/key (mode 0600, made on first use), so a peer
// of the same user can undo it; it keeps the data from plain view and is no
// secret from that user. The same-process mode uses a key of this process.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

inline constexpr DWORD CRYPTPROTECTMEMORY_BLOCK_SIZE = 16;
inline constexpr DWORD CRYPTPROTECTMEMORY_SAME_PROCESS = 0x0;
inline constexpr DWORD CRYPTPROTECTMEMORY_CROSS_PROCESS = 0x1;
inline constexpr DWORD CRYPTPROTECTMEMORY_SAME_LOGON = 0x2;

// In place. FALSE, the data untouched, with ERROR_INVALID_PARAMETER for no
// data, a size that is not a multiple of 16 or an unknown flag;
// ERROR_ACCESS_DENIED when the shared key cannot be read or made;
// ERROR_NOT_SUPPORTED while the "fails" knob is set.
[[nodiscard]] BOOL CryptProtectMemory(void* data, DWORD size, DWORD flags);
[[nodiscard]] BOOL CryptUnprotectMemory(void* data, DWORD size, DWORD flags);

// The shapes of the two functions in "Crypt32.dll".
using PFN_CRYPT_PROTECT_MEMORY = BOOL (*)(void* data, DWORD size, DWORD flags);

// Installs "Crypt32.dll" among the system libraries of the module loader with
// "CryptProtectMemory" and "CryptUnprotectMemory". Idempotent.
void InstallCrypt32Module();

enum class MemoryProtectionKnob {
    Normal,
    Missing, // "Crypt32.dll" cannot be loaded
    Fails,   // both functions fail
};
void SetMemoryProtectionKnobForTest(MemoryProtectionKnob knob);

} // namespace Platform
