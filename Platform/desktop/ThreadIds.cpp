#include "Platform/desktop/ThreadIds.h"

#include <unistd.h>

namespace Platform {

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

} // namespace Platform
