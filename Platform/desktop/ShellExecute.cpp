/*
 * Appends each request to a list under a mutex and hands tests a copy of that list; the window and
 * show arguments are not kept. The first call registers the reset that empties the list.
 */
#include "Platform/desktop/ShellExecute.h"

#include "Platform/core/ProcessReset.h"

#include <mutex>

namespace Platform {

namespace {

std::mutex g_mutex;
std::vector<ShellExecution> g_executions;

} // namespace

HINSTANCE ShellExecute(HWND, std::string_view verb, std::string_view file, std::string_view parameters, int)
{
    static const bool registered = (RegisterProcessReset(&ResetShellExecutionsForTest), true);
    (void)registered;
    std::lock_guard lock(g_mutex);
    g_executions.push_back(ShellExecution{std::string(verb), std::string(file), std::string(parameters)});
    // Win32 callers test for a value above 32, so 42 reads as success.
    return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(42));
}

std::vector<ShellExecution> ShellExecutions()
{
    std::lock_guard lock(g_mutex);
    return g_executions;
}

void ResetShellExecutionsForTest()
{
    std::lock_guard lock(g_mutex);
    g_executions.clear();
}

} // namespace Platform
