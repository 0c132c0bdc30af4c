#include "Platform/power/EnergySaver.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/machine/CurrentMachine.h"

#include <atomic>
#include <thread>

namespace Platform::Power {

namespace {

// A test's status, else the simulated machine's.
constexpr int kFromMachine = -1;

struct EnergySaverState {
    std::atomic<int> status{kFromMachine};
    EventSource<> changed;
};

EnergySaverState& State()
{
    static EnergySaverState state;
    static const bool registered = (RegisterProcessReset([] {
                                        State().status = kFromMachine;
                                        State().changed.Clear();
                                    }),
                                    true);
    (void)registered;
    return state;
}

} // namespace

EnergySaverStatus GetEnergySaverStatus()
{
    const int status = State().status.load();
    if (status != kFromMachine)
        return static_cast<EnergySaverStatus>(status);
    return static_cast<EnergySaverStatus>(CurrentMachine()->power.energySaver);
}

EventToken AddEnergySaverStatusChanged(std::function<void()> handler)
{
    return State().changed.Add(std::move(handler));
}

void RaiseEnergySaverStatusChanged()
{
    // A thread of its own, as the system's notification arrives off the UI thread.
    std::thread worker([] {
        try {
            State().changed.Raise();
        } catch (...) {
            // A handler that throws must not end the process from this thread.
        }
    });
    worker.join();
}

void SetEnergySaverStatusForTest(EnergySaverStatus status)
{
    State().status = static_cast<int>(status);
    RaiseEnergySaverStatusChanged();
}

} // namespace Platform::Power
