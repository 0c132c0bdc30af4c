/*
 * Keeps the last restart registration and the set of enabled feature numbers in one process-wide
 * record, read and written under its mutex. The reset hook clears both.
 */
#include "Platform/desktop/ApplicationRestart.h"

#include "Platform/core/ProcessReset.h"
#include <mutex>
#include <set>

namespace Platform {

namespace {

struct RestartState {
    std::mutex mutex;
    std::optional<RestartRegistration> registration;
    std::set<int> features;
};

RestartState& State()
{
    static RestartState state;
    // A static initialiser runs once, so the hook is registered on first use and not again; the
    // comma operator supplies the value true.
    static const bool registered = (RegisterProcessReset([] { ResetApplicationRestartForTest(); }), true);
    (void)registered;
    return state;
}

} // namespace

HRESULT RegisterApplicationRestart(std::string_view commandLine, DWORD flags)
{
    // 1024 bytes are accepted and 1025 refused; a refusal leaves the earlier registration in
    // place.
    if (commandLine.size() > 1024) {
        return E_INVALIDARG;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.registration = RestartRegistration{std::string(commandLine), flags};
    return S_OK;
}

std::optional<RestartRegistration> CurrentRestartRegistration()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.registration;
}

HRESULT CoInternetSetFeatureEnabled(int feature, DWORD, BOOL enable)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (enable) {
        // In a set, enabling twice is the same as once, so a single disable turns the feature off.
        state.features.insert(feature);
    } else {
        state.features.erase(feature);
    }
    return S_OK;
}

bool IsInternetFeatureEnabled(int feature)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.features.count(feature) != 0;
}

void ResetApplicationRestartForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.registration.reset();
    state.features.clear();
}

} // namespace Platform
