#include "Platform/core/LastError.h"

#include "Platform/core/ProcessReset.h"

namespace Platform {

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
// Only the resetting thread's is reached: the test's own, which lives on.
const bool g_lastErrorReset = (RegisterProcessReset([] { t_lastError = ERROR_SUCCESS; }), true);
} // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

} // namespace Platform
