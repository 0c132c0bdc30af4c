#include "Platform/power/AggregateBattery.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/power/PowerState.h"

#include <thread>

namespace Platform::Power {

namespace {

EventSource<>& ReportUpdated()
{
    static EventSource<> updated;
    static const bool registered = (RegisterProcessReset([] { updated.Clear(); }), true);
    (void)registered;
    return updated;
}

} // namespace

BatteryReport GetAggregateBatteryReport()
{
    return Detail::WithPowerState([](Detail::PowerState& state) { return state.report; });
}

EventToken AddAggregateBatteryReportUpdated(std::function<void()> handler)
{
    return ReportUpdated().Add(std::move(handler));
}

void SetAggregateBatteryReportForTest(const BatteryReport& report)
{
    Detail::WithPowerState([&report](Detail::PowerState& state) { state.report = report; });
    RaiseAggregateBatteryReportUpdated();
}

void RaiseAggregateBatteryReportUpdated()
{
    // A thread of its own, as the system's notification arrives off the UI thread.
    std::thread worker([] {
        try {
            ReportUpdated().Raise();
        } catch (...) {
            // A handler that throws must not end the process from this thread.
        }
    });
    worker.join();
}

} // namespace Platform::Power
