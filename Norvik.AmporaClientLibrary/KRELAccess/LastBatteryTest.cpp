/*
 * Runs a battery test into local records and publishes them together under a mutex once the test
 * has completed. Readers get copies, so a later run cannot change what they hold.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/LastBatteryTest.h"

#include <utility>

namespace Norvik::AmporaClientLibrary::KRELAccess {

bool LastBatteryTest::Run(const Diagnostics& diagnostics)
{
    // The test fills locals without holding the lock, because it pauses between readings and would
    // otherwise block every reader for that time.
    Results results;
    Properties properties;
    Variables variables;
    const bool completed = diagnostics.GetBatteryTest(0, results, properties, variables, true);
    if (completed) {
        std::lock_guard lock(mutex_);
        results_ = std::move(results);
        properties_ = std::move(properties);
        variables_ = std::move(variables);
    }
    return completed;
}

LastBatteryTest::Results LastBatteryTest::BatteryResults() const
{
    std::lock_guard lock(mutex_);
    return results_;
}

LastBatteryTest::Properties LastBatteryTest::BatteryProperties() const
{
    std::lock_guard lock(mutex_);
    return properties_;
}

LastBatteryTest::Variables LastBatteryTest::BatteryVariables() const
{
    std::lock_guard lock(mutex_);
    return variables_;
}

// One lock covers all three copies, so they belong to the same run; separate calls to the single
// getters could fall on either side of a new result.
void LastBatteryTest::Get(Results& results, Properties& properties, Variables& variables) const
{
    std::lock_guard lock(mutex_);
    results = results_;
    properties = properties_;
    variables = variables_;
}

void LastBatteryTest::Clear()
{
    std::lock_guard lock(mutex_);
    results_ = {};
    properties_ = {};
    variables_ = {};
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
