// Thread and process identifiers as Win32 reports them: 32-bit and unique among
// the live threads of the machine (the kernel's thread and process ids).
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// The simulated machine has one interactive session, 1, in which every
// process runs; FALSE with ERROR_INVALID_PARAMETER for a null output.
[[nodiscard]] BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId);

} // namespace Platform
