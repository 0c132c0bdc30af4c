/*
 * Keeps one process-wide exit flag and one event: Exit sets the flag and raises the event, and a
 * process reset clears both, dropping the subscribed handlers too.
 */
#include "Platform/winrt/CoreApplication.h"

#include "Platform/core/ProcessReset.h"

#include <atomic>

namespace Platform {
namespace {

struct ExitState {
    EventSource<> exiting;
    std::atomic<bool> requested{false};
};

ExitState& State()
{
    static ExitState state;
    static const bool registered = (RegisterProcessReset([] {
                                        state.exiting.Clear();
                                        state.requested = false;
                                    }),
                                    true);
    (void)registered;
    return state;
}

} // namespace

void CoreApplication::Exit()
{
    auto& state = State();
    // Set before the event is raised, so a handler that asks ExitRequested already gets true.
    state.requested = true;
    state.exiting.Raise();
}

EventToken CoreApplication::AddExiting(std::function<void()> handler) { return State().exiting.Add(std::move(handler)); }

bool CoreApplication::ExitRequested() { return State().requested; }

} // namespace Platform
