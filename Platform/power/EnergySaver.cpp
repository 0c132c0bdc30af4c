#include "Platform/power/EnergySaver.h"

#include "Platform/core/ProcessReset.h"

#include <atomic>
#include <thread>

namespace Platform::Power {

namespace {

struct EnergySaverState {
    std::atomic<EnergySaverStatus> status{EnergySaverStatus::Off};
    EventSource<> changed;
};

EnergySaverState& State()
{
    static EnergySaverState state;
    static const bool registered = (RegisterProcessReset([] {
                                        State().status = EnergySaverStatus::Off;
                                        State().changed.Clear();
                                    }),
                                    true);
    (void)registered;
    return state;
}

} // namespace

EnergySaverStatus GetEnergySaverStatus()
{
    return State().status.load();
}

EventToken AddEnergySaverStatusChanged(std::function<void()> handler)
{
    return State().changed.Add(std::move(handler));
}

void SetEnergySaverStatusForTest(EnergySaverStatus status)
{
    State().status = status;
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

} // namespace Platform::Power
