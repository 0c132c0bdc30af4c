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
        BatteryResultsRecord results;
        BatteryPropertiesRecord properties;
        BatteryVariablesRecord variables;
        completed = braxisDiagInstance().GetBatteryTest(0, results, properties, variables, true);
        if (completed) {
            std::lock_guard lock(batteryRecordsMutex_);
            batteryResults_ = std::move(results);
            batteryProperties_ = std::move(properties);
            batteryVariables_ = std::move(variables);
        }
    }
    co_return completed;
}

void AppServiceAccess::GetBatteryTestValues(BatteryResultsRecord& results, BatteryPropertiesRecord& properties,
                                            BatteryVariablesRecord& variables) const
{
    std::lock_guard lock(batteryRecordsMutex_);
    results = batteryResults_;
    properties = batteryProperties_;
    variables = batteryVariables_;
}

AppServiceAccess::BatteryResultsRecord AppServiceAccess::BatteryResults() const
{
    std::lock_guard lock(batteryRecordsMutex_);
    return batteryResults_;
}

AppServiceAccess::BatteryPropertiesRecord AppServiceAccess::BatteryProperties() const
{
    std::lock_guard lock(batteryRecordsMutex_);
    return batteryProperties_;
}

AppServiceAccess::BatteryVariablesRecord AppServiceAccess::BatteryVariables() const
{
    std::lock_guard lock(batteryRecordsMutex_);
    return batteryVariables_;
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
