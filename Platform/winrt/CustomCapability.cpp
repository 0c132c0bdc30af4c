/*
 * Answers whether this process holds the capability from one cached flag under a mutex: the first
 * question reads the environment variable, later ones reuse the answer, and a test can overwrite
 * it until a process reset empties the cache.
 */
#include "Platform/winrt/CustomCapability.h"

#include "Platform/core/Environment.h"
#include "Platform/core/ProcessReset.h"

#include <mutex>
#include <optional>

namespace Platform {
namespace {

struct CapabilityState {
    std::mutex mutex;
    std::optional<bool> withheld; // read from the variable on first use
};

CapabilityState& State()
{
    static CapabilityState state;
    static const bool registered = (RegisterProcessReset([] {
                                        std::lock_guard lock(state.mutex);
                                        state.withheld.reset();
                                    }),
                                    true);
    (void)registered;
    return state;
}

} // namespace

bool HasCustomCapability()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.withheld) {
        const auto value = GetEnvironmentVariable(CustomCapabilityVariable);
        // An absent variable or another value counts as not withheld, so the capability is held by
        // default.
        state.withheld = value && *value == CustomCapabilityWithheld;
    }
    return !*state.withheld;
}

void WithholdCustomCapabilityForTest(bool withheld)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.withheld = withheld;
}

} // namespace Platform
