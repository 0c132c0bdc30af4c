#include "Platform/core/ProcessReset.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Platform {

namespace {

// Set once the list is gone at exit (or when a library holding a copy of it
// unloads): a table made that late has nobody left to reset it.
std::atomic<bool> g_resetsGone{false};

struct Resets {
    ~Resets() { g_resetsGone = true; }

    std::mutex mutex;
    std::vector<std::function<void()>> resets;
};

// Destroyed with its module, so an unloaded library leaves nothing behind.
Resets& TheResets()
{
    static Resets resets;
    return resets;
}

} // namespace

void RegisterProcessReset(std::function<void()> reset)
{
    if (g_resetsGone) {
        return;
    }
    Resets& all = TheResets();
    std::lock_guard lock(all.mutex);
    all.resets.push_back(std::move(reset));
}

void ResetProcessState()
{
    Resets& all = TheResets();
    std::size_t done = 0;
    for (;;) {
        // Run without the lock: a reset may register a table it makes.
        std::vector<std::function<void()>> pending;
        {
            std::lock_guard lock(all.mutex);
            if (done == all.resets.size()) {
                return;
            }
            pending.assign(all.resets.begin() + static_cast<std::ptrdiff_t>(done), all.resets.end());
            done = all.resets.size();
        }
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
            (*it)();
        }
    }
}

} // namespace Platform
