// The battery test through the settings access's diagnostics object.
#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"

namespace Norvik::AmporaClientLibrary::KRELAccess {

Platform::Task<bool> AppServiceAccess::GetBatteryTest()
{
    // The run pauses ten seconds between its readings: never on the caller's thread.
    co_await Platform::resume_background();
    bool completed = false;
    {
        std::lock_guard run(batteryTestRun_);
        completed = lastBatteryTest_.Run(braxisDiagInstance());
    }
    co_return completed;
}

void AppServiceAccess::GetBatteryTestValues(BatteryResultsRecord& results, BatteryPropertiesRecord& properties,
                                            BatteryVariablesRecord& variables) const
{
    lastBatteryTest_.Get(results, properties, variables);
}

AppServiceAccess::BatteryResultsRecord AppServiceAccess::BatteryResults() const
{
    return lastBatteryTest_.BatteryResults();
}

AppServiceAccess::BatteryPropertiesRecord AppServiceAccess::BatteryProperties() const
{
    return lastBatteryTest_.BatteryProperties();
}

AppServiceAccess::BatteryVariablesRecord AppServiceAccess::BatteryVariables() const
{
    return lastBatteryTest_.BatteryVariables();
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
