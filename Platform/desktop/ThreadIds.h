// Thread and process identifiers as Win32 reports them: 32-bit and unique among
// the live threads of the machine (the kernel's thread and process ids).
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

} // namespace Platform
