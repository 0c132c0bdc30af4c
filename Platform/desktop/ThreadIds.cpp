/*
 * Passes on the Linux kernel's thread and process ids, and reports session 1 without looking at
 * the process id it is given.
 */
#include "Platform/desktop/ThreadIds.h"

#include "Platform/core/LastError.h"

#include <unistd.h>

namespace Platform {

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

BOOL ProcessIdToSessionId(DWORD, DWORD* sessionId)
{
    if (sessionId == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *sessionId = 1;
    return TRUE;
}

} // namespace Platform
