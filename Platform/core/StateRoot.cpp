/*
 * Chooses the state folder anew on each call: the override if one is set, else the environment.
 * One mutex guards the override.
 */
#include "Platform/core/StateRoot.h"

#include "Platform/core/ProcessReset.h"

#include <cstdlib>
#include <mutex>

namespace Platform {

namespace {
std::mutex g_rootMutex;
std::optional<std::filesystem::path> g_override;

std::filesystem::path FromEnvironment()
{
    // A variable set to the empty text counts as unset.
    if (const char* root = std::getenv("NORVIK_PLATFORM_ROOT"); root && *root) {
        return root;
    }
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
        return std::filesystem::path(state) / "norvik-platform";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "state" / "norvik-platform";
}
} // namespace

std::filesystem::path StateRoot()
{
    std::lock_guard lock(g_rootMutex);
    return g_override ? *g_override : FromEnvironment();
}

void SetStateRootOverride(std::optional<std::filesystem::path> root)
{
    // Registering only stores the lambda. It calls this function again later, from the reset, when
    // this static is already initialized and the lock is free.
    static const bool registered = (RegisterProcessReset([] { SetStateRootOverride(std::nullopt); }), true);
    (void)registered;
    std::lock_guard lock(g_rootMutex);
    g_override = std::move(root);
}

} // namespace Platform
