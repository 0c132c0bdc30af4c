/*
 * Keeps the last flags each thread set with ES_CONTINUOUS, and a log of the accepted calls. One
 * mutex guards both, and the test readers return copies made under it. A process reset empties
 * both but leaves the object in place.
 */
#include "Platform/power/ExecutionState.h"

#include "Platform/core/ProcessReset.h"

#include <map>
#include <mutex>

namespace Platform::Power {

namespace {

constexpr EXECUTION_STATE KnownFlags = ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED | ES_AWAYMODE_REQUIRED | ES_CONTINUOUS;

struct ExecutionStates {
    std::mutex mutex;
    std::map<std::thread::id, EXECUTION_STATE> lasting;
    std::vector<ExecutionStateCall> calls;
};

ExecutionStates& States()
{
    // Never freed, so a thread still running during static destruction finds the mutex and
    // containers intact.
    static ExecutionStates* states = new ExecutionStates;
    static const bool registered = (RegisterProcessReset([] {
                                        std::lock_guard lock(states->mutex);
                                        states->lasting.clear();
                                        states->calls.clear();
                                    }),
                                    true);
    (void)registered;
    return *states;
}

} // namespace

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags)
{
    // Refused before anything is touched: such a call is not logged and leaves the lasting state
    // alone.
    if ((flags & ~KnownFlags) != 0) {
        return 0;
    }
    ExecutionStates& states = States();
    std::lock_guard lock(states.mutex);
    const std::thread::id self = std::this_thread::get_id();
    states.calls.push_back({self, flags});
    // A new thread gets an entry of 0 here. Its first ES_CONTINUOUS | ES_SYSTEM_REQUIRED returns
    // ES_CONTINUOUS; the next call returns 0x80000001.
    EXECUTION_STATE& lasting = states.lasting[self];
    // Windows answers ES_CONTINUOUS for a thread that never asked for more.
    const EXECUTION_STATE previous = lasting == 0 ? ES_CONTINUOUS : lasting;
    if ((flags & ES_CONTINUOUS) != 0) {
        lasting = flags;
    }
    return previous;
}

std::vector<ExecutionStateCall> ExecutionStateCallsForTest()
{
    ExecutionStates& states = States();
    std::lock_guard lock(states.mutex);
    return states.calls;
}

EXECUTION_STATE ThreadExecutionStateForTest(std::thread::id thread)
{
    ExecutionStates& states = States();
    std::lock_guard lock(states.mutex);
    const auto found = states.lasting.find(thread);
    return found == states.lasting.end() ? 0 : found->second;
}

} // namespace Platform::Power
