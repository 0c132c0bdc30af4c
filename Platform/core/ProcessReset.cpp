#include "Platform/core/ProcessReset.h"

#include <mutex>
#include <vector>

namespace Platform {

namespace {

struct Resets {
    std::mutex mutex;
    std::vector<std::function<void()>> resets;
};

// Never destroyed: a table may be made, and register, while statics go at exit.
Resets& TheResets()
{
    static Resets* resets = new Resets;
    return *resets;
}

} // namespace

void RegisterProcessReset(std::function<void()> reset)
{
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
