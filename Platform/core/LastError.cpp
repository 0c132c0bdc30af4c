#include "Platform/core/LastError.h"

#include "Platform/core/ProcessReset.h"

#include <map>
#include <mutex>

namespace Platform {

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;

// The few system texts callers show; a test may change or remove any.
std::map<DWORD, std::optional<std::string>> DefaultMessages()
{
    return {{ERROR_SUCCESS, "The operation completed successfully.\r\n"},
            {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
            {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
            {ERROR_MOD_NOT_FOUND, "The specified module could not be found.\r\n"},
            {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found.\r\n"}};
}

std::mutex g_messageMutex;
std::map<DWORD, std::optional<std::string>> g_messages = DefaultMessages();

// Only the resetting thread's last error is reached: the test's own, which lives on.
const bool g_lastErrorReset = (RegisterProcessReset([] {
    t_lastError = ERROR_SUCCESS;
    std::lock_guard lock(g_messageMutex);
    g_messages = DefaultMessages();
}), true);
} // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

std::optional<std::string> FormatSystemMessage(DWORD error)
{
    std::lock_guard lock(g_messageMutex);
    const auto it = g_messages.find(error);
    return it == g_messages.end() ? std::nullopt : it->second;
}

void SetSystemMessageForTest(DWORD error, std::optional<std::string> text)
{
    std::lock_guard lock(g_messageMutex);
    g_messages[error] = std::move(text);
}

} // namespace Platform
