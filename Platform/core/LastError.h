// The calling thread's last error code, as Win32 keeps it.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Platform {

DWORD GetLastError();
void SetLastError(DWORD error);

} // namespace Platform
